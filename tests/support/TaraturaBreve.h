#pragma once
// A calibration settings file whose waits and sample counts are short, so
// that a whole run against the simulated ECU takes seconds.
#include <string>
#include <vector>

namespace SupportoTest {

inline std::vector<std::string> ParametriTaraturaBrevi() {
    return {"TEMP taratura=20", "Rpm minimi=400", "Attesa minimo ms=300", "Num Campioni minimo=3",
            "Freq Campioni minimo ms=20", "Rpm Massimo=2500", "DeltaVisualizzazioneRPMMax=200",
            "Attesa massimo ms=300", "Num Campioni massimo=2", "Freq Campioni massimo ms=20",
            "Prima attesa ms=100", "Attesa corr inj ms=100", "Num Campioni corr inj=2",
            "Freq Campioni corr inj ms=20", "Cicli in tolleranza inj=1", "Max cicli non in tolleranza inj=10",
            "Tolleranza in correzione inj %=2", "Step di Correzione inj %=50", "Massima correzione inj us=500",
            "Rpm ritorno minimo=1200", "Attesa ritorno minimo ms=100", "Attesa corr minimo ms=100",
            "Num Campioni corr minimo=2", "Freq Campioni corr minimo ms=20", "Cicli in tolleranza minimo=1",
            "Max cicli non in tolleranza minimo=10", "Tolleranza in correzine minimo %=2",
            "Step di Correzione minimo %=50", "Massima correzione minimo us=500"};
}

// The same as the text of lng/ParaTun.txt.
inline std::string TestoTaraturaBreve() {
    std::string p;
    for (const auto& r : ParametriTaraturaBrevi()) p += r + "\r\n";
    return p;
}

} // namespace SupportoTest
