#include "link/ModBlckCambioInTrame.h"

#include <algorithm>
#include <utility>

#include "platform/PilaSeparata.h"

namespace ModBlck {
namespace {

// The link tick's work and the user's events run on two stacks beside each
// other: a change made on one is neither seen nor ended by writes on the other.
CambioInTrame* attuale = nullptr;
const bool attualeDiOgniPila = (Piattaforma::ValoreDiOgniPila(&attuale), true);

} // namespace

std::string TestoValori(const std::vector<int32_t>& valori) {
    std::string s;
    for (const int32_t v : valori)
        for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * b));
    return s;
}

CambioInTrame::CambioInTrame() : esterno_(attuale) {
    if (!attuale) attuale = this;
}

CambioInTrame::~CambioInTrame() {
    if (attuale == this) attuale = esterno_;
}

CambioInTrame* CambioInTrame::Attuale() { return attuale; }

void CambioInTrame::Scritta(std::function<bool()> ripristina, const std::string& parte,
                            std::function<bool()> rileggi, PrimaDellaTrama prima) {
    if (fallito_) return;
    scritte_.push_back({std::move(ripristina), parte, std::move(rileggi), std::move(prima)});
}

void CambioInTrame::Azzerata() {
    if (!fallito_) azzerate_ = true;
}

void CambioInTrame::RipristinaERileggi() {
    bool ripristinate = true;
    ripristinando_ = true;
    // Newest first; once one write back fails (or a frame has none) the line
    // is not to be trusted with the rest.
    for (auto t = scritte_.rbegin(); t != scritte_.rend() && ripristinate; ++t)
        ripristinate = t->ripristina && t->ripristina();
    ripristinando_ = false;
    // Each part written is read back, so that memory holds what the ECU
    // holds; what was read, not what the writes back answered, says whether
    // the ECU holds what it held before (a reply lost on the line leaves the
    // write carried out).
    std::vector<std::string> rilette;
    bool riletto = true;
    for (const Trama& t : scritte_) {
        if (!t.rileggi || std::find(rilette.begin(), rilette.end(), t.parte) != rilette.end()) continue;
        rilette.push_back(t.parte);
        if (!t.rileggi()) riletto = false;
    }
    const bool comePrima = riletto && std::all_of(scritte_.begin(), scritte_.end(), [](const Trama& t) {
        return t.rileggi && t.prima.ora && t.prima.ora() == t.prima.prima;
    });
    if (!riletto) esito_ = EsitoCambio::NonRiletto;
    else if (!comePrima) esito_ = EsitoCambio::Misto;
    else esito_ = azzerate_ ? EsitoCambio::RipristinatoTranneAzzerate : EsitoCambio::Ripristinato;
}

void CambioInTrame::Fallita(bool incerta, std::function<bool()> ripristina, const std::string& parte,
                            std::function<bool()> rileggi, PrimaDellaTrama prima) {
    if (fallito_) return;
    fallito_ = true;
    if (incerta) scritte_.push_back({std::move(ripristina), parte, std::move(rileggi), std::move(prima)});
    if (scritte_.empty()) {
        esito_ = azzerate_ ? EsitoCambio::RipristinatoTranneAzzerate : EsitoCambio::NonScritto;
        return;
    }
    if (!incerta || scritte_.size() > 1) {
        RipristinaERileggi();
        return;
    }
    // The change's first frame, unanswered: read back only, as any write of
    // unknown outcome is. Had the ECU taken it, it is written back once a
    // later frame of the change shows that more was meant to follow.
    esito_ = EsitoCambio::NonScritto;
    const Trama& t = scritte_.front();
    const bool riletta = t.rileggi && t.rileggi();
    primaInSospeso_ = !(riletta && t.prima.ora && t.prima.ora() == t.prima.prima);
}

void CambioInTrame::TramaSeguenteRifiutata() {
    if (!std::exchange(primaInSospeso_, false)) return;
    RipristinaERileggi();
}

void TramaDelCambioScritta(std::function<bool()> ripristina, const std::string& parte, std::function<bool()> rileggi,
                           PrimaDellaTrama prima) {
    if (CambioInTrame* c = CambioInTrame::Attuale())
        c->Scritta(std::move(ripristina), parte, std::move(rileggi), std::move(prima));
}

void TramaDelCambioAzzerata() {
    if (CambioInTrame* c = CambioInTrame::Attuale()) c->Azzerata();
}

void TramaDelCambioFallita(bool incerta, std::function<bool()> ripristina, const std::string& parte,
                           std::function<bool()> rileggi, PrimaDellaTrama prima) {
    if (CambioInTrame* c = CambioInTrame::Attuale())
        c->Fallita(incerta, std::move(ripristina), parte, std::move(rileggi), std::move(prima));
}

bool CambioInterrotto() {
    CambioInTrame* c = CambioInTrame::Attuale();
    if (!c || !c->Fallito() || c->Ripristinando()) return false;
    c->TramaSeguenteRifiutata();
    return true;
}

} // namespace ModBlck
