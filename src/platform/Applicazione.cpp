/*
 * Passes each event through a replaceable hook and runs a closing hook at destruction.
 */
#include "platform/Applicazione.h"

#include <utility>

namespace Piattaforma {

Applicazione::~Applicazione() {
    // Cleared before the call, so code it reaches finds no hook to run again.
    if (auto fine = std::exchange(PrimaDellaFine, nullptr)) fine();
}

bool Applicazione::notify(QObject* destinatario, QEvent* evento) {
    if (Avvolgimento a = AttornoAllEvento) return a(*this, destinatario, evento);
    return QApplication::notify(destinatario, evento);
}

} // namespace Piattaforma
