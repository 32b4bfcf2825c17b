/*
 * Keeps a clock as a reference pair and a factor: a reading is the microseconds stored at the
 * reference plus the real time since then, scaled. The hooks change this shared state first and
 * then wake a wait that gave way, so it sees the new time.
 */
#include "platform/Orologio.h"

#include "platform/PilaSeparata.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

namespace Piattaforma {
namespace {
using Orologio = std::chrono::steady_clock;

struct StatoOrologio {
    Orologio::time_point origine = Orologio::now();
    // Initialised from `origine`, so it must stay declared after it.
    Orologio::time_point riferimentoReale = origine; // real time at the last factor change
    double riferimentoUs = 0.0;                      // clock reading at that moment
    double fattore = 1.0;
};

StatoOrologio& Stato() {
    static StatoOrologio s;
    return s;
}

double RealeUs(Orologio::time_point t, Orologio::time_point da) {
    return std::chrono::duration<double, std::micro>(t - da).count();
}
} // namespace

double MicrosecondiMonotoni() {
    auto& s = Stato();
    return s.riferimentoUs + RealeUs(Orologio::now(), s.riferimentoReale) * s.fattore;
}

double MicrosecondiReali() {
    auto& s = Stato();
    return RealeUs(Orologio::now(), s.origine);
}

void ImpostaAcceleratoreOrologio(double fattore) {
    auto& s = Stato();
    const auto adesso = Orologio::now();
    // Elapsed time is banked at the old factor first: after 2000 us at 1, a switch to 10 still
    // reads 2000, and 100 real us later 3000.
    s.riferimentoUs += RealeUs(adesso, s.riferimentoReale) * s.fattore;
    s.riferimentoReale = adesso;
    // Zero, negative or NaN becomes 1, keeping divisions by the factor valid.
    s.fattore = fattore > 0.0 ? fattore : 1.0;
    RiprendiCessioni();
}

double AcceleratoreOrologio() { return Stato().fattore; }

void AvanzaOrologio(double us) {
    if (us <= 0.0) return;
    // Not scaled by the factor, and unseen by `MicrosecondiReali`.
    Stato().riferimentoUs += us;
    RiprendiCessioni();
}

int MillisecondiReali(double us) {
    const double ms = std::floor(us / Stato().fattore / 1000.0);
    // Negated so that NaN also gives 0.
    if (!(ms >= 1.0)) return 0;
    return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void PausaBreve(double massimoUs) {
    if (massimoUs <= 0.0) return;
    double realeUs = massimoUs / Stato().fattore;
    if (realeUs > 1000.0) realeUs = 1000.0;
    // At factor 100, 4000 us is 40 real us: returns at once.
    if (realeUs < 50.0) return; // too short to be worth a sleep
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(realeUs)));
}

} // namespace Piattaforma
