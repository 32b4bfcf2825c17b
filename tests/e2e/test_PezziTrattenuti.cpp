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
        ASSERT_NO_FATAL_FAILURE(Esegui(u, codice, -1, iniziale));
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

// The byte of each chunk the ECU bounds: before the change (above the bound,
// so that a write back of it holds), the bound, as sent.
constexpr uint8_t Iniziale = 210, Limite = 200, Inviato = 100;

// The second cell of each chunk of the main map.
std::vector<size_t> Trattenuti() {
    std::vector<size_t> b;
    size_t inizio = 0;
    for (size_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p) b.push_back(inizio + 1);
    return b;
}

// Each chunk's first cell one step along (`Esegui`), its second written
// below the bound.
TEST_F(PezziTrattenuti, MappaOgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    std::vector<std::string> scenario;
    for (const size_t i : Trattenuti())
        scenario.push_back("MinimoByte=" + std::to_string(CMD_WRITE_MAP) + "," + std::to_string(i) + "," +
                           std::to_string(Limite));
    ASSERT_NO_FATAL_FAILURE(Avvia(scenario));
    std::string mappa = ModBlck::ImmagineMappa(Ecu().mappe[0]);
    for (const size_t i : Trattenuti()) mappa[i] = static_cast<char>(Iniziale);
    size_t inizio = 0;
    for (uint16_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p)
        ScriviParte({ModBlck::GenereParte::PezzoMappa, 0, p, {}}, mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)));
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    Ritocco = [] {
        for (const size_t i : Trattenuti()) CellaMappa(ModMain::PaginaMappaK(0), static_cast<int>(i)) = Inviato;
    };
    std::vector<Trattenuta> parti;
    for (uint16_t p = 0; p < 5; ++p)
        parti.push_back({p + 1, {ModBlck::GenereParte::PezzoMappa, 0, p, {}},
                         [i = static_cast<int>(Trattenuti()[p])](Immagine& in, const Immagine&) {
                             CellaMappa(in.mappe[0], i) = Limite;
                         },
                         true});
    OgniPunto(REQ_WRITE_MAP0, parti, 1050);
}

// Block 3's switchover temperature (25, sent 20, kept 23), the threshold
// table's byte 4 (40, sent 10, kept 30), block 2's value 9 (40, sent 10, kept
// 30).
TEST_F(PezziTrattenuti, OpzioniOgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    ASSERT_NO_FATAL_FAILURE(Avvia({"Minimo=3,2,23", "Minimo=2,9,30",
                                   "MinimoByte=" + std::to_string(CMD_WRITE_SOGLIE) + ",4,30"}));
    const Immagine ecu = Ecu();
    std::vector<int32_t> b3 = ecu.blocchi.at(3), b2 = ecu.blocchi.at(2);
    b3.at(2) = 25;
    b2.at(9) = 40;
    ScriviBlocco(3, b3);
    ScriviBlocco(2, b2);
    std::string soglie(ecu.soglie.begin(), ecu.soglie.end());
    soglie[4] = 40;
    ScriviParte({ModBlck::GenereParte::Soglie, 0, 0, {}}, soglie);
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    Ritocco = [] {
        ModBlck::ModificheBlocco3 = {{20, 2, 0}};
        ModBlck::ModificheBlocco2 = {{10, 9, 0}};
        ModMain::MatSoglie[4] = 10;
        ModMain::MatSoglieModificata = ModMain::MatSoglie;
    };
    OgniPunto(REQ_WRITE_BLK3_OPTIONS_BLK2,
              {{1, {ModBlck::GenereParte::Blocco, 3, 0, {}},
                [](Immagine& in, const Immagine&) { in.blocchi.at(3).at(2) = 23; },
                false},
               {2, {ModBlck::GenereParte::Soglie, 0, 0, {}}, [](Immagine& in, const Immagine&) { in.soglie[4] = 30; }, true},
               {3, {ModBlck::GenereParte::Blocco, 2, 0, {}},
                [](Immagine& in, const Immagine&) { in.blocchi.at(2).at(9) = 30; }, true}},
              1052);
}

} // namespace PezziTrattenutiProva
