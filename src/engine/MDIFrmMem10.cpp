/*
 * Turns the decoded values of block 21 into log text, replay data for the map page and one summary
 * count. LoggaMEM10 passes the current clock and breakpoint vectors to LoggaMEM10Al, which opens
 * the log on its first call, writes ten lines and fills a local record as it goes. That record
 * replaces BufferB10 only when the sequence counter follows the previous one. The state kept
 * between calls lives in the header's inline variables, so block 21 must be decoded before each
 * call.
 */
#include "engine/MDIFrmMem10.h"

#include <cmath>
#include <string>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckVettori.h"

namespace MDIFrm {

namespace {

constexpr size_t BloccoMem10 = 21;
constexpr int NumeroRecord = 10;
constexpr int64_t CostantePeriodoRpm = 120'000'000; // engine period (us) -> rpm x 2 for the rpm vector
constexpr int64_t PassoVettoreRpm = 64;
constexpr int64_t PassoVettoreTinj = 128;
constexpr int64_t UltimaVoceRpm = 127;
constexpr int64_t UltimaVoceTinj = 179;

// The order and number of these columns must match the tabs LoggaMEM10Al writes for each cycle.
const char* const Intestazione =
    "Timer\tConsecutivo\tIndice buffer\tBanco\tIndice iniettata\tPeriodo\tRPM\tInjB per ciclo\t"
    "TInjB #0\tTInjB #1\tTInjB #2\tTInjB #3\tInjG per ciclo\tTInjG #0\tTInjG #1\tTInjG #2";

// Values used here: 0..39 petrol times (four per cycle), 40..49 periods, 50..79 gas times (three
// per cycle), 80 the counter, 81 the bank. A missing block or a short list reads as 0.
int64_t Valore(size_t k) {
    if (BloccoMem10 >= TabellaBlocchi.size()) return 0;
    const auto& v = TabellaBlocchi[BloccoMem10].Valori;
    return k < v.size() ? v[k] : 0;
}

// The toolkit's rounding: halves to even (the default rounding mode).
int64_t ArrotondaPari(double x) {
    // Converting a NaN or an infinity to an integer is undefined, so both give 0. Halves: 2.5
    // gives 2, 3.5 gives 4.
    if (!std::isfinite(x)) return 0;
    return static_cast<int64_t>(std::nearbyint(x));
}

// Vector entry `voce`, or 0 when it lies outside 0..ultima or the vector.
int32_t Voce(std::span<const uint8_t> vettore, int64_t voce, int64_t ultima) {
    if (voce < 0 || voce > ultima || static_cast<size_t>(voce) >= vettore.size()) return 0;
    return vettore[static_cast<size_t>(voce)];
}

void ApriLog() {
    // Set before the open, so that later calls do not come back here and truncate the log.
    NumeroFileMem10 = 1;
    FileMem10.close();
    FileMem10.clear();
    // An open that fails leaves the stream closed: the lines of the run are lost
    // and the open is not tried again.
    FileMem10.open(ModMain::PercorsoMem10, std::ios::binary | std::ios::out | std::ios::trunc);
    // The stream is binary, so the line ends are written out in full.
    if (FileMem10.is_open()) FileMem10 << Intestazione << "\r\n\r\n";
    BufferB10.Tempo = -1.0;
}

} // namespace

void LoggaMEM10Al(double adessoUs, std::span<const uint8_t> vettoreRpm, std::span<const uint8_t> vettoreTinj) {
    if (NumeroFileMem10 == -1) ApriLog();

    // Only petrol times and periods are summed. An all-zero buffer leaves before the counter is
    // stored, so it does not disturb the sequence check.
    int64_t somma = 0;
    for (size_t k = 0; k < 50; ++k) somma += Valore(k);
    if (somma == 0) return;

    const int64_t millisecondi = ArrotondaPari(adessoUs / 1000.0);

    const int32_t precedente = UltimoConsecutivoMem10;
    const int32_t consecutivo = static_cast<int32_t>(Valore(80));
    // The counter wraps from 255 to 0. After 7, a 9 is marked ERR!!!, but it is stored all the
    // same, so a following 10 is accepted.
    const bool accettato = precedente == -1 || (consecutivo == 0 && precedente == 255) || consecutivo == precedente + 1;
    UltimoConsecutivoMem10 = consecutivo;

    const int64_t fattoreRpm = ArrotondaPari(8.0 * static_cast<double>(ModBlck::TempoBlocco));
    RecordBufferB10 lavoro;
    for (int i = 0; i < NumeroRecord; ++i) {
        const auto ui = static_cast<size_t>(i);
        std::string riga;
        if (i == 0) {
            riga += std::to_string(millisecondi) + '\t' + (accettato ? "OK" : "ERR!!!") + '\t' +
                    std::to_string(Valore(80)) + '\t' + std::to_string(Valore(81)) + '\t';
        } else {
            riga += "\t\t\t\t";
        }
        riga += std::to_string(i) + '\t';

        // A cycle without a period has no rpm: the period (0) is written and
        // the rpm field left empty, so the line keeps its 16 fields.
        const int64_t periodo = Valore(40 + ui);
        riga += std::to_string(periodo) + '\t';
        if (periodo != 0) {
            riga += std::to_string(fattoreRpm / periodo);
            // A period of 40000 gives 3000, then entry 46. Beyond entry 127 the result is 0, not
            // the last entry.
            lavoro.R[ui] = Voce(vettoreRpm, (CostantePeriodoRpm / periodo) / PassoVettoreRpm, UltimaVoceRpm);
        }
        riga += '\t';

        std::string benzina;
        for (size_t j = 0; j < 4; ++j) {
            const int64_t t = Valore(4 * ui + j);
            // Stored by column: cycle 2, time 1 goes to index 12. A time of 3000 takes entry 23; a
            // time of 0 still takes entry 0 of the vector.
            lavoro.T[ui + 10 * j] = Voce(vettoreTinj, t / PassoVettoreTinj, UltimaVoceTinj);
            // The tab is added even for an absent time, which keeps the later columns in place.
            benzina += '\t';
            if (t > 0) {
                ++lavoro.NB[ui];
                benzina += std::to_string(t);
            }
        }
        riga += std::to_string(lavoro.NB[ui]) + benzina + '\t';

        std::string gas;
        for (size_t j = 0; j < 3; ++j) {
            const int64_t t = Valore(50 + 3 * ui + j);
            lavoro.G[ui + 10 * j] = static_cast<int32_t>(t);
            gas += '\t';
            if (t > 0) {
                ++lavoro.NG[ui];
                gas += std::to_string(t);
            }
        }
        riga += std::to_string(lavoro.NG[ui]) + gas + "\r\n";
        if (FileMem10.is_open()) FileMem10 << riga;
    }

    // A rejected buffer is still logged and counted below, but the map page keeps the previous
    // one.
    if (accettato) {
        const double tempo = BufferB10.Tempo;
        const int32_t intervallo = BufferB10.Intervallo;
        // The copy would overwrite the clock and interval with the defaults of `lavoro`, hence the
        // two saved values.
        BufferB10 = lavoro;
        BufferB10.Tempo = tempo;
        BufferB10.Intervallo = intervallo;
        if (BufferB10.Tempo == -1.0) {
            BufferB10.Tempo = adessoUs;
        } else {
            RiavviaB10 = true;
            // Microseconds to milliseconds, then shared among ten records: 500000 us between
            // accepted buffers gives 50 ms each.
            BufferB10.Intervallo = static_cast<int32_t>(ArrotondaPari((adessoUs - BufferB10.Tempo) / 1000.0 / 10.0));
            BufferB10.Tempo = adessoUs;
        }
    }

    // Most frequent petrol-injection count; the first value to reach the
    // strictly largest count wins (the sentinel -1 counts zero).
    std::array<int32_t, NumeroRecord + 1> valori{};
    size_t distinti = 0;
    valori[distinti++] = -1;
    for (int32_t nb : lavoro.NB) {
        bool nuovo = true;
        for (size_t d = 0; d < distinti; ++d) nuovo = nuovo && valori[d] != nb;
        if (nuovo) valori[distinti++] = nb;
    }
    int32_t migliore = -1;
    int32_t conteggioMigliore = -1;
    for (size_t d = 0; d < distinti; ++d) {
        int32_t conteggio = 0;
        for (int32_t nb : lavoro.NB) conteggio += nb == valori[d];
        // The strict comparison keeps the earlier value on a tie: five cycles with 4 and five with
        // 3 give 4 if 4 came first.
        if (conteggio > conteggioMigliore) {
            conteggioMigliore = conteggio;
            migliore = valori[d];
        }
    }
    UltimoValoreMem10 = migliore;
}

void ChiudiLogMem10() {
    // NumeroFileMem10 keeps its value, so a later logging call would not reopen the file and its
    // lines would be dropped.
    if (ModMain::Mem10Disponibile.Confermata() && NumeroFileMem10 != -1) FileMem10.close();
}

} // namespace MDIFrm

namespace MDIFrm {

void LoggaMEM10() {
    LoggaMEM10Al(ModGlobFunct::LeggiMicrosecondi(), ModBlck::VettoreRpm, ModBlck::VettoreTinj);
}

} // namespace MDIFrm
