// Changes of several parts on an ECU that keeps a value of its own in every
// part (a bound: written below it, it holds the bound), the real program over
// the serial line, the relay and the standalone simulated ECU
// (`UccisioneSimulata`): the main map's "+" (a byte in each of its five
// chunks), and block 3, the threshold table and block 2 written in one row.
// Run whole, one box names what the ECU kept otherwise than asked. Killed at
// every point: committed, kept whole, the same named; otherwise undone whole,
// but for a part acknowledged whose check read had not yet agreed (its record
// still holds what was sent, the ECU its own value): that value kept and its
// part named, the rest put back.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/PaginaMappa.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "e2e/UccisioneSimulata.h"

namespace PezziTrattenutiProva {

using namespace UccisioneSimulata;

class PezziTrattenuti : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void TearDown() override { Ferma(); }

    // Request `codice` run whole, then killed at each of its points that
    // leave a record, the ECU brought back before each, then the next start.
    // `ripristinata`: the entry that says the change was put back.
    void OgniPunto(int32_t codice, const std::vector<Trattenuta>& parti, int16_t ripristinata) {
        Uccisore u(base.File("Tune"), *ecuB);
        const Immagine iniziale = Ecu();
        ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, codice, iniziale));
        const std::vector<std::string> intero = Box();
        ASSERT_EQ(intero.size(), 1u) << TestiBox();
        ASSERT_EQ(intero[0].rfind(Testo(1095), 0), 0u) << intero[0];
        {
            const Immagine dopo = Ecu();
            Immagine tenuta = dopo;
            for (const Trattenuta& t : parti) t.tieni(tenuta, iniziale);
            EXPECT_EQ(DifferenzeCambio(tenuta, dopo), "") << "a part holds what was sent";
            EXPECT_EQ(DifferenzeCambio(InMemoria(), dopo), "");
            EXPECT_EQ(u.SulDisco(), Registri{});
        }
        ASSERT_NO_FATAL_FAILURE(UccisoOgniPunto(u, codice, iniziale, parti, ripristinata, intero[0]));
    }
};

// Each chunk's first cell one step along (`Esegui`), its second written
// below the bound.
TEST_F(PezziTrattenuti, MappaOgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    std::vector<Trattenuta> parti;
    ASSERT_NO_FATAL_FAILURE(parti = AvviaMappaTrattenuta());
    OgniPunto(REQ_WRITE_MAP0, parti, 1050);
}

// Block 3's switchover temperature (25, sent 20, kept 23), the threshold
// table's byte 4 (40, sent 10, kept 30), block 2's value 9 (40, sent 10, kept
// 30).
TEST_F(PezziTrattenuti, OpzioniOgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    std::vector<Trattenuta> parti;
    ASSERT_NO_FATAL_FAILURE(parti = AvviaOpzioniTrattenute());
    OgniPunto(REQ_WRITE_BLK3_OPTIONS_BLK2, parti, 1052);
}

} // namespace PezziTrattenutiProva
