#include "link/ModBlckCambioInTrame.h"

#include <algorithm>
#include <utility>

namespace ModBlck {
namespace {

CambioInTrame* attuale = nullptr;

} // namespace

CambioInTrame::CambioInTrame() : esterno_(attuale) {
    if (!attuale) attuale = this;
}

CambioInTrame::~CambioInTrame() {
    if (attuale == this) attuale = esterno_;
}

CambioInTrame* CambioInTrame::Attuale() { return attuale; }

void CambioInTrame::Scritta(std::function<bool()> ripristina, const std::string& parte,
                            std::function<bool()> rileggi) {
    if (fallito_) return;
    scritte_.push_back({std::move(ripristina), parte, std::move(rileggi)});
}

void CambioInTrame::Fallita(bool incerta, std::function<bool()> ripristina, const std::string& parte,
                            std::function<bool()> rileggi) {
    if (fallito_) return;
    fallito_ = true;
    const bool primaTrama = scritte_.empty();
    // A frame that went unanswered may be in the ECU: after frames of the
    // change it is written back first, as the newest; as the change's first
    // it is only read back, as any write of unknown outcome is.
    if (incerta && !primaTrama) scritte_.push_back({std::move(ripristina), parte, std::move(rileggi)});
    else if (incerta) scritte_.push_back({{}, parte, std::move(rileggi)});
    bool ripristinate = true;
    ripristinando_ = true;
    // Newest first; once one write back fails (or a frame has none) the ECU
    // holds part of the change whatever the rest do, and the line is not to
    // be trusted with them.
    if (!primaTrama)
        for (auto t = scritte_.rbegin(); t != scritte_.rend() && ripristinate; ++t)
            ripristinate = t->ripristina && t->ripristina();
    ripristinando_ = false;
    // Each part written is read back, so that memory holds what the ECU holds.
    std::vector<std::string> rilette;
    for (const Trama& t : scritte_) {
        if (!t.rileggi || std::find(rilette.begin(), rilette.end(), t.parte) != rilette.end()) continue;
        rilette.push_back(t.parte);
        if (!t.rileggi()) riletto_ = false;
    }
    if (!ripristinate) esito_ = EsitoCambio::Misto;
    else esito_ = primaTrama ? EsitoCambio::NonScritto : EsitoCambio::Ripristinato;
}

void TramaDelCambioScritta(std::function<bool()> ripristina, const std::string& parte, std::function<bool()> rileggi) {
    if (CambioInTrame* c = CambioInTrame::Attuale()) c->Scritta(std::move(ripristina), parte, std::move(rileggi));
}

void TramaDelCambioFallita(bool incerta, std::function<bool()> ripristina, const std::string& parte,
                           std::function<bool()> rileggi) {
    if (CambioInTrame* c = CambioInTrame::Attuale())
        c->Fallita(incerta, std::move(ripristina), parte, std::move(rileggi));
}

bool CambioInterrotto() {
    const CambioInTrame* c = CambioInTrame::Attuale();
    return c && c->Fallito() && !c->Ripristinando();
}

} // namespace ModBlck
