#pragma once
// Every question the program asks, with its buttons, its safe answer (the one
// that writes nothing to an ECU and leaves every file and record as it is,
// given by Esc, the close box and the program's end) and its default (Enter).
// A question that confirms what the user has just asked for presses its
// confirming button on Enter; one the program raises by itself has its safe
// answer as its default too.
#include "platform/Dialoghi.h"

namespace Domande {

using Piattaforma::Domanda;
using P = Piattaforma::PulsantiMessaggio;
using R = Piattaforma::RispostaMessaggio;

// Quit the program? (Esc on the home page.)
inline constexpr Domanda Uscita{P::SiNo, R::No, R::Si};
// Replace the archive configuration of this name?
inline constexpr Domanda SostituzioneArchivio{P::OkAnnulla, R::Annulla, R::Ok};
// Delete this archive configuration?
inline constexpr Domanda EliminazioneArchivio{P::SiNo, R::No, R::Si};
// One value for every cell of the direct-injection advance row?
inline constexpr Domanda RigaAnticipo{P::SiNo, R::No, R::Si};
// Change the injector type with the engine running?
inline constexpr Domanda IniettoriMotoreAcceso{P::SiNo, R::No, R::Si};
// Load the configuration of the system chosen (or of the fuel system)?
inline constexpr Domanda ConfigurazioneSistema{P::OkAnnulla, R::Annulla, R::Ok};
// A new fuel type: Yes goes on to a configuration load, No writes the fuel
// bit alone; Cancel leaves the ECU as it is.
inline constexpr Domanda TipoAlimentazione{P::SiNoAnnulla, R::Annulla, R::Si};
// Change the gas dead time?
inline constexpr Domanda TempoMortoGas{P::SiNo, R::No, R::Si};
// Reset the map to the configuration's?
inline constexpr Domanda AzzeramentoMappa{P::SiNo, R::No, R::Si};
// The axis editor: the default axes, and one column of the grid rescaled.
inline constexpr Domanda AssiPredefiniti{P::SiNo, R::No, R::Si};
inline constexpr Domanda ScalaAsse{P::SiNo, R::No, R::Si};
// A trace saved under a name whose configuration file exists without it:
// the program found it, so Enter replaces nothing.
inline constexpr Domanda ConfigurazioneTracciaDaSostituire{P::SiNo, R::No, R::No};
// A cut calibration's record, at a connect or at Start. Yes keeps it for
// later (noted in it), No closes it; Cancel leaves it byte for byte as it
// was, and the question comes again.
inline constexpr Domanda RegistroTaratura{P::SiNoAnnulla, R::Annulla, R::Annulla};
// The record of an earlier version: Yes writes the saved settings back, No
// closes it; Cancel writes nothing and leaves the record as it was.
inline constexpr Domanda RegistroTaraturaPrecedente{P::SiNoAnnulla, R::Annulla, R::Annulla};

struct Voce {
    const char* nome;
    Domanda domanda;
    // Raised by the program, not asked for by the user: Enter gives the safe answer.
    bool dalProgramma;
};

inline constexpr Voce Tutte[] = {
    {"Uscita", Uscita, false},
    {"SostituzioneArchivio", SostituzioneArchivio, false},
    {"EliminazioneArchivio", EliminazioneArchivio, false},
    {"RigaAnticipo", RigaAnticipo, false},
    {"IniettoriMotoreAcceso", IniettoriMotoreAcceso, false},
    {"ConfigurazioneSistema", ConfigurazioneSistema, false},
    {"TipoAlimentazione", TipoAlimentazione, false},
    {"TempoMortoGas", TempoMortoGas, false},
    {"AzzeramentoMappa", AzzeramentoMappa, false},
    {"AssiPredefiniti", AssiPredefiniti, false},
    {"ScalaAsse", ScalaAsse, false},
    {"ConfigurazioneTracciaDaSostituire", ConfigurazioneTracciaDaSostituire, true},
    {"RegistroTaratura", RegistroTaratura, true},
    {"RegistroTaraturaPrecedente", RegistroTaraturaPrecedente, true},
    {"SostituzioneFile", Piattaforma::DomandaSostituzioneFile, true},
};

} // namespace Domande
