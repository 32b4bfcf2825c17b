// The simulated ECU's calibration behaviour (see SimulazioneTaratura.h).
#include "SimulazioneTaratura.h"

#include <algorithm>
#include <cmath>

#include "CentralinaSimulata.h"

namespace Simulazione {

namespace {
constexpr double TaraturaPi = 3.14159265358979323846;
constexpr double TaraturaTempRegime = 75.0;
// Share of a correction error that the car's closed loop puts on its petrol time.
constexpr double TaraturaGuadagnoAnello = 0.5;
// What the driver holds during a calibration: idle, and a speed well above
// the one the shipped settings ask for (2500 rpm, shown as 2700).
constexpr int32_t GiriGuidatoreMinimo = 800;
constexpr int32_t GiriGuidatoreAlti = 3000;
constexpr int32_t OpzioneTaratura = 0x01;
constexpr int32_t ComandoGas = 3;
} // namespace

double TempoBenzinaAGas(double tempoBenzina, int32_t correzione, int32_t correzioneIdeale) {
    return std::max(0.0, tempoBenzina + TaraturaGuadagnoAnello * (correzioneIdeale - correzione));
}

bool CentralinaSimulata::ImpostaManopolaTaratura(uint8_t id, int32_t valore) {
    switch (id) {
    case MANOPOLA_ECU_GIRI_TENUTI: taratura.giriTenuti = std::max(0, valore); return true;
    case MANOPOLA_ECU_CORREZIONE_IDEALE: taratura.correzioneIdeale = valore; return true;
    case MANOPOLA_ECU_RIDUTTORE_CALDO: taratura.riduttoreCaldo = valore != 0; return true;
    default: return false;
    }
}

void CentralinaSimulata::SeguiTaratura(size_t blocco) {
    if (!(Valore(2, 2) & OpzioneTaratura)) {
        taratura.giriAlti = false;
        return;
    }
    const bool benzina = Valore(2, 0) != ComandoGas;
    // Block 3 rewritten on petrol after the calibration began: the idle
    // sampling is over (its coil count), the high-rpm sampling and the
    // injector tare follow. Petrol commanded again: back to idle.
    if (blocco == 3 && benzina) taratura.giriAlti = true;
    if (blocco == 2 && benzina) taratura.giriAlti = false;
}

void CentralinaSimulata::ApplicaTaratura(StatoMotore& m, double t, int32_t cilindri, bool aGas) {
    if (taratura.riduttoreCaldo) m.tempRiduttore = std::max(m.tempRiduttore, TaraturaTempRegime);
    int32_t tenuti = taratura.giriTenuti;
    if (tenuti == 0 && (Valore(2, 2) & OpzioneTaratura)) tenuti = taratura.giriAlti ? GiriGuidatoreAlti : GiriGuidatoreMinimo;
    if (tenuti > 0) {
        // Held throttle: the load, and with it the manifold pressure, follow the rpm above idle.
        m.carico = std::clamp((tenuti - 800.0) / 2200.0, 0.0, 1.0);
        m.giri = tenuti + 10.0 * std::sin(2 * TaraturaPi * t / 1.3);
        const double collettore = 330.0 + 420.0 * m.carico + 8.0 * std::sin(2 * TaraturaPi * t / 0.7);
        m.pressioneGas += collettore - m.pressioneCollettore;
        m.pressioneCollettore = collettore;
        for (int32_t k = 0; k < std::clamp(cilindri, 0, 8); ++k) {
            m.tempoBenzinaUs[k] = 2600.0 + 2400.0 * m.carico + 40.0 * std::sin(2 * TaraturaPi * t / 3.1 + k);
            m.tempoGasUs[k] = aGas ? m.tempoBenzinaUs[k] * 1.25 + 300.0 + 20.0 * k : 0.0;
        }
    }
    if (!aGas) return;
    const int32_t correzione = Valore(2, 6);
    for (int32_t k = 0; k < std::clamp(cilindri, 0, 8); ++k) {
        m.tempoBenzinaUs[k] = TempoBenzinaAGas(m.tempoBenzinaUs[k], correzione, taratura.correzioneIdeale);
        m.tempoGasUs[k] += correzione;
    }
}

} // namespace Simulazione
