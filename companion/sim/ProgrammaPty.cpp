// The simulated ECU as a program on a pseudo-terminal: it prints the path of
// the terminal's slave side, then answers every request frame that arrives on
// it, as an ECU on a serial line would.
//   CentralinaSimulata [--setcom FILE] [--ritardo-ms N] [--spezza] [--muta] [--canale FD] [Key=Value ...]
// Each Key=Value is a line of what the simulated ECU plays, with the keys of
// VirUzo.ini's simulated mode (Motore=fermo, ObdDtc=0301, ...).
// SIGRTMIN with a value (sigqueue) sets the status the ECU answers its writes
// with from then on, as the companion's refusal knob does in simulated mode
// (0: carried out): the low byte is the status; the next byte how many
// writes are carried out first, the one after how many are then refused
// before writes are carried out again (0: all).
// --canale FD: a packet socket (SOCK_SEQPACKET) of whoever started us, beside
// the line: each packet on it is one request frame, answered on it by one
// packet, a byte 01 and the reply frame (none when the ECU gives none). The
// ECU and its knobs answer it as they answer the line; only the way there is
// shorter: a test reads what the ECU holds without the line's several
// processes.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "CentralinaSimulata.h"

namespace {

// The refusal asked by the last signal, and how many have come; a new one
// is applied before the next reply. A real-time signal: each one sent is
// taken, in order, however many come while this process does not run (a
// second SIGUSR1 sent before the first was taken would be lost, and the
// refusal the first asked for would stay).
volatile sig_atomic_t Rifiuto = 0;
volatile sig_atomic_t RifiutiRicevuti = 0;

void RiceviRifiuto(int, siginfo_t* info, void*) {
    Rifiuto = info ? info->si_value.sival_int : 0;
    RifiutiRicevuti = RifiutiRicevuti + 1;
}

std::string CartellaProgramma() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<size_t>(n));
    const size_t s = p.rfind('/');
    return s == std::string::npos ? "." : p.substr(0, s);
}

bool ScriviTutto(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd q{fd, POLLOUT, 0};
            ::poll(&q, 1, 50);
            continue;
        }
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Never outlive whoever started us. The signal only covers a parent alive
    // when it is set: one already gone (a subshell that started us in the
    // background and ended) has left us to the init process.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) {
        std::fprintf(stderr, "the process that started us has ended: not starting\n");
        return 1;
    }
    std::string setcom = CartellaProgramma() + "/SetCom.ini";
    Simulazione::Manopole manopole;
    Simulazione::ScenarioSimulato scenario;
    bool spezza = false;
    int canale = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t uguale = a.find('=');
        if (a.rfind("--", 0) != 0 && uguale != std::string::npos && uguale > 0) {
            std::string chiave = a.substr(0, uguale);
            for (char& c : chiave)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (scenario.Leggi(chiave, a.substr(uguale + 1))) continue;
        }
        if (a == "--setcom" && i + 1 < argc) setcom = argv[++i];
        else if (a == "--ritardo-ms" && i + 1 < argc) manopole.ritardoMs = std::atoi(argv[++i]);
        else if (a == "--spezza") spezza = true;
        else if (a == "--muta") manopole.muta = true;
        else if (a == "--canale" && i + 1 < argc) canale = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--setcom FILE] [--ritardo-ms N] [--spezza] [--muta] [--canale FD] "
                         "[Key=Value ...]\n",
                         argv[0]);
            return 2;
        }
    }
    Simulazione::CentralinaSimulata ecu(setcom);
    if (!ecu.Caricata()) {
        std::fprintf(stderr, "no blocks in %s\n", setcom.c_str());
        return 1;
    }
    ecu.manopole = manopole;
    ecu.ImpostaScenario(scenario);
    struct sigaction azione {};
    azione.sa_sigaction = RiceviRifiuto;
    azione.sa_flags = SA_SIGINFO;
    sigemptyset(&azione.sa_mask);
    ::sigaction(SIGRTMIN, &azione, nullptr);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    const char* nome = ::ptsname(master);
    if (!nome) {
        std::perror("ptsname");
        return 1;
    }
    // Keep the slave side open and raw: no echo of our replies back to us, and
    // no hang-up on the master while no client holds the slave.
    const int slave = ::open(nome, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
    }
    std::printf("%s\n", nome);
    std::fflush(stdout);

    // MONDARO_ECU_STALLO="ms,n": every n-th reply (100 unless given) held
    // `ms` more, as a stall of the machine holds one now and then: to see
    // which tests take one wait of the line for enough (docs/testing.md).
    int32_t stalloMs = 0, stalloOgni = 100, risposte = 0;
    if (const char* v = std::getenv("MONDARO_ECU_STALLO")) {
        stalloMs = std::max(0, std::atoi(v));
        if (const char* virgola = std::strchr(v, ',')) stalloOgni = std::max(1, std::atoi(virgola + 1));
    }
    sig_atomic_t rifiutiApplicati = 0;
    // The refusal a signal asked for, taken before the next reply; then each
    // whole request frame in `ricevuti` answered, every reply held as the
    // knobs say (the stall on the line only: it is there to hold the line's
    // waits) and handed to `scrivi` (empty: the ECU gives none).
    auto rispondi = [&](std::string& ricevuti, bool linea, auto&& scrivi) {
        if (const sig_atomic_t arrivati = RifiutiRicevuti; arrivati != rifiutiApplicati) {
            rifiutiApplicati = arrivati;
            const int v = Rifiuto;
            ecu.manopole.statoRifiuto = static_cast<uint8_t>(v & 0xFF);
            ecu.manopole.scrittureAmmesse = (v >> 8) & 0xFF;
            ecu.manopole.scrittureRifiutate = (v >> 16) & 0xFF;
        }
        for (std::string risposta; ecu.RispondiRicevuti(ricevuti, risposta);) {
            if (!risposta.empty()) {
                if (ecu.manopole.ritardoMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(ecu.manopole.ritardoMs));
                if (linea && stalloMs > 0 && ++risposte % stalloOgni == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(stalloMs));
            }
            scrivi(risposta);
        }
    };
    auto sullaLinea = [&](const std::string& risposta) {
        if (risposta.empty()) return;
        if (spezza && risposta.size() > 1) {
            const size_t meta = risposta.size() / 2;
            ScriviTutto(master, risposta.data(), meta);
            std::this_thread::sleep_for(std::chrono::milliseconds(ecu.manopole.pausaSpezzaturaMs));
            ScriviTutto(master, risposta.data() + meta, risposta.size() - meta);
        } else {
            ScriviTutto(master, risposta.data(), risposta.size());
        }
    };
    // A byte ahead of the frame: an empty packet would read as the end of the channel.
    auto sulCanale = [&](const std::string& risposta) {
        const std::string pacchetto = '\x01' + risposta;
        while (::send(canale, pacchetto.data(), pacchetto.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
    };
    std::string ricevuti;
    char buf[512];
    for (;;) {
        pollfd p[2] = {{master, POLLIN, 0}, {canale, POLLIN, 0}};
        if (::poll(p, canale >= 0 ? 2 : 1, -1) < 0) continue;
        // The line's bytes first: a request that came there before one on
        // the channel is answered before it.
        if (p[0].revents) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                ricevuti.append(buf, static_cast<size_t>(n));
                rispondi(ricevuti, true, sullaLinea);
            } else if (n == 0 || errno != EINTR) {
                // EIO while no client has the slave open: wait and go on.
                ::usleep(10000);
            }
        }
        if (canale >= 0 && p[1].revents) {
            char pacchetto[4096];
            const ssize_t n = ::recv(canale, pacchetto, sizeof pacchetto, 0);
            if (n > 0) {
                // One frame a packet: nothing of the line's bytes mixes in.
                std::string trama(pacchetto, static_cast<size_t>(n));
                bool risposto = false;
                rispondi(trama, false, [&](const std::string& r) {
                    if (!std::exchange(risposto, true)) sulCanale(r);
                });
                if (!risposto) sulCanale({});
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // Whoever held it has gone: the line alone from now on.
                ::close(canale);
                canale = -1;
            }
        }
    }
}
