// The switchover temperature (block 3, then table 9, whose last value is the
// temperature + 1) on an ECU that keeps that temperature at 23 at least (a
// bound of its own), the real program over the serial line, the relay and the
// standalone simulated ECU (`UccisioneSimulata`). Sent as 20, block 3 holds
// 23: the read that checks block 3 runs right after it, so table 9 goes out
// with 24, and the box names block 3 as kept otherwise than asked.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTramaDelCambio.h"
#include "e2e/UccisioneSimulata.h"

namespace TemperaturaTrattenutaProva {

using namespace UccisioneSimulata;

// Block 3's value 2, the switchover temperature: before the change (above
// the ECU's bound, so that a write back of it holds), as sent, as the ECU keeps it.
constexpr int32_t Iniziale = 25, Inviata = 20, Tenuta = 23;

class TemperaturaTrattenuta : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Avvia({"Minimo=3,2," + std::to_string(Tenuta)}));
        std::vector<int32_t> b3 = Ecu().blocchi.at(3);
        b3.at(2) = Iniziale;
        ScriviBlocco(3, b3);
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        // The temperature chosen, as the switchover page stages it: on, and its value.
        Ritocco = [] { ModBlck::ModificheBlocco3 = {{0x04, 33, 0x04}, {Inviata, 2, 0}}; };
        BoxDellaRiga = {Testo(1095) + "\r\n" + Testo(1010) + " 3"};
    }
    void TearDown() override { Ferma(); }

    static constexpr int32_t Codice = REQ_WRITE_SWITCH_TEMP;
};

// Run whole: block 3 holds 23, table 9 went out with 24 (the ECU keeps no
// bound there, so it holds what was sent), memory holds what the ECU holds,
// one box names block 3, no record stays.
TEST_F(TemperaturaTrattenuta, LaTabellaSegueLaTemperaturaTenuta) {
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine prima = Ecu();
    ASSERT_EQ(prima.blocchi.at(3).at(2), Iniziale);
    ASSERT_NO_FATAL_FAILURE(Esegui(u, Codice, -1, prima));
    EXPECT_EQ(Box(), BoxDellaRiga);
    const Immagine dopo = Ecu();
    EXPECT_EQ(dopo.blocchi.at(3).at(2), Tenuta);
    EXPECT_EQ(dopo.blocchi.at(9).back(), Tenuta + 1);
    EXPECT_EQ(TabellaBlocchi.at(3).Valori, dopo.blocchi.at(3));
    EXPECT_EQ(TabellaBlocchi.at(9).Valori, dopo.blocchi.at(9));
    EXPECT_EQ(u.SulDisco(), Registri{});
}

} // namespace TemperaturaTrattenutaProva
