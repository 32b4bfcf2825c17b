// What the simulated ECU plays for the direct-injection acquisition wizard:
// an rpm-signal input that loses the engine when its threshold (block 15
// value 87) is set above the signal; the load it leaves for the car's petrol
// rail pressure that the OBD block reports (SimulazioneObd.cpp); the counter
// of block 16 that the ECU keeps.
#include <algorithm>
#include <cmath>
#include <utility>

#include "CentralinaSimulata.h"

namespace Simulazione {

// Block 16 starts with settings the page's lists offer: contribution steps
// of 2 (words 3 and 5), an idle tip-in at 1400 rpm over 50 ms and 100 mbar
// for 20 cycles, petrol pressure acquired up to 200 bar, gas injection time
// capped at 20 ms (in us).
void CentralinaSimulata::ValoriInizialiInjDir() {
    if (blocchi_.size() <= 16) return;
    const std::pair<size_t, int32_t> valori[] = {{3, 2},    {5, 2},    {9, 1400}, {17, 50},
                                                 {18, 100}, {20, 20},  {21, 200}, {23, 20000}};
    for (const auto& [parola, valore] : valori) ImpostaValore(16, parola, valore);
}

void CentralinaSimulata::AvanzaContatoreInjDir() {
    constexpr size_t Contatore = 8;
    constexpr int32_t NonDisponibile = 65535;
    if (blocchi_.size() <= 16 || scenario_.motoreFermo) return;
    const int32_t c = Valore(16, Contatore);
    if (c < NonDisponibile - 1) ImpostaValore(16, Contatore, c + 1);
}

void CentralinaSimulata::AggiornaInjDir(double carico) {
    if (blocchi_.size() > 15 && Valore(15, 87) > sogliaSegnaleRpm) ImpostaValore(1, 32, 0);
    caricoMotore_ = std::clamp(carico, 0.0, 1.0);
}

} // namespace Simulazione
