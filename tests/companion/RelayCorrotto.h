#pragma once
// A relay between the companion and the simulated ECU on its pseudo-terminal:
// a pseudo-terminal of its own is the companion's COM device; requests go to
// the ECU as they are (paced when asked), each reply frame comes back as the
// test says (damaged, buried in noise, slowed, held back until whoever asked
// has gone on, or never), and stray bytes may come between them. Frames keep
// their order on the line.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <random>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AttesaEventi.h"
#include "link/ModBlckTrame.h"
#include "support/Lentezza.h"

// Noise that holds no well-formed reply frame (the same for the same seed).
// With `seguito`, the frame that follows it: no start in the noise reaches
// into that frame as a good frame or as one to its command, either of which
// would rightly hide it from the reader. Whether a start does depends on the
// frame's bytes too, and live values differ from run to run.
// `chiuso`: no start is left waiting for bytes past the noise's end, so the
// next frame on the line, whatever it is, is read on its own.
inline std::string Rumore(size_t n, uint32_t seme, const std::string& seguito = {}, bool chiuso = false) {
    std::mt19937 g(seme);
    std::string s;
    while (s.size() < n) {
        s += static_cast<char>(g() & 0xFF);
        // Start bytes and plausible lengths often, as a line picking up sparks would.
        if (g() % 64 == 0) s += std::string("\x42\x01", 2) + static_cast<char>(g() % 0x90);
    }
    s.resize(n);
    const int comandoSeguito = seguito.size() > 3 ? static_cast<uint8_t>(seguito[3]) : -1;
    // The noise and what follows it, as the reader sees them; only the noise changes.
    std::string b = s + seguito;
    auto byte = [&b](size_t k) { return static_cast<uint8_t>(b[k]); };
    auto xorDa = [&b](size_t da, size_t a) { return ModBlck::CalcolaXor(b.substr(da, a - da)); };
    // Whether a good frame in the noise ends at `fine`.
    auto buonaFinoA = [&](size_t fine) {
        for (size_t j = fine > 0x101 ? fine - 0x101 : 0; j + 2 < fine; ++j)
            if (byte(j) == 0x42 && byte(j + 1) == 0x01 && j + byte(j + 2) + 2 == fine && xorDa(j, fine) == 0) return true;
        return false;
    };
    // Random bytes can hold a frame by chance (the XOR is one byte): spoil any.
    for (bool pulito = false; !pulito;) {
        pulito = true;
        for (size_t i = 0; i < n; ++i) {
            if (byte(i) != 0x42 || (i + 1 < b.size() && byte(i + 1) != 0x01)) continue;
            // A start in the noise's last bytes takes its length from what follows, if anything does.
            const size_t fine = i + 2 < b.size() ? i + byte(i + 2) + 2 : SIZE_MAX;
            if (fine <= n) {
                if (xorDa(i, fine) != 0) continue;
                // Its last byte with the lowest bit flipped; where that makes
                // another frame ending there good, the two would flip it back
                // and forth for ever: another value then, never a start's byte.
                const uint8_t prima = byte(fine - 1);
                for (uint32_t k = 1; k < 0x100; ++k) {
                    const auto v = static_cast<uint8_t>(prima ^ k);
                    if (k > 1 && (v == 0x01 || v == 0x42)) continue;
                    b[fine - 1] = static_cast<char>(v);
                    if (!buonaFinoA(fine)) break;
                }
                pulito = false;
                continue;
            }
            const bool buona = fine <= b.size() && xorDa(i, fine) == 0;
            const bool suoComando = i + 3 >= b.size() || byte(i + 3) == comandoSeguito;
            if (!chiuso && (seguito.empty() || !(buona || suoComando))) continue;
            // The start's second byte, or its first where that is the last of
            // the noise, with a byte that flipping its lowest bit above cannot
            // turn back into a start's.
            b[std::min(i + 1, n - 1)] = '\x55';
            pulito = false;
        }
    }
    b.resize(n);
    return b;
}

// What the relay does to each reply frame of the ECU on its way to the companion.
enum class Guasto {
    Nessuno,
    XorErrato,
    ZeroQuarantaDueSpurio,
    RumoreDavanti,
    Troncata,
    // Noise in place of the reply, no start in it left waiting at its end.
    SoloRumore,
    // The data carry a whole short frame to the same command (42 01 04 cmd 00 xor); the reply's XOR is made good again.
    TramaNeiDati,
};

class RelayCorrotto {
public:
    explicit RelayCorrotto(const std::string& dispositivoEcu) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        dispositivo_ = ::ptsname(master_);
        dispositivoEcu_ = dispositivoEcu;
        slave_ = ::open(dispositivo_.c_str(), O_RDWR | O_NOCTTY);
        ecu_ = ::open(dispositivoEcu.c_str(), O_RDWR | O_NOCTTY);
        for (int fd : {slave_, ecu_}) {
            termios t{};
            if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
                ::cfmakeraw(&t);
                ::tcsetattr(fd, TCSANOW, &t);
            }
        }
        filo_ = std::thread([this] {
            Gira();
            // No ECU will be taken up any more: a wait for one ends.
            std::lock_guard<std::mutex> l(mutexFatti_);
            fatto_.notify_all();
        });
    }
    // Tells the case's stalls (Lentezza::StalliDelCaso). In a case that has
    // failed, every reply the ECU still owes comes first, within the line's
    // longest wait twice over: the one a stall held when the case gave up on
    // it is counted too.
    ~RelayCorrotto() {
        double piuLungo = 0;
        int32_t stalli = -1;
        if (Lentezza::StalliDelCaso::CasoFallito && Lentezza::StalliDelCaso::CasoFallito() && !spenta.load())
            stalli = StalliVenuti(0, &piuLungo, {}, std::chrono::milliseconds(2 * Lentezza::AttesaEcuLineaMassimaMs));
        if (stalli < 0) stalli = Stalli(Lentezza::StalliDelCaso::GiroMs.load(), 0, &piuLungo);
        if (stalli > 0) Lentezza::StalliDelCaso::Aggiungi(stalli, piuLungo);
        fine_ = true;
        Sveglia();
        if (filo_.joinable()) filo_.join();
        for (int fd : {master_, slave_, ecu_, nuovaEcu_.load(), sveglia_})
            if (fd >= 0) ::close(fd);
    }
    const std::string& Dispositivo() const { return dispositivo_; }
    std::atomic<Guasto> guasto{Guasto::Nessuno};
    // Every reply frame this much later.
    std::atomic<int32_t> ritardoMs{0};
    // Pieces of reply written to the program so far (a frame, or a byte of
    // one on a line paced byte by byte).
    std::atomic<int32_t> usciteVersoIlProgramma{0};
    // Every reply to this command byte swallowed (-1: none), as from an ECU that never answers it.
    std::atomic<int32_t> comandoMuto{-1};
    // Every reply to this command byte given the refusal status 0xFB (-1: none), its XOR made good.
    std::atomic<int32_t> comandoRifiutato{-1};
    // The next reply to `comando` this much later instead, once.
    void RitardaUnaVolta(uint8_t comando, int32_t ms) {
        std::lock_guard<std::mutex> l(mutex_);
        ritardiUnaVolta_[comando] = ms;
    }
    // The next reply to `comando` swallowed, once more for each call;
    // `salta`: only after that many more replies to it have passed.
    void MutoUnaVolta(uint8_t comando, int32_t salta = 0) {
        std::lock_guard<std::mutex> l(mutex_);
        ++mutiUnaVolta_[comando];
        saltaMuti_[comando] = salta;
    }
    // The replies `MutoUnaVolta` still had to swallow, swallowed no more.
    void NessunMutoUnaVolta() {
        std::lock_guard<std::mutex> l(mutex_);
        mutiUnaVolta_.fill(0);
        saltaMuti_.fill(0);
    }
    // The next reply to `comando`: its first `primi` bytes go at their time,
    // the rest, and whatever follows it on the line, only once the next
    // request has reached the ECU: a late reply that straddles that request.
    void SpezzaUnaVolta(uint8_t comando, size_t primi) {
        std::lock_guard<std::mutex> l(mutex_);
        spezza_ = comando;
        primiSpezzata_ = primi;
    }
    // A late reply, made late by what happens rather than by a time: the
    // next reply to `comando` is held back, and whatever follows it on the
    // line with it, until `richieste` more requests have reached the ECU after
    // it came (whoever asked has given up on it and gone on, however slowly
    // the machine runs); with 0, until `Rilascia`.
    void TrattieniUnaVolta(uint8_t comando, int32_t richieste = 1) {
        std::lock_guard<std::mutex> l(mutex_);
        trattieniUnaVolta_[comando] = richieste;
        if (richieste == 0) sogliaRilascio_ = FinoARilascio;
    }
    // The first reply to `lettura` after a reply to `scrittura` has passed
    // held back so until `Rilascia`: the read that checks a write left
    // waiting, whatever reads of it came before the write.
    void TrattieniDopo(uint8_t lettura, uint8_t scrittura) {
        std::lock_guard<std::mutex> l(mutex_);
        trattieniLettura_ = lettura;
        trattieniScrittura_ = scrittura;
        trattieniArmata_ = false;
        sogliaRilascio_ = FinoARilascio;
    }
    // Every reply to `comando` held back so from now on (-1: none).
    void TrattieniSempre(uint8_t comando, int32_t richieste) {
        std::lock_guard<std::mutex> l(mutex_);
        trattieniSempre_[comando] = richieste;
        if (richieste == 0) sogliaRilascio_ = FinoARilascio;
    }
    // The replies held until `Rilascia` go once `richieste` more requests
    // have reached the ECU from now (0: at once): the test's own mark.
    void Rilascia(int32_t richieste = 0) {
        sogliaRilascio_ = richieste_.load() + richieste;
        Sveglia();
    }
    // Pieces of reply held back now.
    int32_t Trattenute() const { return trattenute_.load(); }
    // Waits until `n` pieces of reply in all have been written to the
    // program (`usciteVersoIlProgramma`), woken by each write, at most
    // Lentezza::Limite(); false when they have not. Like every wait of the
    // relay, one that gets what it waits for is progress (at `dove`).
    bool AttendiUscite(int32_t n, AttesaEventi::Dove dove = {}) {
        const AttesaEventi::InCorso attesa(dove);
        std::unique_lock<std::mutex> l(mutexFatti_);
        const bool fatto = fatto_.wait_until(l, std::chrono::steady_clock::now() + Lentezza::Limite(),
                                             [&] { return usciteVersoIlProgramma.load() >= n; });
        if (fatto) AttesaEventi::Soddisfatta(dove);
        return fatto;
    }
    // One stray byte every this many ms between the frames (0: none).
    std::atomic<int32_t> rumoreOgniMs{0};
    // The ECU switched off: no request reaches it and nothing comes back.
    std::atomic<bool> spenta{false};
    // The ECU switched off right after `n` more replies to `comando` have
    // passed: whoever is talking to it stops exactly there.
    void SpegniDopo(uint8_t comando, int32_t n) {
        spegniDopo_ = passate_[comando].load() + n;
        comandoSpegni_ = comando;
    }
    // The replies' pace on the wire, 10 bits a byte (0: as fast as the terminals go):
    // a reply comes whole once its bytes have had their time after those before it.
    std::atomic<int32_t> baud{0};
    // The requests paced at `baud` too, as on a real line: each reaches the
    // ECU whole once its bytes have had their time on the wire.
    std::atomic<bool> richiesteAlPasso{false};
    // The replies handed on a byte at a time as each has had its time on
    // the wire at `baud`, as a real adapter does, rather than each whole.
    std::atomic<bool> aByte{false};
    // After `salta` more replies to `comando` pass, the next `volte` are each
    // replaced by the last reply to it that passed before this call: an old
    // reply served again, well-formed and to the right command.
    void RipetiVecchia(uint8_t comando, int32_t salta, int32_t volte) {
        std::lock_guard<std::mutex> l(mutex_);
        vecchia_[comando] = ultima_[comando];
        salta_[comando] = salta;
        ripeti_[comando] = volte;
    }
    // The first reply to `lettura` after a reply to `scrittura` has passed is
    // replaced by the last reply to `lettura` before that one: the check read
    // after a write answered with the data as before it, however many reads
    // came first.
    void RipetiVecchiaDopo(uint8_t lettura, uint8_t scrittura) {
        std::lock_guard<std::mutex> l(mutex_);
        letturaDopo_ = lettura;
        scritturaDopo_ = scrittura;
        vecchiaDopo_.clear();
    }
    // Once a reply to `scrittura` has passed and `salta` more replies to
    // `lettura` after it, the next replies to `lettura`, one for each of
    // `maschere`, come with their data byte `byte` (from 0, after the status)
    // XORed with that mask, their XOR made good: a check read answered with
    // other data than the ECU holds (twice alike with two equal masks, two
    // replies that disagree with two different ones). Once.
    void AlteraDopo(uint8_t lettura, uint8_t scrittura, int32_t salta, size_t byte, std::vector<uint8_t> maschere) {
        std::lock_guard<std::mutex> l(mutex_);
        alteraLettura_ = lettura;
        alteraScrittura_ = scrittura;
        alteraSalta_ = salta;
        alteraByte_ = byte;
        alteraMaschere_.assign(maschere.begin(), maschere.end());
        alteraArmata_ = false;
    }
    // Every reply swallowed while set, as on a line gone dead.
    std::atomic<bool> muto{false};
    // Another ECU on the line from now on (its pseudo-terminal); false when
    // it cannot be opened. Bytes on their way from the one before, and
    // requests on their way to it, are dropped.
    bool CambiaCentralina(const std::string& dispositivoEcu, AttesaEventi::Dove dove = {}) {
        const int fd = ::open(dispositivoEcu.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return false;
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
        {
            std::lock_guard<std::mutex> l(mutex_);
            dispositivoEcu_ = dispositivoEcu;
        }
        nuovaEcu_ = fd;
        Sveglia();
        // Until the relay's thread has taken it up (it says so).
        const AttesaEventi::InCorso attesa(dove);
        std::unique_lock<std::mutex> l(mutexFatti_);
        fatto_.wait(l, [&] { return nuovaEcu_.load() < 0 || fine_; });
        AttesaEventi::Soddisfatta(dove);
        return true;
    }
    // The terminal of the ECU on the line now.
    std::string DispositivoEcu() const {
        std::lock_guard<std::mutex> l(mutex_);
        return dispositivoEcu_;
    }
    // Pieces of requests on their way to the ECU (paced requests).
    int32_t RichiesteInViaggio() const { return richiesteInCoda_.load(); }
    // Replies to `comando` passed on so far (swallowed ones not counted).
    int32_t Passate(uint8_t comando) const { return passate_[comando].load(); }
    // When the first piece after `SegnaUscite` left for the program, in ms
    // of the steady clock (the one every process of this machine shares);
    // -1 while none has.
    void SegnaUscite() { primaUscitaUs_ = -1; }
    double PrimaUscitaMs() const {
        const int64_t us = primaUscitaUs_.load();
        return us < 0 ? -1 : static_cast<double>(us) / 1000.0;
    }
    // The companion's exchange ended at `fineMs` (steady clock, ms): every
    // request come so far is over then.
    void FineScambio(double fineMs) {
        std::lock_guard<std::mutex> l(mutexScambi_);
        const auto fine = static_cast<int64_t>(fineMs * 1000.0);
        for (auto& s : scambi_)
            if (s.finitoUs < 0 && !s.marcatore) s.finitoUs = fine;
    }
    // The machine's stalls the case did not plan, among the relay's
    // exchanges: a reply that came from the ECU after the exchange that sent
    // its request was over, or that left for the program after it while
    // nothing the test asked (a hold, a delay, a paced line) kept it back,
    // where that exchange lasted at least `giroMs` (the line's round trip: an
    // exchange ended sooner, by the companion's choice, gave no reply time to
    // come). An exchange is over once the program's next request has come to
    // the relay, or at the companion's own end of it (`FineScambio`). The
    // replies are paired with their requests as the ECU gives them, in order:
    // a request it skips is passed by the reply to a later one. An exchange
    // the relay's own request ended (`Sincronizza`: the program asked
    // nothing after it, as a case that gave up on its reply) counts when its
    // reply came from the ECU the line's shortest wait after its request or
    // later (Lentezza::AttesaEcuLineaMs of `giroMs`).
    // Only the exchanges from the `da`-th on (`Scambi`); `piuLungoMs`, when
    // given, takes the longest time among them from a request to its reply.
    int32_t Stalli(double giroMs, int64_t da = 0, double* piuLungoMs = nullptr) const {
        std::lock_guard<std::mutex> l(mutexScambi_);
        const auto giro = static_cast<int64_t>(giroMs * 1000.0);
        const int64_t attesa = int64_t{1000} * Lentezza::AttesaEcuLineaMs(std::max(giroMs, 0.0));
        int32_t n = 0;
        int64_t piuLungo = 0;
        for (size_t i = static_cast<size_t>(std::max<int64_t>(da, 0)); i < scambi_.size(); ++i) {
            const Scambio& s = scambi_[i];
            const bool tardi = s.finitoDalRelay ? s.arrivoUs >= 0 && s.arrivoUs - s.lettaUs >= attesa
                                                : std::max(s.arrivoUs, s.uscitaUs) > s.finitoUs;
            if (!s.marcatore && s.finitoUs >= 0 && s.finitoUs - s.lettaUs >= giro && tardi) {
                ++n;
                piuLungo = std::max(piuLungo, std::max(s.arrivoUs, s.uscitaUs) - s.lettaUs);
            }
        }
        if (piuLungoMs) *piuLungoMs = static_cast<double>(piuLungo) / 1000.0;
        return n;
    }
    // `Stalli` once every reply the ECU owes has come (`Sincronizza`, at most
    // `limite`), judged by the round trip the case measured
    // (Lentezza::StalliDelCaso::GiroMs); -1 when the relay's own request got
    // no reply.
    int32_t StalliVenuti(int64_t da = 0, double* piuLungoMs = nullptr, AttesaEventi::Dove dove = {},
                         std::chrono::milliseconds limite = Lentezza::Limite()) {
        if (!Sincronizza(dove, limite)) return -1;
        return Stalli(Lentezza::StalliDelCaso::GiroMs.load(), da, piuLungoMs);
    }
    // The program's requests come so far, and the relay's own: a mark for `Stalli`.
    int64_t Scambi() const {
        std::lock_guard<std::mutex> l(mutexScambi_);
        return static_cast<int64_t>(scambi_.size());
    }
    // An identification request of the relay's own sent to the ECU, its
    // reply kept from the program; waits until it came, at most `limite`
    // (Lentezza::Limite()): the ECU answers in order, so every reply to a
    // request before it has come by then, and a stall of the ECU is over.
    // False when it did not come.
    bool Sincronizza(AttesaEventi::Dove dove = {}, std::chrono::milliseconds limite = Lentezza::Limite()) {
        const AttesaEventi::InCorso attesa(dove);
        const int64_t chiesta = ++marcatoriChiesti_;
        Sveglia();
        std::unique_lock<std::mutex> l(mutexFatti_);
        const bool fatto = fatto_.wait_until(l, std::chrono::steady_clock::now() + limite,
                                             [&] { return marcatoriVenuti_.load() >= chiesta || fine_; });
        if (fatto) AttesaEventi::Soddisfatta(dove);
        return fatto && marcatoriVenuti_.load() >= chiesta;
    }
    // Bytes that have reached the ECU so far, whatever they hold.
    int64_t ByteVersoLaCentralina() const { return byteVersoEcu_.load(); }
    // The adapter pulled out: the companion's side of the line hangs up.
    void Stacca() {
        fine_ = true;
        Sveglia();
        if (filo_.joinable()) filo_.join();
        ::close(master_);
        ::close(slave_);
        master_ = slave_ = -1;
    }

private:
    using Orologio = std::chrono::steady_clock;

    // A piece of reply on its way: the time it leaves, and the requests that
    // must have reached the ECU first (0: none; `FinoARilascio`: `Rilascia`'s).
    struct InViaggio {
        Orologio::time_point parte;
        std::string byte;
        int64_t soglia = 0;
        // The exchange it answers (-1: none known), and whether the test kept it back.
        int64_t scambio = -1;
        bool pianificata = false;
    };
    // A request of the program and its reply (see Stalli); times in us of the steady clock, -1: not yet.
    struct Scambio {
        uint8_t comando = 0;
        bool marcatore = false;
        // When the request came, when its exchange was over, when its reply
        // came from the ECU, and when the last piece of it nothing kept back left.
        int64_t lettaUs = -1, finitoUs = -1, arrivoUs = -1, uscitaUs = -1;
        // Over at the relay's own request, not the program's.
        bool finitoDalRelay = false;
    };
    static int64_t AdessoUs() {
        return std::chrono::duration_cast<std::chrono::microseconds>(Orologio::now().time_since_epoch()).count();
    }
    // A request come from the program (or the relay's own marker): the ones before it are over.
    int64_t NuovoScambio(uint8_t comando, bool marcatore) {
        std::lock_guard<std::mutex> l(mutexScambi_);
        const int64_t ora = AdessoUs();
        for (auto& s : scambi_)
            if (s.finitoUs < 0 && !s.marcatore) {
                s.finitoUs = ora;
                s.finitoDalRelay = marcatore;
            }
        scambi_.push_back({comando, marcatore, ora});
        return static_cast<int64_t>(scambi_.size()) - 1;
    }
    // A reply to `comando` come from the ECU: the exchange it answers (-1:
    // none); `marcatore` set when that is the relay's own.
    int64_t RispostaVenuta(uint8_t comando, bool& marcatore) {
        std::lock_guard<std::mutex> l(mutexScambi_);
        marcatore = false;
        for (int64_t i = prossimoScambio_; i < static_cast<int64_t>(scambi_.size()); ++i) {
            Scambio& s = scambi_[static_cast<size_t>(i)];
            if (s.comando != comando) continue;
            prossimoScambio_ = i + 1;
            s.arrivoUs = AdessoUs();
            marcatore = s.marcatore;
            return i;
        }
        return -1;
    }
    // A piece of reply leaving for the program now.
    void RispostaUscita(const InViaggio& v) {
        if (v.pianificata || v.scambio < 0) return;
        std::lock_guard<std::mutex> l(mutexScambi_);
        if (v.scambio < static_cast<int64_t>(scambi_.size())) scambi_[static_cast<size_t>(v.scambio)].uscitaUs = AdessoUs();
    }
    static constexpr int64_t FinoARilascio = INT64_MAX;

    void Gira() {
        std::string daEcu;
        // The request on its way to the ECU so far (to count whole requests),
        // and the one come from the program so far (to tell its exchanges).
        std::string richiesta, dalProgramma;
        int64_t marcatoriInviati = 0;
        uint32_t seme = 1;
        std::deque<InViaggio> inViaggio;
        // Requests on their way to the ECU (paced requests), each with the time it arrives.
        std::deque<std::pair<Orologio::time_point, std::string>> richiesteInViaggio;
        auto prossimoRumore = Orologio::now();
        // When the last reply on the wire is through (paced line), and the last request.
        auto lineaLibera = Orologio::now();
        auto lineaLiberaRichieste = Orologio::now();
        auto tempoSulFilo = [](size_t byte, int32_t b) {
            return std::chrono::nanoseconds(10'000'000'000LL * static_cast<int64_t>(byte) / b);
        };
        // The wait up to `t`, to the nanosecond: a wait cut to whole
        // milliseconds would be none at all for a byte's time on a fast line,
        // and the relay would spin until it came. What the test asks for at
        // once wakes the relay (`Sveglia`); the bound only brings in what
        // waits for a look of its own (the first stray byte of noise), and
        // keeps an idle relay from waking the machine every few ms.
        constexpr std::chrono::nanoseconds AttesaMassima = std::chrono::milliseconds(200);
        auto finoA = [&](Orologio::time_point t) {
            return std::clamp(std::chrono::duration_cast<std::chrono::nanoseconds>(t - Orologio::now()),
                              std::chrono::nanoseconds(0), AttesaMassima);
        };
        // Bytes on their way to the ECU: whole requests that reached it are counted.
        auto versoEcu = [&](const std::string& pezzo) {
            ScriviTutto(ecu_, pezzo);
            byteVersoEcu_ += static_cast<int64_t>(pezzo.size());
            richiesta += pezzo;
            for (;;) {
                richiesta.erase(0, std::min(richiesta.find('\x41'), richiesta.size()));
                const size_t l = richiesta.size() >= 3 ? std::max<size_t>(static_cast<uint8_t>(richiesta[2]) + 2u, 3) : 3;
                if (richiesta.size() < l) break;
                richiesta.erase(0, l);
                ++richieste_;
            }
        };
        // A piece of reply put on the line, a byte at a time as each has had
        // its time on the wire where the line hands them on so.
        auto accoda = [&](Orologio::time_point parte, std::string va, int64_t soglia, int64_t scambio,
                          bool pianificata) {
            // Kept back by the test too when it waits behind a piece so kept.
            pianificata = pianificata || soglia != 0 || baud.load() > 0 ||
                          std::any_of(inViaggio.begin(), inViaggio.end(), [](const InViaggio& v) { return v.pianificata; });
            if (const int32_t b = baud.load(); b > 0 && aByte) {
                for (size_t k = 0; k < va.size(); ++k)
                    inViaggio.push_back(
                        {parte - tempoSulFilo(va.size() - 1 - k, b), va.substr(k, 1), soglia, scambio, pianificata});
            } else {
                inViaggio.push_back({parte, std::move(va), soglia, scambio, pianificata});
            }
        };
        // Pieces held back whose requests have come go, and what waited behind
        // them follows, each after the one before it has had its time on the wire.
        auto sblocca = [&] {
            const int64_t arrivate = richieste_.load(), rilascio = sogliaRilascio_.load();
            bool mossi = false;
            auto prima = Orologio::now();
            for (auto& v : inViaggio) {
                if ((v.soglia == FinoARilascio ? rilascio : v.soglia) > arrivate) break;
                const int32_t b = baud.load();
                const auto filo = b > 0 ? tempoSulFilo(v.byte.size(), b) : std::chrono::nanoseconds(0);
                if (v.soglia != 0) {
                    v.soglia = 0;
                    mossi = true;
                    v.parte = std::max(v.parte, std::max(prima, Orologio::now()) + filo);
                } else if (mossi) {
                    v.parte = std::max(v.parte, prima + filo);
                }
                prima = v.parte;
            }
            if (mossi) lineaLibera = std::max(lineaLibera, inViaggio.back().parte);
        };
        while (!fine_) {
            if (const int nuova = nuovaEcu_.load(); nuova >= 0) {
                ::close(ecu_);
                ecu_ = nuova;
                daEcu.clear();
                richiesta.clear();
                inViaggio.clear();
                richiesteInViaggio.clear();
                {
                    // The requests to the ECU before it are never answered.
                    std::lock_guard<std::mutex> l(mutexScambi_);
                    prossimoScambio_ = static_cast<int64_t>(scambi_.size());
                }
                {
                    std::lock_guard<std::mutex> l(mutexFatti_);
                    nuovaEcu_ = -1;
                }
                fatto_.notify_all();
            }
            if (marcatoriChiesti_.load() > marcatoriInviati) {
                // The relay's own identification request, straight to the ECU.
                ++marcatoriInviati;
                NuovoScambio(0x21, true);
                ScriviTutto(ecu_, std::string("\x41\x02\x03\x21\x61", 5));
            }
            std::chrono::nanoseconds attesa = AttesaMassima;
            if (!inViaggio.empty() && inViaggio.front().soglia == 0) attesa = finoA(inViaggio.front().parte);
            if (!richiesteInViaggio.empty()) attesa = std::min(attesa, finoA(richiesteInViaggio.front().first));
            const int32_t rumoreMs = rumoreOgniMs.load();
            if (rumoreMs > 0) attesa = std::min(attesa, finoA(prossimoRumore));
            pollfd p[3] = {{master_, POLLIN, 0}, {ecu_, POLLIN, 0}, {sveglia_, POLLIN, 0}};
            const timespec ts{static_cast<time_t>(attesa.count() / 1'000'000'000),
                              static_cast<long>(attesa.count() % 1'000'000'000)};
            if (::ppoll(p, 3, &ts, nullptr) > 0) {
                if (p[2].revents & POLLIN) {
                    uint64_t n = 0;
                    [[maybe_unused]] const ssize_t letti = ::read(sveglia_, &n, sizeof n);
                }
                char buf[512];
                if (p[0].revents & POLLIN) {
                    const ssize_t n = ::read(master_, buf, sizeof buf);
                    if (n > 0) {
                        dalProgramma.append(buf, static_cast<size_t>(n));
                        for (;;) {
                            dalProgramma.erase(0, std::min(dalProgramma.find('\x41'), dalProgramma.size()));
                            const size_t l = dalProgramma.size() >= 3
                                                 ? std::max<size_t>(static_cast<uint8_t>(dalProgramma[2]) + 2u, 4)
                                                 : 4;
                            if (dalProgramma.size() < l) break;
                            NuovoScambio(static_cast<uint8_t>(dalProgramma[3]), false);
                            dalProgramma.erase(0, l);
                        }
                    }
                    if (n > 0 && !spenta) {
                        std::string pezzo(buf, static_cast<size_t>(n));
                        if (const int32_t b = baud.load(); richiesteAlPasso && b > 0) {
                            lineaLiberaRichieste = std::max(Orologio::now(), lineaLiberaRichieste) +
                                                   tempoSulFilo(pezzo.size(), b);
                            richiesteInViaggio.emplace_back(lineaLiberaRichieste, std::move(pezzo));
                        } else if (!richiesteInViaggio.empty()) {
                            // Pacing turned off: what comes now still follows what is on its way.
                            richiesteInViaggio.emplace_back(richiesteInViaggio.back().first, std::move(pezzo));
                        } else {
                            versoEcu(pezzo);
                        }
                    }
                }
                if (p[1].revents & POLLIN) {
                    const ssize_t n = ::read(ecu_, buf, sizeof buf);
                    if (n > 0) daEcu.append(buf, static_cast<size_t>(n));
                    // The simulated ECU sends whole, good frames: cut them by their length byte.
                    while (daEcu.size() >= 3 && daEcu.size() >= static_cast<uint8_t>(daEcu[2]) + 2u) {
                        const size_t l = static_cast<uint8_t>(daEcu[2]) + 2u;
                        const std::string t = daEcu.substr(0, l);
                        daEcu.erase(0, l);
                        const uint8_t comando = t.size() > 3 ? static_cast<uint8_t>(t[3]) : 0;
                        // Its arrival is judged swallowed or not: which reply a
                        // swallow takes depends on when it came.
                        bool marcatore = false;
                        const int64_t scambio = RispostaVenuta(comando, marcatore);
                        if (marcatore) {
                            {
                                std::lock_guard<std::mutex> l(mutexFatti_);
                                ++marcatoriVenuti_;
                            }
                            fatto_.notify_all();
                            continue;
                        }
                        if (spenta || muto.load() || comando == comandoMuto.load() || Inghiotti(comando)) continue;
                        if (++passate_[comando] == spegniDopo_.load() && comando == comandoSpegni_.load()) {
                            spenta = true;
                            spegniDopo_ = -1;
                        }
                        const int32_t ritardo = Ritardo(comando);
                        auto parte = Orologio::now() + std::chrono::milliseconds(ritardo);
                        // A line keeps the order of what it carries.
                        if (!inViaggio.empty()) parte = std::max(parte, inViaggio.back().parte);
                        if (const int32_t b = baud.load(); b > 0) {
                            parte = std::max(parte, lineaLibera) + tempoSulFilo(l, b);
                            lineaLibera = parte;
                        }
                        std::string va = Guasta(Rifiuta(comando, Altera(comando, Ripeti(comando, t))), ++seme);
                        const int32_t trattenuta = Trattenuta(comando);
                        const int64_t soglia = trattenuta < 0    ? 0
                                               : trattenuta == 0 ? FinoARilascio
                                                                 : richieste_.load() + trattenuta;
                        if (const size_t primi = Spezza(comando); primi > 0 && primi < va.size()) {
                            // Its tail once the next request has reached the ECU.
                            accoda(parte, va.substr(0, primi), soglia, scambio, true);
                            accoda(parte, va.substr(primi), std::max<int64_t>(soglia, richieste_.load() + 1), scambio,
                                   true);
                        } else {
                            accoda(parte, std::move(va), soglia, scambio, ritardo > 0);
                        }
                    }
                }
            }
            while (!richiesteInViaggio.empty() && richiesteInViaggio.front().first <= Orologio::now()) {
                // An ECU switched off meanwhile never gets it.
                if (!spenta) versoEcu(richiesteInViaggio.front().second);
                richiesteInViaggio.pop_front();
            }
            richiesteInCoda_ = static_cast<int32_t>(richiesteInViaggio.size());
            sblocca();
            trattenute_ = static_cast<int32_t>(
                std::count_if(inViaggio.begin(), inViaggio.end(), [](const InViaggio& v) { return v.soglia != 0; }));
            while (!inViaggio.empty() && inViaggio.front().soglia == 0 && inViaggio.front().parte <= Orologio::now()) {
                if (primaUscitaUs_.load() < 0)
                    primaUscitaUs_ = std::chrono::duration_cast<std::chrono::microseconds>(
                                         Orologio::now().time_since_epoch()).count();
                RispostaUscita(inViaggio.front());
                ScriviTutto(master_, inViaggio.front().byte);
                inViaggio.pop_front();
                {
                    std::lock_guard<std::mutex> l(mutexFatti_);
                    ++usciteVersoIlProgramma;
                }
                fatto_.notify_all();
            }
            if (rumoreMs > 0 && Orologio::now() >= prossimoRumore) {
                ScriviTutto(master_, "\x55");
                prossimoRumore = Orologio::now() + std::chrono::milliseconds(rumoreMs);
            }
        }
    }
    // How many bytes of this reply go first (0: all of it), once.
    size_t Spezza(uint8_t comando) {
        std::lock_guard<std::mutex> l(mutex_);
        if (spezza_ != comando) return 0;
        spezza_ = -1;
        return primiSpezzata_;
    }
    bool Inghiotti(uint8_t comando) {
        std::lock_guard<std::mutex> l(mutex_);
        if (mutiUnaVolta_[comando] == 0) return false;
        if (saltaMuti_[comando] > 0) {
            --saltaMuti_[comando];
            return false;
        }
        --mutiUnaVolta_[comando];
        return true;
    }
    // How many requests the reply to `comando` waits for (0: `Rilascia`; -1: none).
    int32_t Trattenuta(uint8_t comando) {
        std::lock_guard<std::mutex> l(mutex_);
        if (comando == trattieniScrittura_) {
            trattieniArmata_ = true;
        } else if (comando == trattieniLettura_ && trattieniArmata_) {
            trattieniLettura_ = trattieniScrittura_ = -1;
            trattieniArmata_ = false;
            return 0;
        }
        const int32_t r = trattieniUnaVolta_[comando];
        trattieniUnaVolta_[comando] = -1;
        return r >= 0 ? r : trattieniSempre_[comando];
    }
    int32_t Ritardo(uint8_t comando) {
        std::lock_guard<std::mutex> l(mutex_);
        const int32_t r = ritardiUnaVolta_[comando];
        ritardiUnaVolta_[comando] = -1;
        if (r >= 0) return r;
        return ritardoMs.load();
    }
    std::string Rifiuta(uint8_t comando, std::string t) const {
        if (comando != comandoRifiutato.load() || t.size() < 6) return t;
        t[4] = '\xFB';
        t.back() = static_cast<char>(ModBlck::CalcolaXor(t.substr(0, t.size() - 1)));
        return t;
    }
    std::string Ripeti(uint8_t comando, const std::string& t) {
        std::lock_guard<std::mutex> l(mutex_);
        if (comando == scritturaDopo_ && letturaDopo_ >= 0) {
            vecchiaDopo_ = ultima_[static_cast<size_t>(letturaDopo_)];
        } else if (comando == letturaDopo_ && !vecchiaDopo_.empty()) {
            letturaDopo_ = scritturaDopo_ = -1;
            ultima_[comando] = t;
            return std::exchange(vecchiaDopo_, {});
        }
        if (ripeti_[comando] > 0 && salta_[comando] == 0 && !vecchia_[comando].empty()) {
            --ripeti_[comando];
            return vecchia_[comando];
        }
        if (salta_[comando] > 0) --salta_[comando];
        ultima_[comando] = t;
        return t;
    }
    std::string Altera(uint8_t comando, std::string t) {
        std::lock_guard<std::mutex> l(mutex_);
        if (comando == alteraScrittura_) {
            alteraArmata_ = true;
            alteraDaSaltare_ = alteraSalta_;
        } else if (comando == alteraLettura_ && alteraArmata_) {
            if (alteraDaSaltare_ > 0) {
                --alteraDaSaltare_;
                return t;
            }
            const uint8_t maschera = alteraMaschere_.empty() ? 0 : alteraMaschere_.front();
            if (!alteraMaschere_.empty()) alteraMaschere_.pop_front();
            if (alteraMaschere_.empty()) {
                alteraLettura_ = alteraScrittura_ = -1;
                alteraArmata_ = false;
            }
            // 42 01 L command status data... XOR.
            if (5 + alteraByte_ + 1 >= t.size()) return t;
            t[5 + alteraByte_] = static_cast<char>(static_cast<uint8_t>(t[5 + alteraByte_]) ^ maschera);
            t.back() = static_cast<char>(ModBlck::CalcolaXor(t.substr(0, t.size() - 1)));
        }
        return t;
    }
    std::string Guasta(std::string t, uint32_t seme) const {
        switch (guasto.load()) {
        case Guasto::Nessuno: return t;
        case Guasto::XorErrato: t.back() ^= 0x21; return t;
        case Guasto::ZeroQuarantaDueSpurio: return "\x42" + t;
        case Guasto::RumoreDavanti: return Rumore(4096, seme, t) + t;
        case Guasto::Troncata: return t.substr(0, t.size() - 2);
        case Guasto::SoloRumore: return Rumore(4096, seme, {}, true);
        case Guasto::TramaNeiDati: {
            std::string interna{'\x42', '\x01', '\x04', t[3], '\0'};
            interna += static_cast<char>(ModBlck::CalcolaXor(interna));
            if (t.size() < interna.size() + 7) return t;
            t.replace(6, interna.size(), interna);
            t.back() = 0;
            t.back() = static_cast<char>(ModBlck::CalcolaXor(t));
            return t;
        }
        }
        return t;
    }
    // Writes the whole of `s`. A reader that takes nothing for a while is a
    // process slowed by the machine's load: it is waited for up to the shared
    // bound, or until the relay ends; a line that fails (its other end
    // closed) takes nothing more.
    void ScriviTutto(int fd, const std::string& s) {
        size_t fatto = 0;
        const auto limite = std::chrono::steady_clock::now() + Lentezza::Limite();
        while (fatto < s.size() && !fine_) {
            const ssize_t w = ::write(fd, s.data() + fatto, s.size() - fatto);
            if (w > 0) {
                fatto += static_cast<size_t>(w);
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
            if (std::chrono::steady_clock::now() > limite) return;
            pollfd q{fd, POLLOUT, 0};
            ::poll(&q, 1, 20);
        }
    }

    // The relay's thread woken out of its wait at once: the test has asked for what it must do now.
    void Sveglia() {
        const uint64_t uno = 1;
        [[maybe_unused]] const ssize_t scritti = ::write(sveglia_, &uno, sizeof uno);
    }

    int master_ = -1, slave_ = -1, ecu_ = -1;
    int sveglia_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::string dispositivo_;
    std::atomic<bool> fine_{false};
    std::atomic<int> nuovaEcu_{-1};
    std::atomic<int32_t> richiesteInCoda_{0}, trattenute_{0};
    std::array<std::atomic<int32_t>, 256> passate_{};
    std::atomic<int32_t> spegniDopo_{-1};
    std::atomic<int64_t> primaUscitaUs_{0}; // see PrimaUscitaMs
    std::atomic<int32_t> comandoSpegni_{-1};
    // The exchanges (see Stalli), and the first a reply may still answer.
    mutable std::mutex mutexScambi_;
    std::deque<Scambio> scambi_;
    int64_t prossimoScambio_ = 0;
    std::atomic<int64_t> marcatoriChiesti_{0}, marcatoriVenuti_{0};
    std::thread filo_;
    mutable std::mutex mutex_;
    std::string dispositivoEcu_; // under mutex_
    // Told of each thing the relay's thread has done that a test waits for:
    // a piece of reply written to the program, another ECU taken up.
    std::mutex mutexFatti_;
    std::condition_variable fatto_;
    std::array<int32_t, 256> ritardiUnaVolta_ = Nessuno();
    std::array<int32_t, 256> trattieniUnaVolta_ = Nessuno(), trattieniSempre_ = Nessuno();
    // Whole requests that have reached the ECU, and how many must have for
    // the replies held until `Rilascia` to go.
    std::atomic<int64_t> richieste_{0}, sogliaRilascio_{FinoARilascio};
    std::atomic<int64_t> byteVersoEcu_{0};
    std::array<int32_t, 256> mutiUnaVolta_{}, saltaMuti_{};
    std::array<std::string, 256> ultima_, vecchia_;
    std::array<int32_t, 256> salta_{}, ripeti_{};
    int32_t letturaDopo_ = -1, scritturaDopo_ = -1;
    int32_t trattieniLettura_ = -1, trattieniScrittura_ = -1;
    bool trattieniArmata_ = false;
    std::string vecchiaDopo_;
    int32_t alteraLettura_ = -1, alteraScrittura_ = -1, alteraSalta_ = 0, alteraDaSaltare_ = 0;
    size_t alteraByte_ = 0;
    std::deque<uint8_t> alteraMaschere_;
    bool alteraArmata_ = false;
    int32_t spezza_ = -1;
    size_t primiSpezzata_ = 0;
    // -1 for every command: none delayed, held.
    static std::array<int32_t, 256> Nessuno() {
        std::array<int32_t, 256> a{};
        a.fill(-1);
        return a;
    }
};
