#pragma once
// A bounded wait that keeps the event loop running, for the programs that
// drive the whole tool from outside its handlers: the tests, the benchmarks,
// the screenshot tool.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

namespace AttesaEventi {

// How often, at most, a wait looks at its condition when no event comes: a
// condition may change without an event of this thread (another process, a
// thread of the test's own). Each wake costs a pass of the loop in every
// process that waits, and a suite runs some sixty of them side by side: a
// pass every 5 ms took a third more of the end-to-end tests' CPU than one
// every 20 ms, which notices such a change at most 20 ms late.
inline constexpr int PassoMs = 20;

// Runs the event loop until `condizione` holds or `ms` have passed; returns
// the condition's last value. The condition is looked at after each pass of
// the loop; between events the thread sleeps in the loop, woken by a timer
// every PassoMs, rather than passing through it again at once: a test that
// waits leaves the cores to the work it waits for (the program's timers, the
// companion, the simulated ECU).
template <class F>
bool AttendiFinche(F condizione, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer sveglia;
    sveglia.start(PassoMs);
    while (!condizione() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return condizione();
}

} // namespace AttesaEventi
