// Calibration steps 5 and 6: injector tare and idle tare on gas.
#include <cmath>
#include <cstdlib>

#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "core/Conversioni.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModMappeDati.h"
#include "maps/ModMainMappe.h"

namespace MDIFrm {

using namespace ModTaratura;

namespace {

// Tested at the top of each measuring or waiting loop in both steps, so a stop takes effect
// between two transfers and never inside one.
bool GasStop() { return StopTaratura != 0; }

// Block 2 value 6 shown on the slide as ms with one decimal.
void GasMostraCorrezione() {
    const int32_t corr = ValoreTaratura(2, 6);
    // Dividing by 100 gives tenths of a millisecond, rounded before the final division by 10: a
    // correction of 1234 becomes 12.34, then 12, and is shown as 1.2 ms.
    const double decimi = Conv::ArrotondaPari(corr / 100.0);
    const std::string sep = ModGlobFunct::SeparatoreDecimale.empty() ? "." : ModGlobFunct::SeparatoreDecimale;
    // The slide gets the unrounded value; only the text is rounded. The fallback to "." above
    // keeps sep[0] valid when no separator is set.
    Vista().SLD_Ugelli(static_cast<float>(corr), Conv::NumeroGenerale(decimi / 10.0, sep[0]) + " (ms)   ");
}

// Gas pressure inside block 9's axis (its first and last axis points, values
// 0 and 112 of the 57-point layout) when the check is on (next-to-last value > 0).
bool GasPressioneNelCampo() {
    // The conditional yields a temporary, so `v9` is a copy kept alive by the reference, not a
    // view of the block.
    const auto& v9 = TabellaBlocchi.size() > 9 ? TabellaBlocchi[9].Valori : std::vector<int32_t>{};
    // The size test comes first because size() - 2 would wrap around on a shorter block. A missing
    // or short block 9 counts as "check off" and lets the pressure pass.
    if (v9.size() < 2 || v9[v9.size() - 2] <= 0) return true;
    // Uses block 1 as last read, so the caller must have refreshed it. Both ends of the axis count
    // as inside.
    const int32_t p = ValoreTaratura(1, 33);
    return p >= ValoreTaratura(9, 0) && p <= ValoreTaratura(9, 112);
}

// Adds `passo` to block 2 value 6 and writes block 2; code 4 when the sum
// leaves the value's range or the write fails.
int32_t GasApplicaCorrezione(int64_t passo) {
    // Added in 64 bits so that the sum cannot overflow before the range test. A sum out of range
    // leaves the block untouched, whereas after a failed write the block in memory already holds
    // the new value.
    const int64_t nuova = static_cast<int64_t>(ValoreTaratura(2, 6)) + passo;
    if (TabellaBlocchi.size() <= 2 || !ValoreNelBlocco(TabellaBlocchi[2], 6, nuova)) return ESITO_TRASFERIMENTO;
    ValoreTaratura(2, 6) = static_cast<int32_t>(nuova);
    return ScriviBloccoTaratura(2, 0x10) ? ESITO_FATTO : ESITO_TRASFERIMENTO;
}

// Seeds the correction, moves the engine onto gas, then repeats cycles of wait, sampling, mean and
// correction until the mean gas time `TGasCil` matches `TBenzMax`, which must already be measured.
// Cylinders are tared one after another, each joining those already done, or all together in a
// single pass.
int32_t TaraIniettoriCorpo() {
    auto& v = Vista();
    const ParametriTaratura& P = Parametri;
    MostraAvanzamento();
    v.VisualizzaTempiCampionamentoBenzina(TBenzMax, false);
    v.VisualizzaTempiCampionamentoGas(0, false);

    // Cylinder 1 alone on gas, or every cylinder at once.
    if (!LeggiBloccoTaratura(3)) return ESITO_TRASFERIMENTO;
    // Block 3 holds the cylinders in reverse order: cylinder c is value 17 - c, so value 16 is
    // cylinder 1 and values 15 down to 9 are cylinders 2 to 8.
    ValoreTaratura(3, 16) = 1;
    for (size_t k = 15; k >= 9; --k) ValoreTaratura(3, k) = 0;
    // Value 1 is the number of cylinders, and only those present are switched on: with 4, c runs
    // over 2, 3 and 4 and sets values 15, 14 and 13.
    if (P.AttivaTuttiCil != 0)
        for (int32_t c = 2; c <= 8; ++c)
            if (ValoreTaratura(3, 1) >= c) ValoreTaratura(3, static_cast<size_t>(17 - c)) = 1;
    // Read back after the write because the sample means below are computed from this copy of
    // block 3.
    if (!ScriviBloccoTaratura(3, 0x11) || !LeggiBloccoTaratura(3)) return ESITO_TRASFERIMENTO;
    ScriviLog("Tara iniettori");

    // Stays 0 when no valid injector type is selected, so the tare then starts without an initial
    // correction.
    int64_t c0 = 0;
    const auto& tipi = ModBlck::TipiIniettori;
    if (TipoIniettoreTaratura >= 0 && static_cast<size_t>(TipoIniettoreTaratura) < tipi.size()) {
        // Lines 5 and 8 of the type's section (kept as values 4 and 7).
        const DefinizioneIniettore& t = tipi[static_cast<size_t>(TipoIniettoreTaratura)];
        c0 = CorrezioneIniziale(t.Valore4, t.Valore7, TBenzMax, ModBlck::SommaTempoInj);
    }
    // Tested before the loop, which narrows `c0` to 32 bits and writes it on each round.
    if (TabellaBlocchi.size() <= 2 || !ValoreNelBlocco(TabellaBlocchi[2], 6, c0)) return ESITO_TRASFERIMENTO;

    // Onto gas: rewritten until the ECU reports gas.
    for (;;) {
        v.LblCalMsg(VoceTune(25));
        if (GasStop()) return ESITO_STOP;
        if (!LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        ValoreTaratura(2, 0) = 3;
        // Sets one bit and keeps the others as just read; this is why block 2 is read again on
        // each round before it is changed.
        ValoreTaratura(2, 2) |= 0x02;
        ValoreTaratura(2, 6) = static_cast<int32_t>(c0);
        if (!ScriviBloccoTaratura(2, 0x10)) return ESITO_TRASFERIMENTO;
        // Gives the ECU about 1.2 seconds to change over. Each read replaces the block, so the
        // test after the loop sees the state of the third read; if it is not yet 3, the whole
        // request is sent again.
        for (int k = 0; k < 3; ++k) {
            ModGlobFunct::AttendiMicrosecondi(400'000);
            if (!LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        }
        if (ValoreTaratura(2, 1) == 3) break;
    }

    // With all cylinders together `n` starts at the cylinder count, so the test at the end of the
    // pass returns after one pass. Otherwise it starts at cylinder 1.
    int32_t n = P.AttivaTuttiCil != 0 ? ValoreTaratura(3, 1) : 1;
    for (;;) {
        // One cylinder's pass.
        int32_t i = 0, j = 0, k = 0, m = 0, giri = 0;
        int64_t somma = 0;
        TGasCil = 0;
        // Clock times are in microseconds and the parameters in milliseconds, hence the factor
        // 1000. Only the first cycle of a pass adds `PrimaAttesaMs`; later ones wait
        // `AttesaCorrInjMs` alone.
        double fine = ModGlobFunct::LeggiMicrosecondi() + (P.PrimaAttesaMs + P.AttesaCorrInjMs) * 1000.0;
        ScriviLog("Cilindro n. " + Conv::CStr(n));
        bool finito = false;
        while (!finito) {
            if (GasStop()) return ESITO_STOP;
            if (!LeggiBloccoTaratura(1) || !LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
            GasMostraCorrezione();
            if (!(ValoreTaratura(1, 37) & 1)) return ESITO_MOTORE_FERMO;
            giri = ValoreTaratura(1, 32);
            // Zero is tested separately so that it fails even with a minimum of 0. A single low
            // reading ends this step, unlike step 6, which tolerates a short run of them.
            if (giri == 0 || giri < P.RpmMinimi) return ESITO_GIRI_BASSI;
            if (ValoreTaratura(2, 0) == 0) return ESITO_CARBURANTE;
            // Short pause while settling, to keep the countdown and the stop responsive; once
            // samples are taken it becomes the sampling interval.
            double pausa = 10'000;
            if (ModGlobFunct::LeggiMicrosecondi() > fine) {
                m = CalcolaMediaCilindriAttivi(TabellaBlocchi[1].Valori, TabellaBlocchi[3].Valori);
                somma += m;
                // During a cycle `TGasCil` carries the running sum, which is what the sample lines
                // of the log show; it becomes the mean only at the end of the cycle. The clamp
                // guards the narrowing from 64 bits.
                TGasCil = static_cast<int32_t>(std::clamp<int64_t>(somma, INT32_MIN, INT32_MAX));
                ++k;
                v.LampeggioInTaratura(true);
                v.VisualizzaTempiCampionamentoGas(m, true);
                std::string testo = VoceTune(26) + "\r\n\r\n";
                if (P.AttivaTuttiCil != 0)
                    testo += VoceTune(24) + " " + Conv::CStr(static_cast<int64_t>(P.RpmMassimo) + P.DeltaVisualizzazioneRpmMax) +
                             " " + VoceTune(51);
                else testo += VoceTune(27) + " " + Conv::CStr(n);
                v.LblCalMsg(testo);
                ScriviRigaCampione(k, m, giri);
                pausa = P.FreqCampioniCorrInjMs * 1000.0;
            } else {
                v.LampeggioInTaratura(true);
                v.LblCalMsg(VoceTune(26) + "\r\n\r\n" + VoceTune(8) + " " + SecondiRimanenti(fine));
            }
            ModGlobFunct::AttendiMicrosecondi(pausa);
            // The cycle closes once `k` exceeds the parameter, so a setting of 10 takes 11
            // samples. The mean divides by `k` itself and stays exact.
            if (k <= P.NumCampioniCorrInj) continue;

            // End of a cycle.
            fine = ModGlobFunct::LeggiMicrosecondi() + P.AttesaCorrInjMs * 1000.0;
            TGasCil = MediaArrotondata(somma, k);
            v.VisualizzaTempiCampionamentoGas(TGasCil, false);
            if (!GasPressioneNelCampo()) return ESITO_PRESSIONE_GAS;
            const int64_t deviazione = static_cast<int64_t>(TGasCil) - TBenzMax;
            // The tolerance is a percentage of the measured gas time, not of the petrol target:
            // with 3 %, a mean of 4100 against 4000 allows 123, so the deviation of 100 is
            // accepted.
            const double tolleranza = P.TolleranzaCorrezioneInj / 100.0 * TGasCil;
            if (tolleranza >= static_cast<double>(std::llabs(deviazione))) {
                // `j` counts cycles in tolerance in a row; a cycle outside resets it to 0.
                ++j;
                if (j >= P.CicliInTolleranzaInj) finito = true;
            } else {
                // `i` grows after each cycle that does not finish the pass, in tolerance or not,
                // and starts again at 0 for the next cylinder.
                if (i > P.MaxCicliNonInTolleranzaInj) return ESITO_TOLLERANZA;
                j = 0;
                int64_t p = PassoCorrezione(P.StepCorrezioneInj, deviazione, P.MassimaCorrezioneInjUs);
                // With this bit set the correction may not go below zero, so the step is shortened
                // to land exactly on it: a value of 150 with a step of -200 takes -150.
                if (ValoreTaratura(2, 6) + p < 0 && (ModMain::MatSoglie[15] & 0x04)) p = -static_cast<int64_t>(ValoreTaratura(2, 6));
                // A step cut by the limit cannot be followed by a larger one, so the count is
                // filled up to end the pass once this last correction is written.
                if (!LimitaPassoCorrezione(p, TabellaBlocchi[1].Valori, TabellaBlocchi[3].Valori, ModMain::UnitaRpmBlocco3))
                    j = P.CicliInTolleranzaInj;
                if (const int32_t c = GasApplicaCorrezione(p)) return c;
                // Logged after the write and before the reset below, so this line carries the
                // cycle's mean and the new correction.
                ScriviRigaCampione(k, m, giri);
                if (j == P.CicliInTolleranzaInj) finito = true;
            }
            if (!finito) {
                ++i;
                TGasCil = 0;
                somma = 0;
                k = 0;
            }
        }

        // Cylinder done: the next one joins in two writes.
        if (n >= ValoreTaratura(3, 1)) return ESITO_FATTO;
        // Value 16 - n belongs to cylinder n + 1: after cylinder 1, value 15 is written as 1 and
        // then as 2. Block 3 is read again around each write, so the next pass averages over the
        // new set of cylinders.
        for (const int32_t stato : {1, 2}) {
            if (!LeggiBloccoTaratura(3)) return ESITO_TRASFERIMENTO;
            if (n >= 1 && n <= 7) ValoreTaratura(3, static_cast<size_t>(16 - n)) = stato;
            if (!ScriviBloccoTaratura(3, 0x11) || !LeggiBloccoTaratura(3)) return ESITO_TRASFERIMENTO;
        }
        ++n;
    }
}

// The low-rpm watchdog of step 6: 0 to go on, else code 2.
int32_t MinimoSorveglianza() {
    // Each good reading reloads the counter to 10. Low readings then take it down to -1, so eleven
    // in a row are tolerated and the twelfth gives the code. Block 1 must have been read just
    // before the call.
    const int32_t giri = ValoreTaratura(1, 32);
    if (giri != 0 && giri >= Parametri.RpmMinimi) ContatoreRpmTaratura = 10;
    else if (ContatoreRpmTaratura < 0) return ESITO_GIRI_BASSI;
    else --ContatoreRpmTaratura;
    return ESITO_FATTO;
}

// Phases 1 to 5 of step 6: back to idle, settle, tare block 2 value 6 until
// the petrol time on gas matches TBenzMin. `limitato` tells that the last
// correction was cut by the correction limit.
int32_t MinimoCorrezione(bool& limitato) {
    auto& v = Vista();
    const ParametriTaratura& P = Parametri;
    limitato = false;
    MostraAvanzamento();
    v.VisualizzaTempiCampionamentoGas(0, false);
    v.VisualizzaTempiCampionamentoBenzina(0, false);
    // When all cylinders are tared together the engine comes off gas for the return to idle; value
    // 0 goes back to 3 just before the correction cycles.
    if (P.AttivaTuttiCil != 0) {
        if (!LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        if (ValoreTaratura(2, 0) == 3) {
            ValoreTaratura(2, 0) = 0;
            if (!ScriviBloccoTaratura(2, 0x10)) return ESITO_TRASFERIMENTO;
        }
    }

    // Back to idle.
    double fine = 0;
    for (;;) {
        if (GasStop()) return ESITO_STOP;
        if (!LeggiBloccoTaratura(1) || !LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        if (!(ValoreTaratura(1, 37) & 1)) return ESITO_MOTORE_FERMO;
        v.LampeggioInTaratura(false);
        v.LblCalMsg(VoceTune(28));
        const int32_t giri = ValoreTaratura(1, 32);
        const double adesso = ModGlobFunct::LeggiMicrosecondi();
        // `fine` set here is the end of the settling loop below. With `RpmMassimo` at 0 there is
        // no descent to wait for: the first reading leaves the loop, whatever the rpm, and no
        // settling time is added.
        if (giri < P.RpmRitornoMinimo) {
            fine = P.RpmMassimo != 0 ? adesso + P.AttesaRitornoMinimoMs * 1000.0 : adesso;
            break;
        }
        if (P.RpmMassimo == 0) {
            fine = adesso;
            break;
        }
        v.LblCalMsg(VoceTune(28) + "\r\n" + Conv::CStr(giri) + " < " + Conv::CStr(P.RpmRitornoMinimo));
    }

    // Idle settling.
    for (;;) {
        if (GasStop()) return ESITO_STOP;
        if (!LeggiBloccoTaratura(1) || !LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        if (!(ValoreTaratura(1, 37) & 1)) return ESITO_MOTORE_FERMO;
        if (const int32_t c = MinimoSorveglianza()) return c;
        // With all cylinders together value 0 is expected to be 0 here, since it was cleared
        // above, so only the other mode treats it as an error.
        if (ValoreTaratura(2, 0) == 0 && P.AttivaTuttiCil == 0) return ESITO_CARBURANTE;
        if (ModGlobFunct::LeggiMicrosecondi() > fine) break;
        v.LampeggioInTaratura(false);
        v.LblCalMsg(VoceTune(28) + "\r\n\r\n" + VoceTune(8) + SecondiRimanenti(fine));
        ModGlobFunct::AttendiMicrosecondi(10'000);
    }

    // Correction cycles.
    v.LampeggioInTaratura(true);
    v.VisualizzaTempiCampionamentoBenzina(TBenzMin, false);
    ScriviLog("Tara al minimo");
    int32_t i = 0, j = 0, k = 0, m = 0, giri = 0;
    int64_t somma = 0, sommaPressione = 0, campioniPressione = 0;
    TGasCil = 0;
    PressioneGasTaratura = CampioniPressioneTaratura = 0;
    fine = ModGlobFunct::LeggiMicrosecondi() + P.AttesaCorrMinimoMs * 1000.0;
    if (P.AttivaTuttiCil != 0) {
        if (!LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        if (ValoreTaratura(2, 0) == 0) {
            ValoreTaratura(2, 0) = 3;
            if (!ScriviBloccoTaratura(2, 0x10)) return ESITO_TRASFERIMENTO;
        }
    }
    for (;;) {
        if (GasStop()) return ESITO_STOP;
        if (!LeggiBloccoTaratura(1) || !LeggiBloccoTaratura(2)) return ESITO_TRASFERIMENTO;
        GasMostraCorrezione();
        if (!(ValoreTaratura(1, 37) & 1)) return ESITO_MOTORE_FERMO;
        if (const int32_t c = MinimoSorveglianza()) return c;
        giri = ValoreTaratura(1, 32);
        double pausa = 10'000;
        if (ModGlobFunct::LeggiMicrosecondi() > fine) {
            m = CalcolaMediaCilindriAttivi(TabellaBlocchi[1].Valori, TabellaBlocchi[3].Valori);
            somma += m;
            ++k;
            // Pressure is summed on the same samples as the injection time, so both means describe
            // the same stretch of idling.
            sommaPressione += ValoreTaratura(1, 33);
            ++campioniPressione;
            TGasCil = static_cast<int32_t>(std::clamp<int64_t>(somma, INT32_MIN, INT32_MAX));
            v.VisualizzaTempiCampionamentoGas(m, true);
            v.LblCalMsg(VoceTune(19) + "\r\n\r\n" + VoceTune(20));
            ScriviRigaCampione(k, m, giri);
            pausa = P.FreqCampioniCorrMinimoMs * 1000.0;
        } else {
            v.LblCalMsg(VoceTune(19) + "\r\n\r\n" + VoceTune(8) + SecondiRimanenti(fine));
        }
        ModGlobFunct::AttendiMicrosecondi(pausa);
        if (k <= P.NumCampioniCorrMinimo) continue;

        // End of a cycle: its means are kept until the next cycle completes,
        // so a limited correction still leaves the idle time and pressure of
        // the last complete cycle for the map rewrite and the centring.
        fine = ModGlobFunct::LeggiMicrosecondi() + P.AttesaCorrMinimoMs * 1000.0;
        TGasCil = MediaArrotondata(somma, k);
        PressioneGasTaratura = MediaArrotondata(sommaPressione, campioniPressione);
        CampioniPressioneTaratura = static_cast<int32_t>(campioniPressione);
        // The sums restart here for either outcome, while `k` is cleared separately on each path
        // that goes on to another cycle.
        somma = sommaPressione = campioniPressione = 0;
        v.VisualizzaTempiCampionamentoGas(TGasCil, false);
        const int64_t deviazione = static_cast<int64_t>(TGasCil) - TBenzMin;
        const double tolleranza = P.TolleranzaCorrezioneMinimo / 100.0 * TGasCil;
        if (tolleranza >= static_cast<double>(std::llabs(deviazione))) {
            ++j;
            if (j >= P.CicliInTolleranzaMinimo) return ESITO_FATTO;
            k = 0;
            continue;
        }
        j = 0;
        // Counts only cycles out of tolerance and is raised before the test: with a limit of 5,
        // the sixth such cycle ends the step without a further correction.
        ++i;
        if (i > P.MaxCicliNonInTolleranzaMinimo) return ESITO_TOLLERANZA;
        int64_t c = PassoCorrezione(P.StepCorrezioneMinimo, deviazione, P.MassimaCorrezioneMinimoUs);
        if (ValoreTaratura(2, 6) + c < 0 && (ModMain::MatSoglie[15] & 0x04)) c = -static_cast<int64_t>(ValoreTaratura(2, 6));
        if (!LimitaPassoCorrezione(c, TabellaBlocchi[1].Valori, TabellaBlocchi[3].Valori, ModMain::UnitaRpmBlocco3)) limitato = true;
        if (const int32_t e = GasApplicaCorrezione(c)) return e;
        // Replaces the end time set at the top of the cycle, so that the settling is counted from
        // after the write and not from before it.
        fine = ModGlobFunct::LeggiMicrosecondi() + P.AttesaCorrInjMs * 1000.0;
        // The mean is set aside because `TGasCil` is zeroed for the next cycle. A limited
        // correction ends the step here and puts it back, as the confirmation text and the map
        // rewrite still need it.
        const int32_t tGasCiclo = TGasCil;
        TGasCil = 0;
        ScriviLog("#" + Conv::CStr(static_cast<int64_t>(Conv::ArrotondaPari(ModGlobFunct::LeggiMicrosecondi() / 1000.0))) +
                  "#0#" + Conv::CStr(m) + "#" + Conv::CStr(TBenzMin) + "#" + Conv::CStr(TBenzMax) + "#0#" +
                  Conv::CStr(giri) + "#" + Conv::CStr(ValoreTaratura(2, 6)));
        if (limitato) {
            TGasCil = tGasCiclo;
            return ESITO_FATTO;
        }
        // The correction has changed, so a pressure mean taken under the old one is dropped until
        // a new cycle completes.
        PressioneGasTaratura = CampioniPressioneTaratura = 0;
        k = 0;
    }
}

// The order matters: tare, save what will be overwritten, ask for confirmation, then rewrite. Up
// to the confirmation a stop or a failed read still leaves the map as it was; a nonzero code from
// any stage ends the step at once.
int32_t TaraAlMinimoCorpo() {
    auto& v = Vista();
    bool limitato = false;
    if (const int32_t c = MinimoCorrezione(limitato)) return c;
    // What the map rewrite will replace, read while it is still the ECU's.
    if (const int32_t c = SalvaMappaTaratura()) return c;

    // Result and confirmation.
    v.VisualizzaTempiCampionamentoGas(TGasCil, false);
    v.VisualizzaTempiCampionamentoBenzina(TBenzMin, false);
    GasMostraCorrezione();
    std::string testo;
    // Without a valid injector type no sum can exceed this, so the warning on the injector's limit
    // stays off.
    int64_t limiteIniettore = INT64_MAX;
    const auto& tipi = ModBlck::TipiIniettori;
    if (TipoIniettoreTaratura >= 0 && static_cast<size_t>(TipoIniettoreTaratura) < tipi.size())
        limiteIniettore = tipi[static_cast<size_t>(TipoIniettoreTaratura)].Valore5; // line 7 of the type
    const int32_t corr = ValoreTaratura(2, 6);
    const std::string sep = ModGlobFunct::SeparatoreDecimale.empty() ? "." : ModGlobFunct::SeparatoreDecimale;
    const std::string unita = "(" + Conv::NumeroGenerale(static_cast<double>(corr) / (ModMain::UnitaRpmBlocco3 ? ModMain::UnitaRpmBlocco3 : 1), sep[0]) + ") ";
    // The two warnings exclude each other, and the injector's limit comes first. Both only add
    // text: the technician can still confirm.
    if (static_cast<int64_t>(corr) + TGasCil > limiteIniettore) testo = unita + VoceTune(30) + "\r\n\r\n";
    else if (limitato) testo = unita + VoceTune(31) + "\r\n\r\n";
    testo += VoceTune(32) + "\r\n\r\n" + VoceTune(45) + " <" + v.CmdCalOkCaption() + ">";
    v.LblCalMsg(testo);
    v.LblCalStep(ModMain::TestoVoce(44) + " " + Conv::CStr(PercentualePasso(PassoTaratura + 1)) + " %");
    v.PRG_Avanzamento(6.0f);
    v.CmdCalOkAbilitato(true);
    // Cleared before the wait so that an OK left from an earlier step does not confirm this one.
    OkTaratura = 0;
    for (;;) {
        // Tested before the OK, so a stop wins when both are set in the same round.
        if (GasStop()) {
            v.CmdCalOkAbilitato(false);
            return ESITO_STOP;
        }
        if (OkTaratura) break;
        // Block 1 is still read during the wait, so a lost link ends the step here and not in the
        // middle of the map rewrite.
        if (!LeggiBloccoTaratura(1)) {
            v.CmdCalOkAbilitato(false);
            return ESITO_TRASFERIMENTO;
        }
        ModGlobFunct::AttendiMicrosecondi(50'000);
    }
    v.CmdCalOkAbilitato(false);
    // Confirmed: the map rewrite and the closing writes run to their end. A
    // stop in the middle would leave half of them in the ECU.
    v.CmdCalCancelAbilitato(false);
    // The run's result: the technician's writes.
    const ModBlck::ScrittureDellaProcedura risultato(false);
    if (const int32_t c = RiscriviMappaTaratura()) return c;
    return ScrittureFinaliTaratura();
}

} // namespace

void TaraIniettori(int32_t& codice) { codice = TaraIniettoriCorpo(); }

void TaraAlMinimo(int32_t& codice) { codice = TaraAlMinimoCorpo(); }

} // namespace MDIFrm
