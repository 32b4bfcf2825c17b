// The records of one ECU that wait, and the requests that come after them:
// one made from a page the restore changed is not made, said in a box of its
// own, and the page shows the ECU. On a serial line, the simulated ECU
// behind a relay.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckTrame.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"

namespace RegistriInAttesaProva {

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ScritturaTagliataComune::TemperaturaDiCommutazione;
using ScritturaTagliataComune::TemperaturaMostrata;

// What a restore's box says: the settings put back.
constexpr int16_t VoceModificaRipristinata = 1052;
// The switchover temperature's name in a restore's box.
constexpr int16_t VoceTemperatura = 1058;
// The request made from the page was not made.
constexpr int16_t VoceRichiestaNonFatta = 1090;

class RegistriInAttesa : public ScritturaTagliataComune::Tagliata<::testing::Test> {
protected:
    // The switchover temperature one step along its list, picked as the
    // technician picks it: its write asked.
    void TemperaturaScelta() {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        TemperaturaDiCommutazione(f);
    }
    // That step, and the request let end; the boxes recorded are its own.
    void TemperaturaUnPasso() {
        ASSERT_NO_FATAL_FAILURE(TemperaturaScelta());
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
    }
    // The replies to each of `comandi` passed on to the program so far.
    std::vector<int32_t> Passate(const std::vector<uint8_t>& comandi) const {
        std::vector<int32_t> n;
        for (const uint8_t c : comandi) n.push_back(relay->Passate(c));
        return n;
    }
};

// The switchover temperature cut and kept (block 3 in the ECU, the
// compensation table refused, and the writing back), then a step further on
// the same page: block 3 is put back, the step (made on the temperature the
// page showed) is not made and a box of its own says so, and the page shows
// the ECU's temperature. The next step from there is made.
TEST_F(RegistriInAttesa, TemperaturaSullaPaginaCheIlRipristinoCambia) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    const Immagine prima = SuLinea();
    const std::string mostrata = TemperaturaMostrata();
    ecuB->RifiutaScritture(0xFD, 1, 0);
    ASSERT_NO_FATAL_FAILURE(TemperaturaUnPasso());
    ecuB->RifiutaScritture(0);
    ASSERT_EQ(Box(), Voce({1066, 1078}));
    const Immagine mista = SuLinea();
    ASSERT_NE(mista.blocchi.at(3), prima.blocchi.at(3));
    ASSERT_NE(TemperaturaMostrata(), mostrata);

    const std::vector<int32_t> inizio = Passate({CMD_WRITE_BLK3, CMD_WRITE_BLK9});
    ASSERT_NO_FATAL_FAILURE(TemperaturaUnPasso());
    EXPECT_EQ(Box(), (std::vector<std::string>{Ripristinata(VoceTemperatura, {VoceModificaRipristinata}),
                                               ModMain::VoceLingua(VoceRichiestaNonFatta).toStdString()}))
        << TestiBox();
    EXPECT_EQ(Passate({CMD_WRITE_BLK3, CMD_WRITE_BLK9}), (std::vector<int32_t>{inizio[0] + 1, inizio[1]}))
        << "block 3 written back, nothing of the step sent";
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(TemperaturaMostrata(), mostrata);
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());

    ASSERT_NO_FATAL_FAILURE(TemperaturaUnPasso());
    EXPECT_TRUE(Box().empty()) << TestiBox();
    EXPECT_EQ(SuLinea().blocchi.at(3), mista.blocchi.at(3)) << "one step from the temperature before";
    EXPECT_NE(TemperaturaMostrata(), mostrata);
}

} // namespace RegistriInAttesaProva
