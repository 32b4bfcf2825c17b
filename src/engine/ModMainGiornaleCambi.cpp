#include "engine/ModMainGiornaleCambi.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"

namespace ModMain {

namespace {

using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;

// FNV-1a, 64 bits, as the records' end line: the same on every machine.
std::string Controllo(std::string_view testo) {
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : testo) h = (h ^ c) * 1099511628211ull;
    static const char cifre[] = "0123456789ABCDEF";
    std::string t(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) t[static_cast<size_t>(i)] = cifre[h & 15];
    return t;
}

std::string Hex(const std::string& byte) { return byte.empty() ? "-" : ModGlobFunct::ConvertiTestoInHex(byte); }

std::optional<std::string> DaHex(const std::string& hex) {
    if (hex == "-") return std::string();
    return ByteDaHex(hex);
}

std::optional<uint64_t> Numero(const std::string& s) {
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(s);
}

// The next field of `riga` from `da` (fields split by one space); `da` moves past it.
std::string CampoVoce(const std::string& riga, size_t& da) {
    const size_t fine = std::min(riga.find(' ', da), riga.size());
    std::string c = riga.substr(da, fine - da);
    da = fine < riga.size() ? fine + 1 : fine;
    return c;
}

bool Stante(const CambioNelGiornale& c) {
    return !c.annullato && (c.procedura || c.cambio.confermato || c.chiuso);
}

// Byte i of the part `s` wrote: every byte a write outside a change sent
// (of a shorter block write, those it sent), every byte of a frame whose
// images are not both known; otherwise those it changed.
bool Scritto(const CambioNelGiornale& c, const TramaDelCambio& s, size_t i) {
    if (c.procedura) return s.dopo.empty() || i < s.dopo.size();
    if (s.prima.empty() || s.dopo.size() != s.prima.size()) return true;
    if (s.prima[i] != s.dopo[i]) return true;
    return std::any_of(s.viste.begin(), s.viste.end(),
                       [&](const std::string& v) { return i < v.size() && v[i] != s.prima[i]; });
}

// The third map's text in an identity (two hex digits a byte) cut into its
// five chunks; nothing when it is not a whole map.
std::optional<std::vector<std::string>> PezziTerzaMappa(const std::string& testo) {
    std::vector<std::string> pezzi;
    size_t da = 0;
    for (size_t k = 0; k < 5; ++k) {
        const size_t n = 2 * ModBlck::LunghezzaPezzoMappa(k);
        if (n == 0 || da + n > testo.size()) return std::nullopt;
        pezzi.push_back(testo.substr(da, n));
        da += n;
    }
    if (da != testo.size()) return std::nullopt;
    return pezzi;
}

std::string ChiavePezzo(size_t pezzo) { return "MAPPA2_" + std::to_string(pezzo); }

// The identity's parts a write of the program may change: the ECU record,
// the name block, the third map (whole, or a chunk of it).
bool Contenuto(const std::string& chiave) {
    return chiave == "ECU" || chiave == "NOME" || chiave.rfind("MAPPA2", 0) == 0;
}

// The identity's key of the part `s` writes (empty: none of them).
std::string ChiaveParte(const TramaDelCambio& s) {
    if (s.genere == GenereParte::Blocco && s.indice == 5) return "ECU";
    if (s.genere == GenereParte::Blocco && s.indice == 18) return "NOME";
    if (s.genere == GenereParte::PezzoMappa && s.indice == 2 && s.pezzo < 5) return ChiavePezzo(s.pezzo);
    return {};
}

// The images a part's value names, '/' between them.
std::vector<std::string> Immagini(const std::string& valore) {
    std::vector<std::string> v;
    size_t da = 0;
    for (;;) {
        const size_t barra = valore.find('/', da);
        v.push_back(valore.substr(da, barra == std::string::npos ? std::string::npos : barra - da));
        if (barra == std::string::npos) return v;
        da = barra + 1;
    }
}

// Whether `valore` (hex) is the image `atteso` (hex, "--" for a byte that
// may hold anything).
bool Combacia(const std::string& atteso, const std::string& valore) {
    if (atteso.size() != valore.size()) return false;
    for (size_t i = 0; i + 1 < atteso.size(); i += 2)
        if (atteso.compare(i, 2, "--") != 0 && atteso.compare(i, 2, valore, i, 2) != 0) return false;
    return atteso.size() % 2 == 0 || atteso == valore;
}

// Byte i of `dati` as an image's text holds it.
std::string HexByte(const std::string& dati, size_t i) { return ModGlobFunct::ConvertiTestoInHex(dati.substr(i, 1)); }

// Applies one entry, the journal's `posizione`-th, to `g`; false when it
// makes no sense.
bool Applica(Giornale& g, std::map<uint64_t, size_t>& indice, const std::string& voce, size_t posizione) {
    if (voce.size() < 2 || voce[1] != ' ') return false;
    const char tipo = voce[0];
    size_t da = 2;
    if (tipo == 'G') {
        if (!g.cambi.empty() || !g.identita.Parti.empty()) return false;
        while (da < voce.size()) {
            const std::string parte = CampoVoce(voce, da);
            const size_t uguale = parte.find('=');
            if (uguale == std::string::npos || uguale == 0) return false;
            g.identita.Parti[parte.substr(0, uguale)] = parte.substr(uguale + 1);
        }
        return g.identita.Parti.count("ID") != 0;
    }
    if (g.identita.Parti.empty()) return false;
    const auto n = Numero(CampoVoce(voce, da));
    if (!n || *n == 0) return false;
    // 'W' a write outside a change, the technician's; 'L' a procedure's own.
    if (tipo == 'C' || tipo == 'W' || tipo == 'L') {
        if (indice.count(*n) || (!g.cambi.empty() && g.cambi.back().numero >= *n)) return false;
        CambioNelGiornale c;
        c.numero = *n;
        c.cambio.ordine = *n;
        c.voce = posizione;
        if (tipo == 'C') {
            const auto codice = Numero(CampoVoce(voce, da));
            if (!codice || *codice > 999999999) return false;
            c.cambio.codice = static_cast<int32_t>(*codice);
        } else {
            auto t = ModBlck::TramaDaTesto(voce.substr(da));
            if (!t) return false;
            c.procedura = true;
            c.propria = tipo == 'L';
            c.cambio.trame.push_back(std::move(*t));
        }
        indice[*n] = g.cambi.size();
        g.cambi.push_back(std::move(c));
        return true;
    }
    const auto i = indice.find(*n);
    if (i == indice.end()) return false;
    CambioNelGiornale& c = g.cambi[i->second];
    std::vector<TramaDelCambio>& trame = c.cambio.trame;
    switch (tipo) {
    case 'T': {
        const auto k = Numero(CampoVoce(voce, da));
        auto t = ModBlck::TramaDaTesto(voce.substr(da));
        if (c.procedura || !k || !t || *k > trame.size()) return false;
        if (*k < trame.size()) {
            // A frame described again (what its check believed): what it
            // sent, and what replies showed, stay the change's values.
            TramaDelCambio& vecchia = trame[*k];
            t->viste = vecchia.viste;
            if (!vecchia.dopo.empty() && vecchia.dopo != t->dopo &&
                std::find(t->viste.begin(), t->viste.end(), vecchia.dopo) == t->viste.end())
                t->viste.push_back(vecchia.dopo);
            vecchia = std::move(*t);
        } else {
            trame.push_back(std::move(*t));
        }
        return true;
    }
    case 'S': {
        const auto k = Numero(CampoVoce(voce, da));
        if (c.procedura || !k || *k > trame.size()) return false;
        const size_t quante = static_cast<size_t>(*k);
        trame.resize(quante);
        std::vector<size_t>& nonTenute = c.cambio.nonTenute;
        nonTenute.erase(std::remove_if(nonTenute.begin(), nonTenute.end(), [quante](size_t x) { return x >= quante; }),
                        nonTenute.end());
        return true;
    }
    case 'R': {
        const auto k = Numero(CampoVoce(voce, da));
        const auto valori = DaHex(CampoVoce(voce, da));
        if (c.procedura || !k || !valori || *k >= trame.size()) return false;
        TramaDelCambio& t = trame[*k];
        if (valori->size() == t.prima.size() && *valori != t.dopo &&
            std::find(t.viste.begin(), t.viste.end(), *valori) == t.viste.end())
            t.viste.push_back(*valori);
        return true;
    }
    case 'N': {
        c.cambio.nonTenute.clear();
        const std::string elenco = CampoVoce(voce, da);
        if (elenco == "-") return true;
        size_t p = 0;
        while (p <= elenco.size()) {
            const size_t virgola = std::min(elenco.find(',', p), elenco.size());
            const auto k = Numero(elenco.substr(p, virgola - p));
            if (!k || *k >= trame.size()) return false;
            c.cambio.nonTenute.push_back(*k);
            p = virgola + 1;
        }
        return !c.procedura;
    }
    case 'X': c.cambio.tagliato = true; return !c.procedura;
    case 'K': c.cambio.confermato = true; return !c.procedura;
    case 'U':
        c.annullato = true;
        c.chiuso = true;
        if (c.voceAnnullato == 0) c.voceAnnullato = posizione;
        return true;
    case 'A': c.entrata = true; return c.procedura;
    case 'F': c.chiuso = true; return !c.procedura;
    default: return false;
    }
}

std::string RadiceGiornali() {
    return (std::filesystem::path(PercorsoCambioInCorso).parent_path() / "Giornale").string();
}

// "<root>_<hash of the identification>_": every journal of one identification.
std::string PrefissoGiornali(const IdentitaEcu& identita) {
    IdentitaEcu id;
    if (const auto i = identita.Parti.find("ID"); i != identita.Parti.end()) id.Parti["ID"] = i->second;
    return RadiceGiornali() + "_" + ImprontaIdentita(id) + "_";
}

// Cuts `percorso` back to its first `lunghezza` bytes, synced.
bool Tronca(int fd, size_t lunghezza) { return ::ftruncate(fd, static_cast<off_t>(lunghezza)) == 0 && ::fsync(fd) == 0; }

// A journal file as this process's own last write left it, whole: the same
// file, length and time of change mean nobody wrote it since.
struct FileNoto {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t lunghezza = 0;
    int64_t modificato = 0;
    bool operator==(const FileNoto&) const = default;
};
FileNoto DaStat(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}
struct GiornaliNoti {
    std::map<std::string, FileNoto> file;
    // The length each journal's last checkpoint in this run left.
    std::map<std::string, off_t> dopoCompattato;
};
GiornaliNoti& Noti() {
    static GiornaliNoti n;
    return n;
}
void Ricorda(const std::string& percorso) {
    struct stat st {};
    if (::stat(percorso.c_str(), &st) == 0) Noti().file[percorso] = DaStat(st);
    else Noti().file.erase(percorso);
}

// The entries that say `c` as it stands, under its number: a change's frames
// each with the bytes taken out of it and every other value it may have
// left, its marks, and how it ended; a procedure's write and whether it went in.
std::string RigheDelCambio(const CambioNelGiornale& c) {
    const uint64_t n = c.numero;
    std::string righe;
    if (c.procedura) {
        righe += RigaGiornale(VoceProcedura(n, c.cambio.trame.at(0), c.propria));
        if (c.entrata) righe += RigaGiornale(VoceEntrata(n));
    } else {
        righe += RigaGiornale(VoceInizio(n, c.cambio.codice));
        for (size_t k = 0; k < c.cambio.trame.size(); ++k) {
            const TramaDelCambio& t = c.cambio.trame[k];
            // As `VoceTrama`, with the bytes taken out kept.
            righe += RigaGiornale("T " + std::to_string(n) + " " + std::to_string(k) + " " +
                                  ModBlck::TestoDellaTrama(t));
            for (const std::string& v : t.viste) righe += RigaGiornale(VoceVista(n, k, v));
        }
        if (!c.cambio.nonTenute.empty()) righe += RigaGiornale(VoceNonTenute(n, c.cambio.nonTenute));
        if (c.cambio.tagliato) righe += RigaGiornale(VoceTagliato(n));
        if (c.cambio.confermato) righe += RigaGiornale(VoceConfermato(n));
        if (c.chiuso && !c.annullato) righe += RigaGiornale(VoceFinito(n));
    }
    if (c.annullato) righe += RigaGiornale(VoceAnnullato(n));
    return righe;
}

// The other values a frame may have left as the journal's entries read
// them back: one of its length, not its after-image, once.
void VisteComeLette(TramaDelCambio& t) {
    std::vector<std::string> lette;
    for (std::string& v : t.viste)
        if (v.size() == t.prima.size() && v != t.dopo && std::find(lette.begin(), lette.end(), v) == lette.end())
            lette.push_back(std::move(v));
    t.viste = std::move(lette);
}

// Whether two lists of frames say the same to an undo: the same parts,
// images and values, the same bytes taken out.
bool StesseTrame(const std::vector<TramaDelCambio>& a, const std::vector<TramaDelCambio>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const TramaDelCambio &x = a[k], &y = b[k];
        if (!x.StessaParte(y) || x.prima != y.prima || x.dopo != y.dopo || x.segue != y.segue || x.viste != y.viste)
            return false;
        for (size_t i = 0; i < std::max(x.tolti.size(), y.tolti.size()); ++i)
            if (ModBlck::Tolto(x, i) != ModBlck::Tolto(y, i)) return false;
    }
    return true;
}

bool StessoCambio(const CambioNelGiornale& a, const CambioNelGiornale& b) {
    const CambioRegistrato &x = a.cambio, &y = b.cambio;
    return a.numero == b.numero && a.procedura == b.procedura && a.propria == b.propria && a.annullato == b.annullato &&
           a.entrata == b.entrata && a.chiuso == b.chiuso && x.codice == y.codice && x.tagliato == y.tagliato &&
           x.confermato == y.confermato && x.ordine == y.ordine && x.nonTenute == y.nonTenute &&
           StesseTrame(x.trame, y.trame);
}

// Whether an undo of `a`, with `ga`'s writes from its change `da` on, and one
// of `b` with `gb`'s from `db` on leave out the same bytes, both ways (every
// standing write; those known gone in only).
bool StessiTolti(std::vector<TramaDelCambio> a, const Giornale& ga, size_t da, std::vector<TramaDelCambio> b,
                 const Giornale& gb, size_t db) {
    for (TramaDelCambio& t : a) VisteComeLette(t);
    for (const bool certi : {false, true}) {
        std::vector<TramaDelCambio> x = a, y = b;
        TogliScrittiDopo(x, ga, da, certi);
        TogliScrittiDopo(y, gb, db, certi);
        if (!StesseTrame(x, y)) return false;
    }
    return true;
}

} // namespace

std::string RigaGiornale(const std::string& voce) { return voce + "|" + Controllo(voce) + "\n"; }

std::optional<Giornale> LeggiGiornale(std::string_view testo) {
    Giornale g;
    std::map<uint64_t, size_t> indice;
    size_t inizio = 0, voci = 0;
    while (inizio < testo.size()) {
        const size_t fine = testo.find('\n', inizio);
        const bool ultima = fine == std::string_view::npos || fine + 1 == testo.size();
        const std::string_view riga = testo.substr(inizio, fine == std::string_view::npos ? testo.npos : fine - inizio);
        const size_t barra = riga.rfind('|');
        const bool integra = fine != std::string_view::npos && barra != std::string_view::npos &&
                             riga.substr(barra + 1) == Controllo(riga.substr(0, barra));
        if (!integra) {
            // A torn append: never written. Anything after it is damage.
            if (ultima) break;
            return std::nullopt;
        }
        if (!Applica(g, indice, std::string(riga.substr(0, barra)), ++voci)) return std::nullopt;
        inizio = fine + 1;
        g.lunghezzaValida = inizio;
    }
    if (g.identita.Parti.empty()) return std::nullopt;
    return g;
}

std::string VoceIdentita(const IdentitaEcu& identita) {
    std::string v = "G";
    for (const auto& [chiave, valore] : identita.Parti) v += " " + chiave + "=" + (valore.empty() ? "-" : valore);
    return v;
}
std::string VoceInizio(uint64_t numero, int32_t codice) {
    return "C " + std::to_string(numero) + " " + std::to_string(codice);
}
std::string VoceProcedura(uint64_t numero, const TramaDelCambio& trama, bool propria) {
    return (propria ? "L " : "W ") + std::to_string(numero) + " " + ModBlck::TestoDellaTrama(trama);
}
std::string VoceTrama(uint64_t numero, size_t k, const TramaDelCambio& trama) {
    TramaDelCambio t = trama;
    t.tolti.clear();
    return "T " + std::to_string(numero) + " " + std::to_string(k) + " " + ModBlck::TestoDellaTrama(t);
}
std::string VoceInviate(uint64_t numero, size_t quante) {
    return "S " + std::to_string(numero) + " " + std::to_string(quante);
}
std::string VoceVista(uint64_t numero, size_t k, const std::string& valori) {
    return "R " + std::to_string(numero) + " " + std::to_string(k) + " " + Hex(valori);
}
std::string VoceNonTenute(uint64_t numero, const std::vector<size_t>& nonTenute) {
    std::string elenco;
    for (const size_t k : nonTenute) elenco += (elenco.empty() ? "" : ",") + std::to_string(k);
    return "N " + std::to_string(numero) + " " + (elenco.empty() ? "-" : elenco);
}
std::string VoceTagliato(uint64_t numero) { return "X " + std::to_string(numero); }
std::string VoceConfermato(uint64_t numero) { return "K " + std::to_string(numero); }
std::string VoceAnnullato(uint64_t numero) { return "U " + std::to_string(numero); }
std::string VoceEntrata(uint64_t numero) { return "A " + std::to_string(numero); }
std::string VoceFinito(uint64_t numero) { return "F " + std::to_string(numero); }

bool DaAnnullare(const CambioNelGiornale& c) { return !c.procedura && !c.chiuso && !c.cambio.confermato; }

void TogliScrittiDopo(std::vector<TramaDelCambio>& trame, const Giornale& g, size_t da, bool certi) {
    for (size_t j = da; j < g.cambi.size(); ++j) {
        const CambioNelGiornale& c = g.cambi[j];
        if (!Stante(c) || c.propria || (certi && c.procedura && !c.entrata)) continue;
        // A change that ended uncommitted, left mixed by a part no try can
        // put back: only that part stands; what it wrote back holds what it
        // held before.
        const bool soloSenzaPrima = !c.procedura && !c.cambio.confermato;
        for (const TramaDelCambio& s : c.cambio.trame) {
            if (ModBlck::SenzaImmagine(s) || (soloSenzaPrima && !s.prima.empty())) continue;
            for (TramaDelCambio& t : trame) {
                // A frame without both images (an earlier version's) has no
                // own bytes to take out, and stays a frame its record can hold.
                if (!t.StessaParte(s) || !ModBlck::Giudicabile(t)) continue;
                const size_t n = t.prima.size();
                if (t.tolti.size() < n) t.tolti.resize(n, '\0');
                for (size_t i = 0; i < n; ++i)
                    if (Scritto(c, s, i)) t.tolti[i] = 1;
            }
        }
    }
}

IdentitaEcu IdentitaAttesa(const Giornale& g) {
    // Every part as the images the ECU may hold there, by its key.
    std::map<std::string, std::vector<std::string>> parti;
    IdentitaEcu id;
    for (const auto& [chiave, valore] : g.identita.Parti) {
        if (chiave == "MAPPA2") {
            if (auto pezzi = PezziTerzaMappa(valore)) {
                for (size_t k = 0; k < pezzi->size(); ++k) parti[ChiavePezzo(k)] = {(*pezzi)[k]};
                continue;
            }
        }
        if (Contenuto(chiave)) parti[chiave] = Immagini(valore);
        else id.Parti[chiave] = valore;
    }
    // The writes and the undos in the order they went out.
    std::vector<std::pair<size_t, size_t>> ordine;
    for (size_t j = 0; j < g.cambi.size(); ++j) {
        const CambioNelGiornale& c = g.cambi[j];
        ordine.emplace_back(c.voce, 2 * j);
        if (c.annullato && !c.procedura && c.voceAnnullato != 0) ordine.emplace_back(c.voceAnnullato, 2 * j + 1);
    }
    std::stable_sort(ordine.begin(), ordine.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [posizione, passo] : ordine) {
        const size_t j = passo / 2;
        const CambioNelGiornale& c = g.cambi[j];
        if (passo % 2 == 0) {
            // A procedure's write known not gone in changed nothing.
            if (c.procedura && c.annullato) continue;
            const bool certo = c.procedura ? c.entrata : c.cambio.confermato;
            for (const TramaDelCambio& s : c.cambio.trame) {
                const std::string chiave = ChiaveParte(s);
                const auto p = parti.find(chiave);
                if (chiave.empty() || p == parti.end()) continue;
                if (s.dopo.empty() ||
                    (s.genere == GenereParte::PezzoMappa && s.dopo.size() != ModBlck::LunghezzaPezzoMappa(s.pezzo))) {
                    // What it wrote there is not known: the name block or
                    // the chunk tells nothing more. The ECU record, which
                    // must be known, stays as it was: a handshake staged it.
                    if (chiave != "ECU") parti.erase(p);
                    continue;
                }
                std::vector<std::string>& immagini = p->second;
                const auto aggiungi = [&immagini](const std::string& h) {
                    if (std::find(immagini.begin(), immagini.end(), h) == immagini.end()) immagini.push_back(h);
                };
                if (certo) {
                    immagini = {Hex(s.dopo)};
                    continue;
                }
                if (s.genere != GenereParte::PezzoMappa) {
                    aggiungi(Hex(s.dopo));
                    for (const std::string& v : s.viste)
                        if (v.size() == s.dopo.size()) aggiungi(Hex(v));
                    continue;
                }
                // A map's byte this write changes may hold, besides what it
                // held and what was written, a value the ECU keeps of its own
                // (known only once a check reads it), or one written since by
                // other means (which the undo leaves and names): any value.
                // The bytes it does not change still tell the ECU apart.
                std::string nuova;
                for (size_t i = 0; i < s.dopo.size(); ++i) {
                    const std::string b = HexByte(s.dopo, i);
                    const bool cambiato =
                        std::any_of(immagini.begin(), immagini.end(),
                                    [&](const std::string& h) {
                                        return h.size() != 2 * s.dopo.size() || h.compare(2 * i, 2, b) != 0;
                                    }) ||
                        std::any_of(s.viste.begin(), s.viste.end(),
                                    [&](const std::string& v) { return i < v.size() && v[i] != s.dopo[i]; });
                    nuova += cambiato ? "--" : b;
                }
                aggiungi(nuova);
            }
            continue;
        }
        // The undo: its write-backs, newest frame first, each own byte that
        // still holds the change put back, but those a standing write
        // entered before the undo took.
        if (std::none_of(c.cambio.trame.begin(), c.cambio.trame.end(),
                         [&parti](const TramaDelCambio& s) { return parti.count(ChiaveParte(s)) != 0; }))
            continue;
        std::vector<TramaDelCambio> trame = c.cambio.trame;
        Giornale prima;
        for (size_t k = j + 1; k < g.cambi.size() && g.cambi[k].voce < posizione; ++k)
            prima.cambi.push_back(g.cambi[k]);
        TogliScrittiDopo(trame, prima, 0);
        for (size_t t = trame.size(); t-- > 0;) {
            const TramaDelCambio& s = trame[t];
            const auto p = parti.find(ChiaveParte(s));
            if (p == parti.end() || !ModBlck::Giudicabile(s)) continue;
            std::vector<std::string> nuove;
            for (std::string h : p->second) {
                if (h.size() == 2 * s.prima.size()) {
                    for (size_t i = 0; i < s.prima.size(); ++i) {
                        if (ModBlck::Tolto(s, i) || !Scritto(c, s, i) || h.compare(2 * i, 2, "--") == 0) continue;
                        const std::string b = h.substr(2 * i, 2);
                        const bool delCambio = b == HexByte(s.dopo, i) ||
                                               std::any_of(s.viste.begin(), s.viste.end(), [&](const std::string& v) {
                                                   return i < v.size() && b == HexByte(v, i);
                                               });
                        if (delCambio) h.replace(2 * i, 2, HexByte(s.prima, i));
                    }
                }
                if (std::find(nuove.begin(), nuove.end(), h) == nuove.end()) nuove.push_back(h);
            }
            p->second = std::move(nuove);
        }
    }
    for (const auto& [chiave, immagini] : parti) {
        std::string v;
        for (const std::string& h : immagini) v += (v.empty() ? "" : "/") + h;
        id.Parti[chiave] = v;
    }
    return id;
}

bool CentralinaDelGiornale(const IdentitaEcu& attesa, const IdentitaEcu& attuale) {
    const auto di = [](const IdentitaEcu& id, const std::string& k) -> std::optional<std::string> {
        const auto i = id.Parti.find(k);
        if (i == id.Parti.end() || i->second == "?") return std::nullopt;
        return i->second;
    };
    const auto tra = [](const std::string& immagini, const std::string& valore) {
        const std::vector<std::string> v = Immagini(immagini);
        return std::any_of(v.begin(), v.end(), [&valore](const std::string& h) { return Combacia(h, valore); });
    };
    const auto idA = di(attesa, "ID"), idB = di(attuale, "ID"), ecuA = di(attesa, "ECU"), ecuB = di(attuale, "ECU");
    if (!idA || !idB || *idA != *idB || !ecuA || !ecuB || !tra(*ecuA, *ecuB)) return false;
    if (const auto a = di(attesa, "NOME"), b = di(attuale, "NOME"); a && b && !tra(*a, *b)) return false;
    const auto mappa = di(attuale, "MAPPA2");
    if (!mappa) return true;
    if (const auto a = di(attesa, "MAPPA2"); a && !tra(*a, *mappa)) return false;
    const auto pezzi = PezziTerzaMappa(*mappa);
    for (size_t k = 0; k < 5; ++k) {
        const auto a = di(attesa, ChiavePezzo(k));
        if (a && (!pezzi || !tra(*a, (*pezzi)[k]))) return false;
    }
    return true;
}

IdentitaEcu SenzaContenutiDelGiornale(IdentitaEcu identita) {
    std::erase_if(identita.Parti, [](const auto& p) { return p.first == "NOME" || p.first.rfind("MAPPA2", 0) == 0; });
    return identita;
}

IdentitaEcu IdentitaPerGiornale() {
    IdentitaEcu id;
    id.Parti["ID"] = IdentitaCorrente(false).Parti["ID"];
    const std::string ecu = ModBlck::DatiUltimaRisposta(5);
    id.Parti["ECU"] = ecu.empty() ? "?" : Hex(ecu);
    if (TabellaBlocchi.size() > 18 && !TabellaBlocchi[18].UltimaRisposta.empty())
        id.Parti["NOME"] = Hex(ModBlck::DatiUltimaRisposta(18));
    if (!NonLette.Mappa[2]) id.Parti["MAPPA2"] = Hex(ModBlck::ImmagineMappa(PaginaEcu2));
    return id;
}

TramaDelCambio ParteDellaTrama(const std::string& trama) {
    if (auto p = ModBlck::ParteScrittaDa(trama)) return *p;
    const uint8_t comando = trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : 0;
    return TramaDelCambio{GenereParte::Comando, comando, 0, {}};
}

std::vector<std::string> GiornaliDellIdentificazione() { return GiornaliDellIdentificazione(IdentitaCorrente(false)); }

std::vector<std::string> GiornaliDellIdentificazione(const IdentitaEcu& identita) {
    const std::filesystem::path prefisso(PrefissoGiornali(identita));
    const std::string nome = prefisso.filename().string();
    std::vector<std::string> trovati;
    std::error_code e;
    for (std::filesystem::directory_iterator i(prefisso.parent_path(), e), fine; !e && i != fine; i.increment(e)) {
        const std::string n = i->path().filename().string();
        if (n.size() > nome.size() + 4 && n.rfind(nome, 0) == 0 && n.compare(n.size() - 4, 4, ".txt") == 0)
            trovati.push_back(i->path().string());
    }
    std::sort(trovati.begin(), trovati.end());
    return trovati;
}

std::string PercorsoNuovoGiornale(const IdentitaEcu& identita) {
    const std::string radice = PrefissoGiornali(identita) + ImprontaIdentita(identita);
    std::string percorso = radice + ".txt";
    std::error_code e;
    for (int n = 2; std::filesystem::exists(percorso, e); ++n) percorso = radice + "_" + std::to_string(n) + ".txt";
    return percorso;
}

std::optional<std::string> RichiavaGiornale(const std::string& percorso, const std::string& testo, const Giornale& g,
                                            const std::string& id) {
    Giornale nuovo = g;
    nuovo.identita.Parti["ID"] = id;
    const size_t primaRiga = testo.find('\n');
    if (primaRiga == std::string::npos || primaRiga + 1 > g.lunghezzaValida || g.lunghezzaValida > testo.size())
        return std::nullopt;
    // The identity line replaced, every other entry as it stands (a torn last
    // append left out).
    const std::string nuovoTesto = RigaGiornale(VoceIdentita(nuovo.identita)) +
                                   testo.substr(primaRiga + 1, g.lunghezzaValida - primaRiga - 1);
    const auto letto = LeggiGiornale(nuovoTesto);
    if (!letto || letto->identita != nuovo.identita || letto->cambi.size() != g.cambi.size()) return std::nullopt;
    const std::string destinazione = PercorsoNuovoGiornale(nuovo.identita);
    if (!ModBlck::ScriviFileSicuro(destinazione, nuovoTesto)) return std::nullopt;
    Ricorda(destinazione);
    if (const auto d = Noti().dopoCompattato.find(percorso); d != Noti().dopoCompattato.end())
        Noti().dopoCompattato[destinazione] = d->second;
    Noti().file.erase(percorso);
    Noti().dopoCompattato.erase(percorso);
    if (ModBlck::RimuoviFile(percorso))
        ModBlck::SincronizzaCartella(std::filesystem::path(percorso).parent_path().string());
    return destinazione;
}

std::optional<Giornale> LeggiFileGiornale(const std::string& percorso) {
    const auto testo = ModBlck::LeggiFileIntero(percorso, DimensioneMassimaGiornale, false);
    if (!testo) return std::nullopt;
    return LeggiGiornale(*testo);
}

bool AccodaGiornale(const std::string& percorso, const std::string& righe, const IdentitaEcu* nuovo) {
    namespace fs = std::filesystem;
    if (nuovo) {
        const fs::path cartella = fs::path(percorso).parent_path();
        std::error_code e;
        if (fs::create_directories(cartella, e) && !ModBlck::SincronizzaCartella(cartella.parent_path().string()))
            return false;
        const bool scritto = ModBlck::ScriviFileSicuro(percorso, RigaGiornale(VoceIdentita(*nuovo)) + righe);
        if (scritto) Ricorda(percorso);
        return scritto;
    }
    const auto annuncia = [&percorso](std::string_view chiamata) {
        if (ModBlck::PrimaDiChiamataFile) ModBlck::PrimaDiChiamataFile(chiamata, percorso);
    };
    annuncia("open");
    const int fd = ::open(percorso.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // An append cut short before: its torn line goes before the next. A
    // file as this process's own last append left it has none.
    struct stat st {};
    const auto noto = Noti().file.find(percorso);
    bool ok = ::fstat(fd, &st) == 0;
    const bool intero = ok && noto != Noti().file.end() && noto->second == DaStat(st);
    Noti().file.erase(percorso);
    // Where this append's lines begin.
    size_t inizio = ok ? static_cast<size_t>(st.st_size) : 0;
    if (ok && !intero && inizio > 0) {
        std::string testo(inizio, '\0');
        ok = ::pread(fd, testo.data(), testo.size(), 0) == static_cast<ssize_t>(testo.size());
        const auto g = ok ? LeggiGiornale(testo) : std::nullopt;
        ok = g.has_value();
        if (ok && g->lunghezzaValida < testo.size()) {
            ok = Tronca(fd, g->lunghezzaValida);
            inizio = g->lunghezzaValida;
        }
    }
    const bool scrive = ok;
    annuncia("write");
    for (size_t fatto = 0; ok && fatto < righe.size();) {
        const ssize_t n = ::write(fd, righe.data() + fatto, righe.size() - fatto);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) fatto += static_cast<size_t>(n);
    }
    if (ok) {
        annuncia("fsync");
        ok = ::fsync(fd) == 0;
    }
    // A failed append leaves the file as it found it: a line of it left whole
    // (the next one short of space, or the sync failed) would be read as an
    // entry the caller took as never written. Were the cut to fail too, the
    // file is not noted, so the next append reads it again.
    if (!ok && scrive) Tronca(fd, inizio);
    if (ok && ::fstat(fd, &st) == 0) Noti().file[percorso] = DaStat(st);
    ::close(fd);
    return ok;
}

std::optional<std::string> TestoCompattato(const Giornale& g,
                                           const std::vector<std::vector<TramaDelCambio>>& registriVecchi) {
    const size_t n = g.cambi.size();
    // Needed whatever else holds: a change not ended, a procedure's write
    // that may not have gone out (it marks when read, never before), the
    // last entry.
    const auto necessario = [&g, n](size_t k) {
        const CambioNelGiornale& c = g.cambi[k];
        return Aperto(c) || (c.procedura && !c.entrata && !c.annullato) || k + 1 == n;
    };
    // Each change not ended with the bytes later writes known gone in took
    // marked in its frames: the writes themselves may then go.
    Giornale marcato = g;
    for (size_t k = 0; k < n; ++k)
        if (Aperto(g.cambi[k])) TogliScrittiDopo(marcato.cambi[k].cambio.trame, g, k + 1, true);
    for (CambioNelGiornale& c : marcato.cambi)
        for (TramaDelCambio& t : c.cambio.trame) VisteComeLette(t);

    // What must read the same after: the ECU expected, and what each waiting
    // earlier-format record's undo leaves out.
    const IdentitaEcu attesa = IdentitaAttesa(g);
    const auto presiDaiVecchi = [&registriVecchi](const Giornale& x) {
        std::vector<std::vector<TramaDelCambio>> v = registriVecchi;
        for (std::vector<TramaDelCambio>& trame : v) TogliScrittiDopo(trame, x, 0);
        return v;
    };
    const auto vecchi = presiDaiVecchi(g);
    const auto equivale = [&](const Giornale& x) {
        if (IdentitaAttesa(x) != attesa) return false;
        const auto v = presiDaiVecchi(x);
        for (size_t i = 0; i < v.size(); ++i)
            if (!StesseTrame(v[i], vecchi[i])) return false;
        return true;
    };

    // Every entry that is not needed whatever else holds goes, unless that
    // changes what must read the same: then, newest first, each goes that
    // changes nothing once gone (of writes that say the same, the oldest
    // stays).
    Giornale nuovo;
    nuovo.identita = g.identita;
    for (size_t k = 0; k < n; ++k)
        if (necessario(k)) nuovo.cambi.push_back(marcato.cambi[k]);
    if (!equivale(nuovo)) {
        nuovo.cambi = marcato.cambi;
        for (size_t k = n; k-- > 0;) {
            if (necessario(k)) continue;
            const auto dove = std::find_if(nuovo.cambi.begin(), nuovo.cambi.end(),
                                           [&](const CambioNelGiornale& c) { return c.numero == g.cambi[k].numero; });
            CambioNelGiornale tolto = std::move(*dove);
            const auto poi = nuovo.cambi.erase(dove);
            if (!equivale(nuovo)) nuovo.cambi.insert(poi, std::move(tolto));
        }
    }

    std::string testo = RigaGiornale(VoceIdentita(g.identita));
    for (const CambioNelGiornale& c : nuovo.cambi) testo += RigheDelCambio(c);
    // Read back, it must be the same journal for every use: the changes as
    // they were, the ECU expected, and what each undo leaves out.
    const auto letto = LeggiGiornale(testo);
    if (!letto || letto->identita != g.identita || letto->cambi.size() != nuovo.cambi.size() || !equivale(*letto))
        return std::nullopt;
    for (size_t k = 0, j = 0; k < n; ++k) {
        const CambioNelGiornale& c = g.cambi[k];
        if (j < letto->cambi.size() && letto->cambi[j].numero == c.numero) {
            if (!StessoCambio(letto->cambi[j], nuovo.cambi[j])) return std::nullopt;
            if (Aperto(c) && !StessiTolti(c.cambio.trame, g, k + 1, letto->cambi[j].cambio.trame, *letto, j + 1))
                return std::nullopt;
            ++j;
        } else if (necessario(k)) {
            return std::nullopt;
        }
    }
    return testo;
}

bool DaCompattare(const std::string& percorso) {
    struct stat st {};
    if (::stat(percorso.c_str(), &st) != 0) return false;
    const auto d = Noti().dopoCompattato.find(percorso);
    const off_t prima = d == Noti().dopoCompattato.end() ? 0 : d->second;
    return st.st_size > std::max<off_t>(SogliaCompattazione, 2 * prima);
}

bool CompattaGiornale(const std::string& percorso, const Giornale& g,
                      const std::vector<std::vector<TramaDelCambio>>& registriVecchi) {
    const auto testo = TestoCompattato(g, registriVecchi);
    // Tried again only once the journal has grown as much again.
    const size_t resta = testo ? std::min(testo->size(), g.lunghezzaValida) : g.lunghezzaValida;
    Noti().dopoCompattato[percorso] = static_cast<off_t>(resta);
    if (!testo || testo->size() >= g.lunghezzaValida) return false;
    Noti().file.erase(percorso);
    if (!ModBlck::ScriviFileSicuro(percorso, *testo)) return false;
    Ricorda(percorso);
    return true;
}

void DimenticaGiornaliNoti() {
    Noti().file.clear();
    Noti().dopoCompattato.clear();
}

std::string RiferimentoCambio(const std::string& giornale, uint64_t numero) {
    return giornale + "#" + std::to_string(numero);
}

std::optional<std::pair<std::string, uint64_t>> DaRiferimento(const std::string& riferimento) {
    const size_t cancelletto = riferimento.rfind('#');
    if (cancelletto == std::string::npos) return std::nullopt;
    const auto n = Numero(riferimento.substr(cancelletto + 1));
    if (!n) return std::nullopt;
    return std::pair{riferimento.substr(0, cancelletto), *n};
}

} // namespace ModMain
