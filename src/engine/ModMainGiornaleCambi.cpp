#include "engine/ModMainGiornaleCambi.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

// Where the third map's chunk `pezzo` starts in its image, in bytes.
size_t InizioPezzo(size_t pezzo) {
    size_t inizio = 0;
    for (size_t i = 0; i < pezzo; ++i) inizio += ModBlck::LunghezzaPezzoMappa(i);
    return inizio;
}

// Applies one entry to `g`; false when it makes no sense.
bool Applica(Giornale& g, std::map<uint64_t, size_t>& indice, const std::string& voce) {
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

} // namespace

std::string RigaGiornale(const std::string& voce) { return voce + "|" + Controllo(voce) + "\n"; }

std::optional<Giornale> LeggiGiornale(std::string_view testo) {
    Giornale g;
    std::map<uint64_t, size_t> indice;
    size_t inizio = 0;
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
        if (!Applica(g, indice, std::string(riga.substr(0, barra)))) return std::nullopt;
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
    IdentitaEcu id = g.identita;
    for (const CambioNelGiornale& c : g.cambi) {
        if (c.annullato) continue;
        // A procedure's write that is the journal's last entry may not have
        // gone out: the program ended before it, or while it was sent.
        const bool incerto = DaAnnullare(c) || (c.procedura && !c.entrata);
        for (const TramaDelCambio& s : c.cambio.trame) {
            if (s.genere == GenereParte::Blocco && s.indice == 5) {
                if (s.dopo.empty()) continue;
                if (incerto) {
                    id.Parti["ECU_DOPO"] = Hex(s.dopo);
                } else {
                    id.Parti["ECU"] = Hex(s.dopo);
                    id.Parti.erase("ECU_DOPO");
                }
            } else if (s.genere == GenereParte::Blocco && s.indice == 18) {
                if (incerto) id.Parti.erase("NOME");
                else if (!s.dopo.empty()) id.Parti["NOME"] = Hex(s.dopo);
            } else if (s.genere == GenereParte::PezzoMappa && s.indice == 2) {
                const auto m = id.Parti.find("MAPPA2");
                if (m == id.Parti.end()) continue;
                const size_t inizio = 2 * InizioPezzo(s.pezzo), quanti = 2 * ModBlck::LunghezzaPezzoMappa(s.pezzo);
                if (inizio >= m->second.size()) continue;
                const size_t n = std::min(quanti, m->second.size() - inizio);
                if (incerto || s.dopo.size() * 2 != quanti) m->second.replace(inizio, n, std::string(n, '-'));
                else m->second.replace(inizio, n, Hex(s.dopo).substr(0, n));
            }
        }
    }
    return id;
}

bool CentralinaDelGiornale(const IdentitaEcu& attesa, const IdentitaEcu& attuale) {
    const auto di = [](const IdentitaEcu& id, const char* k) -> std::optional<std::string> {
        const auto i = id.Parti.find(k);
        if (i == id.Parti.end() || i->second == "?") return std::nullopt;
        return i->second;
    };
    const auto idA = di(attesa, "ID"), idB = di(attuale, "ID"), ecuA = di(attesa, "ECU"), ecuB = di(attuale, "ECU");
    if (!idA || !idB || *idA != *idB || !ecuA || !ecuB) return false;
    if (*ecuA != *ecuB && di(attesa, "ECU_DOPO") != ecuB) return false;
    if (const auto a = di(attesa, "NOME"), b = di(attuale, "NOME"); a && b && *a != *b) return false;
    if (const auto a = di(attesa, "MAPPA2"), b = di(attuale, "MAPPA2"); a && b) {
        if (a->size() != b->size()) return false;
        for (size_t i = 0; i < a->size(); ++i)
            if ((*a)[i] != '-' && (*a)[i] != (*b)[i]) return false;
    }
    return true;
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

std::vector<std::string> GiornaliDellIdentificazione() {
    const std::filesystem::path prefisso(PrefissoGiornali(IdentitaCorrente(false)));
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

std::optional<Giornale> LeggiFileGiornale(const std::string& percorso) {
    const auto testo = ModBlck::LeggiFileIntero(percorso, ModBlck::DimensioneMassimaFile, false);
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
        return ModBlck::ScriviFileSicuro(percorso, RigaGiornale(VoceIdentita(*nuovo)) + righe);
    }
    const auto annuncia = [&percorso](std::string_view chiamata) {
        if (ModBlck::PrimaDiChiamataFile) ModBlck::PrimaDiChiamataFile(chiamata, percorso);
    };
    annuncia("open");
    const int fd = ::open(percorso.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    // An append cut short before: its torn line goes before the next.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        std::string testo(static_cast<size_t>(st.st_size), '\0');
        ok = ::pread(fd, testo.data(), testo.size(), 0) == static_cast<ssize_t>(testo.size());
        const auto g = ok ? LeggiGiornale(testo) : std::nullopt;
        ok = g.has_value();
        if (ok && g->lunghezzaValida < testo.size()) ok = Tronca(fd, g->lunghezzaValida);
    }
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
    ::close(fd);
    return ok;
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
