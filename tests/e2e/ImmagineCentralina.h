#pragma once
// What the program holds of the ECU it is connected to, taken as a whole so
// that two ECUs, or one ECU before and after a change, can be compared: the
// whole-program tests with two ECUs on one line share it.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AttesaEventi.h"
#include "companion/CentralinaSuPty.h"
#include "core/ModBlckBlocchi.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "support/Lentezza.h"

namespace ImmagineCentralina {

// What the program reads of an ECU at a connect: every block's last reply
// (with its values, to name what differs), the three maps, the threshold
// table, the breakpoint vectors and the four OBD tables.
struct Immagine {
    std::map<size_t, std::string> risposte;
    std::map<size_t, std::vector<int32_t>> blocchi;
    std::array<PaginaMappa, 3> mappe{};
    TabellaSoglie soglie{};
    ModBlck::VettoreGiri rpm{};
    ModBlck::VettoreTempi tinj{};
    std::array<std::string, 4> tabelle;
};

// Blocks 1 (live), 10 (MEM10), 12 and 20 (the car's OBD data) move by
// themselves and are left out.
inline constexpr size_t BlocchiImmagine[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19};

// What memory holds of the ECU: what the program read at its last connect
// and since. A read that failed there left zeros or an older copy, so this
// tells what the program believes, not what the ECU holds (`LeggiSuLinea`).
inline Immagine Leggi() {
    Immagine i;
    for (size_t n : BlocchiImmagine) {
        if (n >= TabellaBlocchi.size()) continue;
        i.risposte[n] = TabellaBlocchi[n].UltimaRisposta;
        i.blocchi[n] = TabellaBlocchi[n].Valori;
    }
    i.mappe = {ModMain::MappaPagina0, ModMain::MappaPagina1, ModMain::MappaPagina2};
    i.soglie = ModMain::MatSoglie;
    i.rpm = ModBlck::VettoreRpm;
    i.tinj = ModBlck::VettoreTinj;
    i.tabelle = {ModBlck::DatiGrezzi1B, ModBlck::DatiGrezzi1C, ModBlck::DatiGrezzi20, ModBlck::DatiGrezzi1F};
    return i;
}

// While it lives, the program's ECU frames go to `ecu` through the channel
// beside its line (CentralinaSuPty::Scambia) instead of through the
// companion, the relay and the terminals: the same ECU answers them, in a
// fraction of the processes' wakes. For the test's own reads of the whole
// ECU, which are many; what the program does goes on the line. A frame the
// ECU leaves unanswered there is asked again on the line, which gives it
// the line's wait, as the companion gives every unanswered exchange: a
// read made again until it works never spins. With nullptr, frames stay on
// the line.
class SulCanale {
public:
    explicit SulCanale(CentralinaSuPty* ecu) : prima_(ModPipe::ScambioEcuSostituito), primaEcu_(Ecu()) {
        Ecu() = ecu;
        ModPipe::ScambioEcuSostituito = ecu ? &Scambio : nullptr;
    }
    ~SulCanale() {
        ModPipe::ScambioEcuSostituito = prima_;
        Ecu() = primaEcu_;
    }
    SulCanale(const SulCanale&) = delete;
    SulCanale& operator=(const SulCanale&) = delete;

private:
    static CentralinaSuPty*& Ecu() {
        static CentralinaSuPty* e = nullptr;
        return e;
    }
    static bool Scambio(const std::string& trama, std::string& risposta) {
        return Ecu()->Scambia(trama, risposta) && !risposta.empty();
    }
    bool (*prima_)(const std::string&, std::string&);
    CentralinaSuPty* primaEcu_;
};

// What the ECU on the line holds, read through the companion running with
// the program's own read functions, nothing of memory changed: each read is
// made again until it works, so a reply lost on a loaded machine is never
// taken for a value. The caller keeps every other transaction off the line
// (the program closed, or its link tick held with the slot empty). `ok` is
// false when no read came through for the shared bound. A reply lost here
// asks the connected program for a reconnect, which is this read's, not the
// program's: it is taken back, or the program's next tick would connect
// again, between two steps of the case, and refuse the change the case made
// before it.
inline Immagine LeggiSuLinea(bool& ok, AttesaEventi::Dove dove = {}) {
    using Orologio = std::chrono::steady_clock;
    auto fine = Orologio::now() + Lentezza::Limite();
    const int32_t modo = ModPipe::ModoLinea;
    const uint8_t riconnessione = ModMain::RiconnessioneRichiesta;
    ok = true;
    // Each read that comes through is a wait satisfied: progress.
    const AttesaEventi::InCorso attesa(dove);
    auto finche = [&](const std::function<ModPipe::EsitoTransazione()>& lettura) {
        while (ok && lettura() != ModPipe::EsitoTransazione::Fatta)
            if (Orologio::now() >= fine) ok = false;
        if (ok) AttesaEventi::Soddisfatta(dove);
        fine = Orologio::now() + Lentezza::Limite();
    };
    Immagine i;
    for (size_t n : BlocchiImmagine) {
        if (n >= TabellaBlocchi.size()) continue;
        BloccoParametri b = TabellaBlocchi[n];
        finche([&] { return ModBlck::LeggiBloccoEcu(n, b, true); });
        i.risposte[n] = b.UltimaRisposta;
        i.blocchi[n] = b.Valori;
    }
    finche([&] { return ModBlck::LeggiMappaEcu(i.mappe[0], i.soglie); });
    finche([&] { return ModBlck::LeggiMappaAdat(i.mappe[1]); });
    finche([&] { return ModBlck::LeggiMappaMape(i.mappe[2]); });
    finche([&] { return ModBlck::LeggiScriviVettori(i.rpm, i.tinj, 0); });
    // A table the ECU refuses stays empty, as it would in memory.
    finche([&] { return ModBlck::LeggiTabelleMappetta(i.tabelle[0], i.tabelle[1], i.tabelle[2], i.tabelle[3], true); });
    // A read that failed leaves the link mode at 2: the one found goes back.
    if (ModPipe::ModoLinea != modo) ModBlck::ImpostaModoLinea(static_cast<uint8_t>(modo));
    ModMain::RiconnessioneRichiesta = riconnessione;
    return i;
}

// What differs from `a` in `b`, one line each; empty when nothing does. A
// block differs as the program judges two reads of it: the values the ECU
// keeps up itself (the fuel it reports, counters, hours) may have moved.
inline std::string Differenze(const Immagine& a, const Immagine& b) {
    std::ostringstream s;
    for (const auto& [n, va] : a.blocchi) {
        if (ModBlck::RisposteConcordi(n, a.risposte.at(n), b.risposte.at(n))) continue;
        const auto& vb = b.blocchi.at(n);
        for (size_t k = 0; k < std::max(va.size(), vb.size()); ++k) {
            const int64_t x = k < va.size() ? va[k] : -1, y = k < vb.size() ? vb[k] : -1;
            if (x != y) s << "block " << n << " value " << k << ": " << x << " -> " << y << "\n";
        }
        if (va == vb) s << "block " << n << " reply\n";
    }
    for (size_t m = 0; m < 3; ++m)
        if (a.mappe[m] != b.mappe[m]) s << "map " << m << "\n";
    if (a.soglie != b.soglie) s << "threshold table\n";
    if (a.rpm != b.rpm || a.tinj != b.tinj) s << "vectors\n";
    for (size_t t = 0; t < 4; ++t)
        if (a.tabelle[t] != b.tabelle[t]) s << "OBD table " << t << "\n";
    return s.str();
}

// What differs from `a` in `b` besides value `k` of block `n` (its reply's
// bytes and its value taken as `a` has them; the check byte is no value):
// empty when that value is all that changed, besides what the ECU keeps up
// itself.
inline std::string DifferenzeOltre(const Immagine& a, Immagine b, size_t n, size_t k) {
    if (n < TabellaBlocchi.size() && a.blocchi.count(n) && b.blocchi.count(n) && k < a.blocchi.at(n).size() &&
        k < b.blocchi.at(n).size()) {
        const BloccoParametri& blocco = TabellaBlocchi[n];
        const std::string tipo = k < blocco.CodiciTipo.size() ? blocco.CodiciTipo[k] : std::string();
        const size_t ampiezza = tipo == "SL" ? 4 : tipo == "UW" || tipo == "SW" ? 2 : 1;
        const int32_t offset = k < blocco.Offset.size() ? blocco.Offset[k] : 0;
        std::string& r = b.risposte[n];
        const std::string& ra = a.risposte.at(n);
        for (size_t j = 0; offset >= 1 && j < ampiezza; ++j) {
            const size_t i = static_cast<size_t>(offset) - 1 + j;
            if (i < r.size() && i < ra.size()) r[i] = ra[i];
        }
        b.blocchi[n][k] = a.blocchi.at(n)[k];
    }
    return Differenze(a, b);
}

} // namespace ImmagineCentralina
