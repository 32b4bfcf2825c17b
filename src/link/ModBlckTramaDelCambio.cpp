#include "link/ModBlckTramaDelCambio.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <sstream>

#include "core/ModBlckBlocchi.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModPipe.h"

namespace ModBlck {
namespace {

using Esito = EsitoTransazione;

// The write command of each block a change writes whole.
struct ScritturaBlocco {
    uint16_t blocco;
    uint8_t comando;
};
constexpr ScritturaBlocco ScrittureBlocchi[] = {
    {2, CMD_WRITE_BLK2},   {3, CMD_WRITE_BLK3},   {5, CMD_WRITE_BLK5},   {6, CMD_WRITE_BLK6},   {7, CMD_WRITE_BLK7},
    {8, CMD_WRITE_BLK8},   {9, CMD_WRITE_BLK9},   {11, CMD_WRITE_BLK11}, {12, CMD_WRITE_BLK12},
    {13, CMD_WRITE_BLK13}, {14, CMD_WRITE_BLK14}, {15, CMD_WRITE_BLK15}, {16, CMD_WRITE_BLK16},
    {17, CMD_WRITE_BLK17}, {18, CMD_WRITE_BLK18}, {19, CMD_WRITE_BLK19},
};

uint8_t ComandoBlocco(uint16_t n) {
    for (const ScritturaBlocco& s : ScrittureBlocchi)
        if (s.blocco == n) return s.comando;
    return 0;
}

// The length of block n's data as a write lays them (0: no such block).
size_t LunghezzaBlocco(uint16_t n) {
    if (n >= TabellaBlocchi.size()) return 0;
    std::string dati;
    CodificaBlocco(dati, TabellaBlocchi[n]);
    return dati.size();
}

constexpr size_t CelleRisultato = 120;
constexpr size_t LunghezzaSoglie = 16;

// How long `prima` is for the part (0: the part does not exist or holds no
// data to write back).
size_t LunghezzaParte(const TramaDelCambio& t) {
    switch (t.genere) {
    case GenereParte::Blocco: return ComandoBlocco(t.indice) != 0 && t.pezzo == 0 ? LunghezzaBlocco(t.indice) : 0;
    case GenereParte::PezzoMappa:
        return ComandoScritturaMappa(t.indice) != 0 ? LunghezzaPezzoMappa(t.pezzo) : 0;
    case GenereParte::MezzoVettore: return t.pezzo <= 1 ? LunghezzaMezzoVettore(t.indice) : 0;
    case GenereParte::Soglie: return t.indice == 0 && t.pezzo == 0 ? LunghezzaSoglie : 0;
    case GenereParte::TabellaRisultato: return t.indice == 0 && t.pezzo == 0 ? CelleRisultato : 0;
    case GenereParte::Azzeramento:
    case GenereParte::Comando: return 0;
    }
    return 0;
}

struct NomeGenere {
    GenereParte genere;
    const char* nome;
};
constexpr NomeGenere NomiGeneri[] = {
    {GenereParte::Blocco, "blocco"},
    {GenereParte::PezzoMappa, "pezzo-mappa"},
    {GenereParte::MezzoVettore, "mezzo-vettore"},
    {GenereParte::Soglie, "soglie"},
    {GenereParte::TabellaRisultato, "tabella-risultato"},
    {GenereParte::Azzeramento, "azzeramento"},
    {GenereParte::Comando, "comando"},
};

std::string Esadecimale(const std::string& byte) {
    static constexpr char cifre[] = "0123456789ABCDEF";
    std::string s;
    for (const char c : byte) {
        const auto b = static_cast<uint8_t>(c);
        s += cifre[b >> 4];
        s += cifre[b & 0x0F];
    }
    return s;
}

std::optional<std::string> DaEsadecimale(const std::string& s) {
    if (s.size() % 2 != 0) return std::nullopt;
    std::string byte;
    for (size_t i = 0; i < s.size(); i += 2) {
        uint8_t b = 0;
        const auto [fine, errore] = std::from_chars(s.data() + i, s.data() + i + 2, b, 16);
        if (errore != std::errc() || fine != s.data() + i + 2) return std::nullopt;
        byte += static_cast<char>(b);
    }
    return byte;
}

std::optional<uint16_t> Numero(const std::string& s) {
    uint16_t n = 0;
    const auto [fine, errore] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || errore != std::errc() || fine != s.data() + s.size()) return std::nullopt;
    return n;
}

} // namespace

namespace {

// A part that can be written back and judged: not a clear nor a command, `prima` known.
bool ConImmagini(const TramaDelCambio& p) { return !SenzaImmagine(p) && !p.prima.empty(); }

// Each part the frames write, once, oldest first: what its first frame
// overwrote and what its last frame wrote.
std::vector<TramaDelCambio> Parti(const std::vector<TramaDelCambio>& trame) {
    std::vector<TramaDelCambio> parti;
    for (const TramaDelCambio& t : trame) {
        const auto p = std::find_if(parti.begin(), parti.end(), [&t](const TramaDelCambio& x) { return x.StessaParte(t); });
        if (p == parti.end()) {
            parti.push_back(t);
        } else {
            p->dopo = t.dopo;
            p->segue = t.segue;
            if (p->tolti.size() < t.tolti.size()) p->tolti.resize(t.tolti.size(), '\0');
            for (size_t i = 0; i < t.tolti.size(); ++i)
                if (t.tolti[i] != 0) p->tolti[i] = '\1';
        }
    }
    return parti;
}

} // namespace

bool TramaValida(const TramaDelCambio& t) {
    // Bytes are taken out only of a frame whose both images are known.
    if (!t.tolti.empty() && (t.prima.empty() || t.tolti.size() != t.prima.size() || t.dopo.size() != t.prima.size()))
        return false;
    if (t.genere == GenereParte::Azzeramento) return t.indice < 4 && t.pezzo == 0 && t.prima.empty() && t.dopo.empty();
    if (t.genere == GenereParte::Comando)
        return t.indice <= 0xFF && ComandoCheCambiaLaCentralina(static_cast<uint8_t>(t.indice)) && t.pezzo == 0 &&
               t.prima.empty() && t.dopo.empty();
    // The ECU information is staged, then stored: its write is a handshake's,
    // never one to write back alone; what it staged is kept (it names the ECU).
    if (t.genere == GenereParte::Blocco && t.indice == 5)
        return t.pezzo == 0 && t.prima.empty() && (t.dopo.empty() || t.dopo.size() == LunghezzaParte(t));
    const size_t n = LunghezzaParte(t);
    // A block written with fewer data than its layout holds (an older
    // configuration file's section) is known by the bytes it wrote.
    if (t.genere == GenereParte::Blocco && t.prima.empty() && t.dopo.size() < n) return n != 0;
    return n != 0 && (t.prima.empty() || t.prima.size() == n) && (t.dopo.empty() || t.dopo.size() == n);
}

std::string TestoDellaTrama(const TramaDelCambio& t) {
    const char* genere = "";
    for (const NomeGenere& g : NomiGeneri)
        if (g.genere == t.genere) genere = g.nome;
    return std::string("genere=") + genere + " indice=" + std::to_string(t.indice) +
           " pezzo=" + std::to_string(t.pezzo) + " prima=" + Esadecimale(t.prima) + " dopo=" + Esadecimale(t.dopo) +
           " segue=" + (t.segue ? "1" : "0") + (t.tolti.empty() ? "" : " tolti=" + Esadecimale(t.tolti));
}

std::optional<TramaDelCambio> TramaDaTesto(const std::string& riga) {
    std::istringstream campi(riga);
    std::string campo;
    std::optional<GenereParte> genere;
    std::optional<uint16_t> indice, pezzo;
    std::optional<std::string> prima, dopo, tolti;
    std::optional<bool> segue;
    while (campi >> campo) {
        const size_t uguale = campo.find('=');
        if (uguale == std::string::npos) return std::nullopt;
        const std::string chiave = campo.substr(0, uguale), valore = campo.substr(uguale + 1);
        if (chiave == "genere" && !genere) {
            for (const NomeGenere& g : NomiGeneri)
                if (valore == g.nome) genere = g.genere;
            if (!genere) return std::nullopt;
        } else if (chiave == "indice" && !indice) {
            if (!(indice = Numero(valore))) return std::nullopt;
        } else if (chiave == "pezzo" && !pezzo) {
            if (!(pezzo = Numero(valore))) return std::nullopt;
        } else if (chiave == "prima" && !prima) {
            if (!(prima = DaEsadecimale(valore))) return std::nullopt;
        } else if (chiave == "dopo" && !dopo) {
            if (!(dopo = DaEsadecimale(valore))) return std::nullopt;
        } else if (chiave == "segue" && !segue && (valore == "0" || valore == "1")) {
            segue = valore == "1";
        } else if (chiave == "tolti" && !tolti) {
            if (!(tolti = DaEsadecimale(valore))) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Both or neither of the two fields an earlier version did not write.
    if (!genere || !indice || !pezzo || !prima || dopo.has_value() != segue.has_value()) return std::nullopt;
    const TramaDelCambio t{*genere,   *indice, *pezzo, *prima, dopo.value_or(std::string()), segue.value_or(false),
                           tolti.value_or(std::string())};
    if (!TramaValida(t)) return std::nullopt;
    return t;
}

std::string TramaDellaParte(const TramaDelCambio& t, const std::string& dati) {
    if (!TramaValida(t)) return {};
    switch (t.genere) {
    case GenereParte::Blocco: return TramaComando(ComandoBlocco(t.indice), dati);
    case GenereParte::PezzoMappa: return TramaPezzoMappa(t.indice, t.pezzo, dati);
    case GenereParte::MezzoVettore: return TramaMezzoVettore(t.indice, t.pezzo, dati);
    case GenereParte::Soglie: return TramaComando(CMD_WRITE_SOGLIE, dati);
    case GenereParte::TabellaRisultato: return TramaTabellaRisultato(dati);
    case GenereParte::Azzeramento: return TramaAzzeramento(t.indice);
    case GenereParte::Comando: return TramaComando(static_cast<uint8_t>(t.indice), dati);
    }
    return {};
}

std::optional<TramaDelCambio> ParteScrittaDa(const std::string& trama) {
    std::vector<TramaDelCambio> candidate;
    for (const ScritturaBlocco& s : ScrittureBlocchi) candidate.push_back({GenereParte::Blocco, s.blocco, 0, {}});
    for (uint16_t m = 0; m < 3; ++m)
        for (uint16_t p = 0; p < 5; ++p) candidate.push_back({GenereParte::PezzoMappa, m, p, {}});
    for (uint16_t v = 0; v < 2; ++v)
        for (uint16_t p = 0; p < 2; ++p) candidate.push_back({GenereParte::MezzoVettore, v, p, {}});
    candidate.push_back({GenereParte::Soglie, 0, 0, {}});
    candidate.push_back({GenereParte::TabellaRisultato, 0, 0, {}});
    for (TramaDelCambio& c : candidate) {
        const size_t n = LunghezzaParte(c);
        if (n == 0 || n > trama.size()) continue;
        // The data stand together in the frame, after its head.
        for (size_t da = 0; da + n <= trama.size(); ++da) {
            const std::string dati = trama.substr(da, n);
            if (TramaDellaParte(c, dati) != trama) continue;
            c.dopo = dati;
            return c;
        }
    }
    // A block's write with fewer data than its layout (an older file's
    // section): the bytes it writes, from the block's start. The blocks that
    // name the ECU (its record, the name block) are only ever written whole.
    if (trama.size() > 5) {
        const std::string dati = trama.substr(4, trama.size() - 5);
        for (const ScritturaBlocco& s : ScrittureBlocchi) {
            TramaDelCambio c{GenereParte::Blocco, s.blocco, 0, {}, dati};
            if (s.blocco == 5 || s.blocco == 18 || dati.size() >= LunghezzaParte(c) || !TramaValida(c)) continue;
            if (TramaDellaParte(c, dati) == trama) return c;
        }
    }
    return std::nullopt;
}

Esito RiscriviPrima(const TramaDelCambio& t) {
    if (SenzaImmagine(t) || t.prima.empty() || !TramaValida(t)) return Esito::RifiutataNonInviata;
    return ScriviTramaEcu(TramaDellaParte(t, t.prima), PermessoDiScrittura());
}

Rilettura RileggiParte(const TramaDelCambio& t) {
    Rilettura l;
    if (!TramaValida(t)) return l;
    std::string letti;
    switch (t.genere) {
    case GenereParte::Blocco: {
        // Read as a write's own read is, until two replies agree while the
        // line is not known in step; compared leaving aside what the ECU
        // keeps up itself.
        BloccoParametri copia = TabellaBlocchi[t.indice];
        l.esito = LeggiBloccoPerScrittura(t.indice, copia);
        if (l.esito != Esito::Fatta) return l;
        TabellaBlocchi[t.indice].Valori = copia.Valori;
        TabellaBlocchi[t.indice].UltimaRisposta = ModPipe::DatiRispostaPipe;
        l.comePrima = !t.prima.empty() && RiletturaConforme(t.indice, t.prima, ModPipe::DatiRispostaPipe);
        l.comeDopo = !t.dopo.empty() && RiletturaConforme(t.indice, t.dopo, ModPipe::DatiRispostaPipe);
        l.letti = DatiScrittiDaRisposta(t.indice, ModPipe::DatiRispostaPipe, LunghezzaParte(t), l.maschera);
        return l;
    }
    case GenereParte::PezzoMappa: l.esito = RileggiPezzoMappa(t.indice, t.pezzo, letti); break;
    case GenereParte::MezzoVettore: l.esito = RileggiMezzoVettore(t.indice, t.pezzo, letti); break;
    case GenereParte::Soglie: l.esito = RileggiTabellaSoglie(letti); break;
    case GenereParte::TabellaRisultato: l.esito = RileggiTabellaAcquisizione(2, letti); break;
    case GenereParte::Azzeramento: l.esito = RileggiTabellaAcquisizione(t.indice, letti); return l;
    // Nothing of a command's to read.
    case GenereParte::Comando: l.esito = Esito::Fatta; return l;
    }
    l.comePrima = l.esito == Esito::Fatta && !t.prima.empty() && letti == t.prima;
    l.comeDopo = l.esito == Esito::Fatta && !t.dopo.empty() && letti == t.dopo;
    if (l.esito == Esito::Fatta) {
        l.maschera.assign(letti.size(), '\0');
        l.letti = std::move(letti);
    }
    return l;
}

namespace {

// Whether two bytes agree outside the bits `maschera` leaves aside (what the
// ECU keeps up itself).
bool Uguali(uint8_t a, uint8_t b, uint8_t maschera) { return ((a ^ b) & ~maschera) == 0; }
uint8_t ByteDi(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : uint8_t{0}; }

// One part of a recorded change: read before anything is written, then the
// image undoing the change's frames leaves it (`lavoro`).
struct ParteLetta {
    TramaDelCambio parte;
    Rilettura letta;
    std::string lavoro;
    // The oldest frame of the part among those sent, and the newest: what the
    // part held before the change and the order of its write back.
    const TramaDelCambio* prima = nullptr;
    size_t ultima = 0;
    bool nominata = false;
    uint8_t Maschera(size_t i) const { return i < letta.maschera.size() ? ByteDi(letta.maschera, i) : uint8_t{0xFF}; }
};

// Byte i is one frame `t` changed: its before-image and its after-image (or
// another value the change may have left there) differ.
bool Cambiato(const TramaDelCambio& t, const ParteLetta& p, size_t i) {
    if (!Uguali(ByteDi(t.prima, i), ByteDi(t.dopo, i), p.Maschera(i))) return true;
    return std::any_of(t.viste.begin(), t.viste.end(), [&](const std::string& v) {
        return !Uguali(ByteDi(t.prima, i), ByteDi(v, i), p.Maschera(i));
    });
}
// Byte i is one that frame `t` writes: it changed it, and no write since took
// it out.
bool Proprio(const TramaDelCambio& t, const ParteLetta& p, size_t i) { return !Tolto(t, i) && Cambiato(t, p, i); }

// Whether `letto` is what frame `t` left in byte i: its after-image, or
// another value the change may have left there (`viste`).
bool DelCambio(const TramaDelCambio& t, const ParteLetta& p, size_t i, uint8_t letto) {
    if (Uguali(letto, ByteDi(t.dopo, i), p.Maschera(i))) return true;
    return std::any_of(t.viste.begin(), t.viste.end(),
                       [&](const std::string& v) { return Uguali(letto, ByteDi(v, i), p.Maschera(i)); });
}


// Whether part `p` as read holds other than `immagine` anywhere, outside the
// bytes a change committed since took out of it.
bool DiversaDa(const ParteLetta& p, const std::string& immagine) {
    for (size_t i = 0; i < immagine.size(); ++i)
        if (!Tolto(p.parte, i) && !Uguali(ByteDi(p.letta.letti, i), ByteDi(immagine, i), p.Maschera(i))) return true;
    return false;
}

// What frame k of `trame` shows of itself in the parts as read: gone in (an
// own byte no later frame writes holds its after-image), not gone in (such
// bytes hold only its before-image), or nothing to tell.
enum class Traccia { Entrata, NonEntrata, Nessuna };
Traccia TracciaDi(const std::vector<TramaDelCambio>& trame, size_t k, const ParteLetta& p) {
    const TramaDelCambio& t = trame[k];
    if (!ConImmagini(t)) return Traccia::Nessuna;
    if (t.dopo.empty()) return p.letta.comePrima ? Traccia::NonEntrata : Traccia::Nessuna;
    if (!Giudicabile(t)) return Traccia::Nessuna;
    bool dopo = false, prima = false;
    for (size_t i = 0; i < t.prima.size(); ++i) {
        if (!Proprio(t, p, i)) continue;
        const bool coperto = std::any_of(trame.begin() + static_cast<std::ptrdiff_t>(k) + 1, trame.end(),
                                         [&](const TramaDelCambio& s) {
                                             return s.StessaParte(t) && ConImmagini(s) &&
                                                    (!Giudicabile(s) || Proprio(s, p, i));
                                         });
        if (coperto) continue;
        const uint8_t letto = ByteDi(p.letta.letti, i);
        if (DelCambio(t, p, i, letto)) dopo = true;
        else if (Uguali(letto, ByteDi(t.prima, i), p.Maschera(i))) prima = true;
    }
    if (dopo) return Traccia::Entrata;
    return prima ? Traccia::NonEntrata : Traccia::Nessuna;
}

// Whether frame `t`, both images known, changes a byte no change committed
// since took out of it.
bool ConByteProprio(const TramaDelCambio& t) {
    for (size_t i = 0; i < t.prima.size(); ++i)
        if (!Tolto(t, i) && ByteDi(t.prima, i) != ByteDi(t.dopo, i)) return true;
    return false;
}

// The change's last frame: the newest that changes a byte.
size_t UltimaTrama(const std::vector<TramaDelCambio>& trame) {
    for (size_t k = trame.size(); k-- > 0;) {
        const TramaDelCambio& t = trame[k];
        if (!ConImmagini(t) || t.dopo.empty() || ConByteProprio(t)) return k;
    }
    return trame.size();
}

} // namespace

RipristinoDaRegistro RiportaIndietroLetto(const std::vector<TramaDelCambio>& trame, bool confermato, bool tagliato,
                                          size_t prese) {
    RipristinoDaRegistro r;
    r.inviate = trame.size();
    if (trame.empty()) {
        r.esito = EsitoCambio::Ripristinato;
        r.nienteEntrato = true;
        return r;
    }
    // Every part read before anything is written: one not read leaves
    // nothing known to judge by, and nothing is written. A committed change
    // is kept whatever its reads do (nothing of it is to be put back): the
    // parts read up to the first that is not are judged for naming, the rest
    // are not read.
    std::vector<ParteLetta> parti;
    for (const TramaDelCambio& p : Parti(trame)) {
        parti.push_back({p, RileggiParte(p), {}});
        if (parti.back().letta.esito != Esito::Fatta) {
            parti.pop_back();
            if (confermato) break;
            r.daRitentare = true;
            return r;
        }
        parti.back().lavoro = parti.back().letta.letti;
    }
    const auto parteDi = [&](const TramaDelCambio& t) -> ParteLetta& {
        return *std::find_if(parti.begin(), parti.end(), [&t](const ParteLetta& p) { return p.parte.StessaParte(t); });
    };
    // Kept whole: each part named that holds other than its newest frame's
    // after-image.
    const auto intero = [&] {
        for (ParteLetta& p : parti)
            if (ConImmagini(p.parte) && !p.parte.dopo.empty() && DiversaDa(p, p.parte.dopo))
                r.cambiateDopo.push_back(p.parte);
        r.estranee = !r.cambiateDopo.empty();
        r.esito = EsitoCambio::TrovatoIntero;
        return r;
    };
    if (confermato) return intero();

    // The frames sent: those before the first that shows it did not go in,
    // and every one up to the newest that shows it went in (an older frame's
    // bytes set back by other means end nothing).
    std::vector<Traccia> tracce;
    for (size_t k = 0; k < trame.size(); ++k) tracce.push_back(TracciaDi(trame, k, parteDi(trame[k])));
    prese = std::min(prese, trame.size());
    const size_t inviate = std::max(
        {prese, static_cast<size_t>(std::find(tracce.begin(), tracce.end(), Traccia::NonEntrata) - tracce.begin()),
         static_cast<size_t>(tracce.rend() - std::find(tracce.rbegin(), tracce.rend(), Traccia::Entrata))});
    r.inviate = inviate;
    // An earlier version's record that knew its newest frame as the change's
    // last: that frame gone in proves every frame before it went in.
    if (const size_t ultima = UltimaTrama(trame); !tagliato && ultima < trame.size() && inviate == trame.size() &&
                                                  !trame[ultima].segue && tracce[ultima] == Traccia::Entrata)
        return intero();

    // Undone frame by frame, newest first, each against the image the undo
    // of the frames after it left.
    // A frame with nothing to read back is known to have gone in when the
    // ECU took it, or when a newer one went in.
    bool entrata = false, azzerate = false, strette = false, comandi = false;
    for (size_t k = inviate; k-- > 0;) {
        const TramaDelCambio& t = trame[k];
        const bool fatta = entrata || k < prese;
        if (t.genere == GenereParte::Azzeramento || t.genere == GenereParte::Comando) {
            (fatta ? (t.genere == GenereParte::Azzeramento ? azzerate : comandi) : r.forse) = true;
            if (fatta) r.fatte.insert(r.fatte.begin(), t);
            continue;
        }
        ParteLetta& p = parteDi(t);
        p.prima = &t;
        if (p.ultima == 0) p.ultima = k + 1;
        if (!ConImmagini(t)) {
            (fatta ? strette : r.forse) = true;
            continue;
        }
        if (t.dopo.empty()) {
            // An earlier version's frame: the part not as before is the
            // change's, whole.
            if (DiversaDa(p, t.prima)) {
                p.lavoro = t.prima;
                entrata = true;
            }
            continue;
        }
        if (!Giudicabile(t)) continue;
        for (size_t i = 0; i < t.prima.size(); ++i) {
            if (!Proprio(t, p, i)) continue;
            const uint8_t ora = ByteDi(p.lavoro, i);
            if (DelCambio(t, p, i, ora)) {
                p.lavoro[i] = t.prima[i];
                entrata = true;
            } else if (!Uguali(ora, ByteDi(t.prima, i), p.Maschera(i))) {
                p.nominata = true;
            }
        }
    }
    // A byte no frame sent wrote, holding other than before the change: changed since.
    for (ParteLetta& p : parti) {
        if (!p.prima || !Giudicabile(*p.prima)) continue;
        for (size_t i = 0; i < p.prima->prima.size(); ++i) {
            const bool scritto = std::any_of(trame.begin(), trame.begin() + static_cast<std::ptrdiff_t>(inviate),
                                             [&](const TramaDelCambio& t) {
                                                 return t.StessaParte(p.parte) && Giudicabile(t) && Proprio(t, p, i);
                                             });
            if (!scritto && !Tolto(p.parte, i) &&
                !Uguali(ByteDi(p.letta.letti, i), ByteDi(p.prima->prima, i), p.Maschera(i)))
                p.nominata = true;
        }
    }
    // Each part no frame sent writes, by its oldest frame not sent: that frame
    // never went in, so each of its own bytes should hold its before-image;
    // one holding anything else was changed since. Not the oldest of all
    // alone: a restore cut after its writes back leaves later frames' parts
    // as before but for what the ECU kept otherwise, and the next one must
    // still name them.
    std::vector<const ParteLetta*> viste;
    for (size_t k = inviate; k < trame.size(); ++k) {
        const TramaDelCambio& t = trame[k];
        ParteLetta& p = parteDi(t);
        if (p.prima || std::find(viste.begin(), viste.end(), &p) != viste.end()) continue;
        viste.push_back(&p);
        if (!Giudicabile(t)) continue;
        for (size_t i = 0; i < t.prima.size(); ++i)
            if (Proprio(t, p, i) && !Uguali(ByteDi(p.letta.letti, i), ByteDi(t.prima, i), p.Maschera(i)))
                p.nominata = true;
    }
    for (const ParteLetta& p : parti)
        if (p.nominata) r.cambiateDopo.push_back(p.parte);
    r.estranee = !r.cambiateDopo.empty();
    // Bytes a frame sent changed that a write since took, holding other than
    // what the part held before the change: the ECU does not hold what it
    // held before there, and nothing is written over them.
    for (const ParteLetta& p : parti) {
        if (!p.prima || !Giudicabile(*p.prima)) continue;
        for (size_t i = 0; i < p.prima->prima.size(); ++i) {
            const bool preso =
                std::any_of(trame.begin(), trame.begin() + static_cast<std::ptrdiff_t>(inviate), [&](const TramaDelCambio& t) {
                    return t.StessaParte(p.parte) && Giudicabile(t) && Tolto(t, i) && Cambiato(t, p, i);
                });
            if (preso && !Uguali(ByteDi(p.letta.letti, i), ByteDi(p.prima->prima, i), p.Maschera(i))) {
                r.scrittiDopo.push_back(p.parte);
                break;
            }
        }
    }

    // The parts whose undone image differs from what they hold, newest first:
    // that image written, the bits the ECU keeps itself as before the change.
    struct Riscrittura {
        ParteLetta* parte;
        TramaDelCambio indietro;
        // What its write back ended with; not sent while none.
        std::optional<Esito> esito = std::nullopt;
    };
    std::vector<Riscrittura> riscritture;
    for (ParteLetta& p : parti) {
        if (!p.prima || !ConImmagini(*p.prima)) continue;
        std::string dati = p.prima->prima;
        for (size_t i = 0; i < dati.size(); ++i) {
            const uint8_t m = p.Maschera(i);
            dati[i] = static_cast<char>((ByteDi(p.lavoro, i) & ~m) | (ByteDi(p.prima->prima, i) & m));
        }
        if (!DiversaDa(p, dati)) continue;
        TramaDelCambio indietro = p.parte;
        indietro.prima = dati;
        riscritture.push_back({&p, indietro});
    }
    std::sort(riscritture.begin(), riscritture.end(),
              [](const Riscrittura& a, const Riscrittura& b) { return a.parte->ultima > b.parte->ultima; });
    // Once one write back fails the line is not to be trusted with the rest.
    for (Riscrittura& w : riscritture) {
        const Esito e = RiscriviPrima(w.indietro);
        w.esito = e;
        // A write back the ECU refused, or that was never sent, changed nothing.
        if (!ModPipe::EsitoSenzaEffetto(e)) r.riscritto = true;
        if (e != Esito::Fatta) break;
    }
    // The parts written back read again: put back when each byte written
    // holds its undone image. A write back went in when it was taken, or,
    // unanswered, when a byte it wrote now holds what it wrote.
    bool riletto = true, resta = false;
    for (const Riscrittura& w : riscritture) {
        const Rilettura l = RileggiParte(w.indietro);
        const bool presa = w.esito == Esito::Fatta;
        if (l.esito != Esito::Fatta) {
            riletto = false;
            if (presa) r.riscritte.push_back(w.parte->parte);
            continue;
        }
        ParteLetta riletta = *w.parte;
        riletta.letta = l;
        bool entrata = presa;
        for (size_t i = 0; i < w.indietro.prima.size(); ++i) {
            if (Uguali(ByteDi(w.parte->letta.letti, i), ByteDi(w.indietro.prima, i), w.parte->Maschera(i))) continue;
            if (!Uguali(ByteDi(l.letti, i), ByteDi(w.indietro.prima, i), riletta.Maschera(i))) resta = true;
            else if (w.esito && !ModPipe::EsitoSenzaEffetto(*w.esito)) entrata = true;
        }
        if (entrata) r.riscritte.push_back(w.parte->parte);
    }
    // A clear or a handshake among the frames sent: read back into memory.
    for (const ParteLetta& p : parti)
        if (p.prima && !ConImmagini(p.parte) && RileggiParte(p.parte).esito != Esito::Fatta) riletto = false;
    for (size_t k = 0; k < inviate; ++k)
        if (trame[k].genere == GenereParte::Azzeramento && RileggiParte(trame[k]).esito != Esito::Fatta) riletto = false;

    if (!riletto) r.esito = EsitoCambio::NonRiletto;
    else if (resta || strette) r.esito = EsitoCambio::Misto;
    else r.esito = azzerate ? EsitoCambio::RipristinatoTranneAzzerate : EsitoCambio::Ripristinato;
    r.daRitentare = !riletto || resta;
    r.nienteEntrato = !entrata && !azzerate && !strette && !comandi && riscritture.empty();
    return r;
}

namespace {

// Both images known and as long as each other.
bool ConDueImmagini(const TramaDelCambio& t) {
    return ConImmagini(t) && t.dopo.size() == t.prima.size() && TramaValida(t);
}

// Byte i is one frame `t` changes (leaving aside what was taken out of it).
bool Cambia(const TramaDelCambio& t, size_t i) { return !Tolto(t, i) && t.prima[i] != t.dopo[i]; }

} // namespace

bool TogliScritti(std::vector<TramaDelCambio>& trame, const std::vector<TramaDelCambio>& scritte) {
    bool tolto = false;
    std::vector<TramaDelCambio> restano;
    for (TramaDelCambio& t : trame) {
        bool toccata = false;
        if (ConDueImmagini(t))
            for (const TramaDelCambio& s : scritte) {
                if (!s.StessaParte(t) || !ConDueImmagini(s) || s.prima.size() != t.prima.size()) continue;
                for (size_t i = 0; i < t.prima.size(); ++i) {
                    if (!Cambia(s, i) || Tolto(t, i)) continue;
                    t.tolti.resize(t.prima.size(), '\0');
                    t.tolti[i] = '\1';
                    toccata = true;
                }
            }
        tolto = tolto || toccata;
        // Nothing of its own left to judge or put back.
        if (toccata && !ConByteProprio(t)) continue;
        restano.push_back(std::move(t));
    }
    trame = std::move(restano);
    return tolto;
}

bool ByteInComune(const std::vector<TramaDelCambio>& a, const std::vector<TramaDelCambio>& b) {
    for (const TramaDelCambio& x : a)
        for (const TramaDelCambio& y : b) {
            if (!x.StessaParte(y) || !ConImmagini(x) || !ConImmagini(y)) continue;
            if (!ConDueImmagini(x) || !ConDueImmagini(y) || x.prima.size() != y.prima.size()) return true;
            for (size_t i = 0; i < x.prima.size(); ++i)
                if (Cambia(x, i) && Cambia(y, i)) return true;
        }
    return false;
}

} // namespace ModBlck
