#include "link/ModBlckCambioInTrame.h"

#include <algorithm>
#include <utility>

#include "link/ModBlckTransazioni.h"
#include "link/ModMainGenerazioneDati.h"
#include "platform/PilaSeparata.h"

namespace ModBlck {
namespace {

// The link tick's work and the user's events run on two stacks beside each
// other: a change made on one is neither seen nor ended by writes on the other.
CambioInTrame* attuale = nullptr;
const bool attualeDiOgniPila = (Piattaforma::ValoreDiOgniPila(&attuale), true);

// Whether the writes outside a change now made on this stack are a procedure's own.
bool scrittureDellaProcedura = false;
const bool procedureDiOgniPila = (Piattaforma::ValoreDiOgniPila(&scrittureDellaProcedura), true);

OsservatoreCambio nessunOsservatore;
OsservatoreCambio* osservatore = &nessunOsservatore;

} // namespace

bool OsservatoreCambio::PrimaDellaTrama(const CambioInTrame&, const TramaDelCambio&) { return true; }
void OsservatoreCambio::CambioFinito(const CambioInTrame&) {}
bool OsservatoreCambio::TrameFinite(const CambioInTrame&) { return true; }
void OsservatoreCambio::Credute(const CambioInTrame&) {}
void OsservatoreCambio::Tagliato(const CambioInTrame&) {}
bool OsservatoreCambio::Vista(const CambioInTrame&, size_t, const std::string&) { return true; }
bool OsservatoreCambio::PrimaDellaTramaFuori(const TramaDelCambio&) { return true; }
void OsservatoreCambio::TramaFuoriScritta(ModPipe::EsitoTransazione) {}
std::optional<std::vector<TramaDelCambio>> OsservatoreCambio::DaRiportare(const CambioInTrame&) { return std::nullopt; }

void ImpostaOsservatoreCambio(OsservatoreCambio* o) { osservatore = o ? o : &nessunOsservatore; }

CambioInTrame::CambioInTrame(int32_t codice) : esterno_(attuale), codice_(codice) {
    if (!attuale) attuale = this;
}

CambioInTrame::~CambioInTrame() {
    if (attuale != this) return;
    attuale = esterno_;
    osservatore->CambioFinito(*this);
}

CambioInTrame* CambioInTrame::Attuale() { return attuale; }

void CambioInTrame::Compiuto() {
    if (attuale != this) return;
    if (fase_ == FaseCambio::Fermato) {
        Chiudi();
        return;
    }
    if (fase_ == FaseCambio::InCorso && !compiuto_ && !trame_.empty() &&
        (esito_ == EsitoCambio::Scritto || esito_ == EsitoCambio::ScrittoNonRiletto)) {
        compiuto_ = true;
        if (osservatore->TrameFinite(*this)) return;
        // Not entered, the commit is none: the record as it stands undoes
        // the change at the next start, so it is undone now, as a cut before
        // its commit, and the box says what the ECU then holds.
        compiuto_ = false;
        confermaNonScritta_ = true;
        Fallito(EsitoPasso::Detto);
    }
}

bool CambioInTrame::Vieta(const TramaDelCambio& parte) {
    const bool vietata = std::any_of(vietate_.begin(), vietate_.end(),
                                     [&parte](const TramaDelCambio& v) { return v.StessaParte(parte); });
    vietata_ = vietata_ || vietata;
    return vietata;
}

void CambioInTrame::Creduta(const TramaDelCambio& parte, const std::string& tenuti, bool nonTenuta) {
    bool detta = false;
    if (nonTenuta && std::none_of(nonTenute_.begin(), nonTenute_.end(),
                                  [&parte](const TramaDelCambio& t) { return t.StessaParte(parte); })) {
        nonTenute_.push_back(parte);
        detta = true;
    }
    for (auto t = trame_.rbegin(); t != trame_.rend(); ++t) {
        if (!t->StessaParte(parte)) continue;
        if (!t->dopo.empty() && t->dopo.size() == tenuti.size() && t->dopo != tenuti) {
            t->dopo = tenuti;
            detta = true;
        }
        break;
    }
    if (detta) osservatore->Credute(*this);
}

bool CambioInTrame::Vista(const TramaDelCambio& parte, const std::string& valori) {
    for (size_t k = trame_.size(); k-- > 0;) {
        TramaDelCambio& t = trame_[k];
        if (!t.StessaParte(parte)) continue;
        if (t.dopo.empty() || t.dopo.size() != valori.size() || t.dopo == valori) return true;
        if (osservatore->Vista(*this, k, valori)) return true;
        // Not entered: a second reply asked for now could leave the ECU with
        // a value the record does not know for the change's. The change stops
        // here; its undo takes the value for the change's.
        if (fase_ == FaseCambio::InCorso) {
            t.viste.push_back(valori);
            causa_ = EsitoPasso::Detto;
            fase_ = FaseCambio::Fermato;
        }
        return false;
    }
    return true;
}

TrameAnnunciate::TrameAnnunciate(std::vector<TramaDelCambio> trame) : cambio_(CambioInTrame::Attuale()) {
    if (!cambio_) return;
    // As `ScriviTramaDelCambio` will record each.
    for (TramaDelCambio& t : trame) {
        if (!TramaValida(t)) t.dopo.clear();
        t.segue = true;
    }
    cambio_->annunciate_ = std::move(trame);
}

TrameAnnunciate::~TrameAnnunciate() {
    if (cambio_ && CambioInTrame::Attuale() == cambio_) cambio_->annunciate_.clear();
}

void CambioInTrame::Scritta(const TramaDelCambio& trama) {
    std::erase_if(annunciate_, [&trama](const TramaDelCambio& a) { return a.StessaParte(trama); });
    if (fase_ != FaseCambio::InCorso) return;
    // A part written again with the same bytes before it (a handshake's
    // writes) is recorded once.
    if (std::find(trame_.begin(), trame_.end(), trama) == trame_.end()) trame_.push_back(trama);
}

bool CambioInTrame::SoloAzzeramenti() const {
    return std::all_of(trame_.begin(), trame_.end(), [](const TramaDelCambio& t) { return SenzaImmagine(t); });
}

void CambioInTrame::Chiudi() {
    fase_ = FaseCambio::Ripristino;
    // Undone as a cut change found at a later connect: every part read before
    // anything is written, each own byte still holding what the change left
    // there put back, a byte holding anything else kept and its part named.
    std::optional<std::vector<TramaDelCambio>> registrate;
    if (attuale == this) registrate = osservatore->DaRiportare(*this);
    ripristino_ = RiportaIndietroLetto(registrate ? *registrate : trame_, false, true,
                                       trame_.size() - (ultimaIncerta_ ? 1 : 0));
    esito_ = ripristino_.esito;
    fase_ = FaseCambio::Chiuso;
    if (ripristino_.daRitentare && attuale == this) osservatore->Tagliato(*this);
}

void CambioInTrame::Fallita(const TramaDelCambio& trama, EsitoTransazione r, bool seguono) {
    // Nothing more of the change goes out after a failed frame.
    annunciate_.clear();
    if (fase_ != FaseCambio::InCorso) return;
    causa_ = EsitoPasso::Di(r);
    const bool incerta = ModPipe::EsitoIncerto(r);
    const bool primaDati = std::none_of(trame_.begin(), trame_.end(), [](const TramaDelCambio& t) {
        return !SenzaImmagine(t);
    });
    if (incerta) {
        trame_.push_back(trama);
        ultimaIncerta_ = true;
    }
    // Nothing of the change reached the ECU but, perhaps, tables it cleared,
    // which stay cleared whatever follows.
    if (SoloAzzeramenti()) {
        esito_ = EsitoCambio::NonScritto;
        fase_ = FaseCambio::Chiuso;
        return;
    }
    if (!incerta || !primaDati) {
        Chiudi();
        return;
    }
    // The change's first frame, unanswered: read back, as any write of
    // unknown outcome is. Had the ECU taken it, it is written back once a
    // later frame of the change shows that more was meant to follow.
    esito_ = EsitoCambio::NonScritto;
    const Rilettura l = RileggiParte(trama);
    if (l.esito == EsitoTransazione::Fatta && l.comePrima) {
        trame_.pop_back();
        ultimaIncerta_ = false;
        fase_ = FaseCambio::Chiuso;
        return;
    }
    fase_ = FaseCambio::PrimaInSospeso;
    if (seguono) RiportaIndietroSeFallito();
}

void CambioInTrame::Fallito(EsitoPasso causa) {
    if (fase_ == FaseCambio::Fermato) {
        Chiudi();
        return;
    }
    // A committed change is never undone: what fails after its commit (a
    // check, a box, an error) leaves it as the ECU took it.
    if (fase_ != FaseCambio::InCorso || compiuto_) return;
    causa_ = causa;
    if (trame_.empty() || SoloAzzeramenti()) {
        esito_ = EsitoCambio::NonScritto;
        fase_ = FaseCambio::Chiuso;
        return;
    }
    Chiudi();
}

void CambioInTrame::NonRiletta(EsitoPasso causa) {
    if (fase_ != FaseCambio::InCorso) return;
    esito_ = EsitoCambio::ScrittoNonRiletto;
    causaVerifica_ = causa;
}

bool CambioInTrame::RiportaIndietroSeFallito() {
    switch (fase_) {
    case FaseCambio::InCorso:
    case FaseCambio::Ripristino: return false;
    case FaseCambio::PrimaInSospeso:
    case FaseCambio::Fermato: Chiudi(); return true;
    case FaseCambio::Chiuso: return true;
    }
    return true;
}

EsitoTransazione CancelloDiScrittura() {
    // A change made on another ECU's data (or on this one's before memory
    // was read again) never reaches the ECU.
    if (!ModMain::OrigineAttuale()) return EsitoTransazione::RifiutataFuoriOrigine;
    // A change one frame of which failed sends nothing more but what writes
    // back its frames already written: refused, unsent.
    if (RiportaIndietroSeFallito()) return EsitoTransazione::RifiutataNonInviata;
    return EsitoTransazione::Fatta;
}

namespace {

// Whether the observer let frame `parte` of change `c` go. A frame it
// refused is not sent, and the change fails there: the observer told why.
bool Guardata(CambioInTrame& c, const TramaDelCambio& parte) {
    if (osservatore->PrimaDellaTrama(c, parte)) return true;
    c.Fallito(EsitoPasso::Detto);
    return false;
}

} // namespace

// The one holder of the write permission for the frames of a change.
class ScritturaDelCambio {
public:
    static PermessoDiScrittura Permesso() { return PermessoDiScrittura(); }
};

namespace {

// Frame `trama` of the change being made, writing part `parte` as it is to be
// recorded: the gate, the record, the frame, its outcome recorded. `risposta`: any reply is the
// frame taken, its status the caller's to judge (a command whose reply tells
// its outcome); otherwise a status other than 0 is the ECU's refusal.
EsitoTransazione ScriviTrama(TramaDelCambio parte, const std::string& trama, bool seguono, bool risposta = false) {
    if (!TramaValida(parte)) parte.dopo.clear();
    if (CambioInTrame* c = CambioInTrame::Attuale(); c && c->Fase() == FaseCambio::InCorso && c->Vieta(parte))
        return EsitoTransazione::RifiutataFuoriOrigine;
    if (const EsitoTransazione r = CancelloDiScrittura(); r != EsitoTransazione::Fatta) return r;
    // The gate may have closed a change that failed: the one being made now.
    CambioInTrame* c = CambioInTrame::Attuale();
    // Until the commit, every frame may be followed by more.
    parte.segue = true;
    if (c && !Guardata(*c, parte)) return EsitoTransazione::RifiutataNonInviata;
    const auto invia = [&] {
        return risposta ? InviaTramaCheCambia(trama, ScritturaDelCambio::Permesso())
                        : ScriviTramaEcu(trama, ScritturaDelCambio::Permesso());
    };
    if (!c) return ScriviFuoriDaUnCambio(trama, invia);
    const EsitoTransazione r = invia();
    if (r == EsitoTransazione::Fatta) c->Scritta(parte);
    else c->Fallita(parte, r, seguono);
    return r;
}

} // namespace

EsitoTransazione ScriviTramaDelCambio(const TramaDelCambio& descritta, const std::string& dati, bool seguono) {
    // The part as the record keeps it: what the frame writes there.
    TramaDelCambio parte = descritta;
    if (!SenzaImmagine(parte)) parte.dopo = dati;
    return ScriviTrama(parte, TramaDellaParte(descritta, dati), seguono);
}

EsitoTransazione ScriviStrettaDiMano(StrettaDiMano stretta, const std::string& trama, const std::string& prima,
                                     bool seguono) {
    // 41 02 L command data XOR.
    const uint8_t comando = trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : 0;
    const std::string dati = trama.size() > 5 ? trama.substr(4, trama.size() - 5) : std::string();
    TramaDelCambio parte{GenereParte::Blocco, 2, 0, prima, dati};
    switch (stretta) {
    case StrettaDiMano::Commutazione: break;
    // The selection's block 3 and the staged information: their data are the
    // handshake's own, never written back.
    case StrettaDiMano::SelezioneCilindri: parte = {GenereParte::Blocco, 3, 0, {}}; break;
    case StrettaDiMano::Blocco5:
        parte = comando == CMD_WRITE_BLK5 ? TramaDelCambio{GenereParte::Blocco, 5, 0, {}, dati}
                                          : TramaDelCambio{GenereParte::Comando, comando, 0, {}};
        break;
    }
    // What a frame staged, kept only where it fits the part.
    if (stretta == StrettaDiMano::Blocco5 && !TramaValida(parte)) parte.dopo.clear();
    // The frame as written must be the one its part describes: otherwise it
    // is no frame of this handshake.
    if (!TramaValida(parte) || (stretta == StrettaDiMano::Commutazione && TramaDellaParte(parte, dati) != trama))
        return EsitoTransazione::RifiutataNonInviata;
    return ScriviTrama(parte, trama, seguono);
}

EsitoTransazione ScriviComandoDelCambio(const std::string& trama, bool statoDelChiamante) {
    const uint8_t comando = trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : 0;
    const TramaDelCambio parte{GenereParte::Comando, comando, 0, {}};
    if (!TramaValida(parte)) return EsitoTransazione::RifiutataNonInviata;
    return ScriviTrama(parte, trama, false, statoDelChiamante);
}

EsitoTransazione ScriviFuoriDalCambio(ScritturaFuoriDalCambio, const std::string& trama) {
    return ScriviFuoriDaUnCambio(trama, [&trama] { return ScriviTramaEcu(trama, PermessoDiScrittura()); });
}

EsitoTransazione ScriviFuoriDaUnCambio(const std::string& trama, const std::function<EsitoTransazione()>& invia) {
    TramaDelCambio parte{GenereParte::Comando, static_cast<uint16_t>(trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : 0),
                         0, {}};
    if (auto p = ParteScrittaDa(trama)) parte = std::move(*p);
    if (!osservatore->PrimaDellaTramaFuori(parte)) return EsitoTransazione::RifiutataNonInviata;
    const EsitoTransazione r = invia();
    osservatore->TramaFuoriScritta(r);
    return r;
}

ScrittureDellaProcedura::ScrittureDellaProcedura(bool proprie) : precedente_(scrittureDellaProcedura) {
    scrittureDellaProcedura = proprie;
}

ScrittureDellaProcedura::~ScrittureDellaProcedura() { scrittureDellaProcedura = precedente_; }

bool ScrittureDellaProcedura::Attive() { return scrittureDellaProcedura; }

Verifica VerificaScrittura(const std::function<EsitoTransazione(std::string&)>& leggi,
                           const std::function<bool(const std::string&)>& conforme,
                           const std::function<bool(const std::string&, const std::string&)>& concordi,
                           const std::function<bool(const std::string&)>& vista) {
    Verifica v;
    auto leggiUna = [&](std::string& letti) {
        return LeggiConRipetizione([&] {
            letti.clear();
            return leggi(letti);
        });
    };
    auto nonRiletta = [&](EsitoTransazione r) {
        v.esito = r;
        v.letti.clear();
        CambioNonRiletto(EsitoPasso::Di(r));
        return v;
    };
    auto presa = [&](std::string& letti, Riscontro riscontro) {
        v.riscontro = riscontro;
        v.letti = std::move(letti);
        return v;
    };
    std::string prima;
    if (const EsitoTransazione r = leggiUna(prima); r != EsitoTransazione::Fatta) return nonRiletta(r);
    v.esito = EsitoTransazione::Fatta;
    if (conforme(prima)) return presa(prima, Riscontro::Conforme);
    // A reply the record could not enter: no second one is asked for.
    if (vista && !vista(prima)) {
        v.esito = EsitoTransazione::RifiutataNonInviata;
        v.letti.clear();
        return v;
    }
    // One reply alone is not believed against what was written: asked again.
    std::string seconda;
    if (const EsitoTransazione r = leggiUna(seconda); r != EsitoTransazione::Fatta) return nonRiletta(r);
    if (conforme(seconda)) return presa(seconda, Riscontro::Conforme);
    // Two replies that disagree: the line is not to be trusted, and nothing
    // was checked, as when the read was lost, but told as what it was.
    if (!concordi(prima, seconda)) {
        v.esito = EsitoTransazione::SenzaRisposta;
        v.discordi = true;
        v.letti.clear();
        CambioNonRiletto(EsitoPasso::Discordi);
        return v;
    }
    return presa(seconda, Riscontro::Diverso);
}

Verifica VerificaParte(const std::function<EsitoTransazione(std::string&)>& leggi, const TramaDelCambio& parte,
                       const std::string& scritti) {
    Verifica v = VerificaScrittura(
        leggi, [&scritti](const std::string& letti) { return letti == scritti; },
        [](const std::string& a, const std::string& b) { return a == b; },
        [&parte](const std::string& letti) { return CambioVisto(parte, letti); });
    if (v.riscontro != Riscontro::Diverso) return v;
    // Two replies alike and other than written, whichever bytes they differ
    // in: the ECU keeps other values than the change left there.
    CambioCreduto(parte, v.letti, true);
    return v;
}

EsitoTransazione LetturaDiVerifica(const std::function<EsitoTransazione()>& leggi) {
    return VerificaScrittura([&](std::string&) { return leggi(); }, [](const std::string&) { return true; },
                             [](const std::string&, const std::string&) { return true; })
        .esito;
}

void CambioFallito(EsitoPasso causa) {
    if (CambioInTrame* c = CambioInTrame::Attuale()) c->Fallito(causa);
}

void CambioNonRiletto(EsitoPasso causa) {
    if (CambioInTrame* c = CambioInTrame::Attuale()) c->NonRiletta(causa);
}

bool RiportaIndietroSeFallito() {
    CambioInTrame* c = CambioInTrame::Attuale();
    return c && c->RiportaIndietroSeFallito();
}

bool CambioVisto(const TramaDelCambio& parte, const std::string& valori) {
    CambioInTrame* c = CambioInTrame::Attuale();
    return !c || c->Vista(parte, valori);
}

void CambioCreduto(const TramaDelCambio& parte, const std::string& tenuti, bool nonTenuta) {
    if (CambioInTrame* c = CambioInTrame::Attuale()) c->Creduta(parte, tenuti, nonTenuta);
}

} // namespace ModBlck
