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

void AllSegnale(int) {
    const int e = errno;
    const char c = 'T';
    [[maybe_unused]] const ssize_t n = ::write(tubo[1], &c, 1);
    errno = e;
}

// What SIGTERM did before the first call, given back by an empty one.
struct sigaction prima {};
bool salvata = false;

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
    a.sa_handler = &AllSegnale;
    sigemptyset(&a.sa_mask);
    // Once: a second SIGTERM finds the default again and ends the program.
    a.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &a, salvata ? nullptr : &prima);
    salvata = true;
}

} // namespace Piattaforma
