// A map change kept after a cut (its first two chunks in the ECU), then "+" on
// the map's first cell: the restore before the request writes the second
// chunk back, and the ECU refuses the first chunk's write back, so the record
// waits for the next connect. The boxes that follow must not contradict each
// other: a restore box that says the request goes ahead now, followed by one
// that says it was not made, leaves the technician not knowing whether the
// ECU holds the "+".
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckTrame.h"
#include "platform/Dialoghi.h"
#include "e2e/ScritturaTagliata.h"

namespace RipristinoNonRilettoProva {

class RipristinoNonRiletto : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

TEST_F(RipristinoNonRiletto, IBoxNonSiContraddicono) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    TieniCambioMappa();
    ASSERT_TRUE(ModMain::RegistroCambioInAttesa());
    ecuB->RifiutaScritture(0xFD, 1, 1);
    ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::PrimaCellaSu());
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    const std::vector<std::string> box = Box();
    ASSERT_FALSE(box.empty());
    const std::string avanti = ModMain::VoceLingua(1092).toStdString(),
                      nonFatta = ModMain::VoceLingua(1090).toStdString();
    bool dettoAvanti = false, dettoNonFatta = false;
    for (const std::string& b : box) {
        dettoAvanti = dettoAvanti || b.find(avanti) != std::string::npos;
        dettoNonFatta = dettoNonFatta || b.find(nonFatta) != std::string::npos;
    }
    EXPECT_FALSE(dettoAvanti && dettoNonFatta) << TestiBox();
}

} // namespace RipristinoNonRilettoProva
