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
