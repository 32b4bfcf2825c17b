// A map change kept after a cut (its first two chunks in the ECU), then "+" on
// the map's first cell: the restore before the request writes the second
// chunk back, and the ECU refuses the first chunk's write back, so the record
// waits for the next connect. The "+" rests on values the restore put back and
// is not made: the restore's box must promise nothing of the request, the one
// after it says it was not made, and the page shows what the ECU holds.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckTrame.h"
#include "link/ModMappeDati.h"
#include "platform/Dialoghi.h"
#include "e2e/ScritturaTagliata.h"

namespace RipristinoNonRilettoProva {

class RipristinoNonRiletto : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

TEST_F(RipristinoNonRiletto, IBoxNonSiContraddicono) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro([this] { TieniCambioMappa(true); },
                                                 [this] {
                                                     ecuB->RifiutaScritture(0xFD, 1, 1);
                                                     ScritturaTagliataComune::PrimaCellaSu();
                                                     Piattaforma::Copione::Azzera();
                                                 }));
    std::vector<std::string> box = Box();
    // A connect the machine's load makes once the request has ended puts
    // the waiting record back, its box after.
    while (box.size() > 2 && box.back() == MappaRipristinata({1050})) box.pop_back();
    ASSERT_FALSE(box.empty());
    const std::string nonRiuscito = ModMain::VoceLingua(1092).toStdString(),
                      nonFatta = ModMain::VoceLingua(1090).toStdString();
    ASSERT_EQ(box.size(), 2u) << TestiBox();
    EXPECT_NE(box[0].find(nonRiuscito), std::string::npos) << TestiBox();
    EXPECT_NE(box[1].find(nonFatta), std::string::npos) << TestiBox();
    EXPECT_EQ(ModMain::PaginaMappaK(0), ModMain::PaginaEcuK(0)) << "the page does not show the ECU";
}

} // namespace RipristinoNonRilettoProva
