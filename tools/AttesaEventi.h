#pragma once
// A bounded wait that keeps the event loop running, for the programs that
// drive the whole tool from outside its handlers: the tests, the benchmarks,
// the screenshot tool.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace AttesaEventi {

// Runs the event loop until `condizione` holds or `ms` have passed; returns
// the condition's last value.
template <class F>
bool AttendiFinche(F condizione, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condizione() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condizione();
}

} // namespace AttesaEventi
