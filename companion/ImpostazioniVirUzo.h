#pragma once
// VirUzo.ini, the companion's own settings (next to the program):
//   Modo=simulata | seriale      who answers: the simulated ECU or a real adapter;
//                                any other value, or none, chooses no ECU
//   Baud=19200                   serial speed (8N1, raw)
//   ComSimulata=0                COM number on which the simulated ECU answers
//   AttesaEcuMs=150              ECU wait until the program sets its own
//   COM<n>=/dev/ttyUSB0          device of COM number n (0 = the USB entry); a
//                                number not listed means the device its name rule
//                                gives (src/link/NumeriCom.h), unless listed for another
//   Centralina=, Hardware=, Obd...=, Mem10=   what the simulated ECU plays (sim/ScenarioSimulato.h)
// Lines are read as RigheVirUzo.h says (";" and section lines ignored).
#include <cstdint>
#include <map>
#include <string>

#include "ScenarioSimulato.h"
#include "../src/link/RigheVirUzo.h"

struct ImpostazioniVirUzo {
    // False when the file is there but cannot be read (too large, a folder,
    // unreadable): no mode is chosen then.
    bool leggibile = true;
    // Who answers (RigheVirUzo::ModoScelto): a file that is there but holds no
    // valid Modo line chooses no ECU; a missing one keeps the simulated ECU.
    RigheVirUzo::Modo modo = RigheVirUzo::Modo::Simulata;
    int32_t baud = 19200;
    int32_t comSimulata = 0;
    int32_t attesaEcuMs = 150;
    std::map<int32_t, std::string> dispositivi;
    Simulazione::ScenarioSimulato scenario;
};

// Device of a COM number: the one VirUzo.ini lists, else the one the name rule
// gives when no listed number names that device; empty when none.
std::string DispositivoDiCom(const ImpostazioniVirUzo& imp, int32_t com);

ImpostazioniVirUzo LeggiImpostazioniVirUzo(const std::string& percorso);
