// lng/ParaTun.txt (plain or encoded) on any content, read with either value
// column.
#include "Entrate.h"
#include "platform/Dialoghi.h"
#include "calibration/ModTaratura.h"

namespace {

int EntrataParametriTaratura(const uint8_t* dati, size_t lunghezza) {
    Piattaforma::Copione::Attiva(true); // the record emptied too
    const auto prima = ModTaratura::Parametri;
    const std::string percorso = Fuzz::ScriviIngresso("lng/ParaTun.txt", dati, lunghezza);
    ModTaratura::LeggiParametriTaratura(percorso, false);
    ModTaratura::LeggiParametriTaratura(percorso, true);
    ModTaratura::Parametri = prima;
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(parametri_taratura, EntrataParametriTaratura);
