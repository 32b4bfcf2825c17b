/*
 * Turns settings lines into a scenario and makes the simulated ECU play it. Leggi fills the
 * scenario one key at a time, then ImpostaScenario copies it into the ECU, picks the
 * identification answer, adjusts block values and registers the OBD start handler. That handler
 * and AggiornaMem10 go back to the stored copy on later requests, so the scenario stays in use
 * after the setup. The recorded frames and the blocks must be loaded before ImpostaScenario runs,
 * because a missing frame leaves the identification empty and a missing block is skipped.
 */
#include "ScenarioSimulato.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "CentralinaSimulata.h"

namespace Simulazione {

namespace {

std::string Minuscolo(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Pieces that stoul cannot read, empty ones included, are dropped without an error, so the list
// may be shorter than the text suggests. Reading stops at the first character that is not hex, and
// the cast keeps only the low bits that fit T: 10301 read as uint16_t gives 0x0301.
template <typename T>
std::vector<T> ListaHex(const std::string& valore) {
    std::vector<T> r;
    std::stringstream ss(valore);
    std::string pezzo;
    while (std::getline(ss, pezzo, ',')) {
        try {
            size_t fine = 0;
            const unsigned long v = std::stoul(pezzo, &fine, 16);
            if (fine > 0) r.push_back(static_cast<T>(v));
        } catch (...) {
        }
    }
    return r;
}

} // namespace

// Keys are compared as they come, so the caller must pass them in lower case; values may use
// either case. An unknown word falls back to the default of its key, while malformed numbers for
// matricola, minimo, minimobyte or rifiutoflash also return false and leave the scenario
// unchanged.
bool ScenarioSimulato::Leggi(const std::string& chiave, const std::string& valore) {
    const std::string v = Minuscolo(valore);
    if (chiave == "centralina") {
        if (v == "boot") stato = Stato::Boot;
        else if (v == "estranea") stato = Stato::Estranea;
        else if (v == "sconosciuta") stato = Stato::Sconosciuta;
        else if (v == "muta") stato = Stato::Muta;
        else stato = Stato::Normale;
    } else if (chiave == "hardware") {
        hardware = v == "vecchio" ? 1 : 0;
    } else if (chiave == "obdprotocollo") {
        try {
            protocolloObd = std::stoi(v);
        } catch (...) {
            // Text that is not a number counts as 0, the code for no car.
            protocolloObd = 0;
        }
    } else if (chiave == "obdpid") {
        pidObd = ListaHex<uint32_t>(valore);
    } else if (chiave == "obddtc") {
        dtcObd = ListaHex<uint16_t>(valore);
        if (dtcObd.size() > 14) dtcObd.resize(14);
    } else if (chiave == "mem10") {
        mem10 = v == "1";
    } else if (chiave == "contenuto") {
        contenutoAltro = v == "altro";
    } else if (chiave == "matricola") {
        try {
            matricola = std::stoi(v);
        } catch (...) {
            return false;
        }
    } else if (chiave == "minimobyte") {
        MinimoByte m;
        char resto = 0;
        // The final %c catches leftovers: "9,115,24" converts three fields and passes, "9,115,24x"
        // converts four and is refused. Even a trailing space is refused.
        if (std::sscanf(v.c_str(), "%d,%d,%d%c", &m.comando, &m.byte, &m.minimo, &resto) != 3 || m.comando < 0 ||
            m.byte < 0)
            return false;
        minimiByte.push_back(m);
    } else if (chiave == "minimo") {
        Minimo m;
        char resto = 0;
        if (std::sscanf(v.c_str(), "%d,%d,%d%c", &m.blocco, &m.valore, &m.minimo, &resto) != 3 || m.blocco < 0 ||
            m.valore < 0)
            return false;
        minimi.push_back(m);
    } else if (chiave == "motore") {
        // All three flags are set again by each line, so a later one replaces the earlier choice
        // and at most one flag is true.
        motoreFermo = v == "fermo";
        riduttoreCaldo = v == "caldo";
        riduttoreFreddo = v == "freddo";
    } else if (chiave == "rifiutoflash") {
        // All three fields are hex, the count too: "08,10,FD" lets sixteen commands through. An
        // unreadable field is dropped by ListaHex and then fails the size check.
        const auto campi = ListaHex<uint32_t>(valore);
        if (campi.size() != 3) return false;
        rifiutoFlash = {static_cast<int32_t>(campi[0] & 0xFF), static_cast<int32_t>(campi[1]),
                        static_cast<uint8_t>(campi[2])};
    } else {
        return false;
    }
    return true;
}

void CentralinaSimulata::ImpostaScenario(const ScenarioSimulato& s) {
    scenario_ = s;
    taratura.riduttoreCaldo = s.riduttoreCaldo;
    constexpr uint8_t CmdIdentificazione = 0x21;
    constexpr uint8_t CmdObdInit = 0x0B;
    using Stato = ScenarioSimulato::Stato;

    const std::string* id = nullptr;
    // The first frame that fits wins, so the order of firme_ matters. Normal firmware takes a
    // frame outside list 1, with numero 0 for new hardware and any other numero for old.
    for (const auto& f : firme_) {
        if (s.stato == Stato::Boot && s.hardware == 0 && f.lista == 1 && f.numero == 0) id = &f.trama;
        if (s.stato == Stato::Normale && f.lista != 1 && (f.numero != 0) == (s.hardware == 1)) id = &f.trama;
        if (id) break;
    }
    switch (s.stato) {
    case Stato::Normale:
    case Stato::Boot:
        identificazione_ = id ? *id : std::string();
        // Old hardware in boot has no recorded frame to look up; its answer is built here as
        // status 0x14 without data.
        if (s.stato == Stato::Boot && s.hardware == 1) identificazione_ = Risposta(CmdIdentificazione, 0x14, "");
        break;
    case Stato::Estranea: identificazione_ = Risposta(CmdIdentificazione, 0x55, ""); break;
    case Stato::Sconosciuta: identificazione_ = Risposta(CmdIdentificazione, 0, "NOT AN ECU"); break;
    case Stato::Muta: manopole.muta = true; break;
    }
    // In the boot state only the identification is answered; the foreign
    // device answers every frame with its own.
    soloIdentificazione_ = s.stato == Stato::Boot || s.stato == Stato::Estranea;
    // Despite its name this flag belongs to the Sconosciuta state; Estranea works through
    // soloIdentificazione_ above.
    estranea_ = s.stato == Stato::Sconosciuta;
    PreparaFlash();

    if (s.contenutoAltro) ContenutoAltro();
    if (s.matricola >= 0 && blocchi_.size() > 5) ImpostaValore(5, 0, s.matricola);
    // Started cold, the engine runs on petrol: it is commanded to it.
    if (s.riduttoreFreddo && blocchi_.size() > 2) ImpostaValore(2, 0, 0);

    // The car's trouble codes, as the extended OBD block reports them.
    if (blocchi_.size() > 20) {
        ImpostaValore(20, 0, 0x08);
        ImpostaValore(20, 1, static_cast<int32_t>(s.dtcObd.size()));
        // The codes follow their count: 0301,0420 gives value 1 = 2, value 2 = 0x0301 and value 3
        // = 0x0420.
        for (size_t i = 0; i < s.dtcObd.size(); ++i) ImpostaValore(20, 2 + i, s.dtcObd[i]);
    }

    Registra(CmdObdInit, [this](uint8_t c, const std::string& d) {
        const ScenarioSimulato& sc = scenario_;
        // Both requests below derive addresses from this one rule, so an address handed out by the
        // first is recognised by the second.
        auto indirizzo = [](size_t k) { return 0x000007E8u + static_cast<uint32_t>(k); };
        if (!d.empty() && d[0] == 0x00 && d.size() >= 3) {
            const int32_t codice = static_cast<uint8_t>(d[2]);
            std::string r;
            if (sc.protocolloObd != 0 && codice == sc.protocolloObd && !sc.pidObd.empty()) {
                // The answer has room for three addresses. Unused places are filled with zeros, so
                // it is 16 bytes long for any number of car ECUs: two of them give 0x7E8, 0x7E9
                // and 0.
                const size_t n = std::min<size_t>(sc.pidObd.size(), 3);
                r = std::string{'\0', '\0', static_cast<char>(codice), static_cast<char>(n)};
                for (size_t k = 0; k < 3; ++k) {
                    const uint32_t a = k < n ? indirizzo(k) : 0;
                    for (int b = 3; b >= 0; --b) r += static_cast<char>((a >> (8 * b)) & 0xFF);
                }
            } else {
                // No car on this protocol is still a frame with status 0; the failure shows only
                // in the data, which keeps the 16-byte length.
                r = std::string{'\0', '\xFF', '\xFF', '\0'} + std::string(12, '\0');
            }
            return Risposta(c, 0, r);
        }
        if (!d.empty() && d[0] == 0x01 && d.size() >= 6) {
            uint32_t a = 0;
            for (size_t i = 2; i < 6; ++i) a = a << 8 | static_cast<uint8_t>(d[i]);
            for (size_t k = 0; k < sc.pidObd.size() && k < 3; ++k)
                if (a == indirizzo(k) && sc.protocolloObd != 0) {
                    // The character list keeps the zero byte, where a plain literal would end. The
                    // support map follows with its high byte first: 0xBE1F8000 goes out as BE 1F
                    // 80 00.
                    std::string r{'\x41', '\0'};
                    for (int b = 3; b >= 0; --b) r += static_cast<char>((sc.pidObd[k] >> (8 * b)) & 0xFF);
                    return Risposta(c, 0, r);
                }
            return Risposta(c, 0, std::string{'\x7F', '\x01', '\x12', '\0', '\0', '\0'});
        }
        return Risposta(c, 0xFF, "");
    });
}

// Block 21 is filled as ten groups of four values (0-39), ten single values (40-49), ten groups of
// three (50-79), then a record counter and a zero. The read count advances only while the scenario
// asks for MEM10 and the block exists.
void CentralinaSimulata::AggiornaMem10() {
    if (!scenario_.mem10 || blocchi_.size() <= 21) return;
    // Every third live read a fresh buffer of ten engine cycles waits.
    if (++lettureLive_ % 3 != 0) {
        ImpostaValore(1, 44, 0);
        return;
    }
    ImpostaValore(1, 44, 0x80);
    const double t = orologio();
    for (size_t i = 0; i < 10; ++i) {
        const int32_t benzina = 3000 + static_cast<int32_t>(400 * std::sin(t + static_cast<double>(i)));
        for (size_t j = 0; j < 4; ++j) ImpostaValore(21, 4 * i + j, j < 2 ? benzina : 0);
        ImpostaValore(21, 40 + i, 40000 + static_cast<int32_t>(8 * i));
        for (size_t j = 0; j < 3; ++j) ImpostaValore(21, 50 + 3 * i + j, j < 2 ? benzina + 800 : 0);
    }
    // The counter is stored before it advances and wraps from 255 to 0, so consecutive records
    // carry consecutive numbers.
    ImpostaValore(21, 80, consecutivoMem10_);
    consecutivoMem10_ = (consecutivoMem10_ + 1) & 0xFF;
    ImpostaValore(21, 81, 0);
}

// The flip is its own inverse: 500 becomes 501, and 501 becomes 500 again. It therefore has to run
// once on the starting contents, since a second pass would bring the flipped values back.
void CentralinaSimulata::ContenutoAltro() {
    // Low bits flipped: every value stays in its range and its list.
    auto cambia = [this](size_t n, size_t k) {
        if (n < blocchi_.size()) ImpostaValore(n, k, Valore(n, k) ^ 0x01);
    };
    for (auto& m : trasferimenti.mappe)
        for (char& c : m) c = static_cast<char>(c ^ 0x01);
    // The axes' breakpoints two steps higher: the vectors still rise.
    for (std::string* v : {&trasferimenti.vettoreRpm, &trasferimenti.vettoreTinj})
        for (size_t i = v->size(); i-- > 2;) (*v)[i] = (*v)[i - 2];
    for (size_t k : {12u, 13u})
        if (k < trasferimenti.soglie.size()) trasferimenti.soglie[k] = static_cast<char>(trasferimenti.soglie[k] ^ 0x01);
    for (size_t k : {7u, 9u}) cambia(2, k);
    cambia(3, 39);
    for (size_t k = 0; k < 16; ++k) cambia(9, k);
    for (size_t k = 16; k < 64; ++k) cambia(11, k);
    for (size_t k : {2u, 7u}) cambia(14, k);
    for (size_t k = 15; k < 47; ++k) cambia(15, k);
}

} // namespace Simulazione
