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
    {2, CMD_WRITE_BLK2},   {3, CMD_WRITE_BLK3},   {6, CMD_WRITE_BLK6},   {7, CMD_WRITE_BLK7},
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
    case GenereParte::Azzeramento: return 0;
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

// A part that can be written back and judged: not a clear, `prima` known.
bool ConImmagini(const TramaDelCambio& p) { return p.genere != GenereParte::Azzeramento && !p.prima.empty(); }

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
        }
    }
    return parti;
}

} // namespace

bool TramaValida(const TramaDelCambio& t) {
    if (t.genere == GenereParte::Azzeramento) return t.indice < 4 && t.pezzo == 0 && t.prima.empty() && t.dopo.empty();
    const size_t n = LunghezzaParte(t);
    return n != 0 && (t.prima.empty() || t.prima.size() == n) && (t.dopo.empty() || t.dopo.size() == n);
}

std::string TestoDellaTrama(const TramaDelCambio& t) {
    const char* genere = "";
    for (const NomeGenere& g : NomiGeneri)
        if (g.genere == t.genere) genere = g.nome;
    return std::string("genere=") + genere + " indice=" + std::to_string(t.indice) +
           " pezzo=" + std::to_string(t.pezzo) + " prima=" + Esadecimale(t.prima) + " dopo=" + Esadecimale(t.dopo) +
           " segue=" + (t.segue ? "1" : "0");
}

std::optional<TramaDelCambio> TramaDaTesto(const std::string& riga) {
    std::istringstream campi(riga);
    std::string campo;
    std::optional<GenereParte> genere;
    std::optional<uint16_t> indice, pezzo;
    std::optional<std::string> prima, dopo;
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
        } else {
            return std::nullopt;
        }
    }
    // Both or neither of the two fields an earlier version did not write.
    if (!genere || !indice || !pezzo || !prima || dopo.has_value() != segue.has_value()) return std::nullopt;
    const TramaDelCambio t{*genere, *indice, *pezzo, *prima, dopo.value_or(std::string()), segue.value_or(false)};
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
    }
    return {};
}

Esito RiscriviPrima(const TramaDelCambio& t) {
    if (t.genere == GenereParte::Azzeramento || t.prima.empty() || !TramaValida(t))
        return Esito::RifiutataNonInviata;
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

// Each part read back into memory and judged: NonRiletto when a read failed;
// Misto when a part is not as before (a handshake's part never is; `resta`
// says whether one that can be written back is among them); put back
// otherwise, a clear told apart.
EsitoCambio Giudica(const std::vector<TramaDelCambio>& parti, bool* resta = nullptr) {
    bool riletto = true, comePrima = true, azzerate = false;
    if (resta) *resta = false;
    for (const TramaDelCambio& p : parti) {
        const Rilettura l = RileggiParte(p);
        if (l.esito != Esito::Fatta) riletto = false;
        if (p.genere == GenereParte::Azzeramento) {
            azzerate = true;
        } else if (!l.comePrima) {
            comePrima = false;
            if (resta && ConImmagini(p)) *resta = true;
        }
    }
    if (!riletto) return EsitoCambio::NonRiletto;
    if (!comePrima) return EsitoCambio::Misto;
    return azzerate ? EsitoCambio::RipristinatoTranneAzzerate : EsitoCambio::Ripristinato;
}

} // namespace

EsitoCambio RiportaIndietro(const std::vector<TramaDelCambio>& trame, bool* resta) {
    // Newest first; once one write back fails (or a part cannot be written
    // back) the line is not to be trusted with the rest.
    for (auto t = trame.rbegin(); t != trame.rend(); ++t) {
        if (t->genere == GenereParte::Azzeramento) continue;
        if (RiscriviPrima(*t) != Esito::Fatta) break;
    }
    // Each part written is read back once, so that memory holds what the ECU
    // holds; what was read, not what the writes back answered, says whether
    // the ECU holds what it held before (a reply lost on the line leaves the
    // write carried out). A part is as before when it holds what its first
    // frame of the change overwrote.
    const EsitoCambio esito = Giudica(Parti(trame), resta);
    if (resta && esito == EsitoCambio::NonRiletto) *resta = true;
    return esito;
}

namespace {

// A part as read, judged byte by byte against the change's images of it
// (`prima`, `dopo`, as long as the part), the bits the ECU keeps itself aside.
struct Byte {
    uint8_t prima, dopo, letto, maschera;
    bool Uguali(uint8_t a, uint8_t b) const { return ((a ^ b) & ~maschera) == 0; }
    // A byte the change wrote: its images differ.
    bool Proprio() const { return !Uguali(prima, dopo); }
};
Byte ByteDi(const std::string& prima, const std::string& dopo, const Rilettura& l, size_t i) {
    const auto b = [i](const std::string& s) { return i < s.size() ? static_cast<uint8_t>(s[i]) : uint8_t{0}; };
    return {b(prima), b(dopo), b(l.letti), i < l.maschera.size() ? b(l.maschera) : uint8_t{0xFF}};
}

// What a read part holds of the change whose images are `prima` and `dopo`.
struct Stato {
    // Own bytes holding `dopo`, `prima`, neither.
    size_t comeDopo = 0, comePrima = 0, nessuna = 0;
    // A byte the change did not write holds other than both images.
    bool accantoCambiato = false;
    bool CambiataDopo() const { return nessuna > 0 || accantoCambiato; }
};
Stato StatoDi(const std::string& prima, const std::string& dopo, const Rilettura& l) {
    Stato s;
    for (size_t i = 0; i < prima.size(); ++i) {
        const Byte b = ByteDi(prima, dopo, l, i);
        if (!b.Proprio()) s.accantoCambiato = s.accantoCambiato || !b.Uguali(b.letto, b.prima);
        else if (b.Uguali(b.letto, b.dopo)) ++s.comeDopo;
        else if (b.Uguali(b.letto, b.prima)) ++s.comePrima;
        else ++s.nessuna;
    }
    return s;
}

// The bytes that put the change back into a part read as `l`: `prima` in the
// own bytes that still hold `dopo`, what was read everywhere else (a byte
// changed since kept); the bits the ECU keeps itself as `prima` has them.
std::string DatiRiscritti(const TramaDelCambio& p, const Rilettura& l) {
    std::string dati = p.prima;
    for (size_t i = 0; i < dati.size(); ++i) {
        const Byte b = ByteDi(p.prima, p.dopo, l, i);
        if (b.Proprio() && b.Uguali(b.letto, b.dopo)) continue;
        dati[i] = static_cast<char>((b.letto & ~b.maschera) | (b.prima & b.maschera));
    }
    return dati;
}

// The change's last frame: the newest that changes a byte.
const TramaDelCambio* UltimaTrama(const std::vector<TramaDelCambio>& trame) {
    for (auto t = trame.rbegin(); t != trame.rend(); ++t)
        if (t->genere == GenereParte::Azzeramento || t->prima.empty() || t->dopo.empty() || t->prima != t->dopo)
            return &*t;
    return nullptr;
}

} // namespace

RipristinoDaRegistro RiportaIndietroLetto(const std::vector<TramaDelCambio>& trame, bool interoPossibile) {
    RipristinoDaRegistro r;
    if (trame.empty()) {
        r.esito = EsitoCambio::Ripristinato;
        return r;
    }
    const std::vector<TramaDelCambio> parti = Parti(trame);
    // Every part read before anything is written: one not read leaves
    // nothing known to judge by, and nothing is written.
    std::vector<Rilettura> lette;
    for (const TramaDelCambio& p : parti) {
        lette.push_back(RileggiParte(p));
        if (lette.back().esito != Esito::Fatta) {
            r.daRitentare = true;
            return r;
        }
    }
    const auto lettaDi = [&](const TramaDelCambio& t) -> const Rilettura& {
        const auto p = std::find_if(parti.begin(), parti.end(), [&t](const TramaDelCambio& x) { return x.StessaParte(t); });
        return lette[static_cast<size_t>(p - parti.begin())];
    };

    // Whole: frames go out in order, each once the one before it was
    // answered, so the last holding its after-image in its own bytes (none
    // as before, one at least as written) proves every frame before it went
    // in. A clear is never judged and proves nothing; nor does a frame whose
    // after-image is not known, or one its writer said more frames follow.
    const TramaDelCambio* ultima = UltimaTrama(trame);
    bool intero = interoPossibile && ultima && ConImmagini(*ultima) && !ultima->dopo.empty() && !ultima->segue;
    if (intero) {
        const Stato s = StatoDi(ultima->prima, ultima->dopo, lettaDi(*ultima));
        intero = s.comePrima == 0 && s.comeDopo > 0;
    }
    if (intero) {
        // Kept: a part holding other than what the change left is named.
        for (size_t i = 0; i < parti.size(); ++i) {
            const TramaDelCambio& p = parti[i];
            if (!ConImmagini(p) || p.dopo.empty()) continue;
            const Stato s = StatoDi(p.dopo, p.dopo, lette[i]);
            if (s.accantoCambiato) r.cambiateDopo.push_back(p);
        }
        r.estranee = !r.cambiateDopo.empty();
        r.esito = EsitoCambio::TrovatoIntero;
        return r;
    }

    // Each part that still holds the change in its own bytes, with the bytes
    // that put it back; the clears and the handshakes' parts are judged after.
    struct DaRiscrivere {
        TramaDelCambio parte;
        std::string dati;
    };
    std::vector<DaRiscrivere> riscritture;
    std::vector<TramaDelCambio> giudicate;
    for (size_t i = 0; i < parti.size(); ++i) {
        const TramaDelCambio& p = parti[i];
        const Rilettura& l = lette[i];
        if (!ConImmagini(p)) {
            giudicate.push_back(p);
            continue;
        }
        // An earlier version's record knows no after-image: a part not as
        // before is taken as the change's, whole.
        if (p.dopo.empty()) {
            if (!l.comePrima) riscritture.push_back({p, p.prima});
            continue;
        }
        const Stato s = StatoDi(p.prima, p.dopo, l);
        if (s.CambiataDopo()) r.cambiateDopo.push_back(p);
        if (s.comeDopo > 0) riscritture.push_back({p, DatiRiscritti(p, l)});
    }
    r.estranee = !r.cambiateDopo.empty();
    // Newest first; once one write back fails the line is not to be trusted
    // with the rest.
    for (auto w = riscritture.rbegin(); w != riscritture.rend(); ++w) {
        TramaDelCambio indietro = w->parte;
        indietro.prima = w->dati;
        const Esito e = RiscriviPrima(indietro);
        // A write back the ECU refused, or that was never sent, changed nothing.
        if (!ModPipe::EsitoSenzaEffetto(e)) r.riscritto = true;
        if (e != Esito::Fatta) break;
    }
    // The parts written back read again and judged by the same own bytes: put
    // back when none of them holds the change any more.
    bool riletto = true, resta = false, misto = false, azzerate = false;
    for (const DaRiscrivere& w : riscritture) {
        const Rilettura l = RileggiParte(w.parte);
        if (l.esito != Esito::Fatta) {
            riletto = false;
            continue;
        }
        const bool rimasto = w.parte.dopo.empty() ? !l.comePrima : StatoDi(w.parte.prima, w.parte.dopo, l).comeDopo > 0;
        if (rimasto) resta = misto = true;
    }
    for (const TramaDelCambio& p : giudicate) {
        const Rilettura l = RileggiParte(p);
        if (l.esito != Esito::Fatta) riletto = false;
        if (p.genere == GenereParte::Azzeramento) azzerate = true;
        else misto = true;
    }
    if (!riletto) r.esito = EsitoCambio::NonRiletto;
    else if (misto) r.esito = EsitoCambio::Misto;
    else r.esito = azzerate ? EsitoCambio::RipristinatoTranneAzzerate : EsitoCambio::Ripristinato;
    r.daRitentare = !riletto || resta;
    return r;
}

} // namespace ModBlck
