#pragma once
// Blocks read from the simulated ECU in process, as polling reads them. For
// the test programs that link the simulated ECU.
#include <gtest/gtest.h>
#include <string>

#include "CentralinaSimulata.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "platform/Orologio.h"

namespace SupportoTest {

// Block `b` asked of `ecu` with its request frame, its reply kept and decoded;
// false, the block untouched, when no reply comes.
inline bool LeggiBloccoSimulato(Simulazione::CentralinaSimulata& ecu, BloccoParametri& b) {
    const std::string r = ecu.Rispondi(ModGlobFunct::ConvertiHexInTesto(b.TramaRichiesta));
    if (r.empty()) return false;
    b.UltimaRisposta = r;
    ModBlck::DecodificaBlocco(r, b);
    return true;
}

// What the request engine does with a staged list: block `n` as last read,
// the list applied, the whole block written to `ecu` with `comando`; the list
// emptied. The caller reads back what it needs.
inline void ScriviBloccoSimulato(Simulazione::CentralinaSimulata& ecu, size_t n, ListaModifiche& lista,
                                 uint8_t comando) {
    BloccoParametri b = TabellaBlocchi.at(n);
    ModBlck::ApplicaModifiche(b.Valori, lista);
    std::string dati;
    ModBlck::CodificaBlocco(dati, b);
    ecu.Rispondi(ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama, comando, dati));
    lista = ModBlck::ListaVuota();
}

// `n` polling steps of 50 ms, on the simulated ECU's clock `secondi` and in real
// time: block 1 every step, block 12 every sixth, as the link timer reads them.
// Every read must be answered.
inline void InterrogaBlocchiLive(Simulazione::CentralinaSimulata& ecu, double& secondi, int n) {
    for (int i = 0; i < n; ++i) {
        secondi += 0.05;
        ModGlobFunct::AttendiMicrosecondi(50'000);
        for (size_t b : {size_t(1), size_t(12)}) {
            if (b == 12 && i % 6 != 5) continue;
            ASSERT_TRUE(LeggiBloccoSimulato(ecu, TabellaBlocchi.at(b)));
        }
    }
}

// The same steps on a clock that all but stands: each moves the program's
// clock by 50 ms (Piattaforma::AvanzaOrologio) and lets pending events run
// once, so what the program times (a recording's samples) lies 50 ms apart
// however long the machine takes over a step.
inline void InterrogaBlocchiLiveAPassi(Simulazione::CentralinaSimulata& ecu, double& secondi, int n) {
    const double prima = Piattaforma::AcceleratoreOrologio();
    Piattaforma::ImpostaAcceleratoreOrologio(1e-9);
    for (int i = 0; i < n; ++i) {
        secondi += 0.05;
        Piattaforma::AvanzaOrologio(50'000);
        ModGlobFunct::AttendiMicrosecondi(0);
        for (size_t b : {size_t(1), size_t(12)}) {
            if (b == 12 && i % 6 != 5) continue;
            ASSERT_TRUE(LeggiBloccoSimulato(ecu, TabellaBlocchi.at(b)));
        }
    }
    Piattaforma::ImpostaAcceleratoreOrologio(prima);
}

} // namespace SupportoTest
