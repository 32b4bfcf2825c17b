#include "LineaSeriale.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

// The speed the line is set to: the one asked for when the terminal has it, else 19200.
int32_t BaudDellaLinea(int32_t baud) {
    switch (baud) {
    case 1200: case 2400: case 4800: case 9600: case 19200: case 38400: case 57600: case 115200: case 230400:
        return baud;
    default:
        return 19200;
    }
}

speed_t Velocita(int32_t baud) {
    switch (BaudDellaLinea(baud)) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B19200;
    }
}

double AdessoMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool LineaSeriale::Apri(const std::string& dispositivo, int32_t baud) {
    Chiudi();
    if (dispositivo.empty()) return false;
    const int fd = ::open(dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&t); // 8 data bits, no parity, no translation
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, Velocita(baud));
    ::cfsetospeed(&t, Velocita(baud));
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    dispositivo_ = dispositivo;
    // A late reply whose head came before the port was closed goes on from
    // there: its tail is never read on its own.
    ricezione_ = std::exchange(Stato().ricevuti, {});
    baud_ = BaudDellaLinea(baud);
    return true;
}

void LineaSeriale::Chiudi() {
    if (fd_ >= 0) {
        // What came on the line before the port closes is kept with the
        // device's debts: a reply among it ends the requests it answers.
        // Dropped (opening the port flushes what waits in it), it would
        // leave its request owed, and with the command probed again the
        // probe's own reply would be taken for it, at every opening.
        size_t letti = 0;
        Raccogli(&letti);
        // A start read only now, its bytes not all there, is dropped as the
        // flush would have dropped it: the rest of it comes while the port is
        // closed, lost to the driver or to the next opening's flush, and kept
        // it would take the replies after the opening for its missing bytes.
        if (ricezione_.byte.size() <= letti) ricezione_ = {};
        ::close(fd_);
        Stato().ricevuti = std::move(ricezione_);
    }
    fd_ = -1;
    ricezione_ = {};
}

void LineaSeriale::Svuota() {
    if (fd_ < 0) return;
    ::tcflush(fd_, TCOFLUSH);
    // A late reply on its way is kept whole: its bytes split here would leave
    // a tail whose data could pass for a frame.
    Raccogli();
}

namespace {

enum class Candidato { Scartato, InAttesa, Trama, Guasta };

// What the bytes from `i` are: no frame, not yet known, a well-formed frame
// ending at `fine`, or a frame whose XOR fails ending there.
Candidato ValutaCandidato(const std::string& b, size_t i, size_t& fine) {
    auto byte = [&b](size_t k) { return static_cast<uint8_t>(b[k]); };
    const size_t n = b.size();
    if (byte(i) != 0x42) return Candidato::Scartato;
    if (i + 1 >= n) return Candidato::InAttesa;
    if (byte(i + 1) != 0x01) return Candidato::Scartato;
    if (i + 2 >= n) return Candidato::InAttesa;
    if (byte(i + 2) < 4) return Candidato::Scartato;
    fine = i + byte(i + 2) + 2;
    if (fine > n) return Candidato::InAttesa;
    uint8_t x = 0;
    for (size_t k = i; k < fine; ++k) x ^= byte(k);
    return x == 0 ? Candidato::Trama : Candidato::Guasta;
}

} // namespace

std::string LineaSeriale::EstraiRisposta(Ricezione& ricevuti, int32_t comando, const Attese& attese, bool finito) {
    std::string& b = ricevuti.byte;
    auto byte = [&b](size_t k) { return static_cast<uint8_t>(b[k]); };
    // A frame from `i` may be the reply: it began after the request went out,
    // with the request's command once that byte is there.
    auto risposta = [&](size_t i) {
        return i >= ricevuti.vecchi &&
               (comando < 0 || i + 3 >= b.size() || byte(i + 3) == static_cast<uint8_t>(comando));
    };
    // ... or a late reply to an earlier request.
    auto tardiva = [&](size_t i) { return i + 3 >= b.size() || attese.test(byte(i + 3)); };
    // The first start still waiting for its bytes: nothing from it on is dropped.
    size_t primoInAttesa = std::string::npos;
    size_t i = 0;
    while (i < b.size()) {
        size_t fine = 0;
        const Candidato c = ValutaCandidato(b, i, fine);
        if (c == Candidato::Scartato) {
            ++i;
        } else if (c == Candidato::InAttesa) {
            // Any start is held while its bytes may still make it a frame: a
            // frame inside one skipped whole is never taken while it comes
            // either. Once the wait is over a start that can be neither the
            // reply nor a late reply is noise.
            if (!finito || risposta(i) || tardiva(i)) {
                primoInAttesa = i;
                break;
            }
            ++i;
        } else if (c == Candidato::Guasta) {
            // A reply or late reply that lost or changed a byte cannot be
            // told by its XOR from noise with its start: nothing beginning
            // inside its length is a reply, for that may be its data. A start
            // nobody awaits is noise.
            i = risposta(i) || tardiva(i) ? fine : i + 1;
        } else if (risposta(i)) {
            std::string r = b.substr(i, fine - i);
            b.erase(0, fine);
            ricevuti.vecchi -= std::min(ricevuti.vecchi, fine);
            return r;
        } else {
            // A frame answering another request, skipped whole.
            ricevuti.tardive.push_back(byte(i + 3));
            i = fine;
        }
    }
    const size_t via = std::min(primoInAttesa, b.size());
    b.erase(0, via);
    ricevuti.vecchi -= std::min(ricevuti.vecchi, via);
    return {};
}

namespace {

// Commands of the probes: reads that change nothing in the ECU, in the order
// they are tried. Block 5 and the identification first: the boot loader
// answers those too, and an ECU that answers neither cannot be used. Then
// plain block reads (blocks 2 and 3 left out: the ECU counts their reads),
// the shortest reply first: a probe's reply queued on the line behind a late
// reply holds the line up the least.
constexpr uint8_t ComandiSonda[] = {0x30, 0x21, 0x3C, 0x74, 0x0F, 0x5D, 0x6E, 0x7A, 0x7C, 0x80, 0x0C, 0x51, 0x7E};
constexpr size_t NumeroSonde = sizeof ComandiSonda;
static_assert(NumeroSonde <= 32, "one bit each in sondeSenzaRisposta and sondeATempo");

std::string TramaSonda(uint8_t comando) {
    // 41 02 03 command XOR: no data.
    return std::string{'\x41', '\x02', '\x03', static_cast<char>(comando), static_cast<char>(0x40 ^ comando)};
}

// The two probe commands a dead line alternates (block 5 and the plain block
// read with the shortest reply), so that an ECU that never answers one of
// them is still found when the line comes back.
constexpr uint8_t SondaAlterna[] = {ComandiSonda[0], ComandiSonda[2]};

// Whether a reply to `comando` may answer a request of this run: any reply may
// answer a frame too short to carry a command byte.
template <class R> bool PuoRispondere(const R& r, int32_t comando) {
    return r.comando < 0 || r.comando == comando || r.altro == comando;
}

} // namespace

const LineaSeriale::Debiti& LineaSeriale::Stato() const {
    static const Debiti nessuno;
    const auto d = debiti_.find(dispositivo_);
    return d == debiti_.end() ? nessuno : d->second;
}

bool LineaSeriale::Incerto(int32_t comando) const {
    const InSospeso& s = Stato().sospese;
    if (comando < 0) return !s.empty();
    return std::any_of(s.begin(), s.end(), [comando](const Richieste& r) { return PuoRispondere(r, comando); });
}

LineaSeriale::Attese LineaSeriale::Sospese(bool inCorso) const {
    const InSospeso& s = Stato().sospese;
    Attese a;
    for (auto r = s.begin(); r != s.end(); ++r) {
        if (inCorso && r + 1 == s.end() && r->volte == 1) break;
        if (r->comando < 0) return a.set();
        a.set(static_cast<uint8_t>(r->comando));
        a.set(static_cast<uint8_t>(r->altro));
    }
    return a;
}

void LineaSeriale::Annota(int32_t comando, bool alterna) {
    InSospeso& s = Stato().sospese;
    auto alternata = [](int32_t c) {
        return std::find(std::begin(SondaAlterna), std::end(SondaAlterna), c) != std::end(SondaAlterna);
    };
    if (!s.empty() && s.back().comando == comando && s.back().altro == comando) {
        if (s.back().volte < UINT32_MAX) ++s.back().volte;
    } else if (alterna && !s.empty() && alternata(s.back().comando) && alternata(s.back().altro)) {
        // The probes of a dead line alternate: they join one run of either,
        // whose order is no longer kept, so a reply to either answers at most
        // one of its requests and the list still stops growing.
        s.back().comando = SondaAlterna[0];
        s.back().altro = SondaAlterna[1];
        if (s.back().volte < UINT32_MAX) ++s.back().volte;
    } else {
        s.push_back({comando, 1, comando});
    }
}

void LineaSeriale::Risposto(int32_t comando, bool primaDellInCorso, bool tardiva) {
    Debiti& d = Stato();
    if (const auto c = std::find(std::begin(ComandiSonda), std::end(ComandiSonda), comando); c != std::end(ComandiSonda)) {
        const uint32_t bit = 1u << (c - std::begin(ComandiSonda));
        d.sondeATempo = tardiva ? d.sondeATempo & ~bit : d.sondeATempo | bit;
        d.sondeInRitardo = tardiva ? d.sondeInRitardo | bit : d.sondeInRitardo & ~bit;
    }
    // The line answers again: every probe command may be tried anew.
    d.sondeSenzaRisposta = 0;
    InSospeso& s = d.sospese;
    const auto prima =
        std::find_if(s.begin(), s.end(), [comando](const Richieste& r) { return PuoRispondere(r, comando); });
    if (prima == s.end()) return;
    if (primaDellInCorso && prima + 1 == s.end() && prima->volte == 1) return;
    // In a run of several the request answered, and so when it went out, is not known.
    if (tardiva && prima->volte == 1 && prima->inviata > 0) d.ritardo = AdessoMs() - prima->inviata;
    // That request is over too; those after it in its run may still be answered.
    Richieste resto = *prima;
    --resto.volte;
    s.erase(s.begin(), prima + 1);
    if (resto.volte > 0) s.insert(s.begin(), resto);
}

uint8_t LineaSeriale::ComandoSonda(bool& alterna) const {
    // While the line answers, a command with no request outstanding: its
    // reply ends every earlier exchange. One whose last reply came in time
    // first: the ECU answers in order, so a command that answers late (block
    // 5 on some ECUs) would hold up every reply after it, the probes' own
    // too, and one that never answers proves nothing; then one not seen
    // answering late (when the only command seen in time is the one
    // outstanding, block 5 first in the list would hold the line up again
    // at every probe), a late one only when no other is free. After a
    // probe in vain, of the commands not probed in vain since the line last
    // answered, the one whose first outstanding request went out last: its
    // reply ends every exchange before that request and frees the commands
    // sent only before it. So a command the ECU never answers (block 18 on
    // some ECUs, all but block 5 and the identification in the boot loader)
    // is passed over, never holding up the others. When none is left (a dead
    // line, or replies queued behind a late one), the two alternates in turn:
    // their requests run together at the end of the list, which therefore
    // stops growing however long the line stays dead, and once the line is
    // back one reply to either (an ECU that never answers one of them
    // included) ends everything before that run, which frees every other
    // command.
    const Debiti& d = Stato();
    const InSospeso& s = d.sospese;
    auto primaSospesa = [&s](uint8_t c) {
        return std::find_if(s.begin(), s.end(), [c](const Richieste& r) { return PuoRispondere(r, c); });
    };
    alterna = false;
    if (d.sondeSenzaRisposta == 0)
        for (const uint32_t scelte : {d.sondeATempo, ~d.sondeInRitardo, ~0u})
            for (size_t i = 0; i < NumeroSonde; ++i)
                if (((scelte >> i) & 1u) && primaSospesa(ComandiSonda[i]) == s.end()) return ComandiSonda[i];
    ptrdiff_t ultimo = -1;
    uint8_t scelto = 0;
    for (size_t i = 0; i < NumeroSonde; ++i) {
        const auto prima = primaSospesa(ComandiSonda[i]);
        if (prima == s.end() || ((d.sondeSenzaRisposta >> i) & 1u)) continue;
        if (prima - s.begin() > ultimo) {
            ultimo = prima - s.begin();
            scelto = ComandiSonda[i];
        }
    }
    if (ultimo >= 0) return scelto;
    alterna = true;
    return d.ultimaSonda == SondaAlterna[0] ? SondaAlterna[1] : SondaAlterna[0];
}

bool LineaSeriale::Sonda(int32_t attesaMs, double limite, double proroga, bool* guasta) {
    // A late reply come meanwhile may change the command the probe takes.
    if (!Raccogli()) {
        if (guasta) *guasta = true;
        return false;
    }
    bool alterna = false;
    const uint8_t scelto = ComandoSonda(alterna);
    Stato().ultimaSonda = scelto;
    if (ScambiaTrama(TramaSonda(scelto), alterna, attesaMs, limite, proroga, guasta).empty()) {
        const auto i = static_cast<size_t>(std::find(std::begin(ComandiSonda), std::end(ComandiSonda), scelto) -
                                           std::begin(ComandiSonda));
        Stato().sondeSenzaRisposta |= 1u << i;
        return false;
    }
    return true;
}

std::string LineaSeriale::Scambia(const std::string& trama, int32_t attesaMs, bool* guasta) {
    if (guasta) *guasta = false;
    if (fd_ < 0) {
        if (guasta) *guasta = true;
        return {};
    }
    const int32_t comando = trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : -1;
    // Each probe, then the exchange, ends by the time the waits of the
    // probes before it and its own allow from here (see ScambiaTrama).
    const double inizio = AdessoMs();
    const int32_t attesaSonda = std::min(attesaMs, AttesaSondaMassimaMs);
    // A late reply come since the last exchange may have ended what held this command.
    if (!Raccogli()) {
        if (guasta) *guasta = true;
        return {};
    }
    // Prolongations while replies come late stay within the probes' share.
    const double prorogaSonde = inizio + ProrogaMassimaMs;
    fineScambio_ = inizio;
    auto tempo = [this, inizio](std::string r) {
        tempoUltimoScambioMs_ = fineScambio_ - inizio;
        return r;
    };
    for (int32_t sonda = 0; sonda < SondeMassime && Incerto(comando); ++sonda) {
        // A probe prolonged leaves the probes after it their waits.
        const double proroga = prorogaSonde - static_cast<double>(SondeMassime - 1 - sonda) * attesaSonda;
        Sonda(attesaSonda, inizio + static_cast<double>(sonda + 1) * attesaSonda, proroga, guasta);
        if (guasta && *guasta) return tempo({});
    }
    // A late reply may still come to a request with this command: it would be
    // taken for this one's, so the frame does not go out.
    if (Incerto(comando)) return tempo({});
    return tempo(ScambiaTrama(trama, false, attesaMs,
                              inizio + static_cast<double>(SondeMassime) * attesaSonda + attesaMs,
                              prorogaSonde + attesaMs, guasta));
}

bool LineaSeriale::Raccogli(size_t* letti) {
    for (;;) {
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            ricezione_.byte.append(buf, static_cast<size_t>(n));
            if (letti) *letti += static_cast<size_t>(n);
            // All of it came before the next request: none of it is its reply.
            ricezione_.vecchi = ricezione_.byte.size();
            Estrai(-1, false, false);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

std::string LineaSeriale::Estrai(int32_t comando, bool finito, bool inCorso, bool* tardive) {
    std::string r = EstraiRisposta(ricezione_, comando, Sospese(inCorso), finito);
    for (const uint8_t c : ricezione_.tardive) Risposto(c, inCorso, true);
    if (tardive) *tardive = !ricezione_.tardive.empty();
    ricezione_.tardive.clear();
    if (!r.empty()) Risposto(comando);
    return r;
}

std::string LineaSeriale::ScambiaTrama(const std::string& trama, bool alterna, int32_t attesaMs, double limite,
                                       double proroga, bool* guasta) {
    auto guasto = [this, guasta] {
        fineScambio_ = AdessoMs();
        if (guasta) *guasta = true;
        return std::string();
    };
    // What came before this request is not its reply; a late reply whole in
    // it ends the requests it answers.
    if (!Raccogli()) return guasto();
    ricezione_.vecchi = ricezione_.byte.size();
    const int32_t comando = trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : -1;
    // The request gone out last that may still be answered: its reply comes before this one's.
    const InSospeso& sospese = Stato().sospese;
    const double precedente = sospese.empty() ? -1 : sospese.back().inviata;
    Annota(comando, alterna);
    // A request that cannot even be handed to the line within the wait brings no reply.
    const double inizio = AdessoMs();
    const double limiteScrittura = inizio + attesaMs;
    size_t scritti = 0;
    while (scritti < trama.size()) {
        const ssize_t w = ::write(fd_, trama.data() + scritti, trama.size() - scritti);
        if (w > 0) {
            scritti += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return guasto();
        const double resta = limiteScrittura - AdessoMs();
        if (resta <= 0) {
            fineScambio_ = limiteScrittura;
            return {};
        }
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(resta) + 1);
    }
    // The ECU's wait starts once the ECU can have the whole request: the
    // write has handed it to the line and its bytes have had their time on
    // the wire (10 bits each). Neither a pause of this process before the
    // write nor a long request's own transmission is the ECU's time, as far
    // as `limite` allows; the wait from before the write is never cut.
    const double finoAllEcu = AdessoMs() + static_cast<double>(trama.size()) * 10'000.0 / baud_;
    Stato().sospese.back().inviata = finoAllEcu;
    double scadenza = std::max(inizio + attesaMs, std::min(finoAllEcu + attesaMs, limite));
    // A late reply still expected when the request went out: this reply comes
    // after it, within the wait from then.
    Debiti& d = Stato();
    bool prorogata = false;
    if (precedente >= 0 && d.ritardo > 0) {
        const double attesa = std::min(precedente + d.ritardo + attesaMs, proroga);
        prorogata = attesa > scadenza;
        scadenza = std::max(scadenza, attesa);
    }
    bool tardivaVenuta = false;
    // The bytes received when the wait was last prolonged for a reply on its way.
    size_t ricevuti = 0, ricevutiAllaProroga = SIZE_MAX;
    for (;;) {
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            ricezione_.byte.append(buf, static_cast<size_t>(n));
            ricevuti += static_cast<size_t>(n);
            bool tardive = false;
            std::string r = Estrai(comando, false, true, &tardive);
            if (!r.empty()) {
                fineScambio_ = AdessoMs();
                return r;
            }
            // The ECU takes this request up once it has sent the late reply: its wait starts again.
            if (tardive) {
                tardivaVenuta = true;
                scadenza = std::max(scadenza, std::min(AdessoMs() + attesaMs, proroga));
            }
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return guasto();
        }
        double resta = scadenza - AdessoMs();
        // Time is up with a start on its way that may be the reply or a late
        // reply (the reader keeps the first one held at the front): its bytes
        // still to come get their time on the line first, as long as bytes
        // keep coming.
        const std::string& b = ricezione_.byte;
        auto inArrivo = [&] {
            if (b.size() < 4) return !b.empty();
            const auto c = static_cast<uint8_t>(b[3]);
            return c == comando || Sospese(true).test(c);
        };
        if (resta <= 0 && ricevuti != ricevutiAllaProroga && inArrivo()) {
            ricevutiAllaProroga = ricevuti;
            const size_t lunghezza = b.size() > 2 ? static_cast<uint8_t>(b[2]) + 2u : 6u;
            const size_t mancano = lunghezza > b.size() ? lunghezza - b.size() : 0;
            // Two bytes' time more, and a few ms for the adapter's and the system's delays.
            const double arrivo = AdessoMs() + static_cast<double>(mancano + 2) * 10'000.0 / baud_ + 5;
            scadenza = std::max(scadenza, std::min(arrivo, proroga));
            resta = scadenza - AdessoMs();
        }
        // Time is up (a line that never falls quiet included): a start still
        // short of its bytes may no longer hold back a whole reply after it.
        // What is left stays for the exchanges after this one.
        if (resta <= 0) {
            // It ends at its deadline, however late this process woke.
            fineScambio_ = scadenza;
            std::string r = Estrai(comando, true, true);
            // The late reply waited for did not come: the line no longer answers that late.
            if (r.empty() && prorogata && !tardivaVenuta) d.ritardo = 0;
            return r;
        }
        if (n > 0) continue;
        pollfd p{fd_, POLLIN, 0};
        // Hung up or in error with nothing left to read: the device is gone.
        if (::poll(&p, 1, static_cast<int>(resta) + 1) > 0 && !(p.revents & POLLIN) &&
            (p.revents & (POLLERR | POLLNVAL | POLLHUP)))
            return guasto();
    }
}
