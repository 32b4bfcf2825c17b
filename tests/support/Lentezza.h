#pragma once
// The one place every wait of a test comes from.
//
// How much slower this build runs than the plain build (MONDARO_LENTEZZA,
// set once in CMakeLists.txt, where the tests' parts scale by it too). A
// test's wait on another process (the companion's start and replies, the
// program's own start, a search that downloads an ECU) is set for the plain
// build on a loaded machine and scaled by it: the sanitizers' build runs every
// process, the companion and the simulated ECU included, two to three times
// slower. The sanitized twins of the unit executables share the plain build's
// test objects and factor: their companion is the plain one.
//
// A wait for something that comes waits for it, bounded only by the hang
// bound: a test process that starts or ends no case and reports no progress
// for SecondiSenzaProgressi() is taken as hung and ended (tests/support/main.cpp).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace Lentezza {

inline constexpr int32_t Fattore = MONDARO_LENTEZZA;

// The hang bound, seconds: 300, or MONDARO_SENZA_PROGRESSI_S when set (a test
// of the bound itself runs a process with a small one).
int32_t SecondiSenzaProgressi();

// A test's bound on a wait for an event that comes unless the program hangs
// (a process's start or end, a window shown, a reply): two thirds of the hang
// bound, so that the wait fails with its own message before the process is
// ended for want of progress.
inline std::chrono::milliseconds Limite() { return std::chrono::seconds(SecondiSenzaProgressi()) * 2 / 3; }
inline int LimiteMs() { return static_cast<int>(Limite().count()); }

// The program's pipe wait in a test through the real companion (us): how long
// the companion may take to answer. A reply that comes is waited for as long
// as a machine at any load needs (the companion's own wait for the ECU is
// inside it).
inline constexpr int32_t AttesaPipeUs = 60'000'000 * Fattore;
// The pipe wait of a test that takes a reply away on purpose (a lost packet,
// a wrong length): each costs this wait, and the replies that do come must
// still arrive within it on a loaded machine.
inline constexpr int32_t AttesaPipePersaUs = 2'000'000 * Fattore;

// The ECU wait of a test over a real serial line (a pseudo-terminal, a relay
// and the standalone simulated ECU, each a process or thread of its own), ms,
// from how slowly the machine runs as the test runs: `MultiploGiroLinea`
// times the round trip of a request through them measured as the case
// starts (`giroMs`, AtteseLinea::Misura), never under
// `AttesaEcuLineaMinimaMs`, which an idle machine meets, nor over
// `AttesaEcuLineaMassimaMs`, so that the replies a test takes away, each of
// which costs it, keep a case within the hang bound. So the only replies
// missing are those a test takes away. A case run again after stalls
// (`StalliDelCaso`) waits at least `PavimentoLineaMs`.
inline constexpr int32_t AttesaEcuLineaMinimaMs = 500 * Fattore;
inline constexpr int32_t AttesaEcuLineaMassimaMs = 5000 * Fattore;
inline constexpr int32_t MultiploGiroLinea = 20;
inline std::atomic<int32_t> PavimentoLineaMs{0};
inline int32_t AttesaEcuLineaMs(double giroMs) {
    const double attesa = std::clamp(std::ceil(giroMs * MultiploGiroLinea), static_cast<double>(AttesaEcuLineaMinimaMs),
                                     static_cast<double>(AttesaEcuLineaMassimaMs));
    return std::max(static_cast<int32_t>(attesa), PavimentoLineaMs.load());
}

// The stalls of the machine a case did not plan that the relays on its line
// saw (RelayCorrotto::Stalli, told as each relay ends, judged by the round
// trip the case measured, `GiroMs`): a reply the load held past the
// exchange that asked for it, lost to the machine and not to the program.
// The test entry runs a case that failed after any again, with the line's
// waits at least twice the longest (tests/support/main.cpp).
namespace StalliDelCaso {
struct Visti {
    int32_t numero = 0;
    double piuLungoMs = 0;
};
inline std::mutex mutex;
inline Visti visti;
inline std::atomic<double> GiroMs{-1};
// Whether the case running has failed so far (set by the test entry; none in a benchmark).
inline bool (*CasoFallito)() = nullptr;
inline void Aggiungi(int32_t numero, double piuLungoMs) {
    std::lock_guard<std::mutex> l(mutex);
    visti.numero += numero;
    visti.piuLungoMs = std::max(visti.piuLungoMs, piuLungoMs);
}
// What the case's relays saw so far; `azzera`: from now on, none.
inline Visti Letti(bool azzera = false) {
    std::lock_guard<std::mutex> l(mutex);
    const Visti v = visti;
    if (azzera) visti = {};
    return v;
}
} // namespace StalliDelCaso

} // namespace Lentezza
