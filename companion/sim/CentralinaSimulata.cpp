/*
 * Simulates a car's gas-conversion ECU that answers framed serial requests. The constructor reads
 * the message and firmware records of a text file into blocks, fills in start values, then
 * registers one handler per command byte. RispondiRicevuti cuts frames out of the incoming bytes,
 * and Rispondi checks each one and passes it to its handler, which builds the reply with Risposta.
 * Block values are held as raw reply bytes; Valore and ImpostaValore convert between those and
 * scaled numbers. The handlers capture this, so the object must stay where it was constructed.
 */
#include "CentralinaSimulata.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ConfigurazioneSimulata.h"
#include "LetturaLimitata.h"
#include "MotoreSimulato.h"

namespace Simulazione {
namespace {

constexpr uint8_t CmdLeggiIdentificazione = 0x21;
constexpr uint8_t CmdCancellaErrori = 0x14;
constexpr uint8_t CmdMemorizzaBlocco5 = 0x15;
constexpr uint8_t CmdScriviBlocco5 = 0x2C;
// Status sent for a command without a handler, and for an identification request when the file
// supplied no identification frame.
constexpr uint8_t StatoNonGestito = 0xFF;

// Removing a trailing CR lets files with CRLF line ends still match "[MSG]" and the other exact
// comparisons. Blank text becomes an empty string.
std::string Pulisci(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::string Maiuscolo(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Reads two digits per output byte: "4102" becomes 0x41 0x02. Empty text succeeds with no bytes,
// so callers check the size themselves. After a failure the output may hold the bytes converted so
// far.
bool DaHex(const std::string& hex, std::string& byte) {
    byte.clear();
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        try {
            size_t fine = 0;
            const int v = std::stoi(hex.substr(i, 2), &fine, 16);
            // stoi stops quietly at the first bad character: "4G" would pass as 4, but fine is
            // then 1 and the text is refused.
            if (fine != 2) return false;
            byte += static_cast<char>(v);
        } catch (...) {
            return false;
        }
    }
    return true;
}

// Text after the number is ignored, so "12 ab" gives 12. With no leading number, or one too large
// for long, stol throws and the default is returned.
int32_t Intero(const std::string& s, int32_t predefinito) {
    try {
        return static_cast<int32_t>(std::stol(s));
    } catch (...) {
        return predefinito;
    }
}

// Width in bytes of a parameter type. 0 marks an unknown type, which occupies no bytes in a write
// and has no positions in a reply.
size_t Ampiezza(const std::string& tipo) {
    if (tipo == "UB" || tipo == "SB") return 1;
    if (tipo == "UW" || tipo == "SW") return 2;
    if (tipo == "SL") return 4;
    return 0;
}

// Data indexes (position - 6) of the bytes from the lowest up, in the decoder's order.
std::vector<int64_t> Posizioni(const Parametro& p) {
    // Offsets count reply bytes from 1. Five header bytes come before the data, so offset 6 is
    // data index 0. An offset below 6 gives negative positions, which callers must test for.
    const int64_t o = static_cast<int64_t>(p.offset) - 6;
    // The low word comes first, each word high byte first, starting one past the offset: offset 6
    // gives indexes 2, 1, 4, 3. Two-byte types instead store their low byte first.
    if (p.tipo == "SL") return {o + 2, o + 1, o + 4, o + 3};
    if (Ampiezza(p.tipo) == 2) return {o, o + 1};
    if (Ampiezza(p.tipo) == 1) return {o};
    return {};
}

// Turns a scaled value into the raw number to store. A zero scale gives 0 instead of a division by
// zero. Types other than SB are not limited to their width here, so ImpostaValore keeps just the
// low bytes: 300 in a UB with scale 1 is stored as 44.
int64_t Grezzo(const Parametro& p, double valore) {
    if (p.scala == 0) return 0;
    const double r = valore / p.scala;
    // SB rounds down and saturates: -5 with scale 2 is -2.5 and becomes -3, where the rounding
    // below would give -2.
    if (p.tipo == "SB") return std::clamp<int64_t>(static_cast<int64_t>(std::floor(r)), -128, 127);
    return static_cast<int64_t>(std::nearbyint(std::clamp(r, -9.0e18, 9.0e18))); // halves to even
}

// Reads the low bytes of v as two's complement: 0xFF in one byte has the sign bit 0x80 set, so it
// becomes 255 - 256 = -1. The width must be at least 1, or the shift is undefined.
int64_t ConSegno(uint64_t v, size_t byte) {
    const uint64_t segno = 1ull << (8 * byte - 1);
    return (v & segno) ? static_cast<int64_t>(v) - static_cast<int64_t>(segno << 1) : static_cast<int64_t>(v);
}

} // namespace

// Splits entries at ';' and fields at ',': type, offset, scale. Missing numbers become 0. An empty
// entry still adds a typeless parameter, because values are addressed by their index in this list
// and dropping one would shift those after it. An empty line therefore gives one such parameter.
std::vector<Parametro> LeggiParametri(const std::string& riga) {
    std::vector<Parametro> out;
    size_t inizio = 0;
    while (inizio <= riga.size()) {
        // A failed find returns npos, the largest size_t, so min turns it into the end of the line
        // and the last entry needs no special case.
        const size_t fine = std::min(riga.find(';', inizio), riga.size());
        const std::string voce = riga.substr(inizio, fine - inizio);
        Parametro p;
        std::vector<std::string> campi;
        size_t a = 0;
        while (a <= voce.size()) {
            const size_t b = std::min(voce.find(',', a), voce.size());
            campi.push_back(Pulisci(voce.substr(a, b - a)));
            a = b + 1;
        }
        if (!campi.empty()) p.tipo = campi[0];
        p.offset = campi.size() > 1 ? Intero(campi[1], 0) : 0;
        p.scala = campi.size() > 2 ? Intero(campi[2], 0) : 0;
        out.push_back(p);
        inizio = fine + 1;
    }
    return out;
}

// Running this over a frame that already ends in its checksum gives 0, which is how Rispondi
// verifies requests.
uint8_t CentralinaSimulata::Xor(const std::string& byte) {
    uint8_t x = 0;
    for (const char c : byte) x ^= static_cast<uint8_t>(c);
    return x;
}

// Builds 42 01 L command status data XOR, where L is the total length minus 2. Command 0x2C with
// status 0 and no data gives 42 01 04 2C 00 6B. L is one byte, so the data may hold at most 251
// bytes.
std::string CentralinaSimulata::Risposta(uint8_t comando, uint8_t stato, const std::string& dati) {
    std::string t;
    t += '\x42';
    t += '\x01';
    t += static_cast<char>(dati.size() + 4);
    t += static_cast<char>(comando);
    t += static_cast<char>(stato);
    t += dati;
    t += static_cast<char>(Xor(t));
    return t;
}

// The order matters: the file sizes the blocks, start values can be stored only in blocks that
// exist, and the read and write handlers are registered from the finished list. Without a readable
// file there are no blocks.
CentralinaSimulata::CentralinaSimulata(const std::string& percorsoSetCom) {
    // MONDARO_ECU_CALDO_DOPO_S: the reducer warm that many seconds after
    // the start (the ECU's life begun that much before), to see which tests
    // read a value the ECU moves with time (docs/testing.md).
    auto avvio = std::chrono::steady_clock::now();
    // If SecondiAlCaldo() were 60 and the variable 20, the clock would open at 40 and reach 60
    // after 20 seconds. The lower limit of 0 keeps the start from lying in the future. Text that
    // is not a number counts as 0.
    if (const char* caldo = std::getenv("MONDARO_ECU_CALDO_DOPO_S"); caldo && *caldo)
        avvio -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::max(0.0, SecondiAlCaldo() - std::atof(caldo))));
    orologio = [avvio] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - avvio).count();
    };

    std::vector<std::string> righe;
    {
        bool troppoGrande = false;
        const auto testo = LeggiFileLimitato(percorsoSetCom, DimensioneMassimaSetCom, &troppoGrande);
        if (troppoGrande) std::fprintf(stderr, "%s too large, not read\n", percorsoSetCom.c_str());
        std::istringstream f(testo.value_or(std::string()));
        std::string r;
        while (std::getline(f, r)) righe.push_back(Pulisci(r));
    }
    // Lines past the end read as empty, so a record cut short falls back to defaults instead of
    // reading out of range.
    auto riga = [&](size_t i) { return i < righe.size() ? righe[i] : std::string(); };
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::string chiave = Maiuscolo(righe[i]);
        // The seven lines after the tag are type, name, read request in hex, one line not used
        // here, "W=" write command, "N=" data length and the parameter list. Byte 3 of the read
        // request is its command.
        if (chiave == "[MSG]") {
            BloccoSimulato b;
            b.tipo = Intero(riga(i + 1), 0);
            b.nome = riga(i + 2);
            std::string trama;
            if (DaHex(riga(i + 3), trama) && trama.size() >= 4) b.comandoLettura = static_cast<uint8_t>(trama[3]);
            const std::string w = riga(i + 5);
            // "W=--" means the block has no write command, so the field keeps its initial value.
            if (w.rfind("W=", 0) == 0 && w.substr(2) != "--") {
                std::string c;
                if (DaHex(w.substr(2), c) && c.size() == 1) b.comandoScrittura = static_cast<uint8_t>(c[0]);
            }
            b.parametri = LeggiParametri(riga(i + 7));
            // Reply data: the "N=" note, or up to the last byte a parameter covers.
            int64_t n = 0;
            for (const auto& p : b.parametri)
                for (const int64_t pos : Posizioni(p)) n = std::max(n, pos + 1);
            const std::string nota = riga(i + 6);
            // The note can only lengthen the data. A UW at offset 8 covers indexes 2 and 3, so n
            // is 4; "N=10" raises it to 10, while "N=2" leaves it at 4.
            if (nota.rfind("N=", 0) == 0) n = std::max<int64_t>(n, Intero(nota.substr(2), 0));
            // 251 data bytes are the most that the one-byte length in Risposta can describe.
            b.dati.assign(static_cast<size_t>(std::clamp<int64_t>(n, 0, 251)), '\0');
            blocchi_.push_back(std::move(b));
            i += 7;
        } else if (chiave == "[FIRMWARE]") {
            // The identification of the normal firmware: number 0, second list.
            std::string trama;
            // The first matching record wins, while the line below collects the frame of each
            // firmware record that parses.
            if (identificazione_.empty() && Intero(riga(i + 2), -1) == 0 && riga(i + 3) != "1" &&
                DaHex(riga(i + 1), trama))
                identificazione_ = trama;
            if (DaHex(riga(i + 1), trama)) firme_.push_back({trama, Intero(riga(i + 2), 0), Intero(riga(i + 3), 1)});
            i += 3;
        }
    }

    // Start values: a warm four-cylinder car commanded to gas, a neutral OBD
    // block whose stored protocol (11) makes the first OBD start search them all,
    // and OBD adaptation settings an installer may choose (block 14: 2 s
    // closed-loop delay, no hour limit, adaptation above 40 degrees C).
    struct Iniziale {
        size_t blocco, indice;
        int32_t valore;
    } iniziali[] = {
        {2, 0, 3}, {2, 3, 120}, {2, 4, 35},
        {3, 0, 4}, {3, 1, 4}, {3, 13, 1}, {3, 14, 1}, {3, 15, 1}, {3, 16, 1}, {3, 39, 500}, {3, 42, 1},
        {3, 47, 15}, {3, 37, 1638375} /* no forced switchover */, {5, 6, 4},
        // ECU record: serial 1042 of batch 17, built in week 20 of 2024, client 3, SL 1.
        {5, 0, 1042}, {5, 1, 17}, {5, 2, 20}, {5, 3, 2024}, {5, 4, 3}, {5, 5, 1},
        {12, 1, 11}, {12, 30, 128}, {12, 34, 128}, {12, 38, 128}, {12, 42, 128},
        {14, 2, 2000}, {14, 3, 0xFFFF}, {14, 7, 40},
        // Block 15: the normal injection sequence, acquired order 1-3-4-2, a
        // gas dead time of 512 us, three injections before re-entry.
        {15, 7, 1}, {15, 8, 2}, {15, 9, 3}, {15, 10, 4}, {15, 11, 5}, {15, 12, 6}, {15, 13, 7},
        {15, 0, 512}, {15, 4, 5}, {15, 77, 3}, {15, 80, 2}, {15, 81, 3}, {15, 82, 1},
    };
    // These are scaled values, as ImpostaValore expects. Indexes beyond a block's parameter list
    // are ignored there.
    for (const auto& v : iniziali)
        if (v.blocco < blocchi_.size()) ImpostaValore(v.blocco, v.indice, v.valore);
    // Block 11, the lambda emulation: 12 rpm and 4 pressure breakpoints, a
    // map rising gently with load and speed, a 2 s delay and its thresholds.
    if (blocchi_.size() > 11) {
        for (int c = 0; c < 12; ++c) ImpostaValore(11, static_cast<size_t>(c), 1000 + 500 * c);
        for (int r = 0; r < 4; ++r) ImpostaValore(11, static_cast<size_t>(12 + r), 300 + 300 * r);
        // The map fills values 16 to 63, four pressure rows for each rpm column. The last cell, c
        // = 11 and r = 3, is value 63 and holds 26 + 6 + 3 = 35.
        for (int c = 0; c < 12; ++c)
            for (int r = 0; r < 4; ++r) ImpostaValore(11, static_cast<size_t>(16 + 4 * c + r), 26 + 2 * r + c / 3);
        const Iniziale lambda[] = {{11, 64, 2000}, {11, 65, 41}, {11, 66, 23}, {11, 67, 51}, {11, 68, 10}};
        for (const auto& v : lambda) ImpostaValore(v.blocco, v.indice, v.valore);
    }
    // These run after the tables above, so whatever they store replaces the earlier start values.
    CurveCompensazioneIniziali();
    ValoriInizialiInjDir();
    ImpostaConfigurazioneIniziale(*this);

    for (size_t n = 0; n < blocchi_.size(); ++n) {
        const BloccoSimulato& b = blocchi_[n];
        // Command 0 means no read request was parsed. Identification is left out because its reply
        // is a complete stored frame, not block data.
        if (b.comandoLettura != 0 && b.comandoLettura != CmdLeggiIdentificazione)
            Registra(b.comandoLettura, [this, n](uint8_t, const std::string&) { return LeggiBlocco(n); });
        // The sign test must come before the cast, which would turn a negative "no command" into a
        // valid byte. Block 5's write command gets its own handler below.
        if (b.comandoScrittura >= 0 && static_cast<uint8_t>(b.comandoScrittura) != CmdScriviBlocco5)
            Registra(static_cast<uint8_t>(b.comandoScrittura),
                     [this, n](uint8_t c, const std::string& d) { return ScriviBlocco(n, c, d); });
    }
    Registra(CmdLeggiIdentificazione, [this](uint8_t c, const std::string&) {
        return identificazione_.empty() ? Risposta(c, StatoNonGestito, "") : identificazione_;
    });
    // Block 5 is written into a pending copy and stored by its own command.
    Registra(CmdScriviBlocco5, [this](uint8_t c, const std::string& d) {
        if (const uint8_t s = StatoScrittura(); s != 0) return Risposta(c, s, "");
        // A second write before the store command replaces the first. Until then, reads of block 5
        // still return the old values.
        blocco5InSospeso_ = d;
        return Risposta(c, 0, "");
    });
    Registra(CmdMemorizzaBlocco5, [this](uint8_t c, const std::string&) {
        if (const uint8_t s = StatoScrittura(); s != 0) return Risposta(c, s, "");
        if (blocchi_.size() > 5 && !blocco5InSospeso_.empty()) {
            const std::string d = blocco5InSospeso_;
            // Emptying the pending copy makes a repeated store command succeed without writing
            // again.
            blocco5InSospeso_.clear();
            ScriviBlocco(5, c, d);
        }
        return Risposta(c, 0, "");
    });
    Registra(CmdCancellaErrori, [this](uint8_t c, const std::string&) {
        if (const uint8_t s = StatoScrittura(); s != 0) return Risposta(c, s, "");
        // The bytes are zeroed but the size stays, so the block's reply keeps its length.
        if (blocchi_.size() > 4) std::fill(blocchi_[4].dati.begin(), blocchi_[4].dati.end(), '\0');
        return Risposta(c, 0, "");
    });
    RegistraTrasferimenti();
    RegistraFlash();
    RegistraErrori();
}

// Decides whether a write is accepted (0) or which status refuses it. Each call uses up a counter.
// With scrittureAmmesse 2, scrittureRifiutate 1 and statoRifiuto 5, two calls return 0, the third
// returns 5, and later ones return 0 again.
uint8_t CentralinaSimulata::StatoScrittura() {
    if (manopole.statoRifiuto == 0) return 0;
    if (manopole.scrittureAmmesse > 0) {
        --manopole.scrittureAmmesse;
        return 0;
    }
    const uint8_t stato = manopole.statoRifiuto;
    // The status was copied first because the last counted refusal clears it. When
    // scrittureRifiutate starts at 0 nothing is counted, and refusals go on until statoRifiuto is
    // changed.
    if (manopole.scrittureRifiutate > 0 && --manopole.scrittureRifiutate == 0) manopole.statoRifiuto = 0;
    return stato;
}

// Joins the raw bytes in the order given by Posizioni, applies the sign and multiplies by the
// scale: a UW holding 2C 01 is 300, and scale 10 makes it 3000. A missing block, value or byte
// also gives 0, so 0 does not prove that the value exists.
int32_t CentralinaSimulata::Valore(size_t n, size_t k) const {
    if (n >= blocchi_.size() || k >= blocchi_[n].parametri.size()) return 0;
    const BloccoSimulato& b = blocchi_[n];
    const Parametro& p = b.parametri[k];
    const auto pos = Posizioni(p);
    uint64_t v = 0;
    for (size_t i = 0; i < pos.size(); ++i) {
        if (pos[i] < 0 || pos[i] >= static_cast<int64_t>(b.dati.size())) return 0;
        v |= static_cast<uint64_t>(static_cast<uint8_t>(b.dati[static_cast<size_t>(pos[i])])) << (8 * i);
    }
    int64_t grezzo = static_cast<int64_t>(v);
    if (p.tipo == "SB" || p.tipo == "SW" || p.tipo == "SL") grezzo = ConSegno(v, pos.size());
    return static_cast<int32_t>(grezzo * p.scala);
}

// The inverse of Valore, with rounding to the scale: 3004 at scale 10 is stored as 300 and reads
// back as 3000. Unknown blocks or values are ignored, and bytes outside the data are skipped one
// by one.
void CentralinaSimulata::ImpostaValore(size_t n, size_t k, int32_t valore) {
    if (n >= blocchi_.size() || k >= blocchi_[n].parametri.size()) return;
    BloccoSimulato& b = blocchi_[n];
    const Parametro& p = b.parametri[k];
    const auto pos = Posizioni(p);
    const uint64_t grezzo = static_cast<uint64_t>(Grezzo(p, valore));
    for (size_t i = 0; i < pos.size(); ++i)
        if (pos[i] >= 0 && pos[i] < static_cast<int64_t>(b.dati.size()))
            b.dati[static_cast<size_t>(pos[i])] = static_cast<char>(grezzo >> (8 * i));
}

// Handles one frame per call and leaves the bytes after it in the buffer. True means a frame was
// consumed, even if the reply is empty because the ECU stays silent. False means more bytes are
// needed; an incomplete frame is kept for the next call.
bool CentralinaSimulata::RispondiRicevuti(std::string& ricevuti, std::string& risposta) {
    for (;;) {
        const size_t inizio = ricevuti.find('\x41');
        if (inizio == std::string::npos) {
            ricevuti.clear();
            return false;
        }
        ricevuti.erase(0, inizio);
        if (ricevuti.size() < 3) return false;
        // The length byte leaves out two bytes of the frame: L = 3 means 5 bytes in all, a command
        // without data.
        const size_t totale = static_cast<size_t>(static_cast<uint8_t>(ricevuti[2])) + 2;
        if (ricevuti.size() < totale) return false;
        const std::string trama = ricevuti.substr(0, totale);
        risposta = Rispondi(trama);
        // With a wrong checksum the 0x41 may have been a data byte, so just that byte is dropped
        // and the search resumes inside the rest. A valid frame left unanswered on purpose has
        // checksum 0 and is removed whole below.
        if (risposta.empty() && trama.size() >= 5 && Xor(trama) != 0) {
            ricevuti.erase(0, 1);
            continue;
        }
        ricevuti.erase(0, totale);
        return true;
    }
}

std::string CentralinaSimulata::Rispondi(const std::string& trama) {
    if (manopole.muta) return {};
    // 41 02 L command data XOR, L = length - 2, XOR of the whole frame 0.
    if (trama.size() < 5 || static_cast<uint8_t>(trama[0]) != 0x41 || static_cast<uint8_t>(trama[1]) != 0x02 ||
        static_cast<size_t>(static_cast<uint8_t>(trama[2])) + 2 != trama.size() || Xor(trama) != 0)
        return {};
    // Only valid frames count as lost replies. The handler is not run either, so a write lost this
    // way changes nothing.
    if (manopole.rispostePerse > 0) {
        --manopole.rispostePerse;
        return {};
    }
    const uint8_t comando = static_cast<uint8_t>(trama[3]);
    // Drops a single request with this command, then disarms itself.
    if (manopole.comandoPerso == comando) {
        manopole.comandoPerso = -1;
        return {};
    }
    if (soloIdentificazione_ && comando != CmdLeggiIdentificazione && !AmmessoInBoot(comando)) return {};
    if (estranea_) return identificazione_;
    // The data lies between the four header bytes and the checksum, so a 5-byte frame has none.
    const std::string dati = trama.substr(4, trama.size() - 5);
    const auto g = gestori_.find(comando);
    std::string r = g != gestori_.end() ? g->second(comando, dati) : Risposta(comando, StatoNonGestito, "");
    if (!r.empty() && manopole.risposteCorrotte > 0) {
        --manopole.risposteCorrotte;
        // Only the checksum byte is altered, which makes the XOR of a correct reply 0x5A instead
        // of 0. The handler has already run, so a write takes effect although its reply arrives
        // damaged.
        r.back() = static_cast<char>(r.back() ^ 0x5A);
    }
    return r;
}

// Brings the changing blocks up to date before their bytes are copied into the reply; the others
// return what was last stored. The index is not checked, so n must come from the registration
// loop.
std::string CentralinaSimulata::LeggiBlocco(size_t n) {
    if (n == 1) {
        AggiornaDatiLive();
        AggiornaMem10();
    }
    // The car's values move while the block streams, or while OBD is on (block 2
    // value 2 bit 0x04) with a car ECU chosen by an OBD start (value 19 = PID 06).
    if (n == 12 && (streamingObd || ((Valore(2, 2) & 0x04) && Valore(12, 19) == 6))) AggiornaDatiObd();
    // Reading has a side effect here: each read of block 16 advances its counter.
    if (n == 16) AvanzaContatoreInjDir();
    return Risposta(blocchi_[n].comandoLettura, 0, blocchi_[n].dati);
}

// Unpacks the data into the block's parameters, raises values below their minimum, then runs the
// follow-up steps. A refused write returns before anything is touched.
std::string CentralinaSimulata::ScriviBlocco(size_t n, uint8_t comando, const std::string& dati) {
    if (const uint8_t s = StatoScrittura(); s != 0) return Risposta(comando, s, "");
    // The write carries the parameters back to back, lowest byte first.
    BloccoSimulato& b = blocchi_[n];
    size_t i = 0;
    for (size_t k = 0; k < b.parametri.size(); ++k) {
        const Parametro& p = b.parametri[k];
        const size_t a = Ampiezza(p.tipo);
        if (a == 0) continue;
        // Short data is accepted: the values that fit are stored, the rest keep their old
        // contents, and the status is still 0. With UB, UW, UB and three bytes, the first two are
        // written.
        if (i + a > dati.size()) break;
        uint64_t v = 0;
        // Plain low-byte-first order applies to SL too, unlike in replies, so these bytes cannot
        // be copied straight into dati.
        for (size_t j = 0; j < a; ++j) v |= static_cast<uint64_t>(static_cast<uint8_t>(dati[i + j])) << (8 * j);
        i += a;
        int64_t grezzo = static_cast<int64_t>(v);
        if (p.tipo == "SB" || p.tipo == "SW" || p.tipo == "SL") grezzo = ConSegno(v, a);
        ImpostaValore(n, k, static_cast<int32_t>(grezzo * p.scala));
    }
    // Bounds of its own on values (`Minimo=`): a write below one stores the bound.
    for (const auto& m : scenario_.minimi) {
        if (m.blocco != static_cast<int32_t>(n)) continue;
        const auto k = static_cast<size_t>(m.valore);
        // Minimums are applied once all values are stored and before the calls below, which
        // therefore see the corrected numbers.
        if (Valore(n, k) < m.minimo) ImpostaValore(n, k, m.minimo);
    }
    if (n == 14) DopoScritturaAdattativa();
    SeguiTaratura(n);
    return Risposta(comando, 0, "");
}

// Recomputes block 1, and the fuel reported in block 2, for a single instant t, so the values in
// one reply agree with each other.
void CentralinaSimulata::AggiornaDatiLive() {
    const double t = orologio();
    // Block 2: the reported fuel follows the commanded one once the reducer is warm.
    const bool aGas =
        Valore(2, 0) == 3 && !scenario_.riduttoreFreddo && (RiduttoreCaldo(t) || taratura.riduttoreCaldo);
    // While a switchover handshake runs, the reported fuel is the handshake's.
    if (blocchi_.size() > 2 && trasferimenti.commutazioneInCorso < 0) ImpostaValore(2, 1, aGas ? 3 : 0);
    const int32_t cilindri = std::clamp(Valore(3, 1), 0, 8);
    StatoMotore m = CalcolaMotore(t, cilindri, aGas);
    // Overrides the modelled reducer temperature with the one at time 0, however long the clock
    // has run.
    if (scenario_.riduttoreFreddo) m.tempRiduttore = TempRiduttore(0);
    ApplicaTaratura(m, t, cilindri, aGas);

    // Engine period in the unit the program turns into rpm.
    const int32_t bobine = Valore(3, 0);
    double periodo = 0;
    if (Valore(3, 33) & 1) {
        // The lower limit of 1 prevents a division by zero when the stored multiplier is 0.
        const int32_t molt = std::max(1, Valore(3, 42));
        periodo = 15'000'000.0 / (m.giri * molt);
    } else {
        // With the start values of 4 and 4 the factor is 4 * 240000000 / 64 = 15000000, so 1000
        // rpm gives a period of 15000. The test on cilindri avoids dividing by zero.
        const double fattore = (cilindri != 0 && cilindri <= 8 && bobine <= 8) ? bobine * 240'000'000.0 / (cilindri * 16.0) : 1.0;
        periodo = fattore / m.giri;
    }
    auto v = [&](size_t k, double x) { ImpostaValore(1, k, static_cast<int32_t>(std::lround(x))); };
    // Cylinders are stored in reverse: index 0 goes to values 7, 15 and 23, index 7 to values 0, 8
    // and 16. The petrol times are written twice, and values 24 to 31 are zeroed.
    for (int32_t k = 0; k < 8; ++k) {
        v(static_cast<size_t>(7 - k), m.tempoGasUs[k]);
        v(static_cast<size_t>(15 - k), m.tempoBenzinaUs[k]);
        v(static_cast<size_t>(23 - k), m.tempoBenzinaUs[k]);
        v(static_cast<size_t>(31 - k), 0);
    }
    // The period must fit 16 bits; with the start values it stays at 65535 below about 229 rpm. A
    // stopped engine reports 0 whatever the division gave.
    v(32, scenario_.motoreFermo ? 0.0 : std::clamp(periodo, 0.0, 65535.0));
    v(33, m.pressioneGas);
    v(34, 0x00FF); // no second bank row
    // Converts millivolts to a count with 1024 steps over 5000 mV: 500 mV gives 102. Values 38 and
    // 39 repeat the same voltages on a 255-step scale, where 500 mV gives 26.
    v(35, m.lambda1mV * 1024.0 / 5000.0);
    v(36, m.lambda2mV * 1024.0 / 5000.0);
    v(37, scenario_.motoreFermo ? 0 : 1); // running
    v(38, m.lambda1mV * 255.0 / 5000.0);
    v(39, m.lambda2mV * 255.0 / 5000.0);
    v(40, 610);
    v(41, 612 + 6 * std::sin(t));
    v(42, m.tempRiduttore);
    v(43, m.tempGas);
    v(44, 0);
    v(48, m.pressioneCollettore);
    // Switch lamps: gas lamp steady while on gas, three steady level lamps.
    v(49, (aGas ? 0x0300 : 0) | 0x00FC);
    // One step per 250 rpm above 500, reaching the limit of 23 at 6250 rpm. The next value takes
    // one step per 500 us of petrol time, up to 22 at 11000 us.
    v(50, std::clamp((m.giri - 500.0) / 250.0, 0.0, 23.0));
    v(51, std::clamp(m.tempoBenzinaUs[0] / 500.0, 0.0, 22.0));
    v(53, 25);
    v(54, 13800 + 60 * std::sin(t / 3.0));
    v(55, 400 + 80 * m.carico);
    AggiornaPuntiCompensazione();
    AggiornaInjDir(m.carico);
}

} // namespace Simulazione
