#pragma once
// The application object of the program and of its tests. Every event it
// delivers can run inside a scope the program sets for it (`AttornoAllEvento`),
// so that a value set for one event (the data an input acts on) is put back
// at that event's end, whatever loop delivered it. What must not outlive it
// ends as it ends (`PrimaDellaFine`).
#include <QtWidgets/QApplication>

namespace Piattaforma {

class Applicazione : public QApplication {
public:
    using QApplication::QApplication;
    // Runs `PrimaDellaFine` first, while the toolkit still stands.
    ~Applicazione() override;
    bool notify(QObject* destinatario, QEvent* evento) override;
    // Delivers the event as the toolkit does.
    bool Consegna(QObject* destinatario, QEvent* evento) { return QApplication::notify(destinatario, evento); }
};

// Called for every event the application delivers, in place of the delivery:
// it sets what it needs, calls `app.Consegna` and puts it back. None: delivered as is.
using Avvolgimento = bool (*)(Applicazione& app, QObject* destinatario, QEvent* evento);
inline Avvolgimento AttornoAllEvento = nullptr;

// The end of what the program started that must not outlive the
// application object (the main window, whose end reaches for it): run as
// the application object ends, unless the program's own end ran it before
// and set it back to none. So a process that never reached that end (a test
// whose case failed before its close step) still ends it in order.
inline void (*PrimaDellaFine)() = nullptr;

// Whether an event carries code other code posted to its receiver: a queued
// call (a queued signal, a queued `QMetaObject::invokeMethod`,
// `QTimer::singleShot(0, receiver, ...)`) or a deferred delete. Every other
// event a control receives comes from the window system or from what the
// toolkit makes of its input: a key, a click, the Return an open list takes
// inside a shortcut check, a held arrow's or an animated click's own timer
// event, a focus change that ends an edit. (The program's own timers are
// `QTimer` objects, never timers started on a control.)
inline bool PostataDaCodice(const QEvent* e) {
    return e->type() == QEvent::MetaCall || e->type() == QEvent::DeferredDelete;
}

} // namespace Piattaforma
