#pragma once
// The application object of the program and of its tests. Every event it
// delivers can run inside a scope the program sets for it (`AttornoAllEvento`),
// so that a value set for one event (the data an input acts on) is put back
// at that event's end, whatever loop delivered it.
#include <QtWidgets/QApplication>

namespace Piattaforma {

class Applicazione : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* destinatario, QEvent* evento) override;
    // Delivers the event as the toolkit does.
    bool Consegna(QObject* destinatario, QEvent* evento) { return QApplication::notify(destinatario, evento); }
};

// Called for every event the application delivers, in place of the delivery:
// it sets what it needs, calls `app.Consegna` and puts it back. None: delivered as is.
using Avvolgimento = bool (*)(Applicazione& app, QObject* destinatario, QEvent* evento);
inline Avvolgimento AttornoAllEvento = nullptr;

} // namespace Piattaforma
