#pragma once
// A bounded wait that keeps the event loop running, for the programs that
// drive the whole tool from outside its handlers: the tests, the benchmarks,
// the screenshot tool; and what each wait tells a watch over the run.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace AttesaEventi {

// Where a call is written: as a parameter's default (`Dove dove = {}`), the
// place of the call that leaves it out.
struct Dove {
    constexpr Dove(const char* f = __builtin_FILE(), uint_least32_t r = __builtin_LINE()) : file(f), riga(r) {}
    const char* file;
    uint_least32_t riga;
};

// What a watch over the run (the tests' hang watch, tests/support/main.cpp)
// reads from a thread of its own: when the run last made progress, the wait
// last satisfied and the wait running now, each where it is written. A wait
// that is satisfied is progress, told by the wait itself: a run that moves
// through its waits is never taken as hung, however slowly it moves.
namespace Registro {
// A place in the sources. Its file and line are written one after the
// other: a reader may see one of a place and one of the next only while
// waits are being passed, when nobody reads them.
struct Luogo {
    std::atomic<const char*> file{nullptr};
    std::atomic<uint_least32_t> riga{0};
};
inline std::atomic<std::chrono::steady_clock::rep> ultimoProgresso{0};
inline Luogo soddisfatta, inCorso;
} // namespace Registro

// Progress of the run now: a case started or ended, a wait satisfied.
inline void Progresso() {
    Registro::ultimoProgresso.store(std::chrono::steady_clock::now().time_since_epoch().count());
}
inline std::chrono::steady_clock::time_point UltimoProgresso() {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(Registro::ultimoProgresso.load()));
}

// The wait written at `dove` has got what it waited for: progress.
inline void Soddisfatta(const Dove& dove = {}) {
    Registro::soddisfatta.file.store(dove.file);
    Registro::soddisfatta.riga.store(dove.riga);
    Progresso();
}

// The wait written at `dove` runs as long as this object lives; the one
// around it (a wait inside an event of another wait) runs again after.
class InCorso {
public:
    explicit InCorso(const Dove& dove)
        : file_(Registro::inCorso.file.exchange(dove.file)),
          riga_(Registro::inCorso.riga.exchange(dove.riga)) {}
    ~InCorso() {
        Registro::inCorso.file.store(file_);
        Registro::inCorso.riga.store(riga_);
    }
    InCorso(const InCorso&) = delete;
    InCorso& operator=(const InCorso&) = delete;

private:
    const char* file_;
    uint_least32_t riga_;
};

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
// companion, the simulated ECU). A condition that holds is progress, told
// with the place of the call (`dove`); while it waits, that is the wait
// running.
template <class F>
bool AttendiFinche(F condizione, int ms, const Dove dove = {}) {
    const InCorso attesa(dove);
    QElapsedTimer t;
    t.start();
    QTimer sveglia;
    sveglia.start(PassoMs);
    while (!condizione() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const bool fatto = condizione();
    if (fatto) Soddisfatta(dove);
    return fatto;
}

} // namespace AttesaEventi
