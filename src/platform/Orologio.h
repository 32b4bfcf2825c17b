#pragma once
// Monotonic microsecond clock of the program, with a test hook that makes
// time run faster so that tests of fixed pauses stay short.
namespace Piattaforma {

// Microseconds on a monotonic clock (origin: first call of the process).
double MicrosecondiMonotoni();

// Microseconds on the same monotonic clock at its real pace, whatever the
// test hook: a time-out on another process's answer is measured on it, so
// that a fast clock never shortens it below what a loaded machine meets.
double MicrosecondiReali();

// Test hook: from now on the clock advances `fattore` times faster than real
// time (1 = real time). Readings stay continuous across a change.
void ImpostaAcceleratoreOrologio(double fattore);
double AcceleratoreOrologio();

// Both hooks take up at once a wait that gave way until a time of the clock
// (`CediEventi(ms)`).
// Test hook: the clock moves `us` ahead at once. With a clock that all but
// stands (a tiny accelerator), a test sets how much time passes between two
// of its steps, however long the machine takes over them.
void AvanzaOrologio(double us);

// Whole milliseconds of real time that `us` of the clock's time take now
// (0 for none or less than one).
int MillisecondiReali(double us);

// Sleeps a little of real time: at most `massimoUs` of clock time, never more
// than one millisecond of real time. Used between rounds of waits.
void PausaBreve(double massimoUs);

} // namespace Piattaforma
