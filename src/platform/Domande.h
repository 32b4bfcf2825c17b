#pragma once
// Every question the program asks, with its buttons, its safe answer (the one
// that writes nothing to an ECU and leaves every file and record as it is,
// given by Esc, the close box and the program's end) and its default (Enter).
// A question that confirms what the user has just asked for presses its
// confirming button on Enter; one the program raises by itself has its safe
// answer as its default too. A box with a choice can be made only here, so
// the catalogue's test sees every question the program has.
#include <cstddef>
#include <iterator>
#include <string_view>

#include "platform/Dialoghi.h"

namespace Domande {

using Piattaforma::Domanda;

struct Catalogo {
    using P = Piattaforma::PulsantiMessaggio;
    using R = Piattaforma::RispostaMessaggio;

    struct Voce {
        const char* nome;
        Domanda domanda;
        // Raised by the program, not asked for by the user: Enter gives the safe answer.
        bool dalProgramma;
    };

    static constexpr Voce Tutte[] = {
        // Quit the program? (Esc on the home page.)
        {"Uscita", {P::SiNo, R::No, R::Si}, false},
        // Replace the archive configuration of this name?
        {"SostituzioneArchivio", {P::OkAnnulla, R::Annulla, R::Ok}, false},
        // Delete this archive configuration?
        {"EliminazioneArchivio", {P::SiNo, R::No, R::Si}, false},
        // One value for every cell of the direct-injection advance row?
        {"RigaAnticipo", {P::SiNo, R::No, R::Si}, false},
        // Change the injector type with the engine running?
        {"IniettoriMotoreAcceso", {P::SiNo, R::No, R::Si}, false},
        // Load the configuration of the system chosen (or of the fuel system)?
        {"ConfigurazioneSistema", {P::OkAnnulla, R::Annulla, R::Ok}, false},
        // A new fuel type: Yes goes on to a configuration load, No writes the
        // fuel bit alone; Cancel leaves the ECU as it is.
        {"TipoAlimentazione", {P::SiNoAnnulla, R::Annulla, R::Si}, false},
        // Change the gas dead time?
        {"TempoMortoGas", {P::SiNo, R::No, R::Si}, false},
        // Reset the map to the configuration's?
        {"AzzeramentoMappa", {P::SiNo, R::No, R::Si}, false},
        // The axis editor: the default axes, and one column of the grid rescaled.
        {"AssiPredefiniti", {P::SiNo, R::No, R::Si}, false},
        {"ScalaAsse", {P::SiNo, R::No, R::Si}, false},
        // A trace saved under a name whose configuration file exists without
        // it: the program found it, so Enter replaces nothing.
        {"ConfigurazioneTracciaDaSostituire", {P::SiNo, R::No, R::No}, true},
        // A cut calibration's record, at a connect or at Start. Yes keeps it
        // for later (noted in it), No closes it; Cancel leaves it byte for
        // byte as it was, and the question comes again.
        {"RegistroTaratura", {P::SiNoAnnulla, R::Annulla, R::Annulla}, true},
        // The record of an earlier version: Yes writes the saved settings
        // back, No closes it; Cancel writes nothing and leaves the record as it was.
        {"RegistroTaraturaPrecedente", {P::SiNoAnnulla, R::Annulla, R::Annulla}, true},
        // The save dialog's question before it replaces a file: nothing is
        // replaced unless the user says Yes.
        {"SostituzioneFile", {P::SiNo, R::No, R::No}, true},
    };

    // The question of this name; a name not in the catalogue does not compile.
    static consteval Domanda Di(std::string_view nome) {
        for (const Voce& v : Tutte)
            if (nome == v.nome) return v.domanda;
        NonInCatalogo();
        return P::Ok;
    }

    static consteval bool NomiDistinti() {
        for (std::size_t i = 0; i < std::size(Tutte); ++i)
            for (std::size_t j = i + 1; j < std::size(Tutte); ++j)
                if (std::string_view(Tutte[i].nome) == Tutte[j].nome) return false;
        return true;
    }

private:
    // Not constant: reached while compiling, it stops the compiler.
    static void NonInCatalogo() {}
};
static_assert(Catalogo::NomiDistinti(), "two questions of one name");

inline constexpr const auto& Tutte = Catalogo::Tutte;

inline constexpr Domanda Uscita = Catalogo::Di("Uscita");
inline constexpr Domanda SostituzioneArchivio = Catalogo::Di("SostituzioneArchivio");
inline constexpr Domanda EliminazioneArchivio = Catalogo::Di("EliminazioneArchivio");
inline constexpr Domanda RigaAnticipo = Catalogo::Di("RigaAnticipo");
inline constexpr Domanda IniettoriMotoreAcceso = Catalogo::Di("IniettoriMotoreAcceso");
inline constexpr Domanda ConfigurazioneSistema = Catalogo::Di("ConfigurazioneSistema");
inline constexpr Domanda TipoAlimentazione = Catalogo::Di("TipoAlimentazione");
inline constexpr Domanda TempoMortoGas = Catalogo::Di("TempoMortoGas");
inline constexpr Domanda AzzeramentoMappa = Catalogo::Di("AzzeramentoMappa");
inline constexpr Domanda AssiPredefiniti = Catalogo::Di("AssiPredefiniti");
inline constexpr Domanda ScalaAsse = Catalogo::Di("ScalaAsse");
inline constexpr Domanda ConfigurazioneTracciaDaSostituire = Catalogo::Di("ConfigurazioneTracciaDaSostituire");
inline constexpr Domanda RegistroTaratura = Catalogo::Di("RegistroTaratura");
inline constexpr Domanda RegistroTaraturaPrecedente = Catalogo::Di("RegistroTaraturaPrecedente");
inline constexpr Domanda SostituzioneFile = Catalogo::Di("SostituzioneFile");

} // namespace Domande
