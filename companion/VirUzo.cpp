// VirUzo, the communication process. It reads request packets on its standard
// input and writes exactly one reply packet for each on its standard output:
//   request  len-lo len-hi code h1 number h3 h4 h5 payload
//   reply    len-hi len-lo code status number mode port 0 payload
// The number is the program's for the transaction, given back as it came, so
// that a reply coming after its transaction gave up on it is told apart.
// The ECU behind it is the simulated ECU or a real one on a serial line, as
// VirUzo.ini next to the program says.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "CentralinaSimulata.h"
#include "ImpostazioniVirUzo.h"
#include "LineaSeriale.h"
#include "RichiestaPipe.h"
#include "link/ComandiPipe.h"

namespace {

enum : uint8_t {
    // Test knobs, never sent by the program: payload knob id, value (4 bytes, low first).
    PIPE_MANOPOLA = 0xE0,
    // Test journal, never sent by the program: the request packets received
    // since the last call (knob and journal commands excepted), then emptied.
    PIPE_GIORNALE = 0xE1,
    // Test query, never sent by the program: the time the last ECU exchange
    // took on the companion's own clock, in ms (4 bytes, low first): to the
    // reply, or to the deadline it set when none came, however late this
    // process then woke; the time a transaction of the program's waits
    // beside it is the machine's. Then, on a serial line, when it so ended,
    // in ms of the steady clock every process shares (8 bytes, low first).
    PIPE_TEMPO_SCAMBIO = 0xE2,
};

// Knob ids of PIPE_MANOPOLA.
enum : uint8_t {
    MANOPOLA_RITARDO_PIPE_MS = 1,   // every reply packet this much later
    MANOPOLA_PACCHETTI_PERSI = 2,   // next requests get no reply packet at all
    MANOPOLA_PACCHETTI_SPEZZATI = 3,// next reply packets written in two pieces, 30 ms apart
    MANOPOLA_LUNGHEZZA_ERRATA = 4,  // next reply packets carry a wrong length
    MANOPOLA_ERRATA_DOPO = 5,       // after this many good reply packets, one with a wrong length
    MANOPOLA_PERDI_CODICE = 6,      // the next request with this pipe code gets no reply packet
    MANOPOLA_PERSO_DOPO = 7,        // after this many good reply packets, one is not sent
    MANOPOLA_TRATTIENI = 8,         // the next reply packet is held until a release packet comes
    MANOPOLA_RILASCIA = 9,          // the release: sends the held reply; it gets no reply of its own
    MANOPOLA_ECU_MUTA = 10,         // the simulated ECU does not answer
    MANOPOLA_ECU_RIFIUTO = 11,      // status byte of the simulated ECU's writes; then (byte 1) writes
                                    // carried out before the first refused and (byte 2) how many are
                                    // refused before the status goes back to 0 (0: every one)
    MANOPOLA_ECU_CORROTTE = 12,     // next ECU replies with a wrong check byte
    MANOPOLA_ECU_PERSE = 13,        // next ECU frames not answered
    MANOPOLA_ECU_RITARDO_MS = 14,   // the ECU answers this much later
    MANOPOLA_ECU_PERDI_COMANDO = 15,// the next ECU frame with this command byte is not answered
    MANOPOLA_TARDIVA = 16,          // the next reply packet is held until the next request packet (not a
                                    // knob's nor the journal's) comes, and written just before that is served
};

constexpr uint8_t BloccoObd = 12;
const std::string TramaIdentificazione("\x41\x02\x03\x21\x61", 5);

std::string CartellaProgramma() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<size_t>(n));
    const size_t s = p.rfind('/');
    return s == std::string::npos ? "." : p.substr(0, s);
}

bool LeggiEsatti(std::string& out, size_t n) {
    out.resize(n);
    size_t fatto = 0;
    while (fatto < n) {
        const ssize_t r = ::read(STDIN_FILENO, out.data() + fatto, n - fatto);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        fatto += static_cast<size_t>(r);
    }
    return true;
}

bool ScriviTutto(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A whole number of ms from the environment, 0 when unset.
int32_t LeggiMs(const char* variabile) {
    const char* v = std::getenv(variabile);
    return v ? std::max(0, std::atoi(v)) : 0;
}

void Dormi(int32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class Compagno {
public:
    explicit Compagno(const std::string& cartella)
        : imp_(LeggiImpostazioniVirUzo(cartella + "/VirUzo.ini")), attesaEcuMs_(imp_.attesaEcuMs) {
        if (!imp_.leggibile) {
            std::fprintf(stderr, "VirUzo: %s/VirUzo.ini cannot be read: no ECU chosen\n", cartella.c_str());
            return;
        }
        // A damaged file never turns the simulated ECU on in place of a car.
        if (imp_.modo == RigheVirUzo::Modo::NonValido) {
            std::fprintf(stderr, "VirUzo: %s/VirUzo.ini has no Modo=simulata or Modo=seriale line: no ECU chosen\n",
                         cartella.c_str());
            return;
        }
        if (imp_.modo == RigheVirUzo::Modo::Simulata) {
            ecu_ = std::make_unique<Simulazione::CentralinaSimulata>(cartella + "/SetCom.ini");
            ecu_->ImpostaScenario(imp_.scenario);
        }
        pronto_ = true;
    }
    // False when no ECU could be chosen: the companion then ends at once,
    // which the program reports as it reports a missing companion.
    bool Pronto() const { return pronto_; }

    // Returns false when the process must end.
    bool Servi() {
        const auto richiesta = LeggiRichiestaPipe(LeggiEsatti);
        if (!richiesta) return false;
        const std::string& pacchetto = richiesta->pacchetto;
        const uint8_t codice = richiesta->codice;
        const std::string& dati = richiesta->dati;
        numero_ = richiesta->numero;
        // A request of the program's, not a test's knob or journal.
        const bool delProgramma = codice != PIPE_MANOPOLA && codice != PIPE_GIORNALE && codice != PIPE_TEMPO_SCAMBIO;
        if (!tardiva_.empty() && delProgramma) {
            ScriviTutto(tardiva_.data(), tardiva_.size());
            tardiva_.clear();
        }

        // Journal entry: the whole request packet, bounded so that one reply holds it.
        if (delProgramma && giornale_.size() + pacchetto.size() < 60000) giornale_ += pacchetto;
        uint8_t codiceRisposta = codice;
        std::string datiRisposta;
        switch (codice) {
        case PIPE_QUIT:
            Rispondi(codiceRisposta, "");
            return false;
        case PIPE_INIT:
            ChiudiPorta();
            modo_ = 0;
            break;
        case PIPE_OPEN_PORT:
            datiRisposta = ApriPorta(dati.empty() ? 0 : static_cast<uint8_t>(dati[0]));
            break;
        case PIPE_SET_MODE:
            if (!dati.empty()) modo_ = static_cast<uint8_t>(dati[0]);
            datiRisposta = std::string(1, static_cast<char>(modo_));
            break;
        case PIPE_ECU_FRAME:
            datiRisposta = ScambiaConEcu(dati);
            break;
        case PIPE_SET_ECU_WAIT:
            if (dati.size() >= 2) {
                const int32_t ms = static_cast<uint8_t>(dati[0]) + 256 * static_cast<uint8_t>(dati[1]);
                attesaEcuMs_ = ms > 0 ? ms : 1;
            }
            break;
        case PIPE_STREAM_BLOCK:
            if (dati.size() >= 2 && static_cast<uint8_t>(dati[0]) == BloccoObd) {
                streamingObd_ = dati[1] != 0;
                if (ecu_) ecu_->streamingObd = streamingObd_;
            }
            datiRisposta = dati.substr(0, 2);
            break;
        case PIPE_RESET_PORT:
            seriale_.Svuota();
            break;
        case PIPE_PROBE_LIST:
        case PIPE_HOST_NAME:
            break;
        case PIPE_MANOPOLA:
            Manopola(dati);
            Rispondi(0, "", false);
            return true;
        case PIPE_GIORNALE:
            Rispondi(0, giornale_, false);
            giornale_.clear();
            return true;
        case PIPE_TEMPO_SCAMBIO: {
            const auto ms = static_cast<uint32_t>(std::ceil(tempoScambioMs_));
            std::string d;
            for (int i = 0; i < 4; ++i) d += static_cast<char>((ms >> (8 * i)) & 0xFF);
            const auto fine = static_cast<uint64_t>(ecu_ ? 0 : std::floor(seriale_.FineUltimoScambioMs()));
            for (int i = 0; i < 8; ++i) d += static_cast<char>((fine >> (8 * i)) & 0xFF);
            Rispondi(0, d, false);
            return true;
        }
        default:
            codiceRisposta = 0;
            break;
        }
        Rispondi(codiceRisposta, datiRisposta);
        return true;
    }

private:
    void ChiudiPorta() {
        seriale_.Chiudi();
        portaAperta_ = false;
        porta_ = 0;
        ecuRisponde_ = false;
    }

    std::string ApriPorta(int32_t com) {
        ChiudiPorta();
        porta_ = com;
        if (ecu_) {
            portaAperta_ = com == imp_.comSimulata;
        } else {
            const std::string d = DispositivoDiCom(imp_, com);
            portaAperta_ = !d.empty() && seriale_.Apri(d, imp_.baud);
        }
        // The ECU on the port identifies itself; its reply frame follows the
        // header. A port that cannot be opened costs the wait of a silent one.
        return ScambiaConEcu(TramaIdentificazione);
    }

    // Every exchange that brings no reply lasts the whole ECU wait, whatever
    // the cause (no port, a missing device, a mute ECU, noise on the line), so
    // that a program retrying at once never spins.
    std::string ScambiaConEcu(const std::string& trama) {
        const auto inizio = std::chrono::steady_clock::now();
        std::string r;
        if (portaAperta_ && ecu_) {
            const int32_t ritardo = ecu_->manopole.ritardoMs;
            if (ritardo > attesaEcuMs_) {
                Dormi(attesaEcuMs_);
            } else {
                r = ecu_->Rispondi(trama);
                Dormi(ritardo);
            }
            tempoScambioMs_ = r.empty() ? attesaEcuMs_ : std::max(ritardo, 0);
        } else if (portaAperta_) {
            bool guasta = false;
            r = seriale_.Scambia(trama, attesaEcuMs_, &guasta);
            tempoScambioMs_ = seriale_.TempoUltimoScambioMs();
            // The adapter was pulled: the port is closed until it is opened again.
            if (guasta) {
                seriale_.Chiudi();
                portaAperta_ = false;
            }
        } else {
            tempoScambioMs_ = 0;
        }
        ecuRisponde_ = !r.empty();
        if (r.empty()) {
            tempoScambioMs_ = std::max(tempoScambioMs_, static_cast<double>(attesaEcuMs_));
            std::this_thread::sleep_until(inizio + std::chrono::milliseconds(attesaEcuMs_));
        }
        return r;
    }

    void Manopola(const std::string& dati) {
        if (dati.size() < 5) return;
        const int32_t v = static_cast<int32_t>(static_cast<uint8_t>(dati[1]) | static_cast<uint8_t>(dati[2]) << 8 |
                                               static_cast<uint8_t>(dati[3]) << 16 |
                                               static_cast<uint32_t>(static_cast<uint8_t>(dati[4])) << 24);
        switch (static_cast<uint8_t>(dati[0])) {
        case MANOPOLA_RITARDO_PIPE_MS: ritardoPipeMs_ = v; break;
        case MANOPOLA_PACCHETTI_PERSI: pacchettiPersi_ = v; break;
        case MANOPOLA_PACCHETTI_SPEZZATI: pacchettiSpezzati_ = v; break;
        case MANOPOLA_LUNGHEZZA_ERRATA: lunghezzeErrate_ = v; break;
        case MANOPOLA_ERRATA_DOPO: errataDopo_ = v; break;
        case MANOPOLA_PERDI_CODICE: perdiCodice_ = v; break;
        case MANOPOLA_PERSO_DOPO: persoDopo_ = v; break;
        case MANOPOLA_TRATTIENI: trattieni_ = v != 0; break;
        case MANOPOLA_TARDIVA: tardivaChiesta_ = v != 0; break;
        default:
            if (!ecu_) return;
            if (ecu_->ImpostaManopolaTrasferimenti(static_cast<uint8_t>(dati[0]), v)) return;
            if (ecu_->ImpostaManopolaFlash(static_cast<uint8_t>(dati[0]), v)) return;
            if (ecu_->ImpostaManopolaTaratura(static_cast<uint8_t>(dati[0]), v)) return;
            switch (static_cast<uint8_t>(dati[0])) {
            case MANOPOLA_ECU_MUTA: ecu_->manopole.muta = v != 0; break;
            case MANOPOLA_ECU_RIFIUTO:
                ecu_->manopole.statoRifiuto = static_cast<uint8_t>(v & 0xFF);
                ecu_->manopole.scrittureAmmesse = (v >> 8) & 0xFF;
                ecu_->manopole.scrittureRifiutate = (v >> 16) & 0xFF;
                break;
            case MANOPOLA_ECU_CORROTTE: ecu_->manopole.risposteCorrotte = v; break;
            case MANOPOLA_ECU_PERSE: ecu_->manopole.rispostePerse = v; break;
            case MANOPOLA_ECU_RITARDO_MS: ecu_->manopole.ritardoMs = v; break;
            case MANOPOLA_ECU_PERDI_COMANDO: ecu_->manopole.comandoPerso = v; break;
            default: break;
            }
        }
    }

    // The knob command's own reply is never touched by the knobs.
    void Rispondi(uint8_t codice, const std::string& dati, bool manopole = true) {
        auto consuma = [manopole](int32_t& n) {
            if (!manopole || n <= 0) return false;
            --n;
            return true;
        };
        bool perso = consuma(pacchettiPersi_);
        if (manopole && perdiCodice_ >= 0 && codice == perdiCodice_) {
            perdiCodice_ = -1;
            perso = true;
        }
        const bool spezzato = consuma(pacchettiSpezzati_);
        bool lunghezzaErrata = consuma(lunghezzeErrate_);
        if (manopole && errataDopo_ >= 0 && errataDopo_-- == 0) lunghezzaErrata = true;
        if (manopole && persoDopo_ >= 0 && persoDopo_-- == 0) perso = true;

        const size_t l = dati.size() + 8;
        std::string r;
        r += static_cast<char>((l >> 8) & 0xFF);
        r += static_cast<char>(l & 0xFF);
        r += static_cast<char>(codice);
        r += static_cast<char>(ecuRisponde_ ? 1 : 0);
        r += static_cast<char>(numero_);
        r += static_cast<char>(modo_);
        r += static_cast<char>(porta_);
        r += '\0';
        r += dati;
        if (lunghezzaErrata) std::swap(r[0], r[1]);
        if (manopole) Dormi(ritardoPipeMs_);
        Dormi(lentezzaMs_);
        if (manopole && trattieni_) {
            trattieni_ = false;
            AttendiRilascio();
        }
        if (perso) return;
        if (manopole && tardivaChiesta_) {
            tardivaChiesta_ = false;
            tardiva_ = r;
            return;
        }
        if (spezzato && r.size() > 1) {
            const size_t meta = r.size() / 2;
            ScriviTutto(r.data(), meta);
            Dormi(30);
            ScriviTutto(r.data() + meta, r.size() - meta);
        } else {
            ScriviTutto(r.data(), r.size()); // one write: one piece
        }
    }

    // Reads request packets until the release knob comes (a test's way to
    // keep a transaction open until it has done what it does meanwhile);
    // anything else read in between is dropped, as the program sends nothing
    // while its transaction waits.
    static void AttendiRilascio() {
        while (const auto r = LeggiRichiestaPipe(LeggiEsatti))
            if (r->codice == PIPE_MANOPOLA && !r->dati.empty() && static_cast<uint8_t>(r->dati[0]) == MANOPOLA_RILASCIA)
                return;
    }

    ImpostazioniVirUzo imp_;
    std::unique_ptr<Simulazione::CentralinaSimulata> ecu_;
    LineaSeriale seriale_;
    int32_t attesaEcuMs_ = 150;
    int32_t modo_ = 0;
    int32_t porta_ = 0;
    bool portaAperta_ = false;
    bool ecuRisponde_ = false;
    bool streamingObd_ = false;
    bool pronto_ = false;
    int32_t ritardoPipeMs_ = 0;
    bool trattieni_ = false;
    uint8_t numero_ = 0;          // the number of the request being served
    bool tardivaChiesta_ = false; // MANOPOLA_TARDIVA
    std::string tardiva_;         // the reply packet it holds
    int32_t pacchettiPersi_ = 0;
    int32_t pacchettiSpezzati_ = 0;
    int32_t lunghezzeErrate_ = 0;
    int32_t errataDopo_ = -1;
    int32_t persoDopo_ = -1;
    int32_t perdiCodice_ = -1;
    std::string giornale_;
    double tempoScambioMs_ = 0; // PIPE_TEMPO_SCAMBIO
    // A companion slowed on purpose, to see which tests take the machine's
    // time for the companion's: every reply packet this many ms late
    // (MONDARO_COMPAGNO_LENTO_MS; docs/testing.md).
    int32_t lentezzaMs_ = LeggiMs("MONDARO_COMPAGNO_LENTO_MS");
};

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    Compagno c(CartellaProgramma());
    if (!c.Pronto()) return 1;
    while (c.Servi()) {
    }
    return 0;
}
