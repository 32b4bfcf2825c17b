#pragma once
// Work that lets queued events run while it waits, without sitting under
// them: it runs on a stack of its own. An event handler that opens a dialog
// while the work waits then runs beside it, not above it, and the work goes
// on, driven from the dialog's own event loop, until it ends.
#include <cstdint>
#include <functional>

namespace Piattaforma {

// Starts `lavoro` on the separate stack and returns once it has given way
// for the first time (`CediEventi`) or ended: from then on the work is taken
// up again at each round of events of whatever loop runs them, a dialog's
// included, until it ends. What it throws comes out of this call or out of
// that loop. Called from the work itself, while another such work stands
// unfinished, or with no application object, it runs `lavoro` in place.
// A timer's slot starts its work here: a slot that stayed until the work's
// end would hold that timer, under any dialog opened meanwhile.
void AvviaSuPilaSeparata(std::function<void()> lavoro);

// The same, returning once the work has ended, with what it threw; the
// events run on this caller's stack meanwhile.
void EseguiSuPilaSeparata(const std::function<void()>& lavoro);

// One round of queued events, the one way every wait lets them run. On the
// separate stack the work stops where it is and the events run on the
// caller's stack; the work goes on at the next round. Elsewhere they run here.
// The work never gives way while an event loop it opened is running on its
// stack: that is a fault of the work's (it wants `EventiSulPosto`), and the
// events then run in place, each such round counted (`PrendiCessioniRifiutate`)
// and the first one told on the standard error.
void CediEventi();

// The same round, for a caller that waits on nothing but the clock for at
// least `ms` more of real time. On the separate stack the work is taken up
// once that time has passed (at most a tenth of a second), or at the next
// round once the clock is moved (`RiprendiCessioni`); the events run as they
// come meanwhile, rather than the work waking each millisecond to look at
// the clock. Elsewhere one round runs and the caller sleeps a millisecond.
void CediEventi(int ms);

// A work that gave way for a while (`CediEventi(ms)`) is taken up at the next
// round: the clock it waits on has moved.
void RiprendiCessioni();

// Rounds of events the work asked for with a loop of its own open on its
// stack, since the last call; the count starts again at 0. The tests fail on
// any.
int PrendiCessioniRifiutate();

// True while code runs on the separate stack.
bool SuPilaSeparata();

// True while code runs inside a round of events that `CediEventi` runs in
// place: a handler waits under it and goes on once it returns.
bool DentroUnaRonda();

// A value of the program's that each stack keeps its own of, as the runtime
// keeps its record of exceptions: a scope that sets it on one stack and puts
// it back at its end (a context, a flag) is neither seen nor undone by code
// that runs on the other stack meanwhile. A work starts with the value its
// starter had.
void ValoreDiOgniPila(uint32_t* valore);
void ValoreDiOgniPila(bool* valore);
void ValoreDiOgniPila(void** valore);
template <class T>
void ValoreDiOgniPila(T** valore) {
    ValoreDiOgniPila(reinterpret_cast<void**>(valore));
}

// While one made on the separate stack lives, `CediEventi` there runs the
// events in place: a dialog the work opens itself runs its loop above the
// work, which waits for it.
class EventiSulPosto {
public:
    EventiSulPosto();
    ~EventiSulPosto();
    EventiSulPosto(const EventiSulPosto&) = delete;
    EventiSulPosto& operator=(const EventiSulPosto&) = delete;

private:
    bool attivo_;
};

} // namespace Piattaforma
