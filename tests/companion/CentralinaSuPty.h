#pragma once
// The standalone simulated ECU, started on a new pseudo-terminal: the serial
// mode's tests open the terminal's slave side as a COM device. `scenario`:
// Key=Value lines of what it plays (Motore=caldo, ...). Its start is a wait
// (at `dove`): the terminal's path read is progress. Beside the line, a
// channel of the test's own to the same ECU (`Scambia`).
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AttesaEventi.h"
#include "support/Lentezza.h"

extern char** environ;

class CentralinaSuPty {
public:
    CentralinaSuPty(const std::string& programma, const std::string& setcom, bool spezza,
                    const std::vector<std::string>& scenario = {}, AttesaEventi::Dove dove = {}) {
        int uscita[2];
        // Close-on-exec: only the simulated ECU holds the write end (its
        // standard output), so the end of its output is the end of it.
        if (::pipe2(uscita, O_CLOEXEC) != 0) return;
        // The channel's ECU end is its descriptor 3; ours stays here alone.
        int canale[2] = {-1, -1};
        bool conCanale = ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, canale) == 0;
        // A duplicate onto itself would keep its close-on-exec.
        if (conCanale && canale[1] == DescrittoreCanale) {
            const int altro = ::fcntl(canale[1], F_DUPFD_CLOEXEC, DescrittoreCanale + 1);
            ::close(canale[1]);
            canale[1] = altro;
            if (altro < 0) {
                ::close(canale[0]);
                conCanale = false;
            }
        }
        posix_spawn_file_actions_t a;
        posix_spawn_file_actions_init(&a);
        posix_spawn_file_actions_adddup2(&a, uscita[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&a, uscita[0]);
        if (conCanale) posix_spawn_file_actions_adddup2(&a, canale[1], DescrittoreCanale);
        std::vector<std::string> arg = {programma, "--setcom", setcom};
        if (conCanale) arg.insert(arg.end(), {"--canale", std::to_string(DescrittoreCanale)});
        if (spezza) arg.push_back("--spezza");
        arg.insert(arg.end(), scenario.begin(), scenario.end());
        std::vector<char*> argv;
        for (auto& s : arg) argv.push_back(s.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, programma.c_str(), &a, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&a);
        ::close(uscita[1]);
        if (conCanale) {
            ::close(canale[1]);
            canale_ = canale[0];
        }
        // First line of its output: the slave side's path; none when it
        // ends without one (a file it refuses). However long a loaded
        // machine takes it to read its files, one of the two comes.
        const AttesaEventi::InCorso attesa(dove);
        char c = 0;
        while (pid_ > 0) {
            const ssize_t r = ::read(uscita[0], &c, 1);
            if (r < 0 && errno == EINTR) continue;
            if (r != 1 || c == '\n') break;
            dispositivo_ += c;
        }
        ::close(uscita[0]);
        if (c == '\n' && !dispositivo_.empty()) AttesaEventi::Soddisfatta(dove);
    }
    ~CentralinaSuPty() {
        if (canale_ >= 0) ::close(canale_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Dispositivo() const { return dispositivo_; }
    // The status the ECU answers its writes with from now on (0: carried
    // out): a refusal of the ECU's own, which keeps what it held. The signal
    // is pending before this returns, so the ECU takes it before it answers
    // any frame sent after; one of its queued kind, so that of several sent
    // while the ECU does not run the last is the one it keeps.
    // With `ammesse`, that many writes are carried out first; with `volte`,
    // only that many are refused, then writes are carried out again.
    void RifiutaScritture(uint8_t stato, uint8_t ammesse = 0, uint8_t volte = 0) {
        sigval v{};
        v.sival_int = stato | ammesse << 8 | volte << 16;
        if (pid_ > 0) ::sigqueue(pid_, SIGRTMIN, v);
    }
    // The ECU's process.
    pid_t Pid() const { return pid_; }

    // One request frame answered by the ECU through the channel beside the
    // line, as the line's request would be: the same ECU, its knobs the
    // same; no relay, companion or terminal between. `risposta` is the
    // reply frame, empty when the ECU gives none. False when no channel is
    // there, the frame is no request, or no packet came back within the
    // shared bound (the channel is then closed).
    bool Scambia(const std::string& trama, std::string& risposta) {
        risposta.clear();
        if (canale_ < 0 || trama.size() < 4) return false;
        if (::send(canale_, trama.data(), trama.size(), MSG_NOSIGNAL) < 0) return false;
        const auto fine = std::chrono::steady_clock::now() + Lentezza::Limite();
        for (;;) {
            char buf[4096];
            const ssize_t n = ::recv(canale_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                risposta.assign(buf + 1, static_cast<size_t>(n - 1));
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
            const auto resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now()).count();
            // Given up on: its reply may still come, and would be taken for
            // the next one's. The channel is not used again.
            if (resta <= 0) {
                ::close(canale_);
                canale_ = -1;
                return false;
            }
            pollfd p{canale_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(resta));
        }
    }

private:
    static constexpr int DescrittoreCanale = 3;
    int canale_ = -1;
    pid_t pid_ = 0;
    std::string dispositivo_;
};

