#include "platform/Applicazione.h"

namespace Piattaforma {

bool Applicazione::notify(QObject* destinatario, QEvent* evento) {
    if (Avvolgimento a = AttornoAllEvento) return a(*this, destinatario, evento);
    return QApplication::notify(destinatario, evento);
}

} // namespace Piattaforma
