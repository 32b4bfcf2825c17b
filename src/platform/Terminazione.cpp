#include "platform/Terminazione.h"

#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Piattaforma {

namespace {

// The signal's byte goes through a pipe: a handler may only write it, the
// loop reads it and makes the call.
int tubo[2] = {-1, -1};
std::unique_ptr<QSocketNotifier> avviso;
std::function<void()> chiamata;

// What SIGTERM did before the first call, given back by an empty one.
struct sigaction prima {};
bool salvata = false;

// Whether `prima` is a handler of the process that runs the program (a test
// process's), rather than the default or an ignore.
bool PrimaEUnGestore() {
    const bool info = (prima.sa_flags & SA_SIGINFO) != 0;
    if (info) return prima.sa_sigaction != nullptr;
    return prima.sa_handler != SIG_DFL && prima.sa_handler != SIG_IGN;
}

void AllSegnale(int segnale, siginfo_t* origine, void* contesto) {
    const int e = errno;
    // Sent by another process to one that runs the program inside it: that
    // process's own end, whatever the program's window is doing (a test run
    // ended from outside must end). Only the signal a process sends itself
    // is the program's end there.
    if (salvata && PrimaEUnGestore() && origine && origine->si_pid != ::getpid()) {
        const struct sigaction suo = prima;
        ::sigaction(SIGTERM, &suo, nullptr);
        salvata = false;
        errno = e;
        if (suo.sa_flags & SA_SIGINFO) suo.sa_sigaction(segnale, origine, contesto);
        else suo.sa_handler(segnale);
        return;
    }
    const char c = 'T';
    [[maybe_unused]] const ssize_t n = ::write(tubo[1], &c, 1);
    errno = e;
}

void Predefinito() {
    if (!salvata) return;
    ::sigaction(SIGTERM, &prima, nullptr);
    salvata = false;
}

} // namespace

void AllaTerminazione(std::function<void()> fine) {
    if (!fine) {
        Predefinito();
        avviso.reset();
        chiamata = nullptr;
        return;
    }
    if (tubo[0] < 0 && ::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
    chiamata = std::move(fine);
    avviso = std::make_unique<QSocketNotifier>(tubo[0], QSocketNotifier::Read);
    QObject::connect(avviso.get(), &QSocketNotifier::activated, [] {
        char c[16];
        while (::read(tubo[0], c, sizeof c) > 0) {
        }
        if (chiamata) chiamata();
    });
    struct sigaction a {};
    a.sa_sigaction = &AllSegnale;
    sigemptyset(&a.sa_mask);
    // Once: a second SIGTERM finds the default again and ends the program.
    a.sa_flags = SA_RESTART | SA_RESETHAND | SA_SIGINFO;
    ::sigaction(SIGTERM, &a, salvata ? nullptr : &prima);
    salvata = true;
}

} // namespace Piattaforma
