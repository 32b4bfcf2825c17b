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

OsservatoreCambio nessunOsservatore;
OsservatoreCambio* osservatore = &nessunOsservatore;

} // namespace

bool OsservatoreCambio::PrimaDellaTrama(const CambioInTrame&, const TramaDelCambio&) { return true; }
void OsservatoreCambio::CambioFinito(const CambioInTrame&) {}
void OsservatoreCambio::TrameFinite(const CambioInTrame&) {}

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

AltreTrameSeguono::AltreTrameSeguono(bool seguono) : cambio_(seguono ? CambioInTrame::Attuale() : nullptr) {
    if (cambio_) ++cambio_->seguono_;
}

AltreTrameSeguono::~AltreTrameSeguono() {
    if (cambio_) --cambio_->seguono_;
}

UltimoPasso::UltimoPasso(bool ultimo) : cambio_(ultimo ? CambioInTrame::Attuale() : nullptr) {
    if (cambio_) ++cambio_->ultimo_;
}

UltimoPasso::~UltimoPasso() {
    if (cambio_) --cambio_->ultimo_;
}

void CambioInTrame::Compiuto() {
    if (attuale != this || fase_ != FaseCambio::InCorso || compiuto_) return;
    if (esito_ != EsitoCambio::Scritto && esito_ != EsitoCambio::ScrittoNonRiletto) return;
    compiuto_ = true;
    osservatore->TrameFinite(*this);
}

TrameAnnunciate::TrameAnnunciate(std::vector<TramaDelCambio> trame) : cambio_(CambioInTrame::Attuale()) {
    if (!cambio_) return;
    // As `ScriviTramaDelCambio` will record each.
    for (TramaDelCambio& t : trame) {
        if (!TramaValida(t)) t.dopo.clear();
        t.segue = t.segue || cambio_->Seguono();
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
    return std::all_of(trame_.begin(), trame_.end(),
                       [](const TramaDelCambio& t) { return t.genere == GenereParte::Azzeramento; });
}

void CambioInTrame::Chiudi() {
    fase_ = FaseCambio::Ripristino;
    esito_ = RiportaIndietro(trame_, &daRitentare_);
    fase_ = FaseCambio::Chiuso;
}

void CambioInTrame::Fallita(const TramaDelCambio& trama, EsitoTransazione r, bool seguono) {
    // Nothing more of the change goes out after a failed frame.
    annunciate_.clear();
    if (fase_ != FaseCambio::InCorso) return;
    causa_ = EsitoPasso::Di(r);
    const bool incerta = ModPipe::EsitoIncerto(r);
    const bool primaDati = std::none_of(trame_.begin(), trame_.end(), [](const TramaDelCambio& t) {
        return t.genere != GenereParte::Azzeramento;
    });
    if (incerta) trame_.push_back(trama);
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
        fase_ = FaseCambio::Chiuso;
        return;
    }
    fase_ = FaseCambio::PrimaInSospeso;
    if (seguono) RiportaIndietroSeFallito();
}

void CambioInTrame::Fallito(EsitoPasso causa) {
    if (fase_ != FaseCambio::InCorso) return;
    causa_ = causa;
    if (trame_.empty() || SoloAzzeramenti()) {
        esito_ = EsitoCambio::NonScritto;
        fase_ = FaseCambio::Chiuso;
        return;
    }
    Chiudi();
}

void CambioInTrame::NonTenuta(const TramaDelCambio& parte) {
    if (std::none_of(nonTenute_.begin(), nonTenute_.end(),
                     [&parte](const TramaDelCambio& t) { return t.StessaParte(parte); }))
        nonTenute_.push_back(parte);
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
    case FaseCambio::PrimaInSospeso: Chiudi(); return true;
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

EsitoTransazione ScriviTramaDelCambio(const TramaDelCambio& descritta, const std::string& dati, bool seguono) {
    // The part as the record keeps it: what the frame writes there, and
    // whether more frames of the change follow it.
    TramaDelCambio parte = descritta;
    if (parte.genere != GenereParte::Azzeramento) parte.dopo = dati;
    if (!TramaValida(parte)) parte.dopo.clear();
    CambioInTrame* c = CambioInTrame::Attuale();
    parte.segue = seguono || (c && c->Seguono());
    const std::string trama = TramaDellaParte(descritta, dati);
    if (const EsitoTransazione r = CancelloDiScrittura(); r != EsitoTransazione::Fatta) return r;
    // The gate may have closed a change that failed: the one being made now.
    c = CambioInTrame::Attuale();
    if (c && !Guardata(*c, parte)) return EsitoTransazione::RifiutataNonInviata;
    const EsitoTransazione r = ScriviTramaEcu(trama, PermessoDiScrittura());
    if (!c) return r;
    if (r == EsitoTransazione::Fatta) c->Scritta(parte);
    else c->Fallita(parte, r, seguono);
    return r;
}

EsitoTransazione ScriviStrettaDiMano(StrettaDiMano stretta, const std::string& trama) {
    // The selection's block 3, recorded as a part whose data cannot be
    // written back: its states are the handshake's own.
    if (stretta == StrettaDiMano::SelezioneCilindri) {
        const TramaDelCambio blocco3{GenereParte::Blocco, 3, 0, {}};
        if (const EsitoTransazione r = CancelloDiScrittura(); r != EsitoTransazione::Fatta) return r;
        CambioInTrame* c = CambioInTrame::Attuale();
        if (c && !Guardata(*c, blocco3)) return EsitoTransazione::RifiutataNonInviata;
        const EsitoTransazione r = ScriviTramaEcu(trama, PermessoDiScrittura());
        if (c && r == EsitoTransazione::Fatta) c->Scritta(blocco3);
        return r;
    }
    return ScriviTramaEcu(trama, PermessoDiScrittura());
}

EsitoTransazione ScriviFuoriDalCambio(ScritturaFuoriDalCambio, const std::string& trama) {
    return ScriviTramaEcu(trama, PermessoDiScrittura());
}

Verifica VerificaScrittura(const std::function<EsitoTransazione(std::string&)>& leggi,
                           const std::function<bool(const std::string&)>& conforme,
                           const std::function<bool(const std::string&, const std::string&)>& concordi) {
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
    // One reply alone is not believed against what was written: asked again.
    std::string seconda;
    if (const EsitoTransazione r = leggiUna(seconda); r != EsitoTransazione::Fatta) return nonRiletta(r);
    if (conforme(seconda)) return presa(seconda, Riscontro::Conforme);
    // Two replies that disagree: the line is not to be trusted, and nothing
    // was checked, as when the read was lost.
    if (!concordi(prima, seconda)) return nonRiletta(EsitoTransazione::SenzaRisposta);
    return presa(seconda, Riscontro::Diverso);
}

Verifica VerificaParte(const std::function<EsitoTransazione(std::string&)>& leggi, const TramaDelCambio& parte,
                       const std::string& scritti) {
    Verifica v = VerificaScrittura(
        leggi, [&scritti](const std::string& letti) { return letti == scritti; },
        [](const std::string& a, const std::string& b) { return a == b; });
    if (v.riscontro == Riscontro::Diverso && !CambioTenuto(parte.prima, scritti, v.letti)) CambioNonTenuto(parte);
    return v;
}

EsitoTransazione LetturaDiVerifica(const std::function<EsitoTransazione()>& leggi) {
    return VerificaScrittura([&](std::string&) { return leggi(); }, [](const std::string&) { return true; },
                             [](const std::string&, const std::string&) { return true; })
        .esito;
}

bool CambioTenuto(const std::string& prima, const std::string& scritti, const std::string& letti) {
    if (letti.size() != scritti.size()) return false;
    const bool noto = prima.size() == scritti.size();
    for (size_t i = 0; i < scritti.size(); ++i)
        if ((!noto || prima[i] != scritti[i]) && letti[i] != scritti[i]) return false;
    return true;
}

void CambioNonTenuto(const TramaDelCambio& parte) {
    if (CambioInTrame* c = CambioInTrame::Attuale()) c->NonTenuta(parte);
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

} // namespace ModBlck
