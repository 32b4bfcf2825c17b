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
    // Whole: the last frame went out and every part that can be judged holds
    // what the change wrote (a part written with the bytes it held counts
    // either way).
    bool intero = interoPossibile && !trame.back().segue;
    bool giudicabili = false;
    std::vector<TramaDelCambio> giudicate;
    for (size_t i = 0; i < parti.size(); ++i) {
        const TramaDelCambio& p = parti[i];
        if (p.genere == GenereParte::Azzeramento) {
            giudicate.push_back(p);
            continue;
        }
        // A handshake's part: read only, its state the ECU's own.
        if (!ConImmagini(p)) {
            giudicate.push_back(p);
            continue;
        }
        giudicabili = true;
        const Rilettura& l = lette[i];
        // An earlier version's record knows no after-image: what is not as
        // before is taken as the change's.
        const bool delCambio = p.dopo.empty() ? !l.comePrima : l.comeDopo;
        // Found whole only by what the change is known to have written.
        if (!delCambio || p.dopo.empty()) intero = false;
        if (delCambio && !l.comePrima) giudicate.push_back(p);
        else if (!l.comePrima) r.estranee = true;
    }
    if (intero && giudicabili) {
        r.esito = EsitoCambio::TrovatoIntero;
        return r;
    }
    // Newest first; once one write back fails the line is not to be trusted
    // with the rest. The parts written back, the clears and the handshakes'
    // parts are read again and judged; a part left as foreign is not.
    for (auto p = giudicate.rbegin(); p != giudicate.rend(); ++p) {
        if (!ConImmagini(*p)) continue;
        r.riscritto = true;
        if (RiscriviPrima(*p) != Esito::Fatta) break;
    }
    bool resta = false;
    r.esito = Giudica(giudicate, &resta);
    r.daRitentare = r.esito == EsitoCambio::NonRiletto || resta;
    return r;
}

} // namespace ModBlck
