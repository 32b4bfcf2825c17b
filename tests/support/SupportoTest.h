#pragma once
// Shared test support: a private copy of the run-time base folder for each
// test, small file helpers, screenshots and the end of a child process.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "AttesaEventi.h"

class QColor;
class QWidget;

namespace SupportoTest {

// A temporary copy of build/dist (bin/, lng/, Data/, img/, Tune/), removed at
// destruction. `Percorso()` is the base folder (no trailing slash).
class CartellaBase {
public:
    explicit CartellaBase(bool copiaDist = true);
    ~CartellaBase();
    CartellaBase(const CartellaBase&) = delete;
    CartellaBase& operator=(const CartellaBase&) = delete;
    std::string Percorso() const { return radice_.string(); }
    std::string File(const std::string& relativo) const { return (radice_ / relativo).string(); }
    void Scrivi(const std::string& relativo, const std::string& byte) const;
    std::string Leggi(const std::string& relativo) const;

private:
    std::filesystem::path radice_;
};

std::string LeggiFile(const std::string& percorso);
void ScriviFile(const std::string& percorso, const std::string& byte);

// With MONDARO_SCREENSHOT_DIR set (and not empty), the widget's picture saved
// there as `nome`, after `eventi` rounds of pending events; false, nothing
// done, without it. The pictures are to look at by eye.
bool Fotografa(QWidget* w, const std::string& nome, int eventi = 0);

// The colour of one pixel of the widget as drawn now.
QColor Pixel(QWidget& w, int x, int y);

// A process's state letter from /proc ('Z' for a zombie), or 0 when it is gone.
char StatoProcesso(int pid);
// Waits (at most Lentezza::Limite()) until the process has ended and only its exit status
// is left, or it is gone; false when it is still running. Like every wait
// here, one that gets what it waits for is progress for the hang watch
// (AttesaEventi::Soddisfatta, with the place of the call, `dove`).
bool AttendiFineProcesso(int pid, AttesaEventi::Dove dove = {});

// Progress of the running case that the hang watch counts (tests/support/main.cpp),
// with no wait behind it: a case started or ended, a failure, a step of a
// long case that computes. A satisfied wait tells it by itself.
void Progresso();
std::chrono::steady_clock::time_point UltimoProgresso();

// ::read() of a pipe from another process (a forked child telling its
// steps): bytes read are progress.
ssize_t LeggiDalTubo(int fd, void* dati, size_t n, AttesaEventi::Dove dove = {});

// Looks at `continua` from another process's work (a child, a relay's
// thread), 5 ms apart, until it is false (the callers silence the line at
// the point they wait for, so how soon it is seen does not move it);
// `conteggio` is a count that grows as that work goes on (the replies
// passed, say). Each growth is progress, told to the hang watch; a count
// that stays still for Lentezza::Limite() ends the wait. True when
// `continua` turned false.
bool FinoAProgresso(const std::function<int64_t()>& conteggio, const std::function<bool()>& continua,
                    AttesaEventi::Dove dove = {});

// Runs `scrivi(0)`, `scrivi(1)` ... in a child process and kills it
// (SIGKILL) as soon as `dopo` of them have returned, or `ritardo` after that,
// so that the kill lands somewhere inside a later one; returns once the child
// is gone.
void UccidiDuranteScritture(const std::function<void(int)>& scrivi, int dopo,
                            std::chrono::microseconds ritardo = {});

// The variable that names the test process a process was started from (its
// pid), set by every test process as it starts (tests/support/main.cpp): a
// test process started from another can tell whether that one is still there.
inline constexpr const char* VarPidProva = "MONDARO_PID_PROVA";

// fork(), whose child ends (SIGKILL) when this process does, however it ends:
// killed, crashed, or ended by the hang watch. A child that finds this process
// already gone as it sets that up ends at once. The companion the child
// starts ends with it, at the end of its pipe. Call it from the thread that
// runs the cases: the signal comes when the thread that forked ends.
pid_t Biforca();

// Ends (SIGKILL) every process this one started and every process those
// started, as far as they are still its descendants: each is stopped first,
// so that none starts another while the tree is gathered. The hang watch calls
// it before it ends its process. Returns their pids.
std::vector<pid_t> UccidiDiscendenti();

// The base folders (CartellaBase) and the settings folder of the test
// process `pid`: /tmp/mondaro-test-<pid>-*. A process removes its own when
// it is ended (by a signal that can be caught or by the hang watch), with
// those of the test processes it started; after a SIGKILL nothing can, so
// each test process as it starts removes those whose process is gone.
inline constexpr const char* PrefissoCartelle = "mondaro-test-";
void RimuoviCartelleDi(pid_t pid);
void RimuoviCartelleDi(const std::vector<pid_t>& pid);
// Those of processes that no longer exist; a pid some process holds (its
// own or another's that got it again) keeps its folders. Returns how many
// were removed.
int RimuoviCartelleOrfane();

} // namespace SupportoTest
