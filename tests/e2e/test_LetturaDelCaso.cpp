// A case's own read of the ECU through the relay, while the program is
// connected, that loses a reply as a stall of a loaded machine loses it: the
// read is made again, and the program goes on as it was, with no reconnect
// asked for it. The same read beside the line reads the same ECU.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"

namespace LetturaDelCasoProva {

using ImmagineCentralina::Immagine;

class LetturaDelCaso : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

// The axes' Default the technician asks for right after such a read is
// written, and no box comes: a reconnect coming between the read and the
// change would refuse it as made on the data of the connect before.
TEST_F(LetturaDelCaso, RispostaPersaNonRifiutaIlCambioDopo) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const uint32_t falliti = ModBlck::ScambiFalliti;
    relay->MutoUnaVolta(CMD_READ_MAP);
    const Immagine prima = PerLaLinea();
    ASSERT_GT(ModBlck::ScambiFalliti, falliti) << "no reply of the read lost";

    ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::AssiPredefiniti());
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(Box(), std::vector<std::string>{});
    const Immagine dopo = SuLinea();
    EXPECT_NE(dopo.rpm, prima.rpm);
    EXPECT_EQ(dopo.rpm, ModBlck::VettoreRpm);
    EXPECT_EQ(dopo.tinj, ModBlck::VettoreTinj);
}

// The case's reads of the whole ECU beside the line find what the same
// read through the relay and the companion finds, on each of the two ECUs
// (their contents differ, so the other ECU's would not do): the channel
// reaches the ECU the relay has on the line, and the program's read
// functions decode its replies alike.
TEST_F(LetturaDelCaso, AccantoAllaLineaLaStessaCentralina) {
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    for (CentralinaSuPty* ecu : {ecuA.get(), ecuB.get()}) {
        ASSERT_NO_FATAL_FAILURE(Metti(*ecu));
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        const Immagine accanto = SuLinea(), perLaLinea = PerLaLinea();
        EXPECT_EQ(ImmagineCentralina::Differenze(perLaLinea, accanto), "");
    }
}

} // namespace LetturaDelCasoProva
