#pragma once
// The waits of a test whose ECU answers over a serial line. The standalone
// simulated ECU is a process of its own (behind a relay, a thread of the
// test), answering in real time: on a loaded machine a reply may take several
// times the shipped ECU wait (150 ms). The program's ECU wait comes from how
// slowly the machine runs a round trip on the line as the case starts
// (`Misura`, Lentezza::AttesaEcuLineaMs), and every other wait is derived from
// it as the program derives its own: the long wait, the companion's (until
// the program sends its wait) and the pipe wait around both. So the only
// replies missing are those a test takes away, each of which costs the wait.
// A test's own wait for a reply that must come that runs out (a port's
// opening, ClienteSuRelay) has the line measured again, once, on a line of
// its own, and is waited again with the longer wait that gives; a case that
// fails after measuring its line prints both figures: a failure on a machine
// that had grown much slower meanwhile tells so.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "AttesaEventi.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckSetCom.h"
#include "link/ModBlckTransazioni.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"

namespace AtteseLinea {

// A fixed ECU wait of a loaded 2-core machine's, ms: for the tests whose
// time on the line is what they check (a reply that begins within the wait,
// a wait counted from a request's end), where a longer wait would check
// nothing.
inline constexpr int32_t EcuMs = 1000 * Lentezza::Fattore;
// The long wait's multiplier on a line.
inline constexpr int32_t Moltiplicatore = 3;

// Sets the program's ECU waits to `ecuMs` (long: x `Moltiplicatore`) and its
// pipe wait 2 s above the long one; returns the ECU wait (ms) the companion
// keeps until the program sends its own, for `AttesaEcuMs=` in VirUzo.ini.
inline int64_t Imposta(int32_t ecuMs) {
    ModBlck::AttesaGlobale = ecuMs * 1000;
    ModBlck::MoltiplicatoreAttesa = Moltiplicatore;
    ModBlck::AttesaPipe = static_cast<int32_t>((ModBlck::AttesaEcuMs(true) + 2000) * 1000);
    return ModBlck::AttesaEcuMs(false);
}

// Round trips of one measure, each after a pause: round trips one straight
// after the other find every process of the line running and stay nearly as
// short as on an idle machine however busy it is; after a pause each has to
// wake the processes again, as an exchange of the companion does. The
// slowest among enough of them shows how far the load stretches one now and
// then; the `Scartati` slowest are left aside, so that a single stall of the
// whole machine during the measure (seconds, under a heavy load) does not
// set the wait of the whole case.
inline constexpr int Giri = 30, Scartati = 2;
inline constexpr std::chrono::milliseconds PausaTraGiri{2};

// The slowest but `Scartati` of `Giri` round trips of an identification
// request (every simulated ECU answers it, in its boot loader too) through
// the serial device `dispositivo` (an ECU's terminal or a relay's), ms, from
// the request's write to its whole reply; -1 when one does not come within
// Lentezza::Limite(). The device is opened beside whoever holds it and closed
// again: nothing is left on the line.
inline double GiroMs(const std::string& dispositivo, AttesaEventi::Dove dove = {}) {
    using Orologio = std::chrono::steady_clock;
    const int fd = ::open(dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    const std::string richiesta("\x41\x02\x03\x21\x61", 5);
    std::vector<double> giri;
    // Each reply that comes is a wait satisfied: progress.
    const AttesaEventi::InCorso attesa(dove);
    for (int giro = 0; giro < Giri; ++giro) {
        std::this_thread::sleep_for(PausaTraGiri);
        const auto inizio = Orologio::now();
        const auto limite = inizio + Lentezza::Limite();
        std::string risposta;
        size_t scritti = 0;
        for (;;) {
            if (scritti < richiesta.size()) {
                const ssize_t w = ::write(fd, richiesta.data() + scritti, richiesta.size() - scritti);
                if (w > 0) scritti += static_cast<size_t>(w);
            }
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) risposta.append(buf, static_cast<size_t>(n));
            // The reply frame: 42 01 and its length; nothing else is on the line.
            risposta.erase(0, std::min(risposta.find('\x42'), risposta.size()));
            if (risposta.size() >= 3 && risposta.size() >= static_cast<uint8_t>(risposta[2]) + 2u) break;
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Orologio::now());
            if (resta.count() <= 0) {
                ::close(fd);
                return -1;
            }
            if (n > 0) continue;
            pollfd p{fd, static_cast<short>(scritti < richiesta.size() ? POLLOUT : POLLIN), 0};
            ::poll(&p, 1, static_cast<int>(std::min<int64_t>(resta.count(), 20)));
        }
        giri.push_back(std::chrono::duration<double, std::milli>(Orologio::now() - inizio).count());
        AttesaEventi::Soddisfatta(dove);
    }
    ::close(fd);
    std::sort(giri.begin(), giri.end());
    return giri[giri.size() - 1 - Scartati];
}

// The measure a case took of its line, and the one taken again.
struct Misurata {
    double giroMs = -1;
    int32_t attesaMs = 0;
    // The simulated ECU and its blocks, to measure a line of its own again.
    std::string programma, setcom;
    // Measured again (-1: it could not be), once.
    std::optional<double> giroDiNuovoMs;
};
inline Misurata& UltimaMisura() {
    static Misurata m;
    return m;
}

// The line measured again, once in a case, on a simulated ECU and a relay of
// its own: the ECU wait it gives (Lentezza::AttesaEcuLineaMs), the first
// one's when it cannot be measured. For a wait that has run out: the machine
// may have grown slower since the case started. Its waits are `dove`'s.
inline int32_t MisuraDiNuovo(AttesaEventi::Dove dove = {}) {
    Misurata& m = UltimaMisura();
    if (!m.giroDiNuovoMs) {
        m.giroDiNuovoMs = -1;
        CentralinaSuPty ecu(m.programma, m.setcom, false, {}, dove);
        if (!ecu.Dispositivo().empty()) {
            RelayCorrotto relay(ecu.Dispositivo());
            if (!relay.Dispositivo().empty()) m.giroDiNuovoMs = GiroMs(relay.Dispositivo(), dove);
        }
    }
    return *m.giroDiNuovoMs < 0 ? m.attesaMs : Lentezza::AttesaEcuLineaMs(*m.giroDiNuovoMs);
}

// At a case's first failure after it measured its line: the line measured
// again (unless a wait that ran out had it measured already), and both
// figures printed.
class RimisuraAlFallimento : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        UltimaMisura() = {};
        detta_ = false;
    }
    void OnTestPartResult(const testing::TestPartResult& r) override {
        const Misurata& m = UltimaMisura();
        if (!r.failed() || detta_ || m.programma.empty()) return;
        detta_ = true;
        const int32_t attesa = MisuraDiNuovo();
        std::printf("The line's round trip on this machine: %.1f ms as the case started (a line wait of %d ms), "
                    "%.1f ms measured again (%d ms)\n",
                    m.giroMs, m.attesaMs, *m.giroDiNuovoMs, attesa);
        std::fflush(stdout);
    }
    bool detta_ = false;
};

// Measures the line to `dispositivo` as the case starts (its simulated ECU
// the one in `base`'s bin/), keeps the figure for a failure's report, and
// returns the line's ECU wait, ms (Lentezza::AttesaEcuLineaMs of it). Its
// waits are `dove`'s.
inline int32_t Misura(const std::string& dispositivo, const SupportoTest::CartellaBase& base,
                      AttesaEventi::Dove dove = {}) {
    [[maybe_unused]] static const bool ascolta = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new RimisuraAlFallimento);
        return true;
    }();
    const double giro = GiroMs(dispositivo, dove);
    EXPECT_GE(giro, 0) << "no reply on the line " << dispositivo << " to measure its round trip";
    Lentezza::StalliDelCaso::GiroMs = giro;
    const int32_t attesa = Lentezza::AttesaEcuLineaMs(std::max(giro, 0.0));
    UltimaMisura() = {giro, attesa, base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), std::nullopt};
    return attesa;
}

// The ECU wait of a line the program drives through its own steps (a
// connect, a calibration run, a whole window's work), ms: twice the line's
// measured wait, room for the work the program does on the same machine
// between its exchanges.
inline int32_t MisuraPerProgramma(const std::string& dispositivo, const SupportoTest::CartellaBase& base,
                                  AttesaEventi::Dove dove = {}) {
    return 2 * Misura(dispositivo, base, dove);
}

} // namespace AtteseLinea
