// The main map's "+" on an ECU that keeps a byte of its own in every chunk
// (a bound on the chunk's second cell: written 100, it holds 200), the real
// program over the serial line, the relay and the standalone simulated ECU
// (`UccisioneSimulata`). Run whole, the box names the map as kept otherwise
// than asked. Killed at every point: committed, kept whole, the map named
// again; otherwise undone whole, but for a chunk acknowledged
// whose check read had not yet agreed (its record still holds the 100 sent,
// the ECU its 200): that byte kept and its chunk named, the rest put back.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/PaginaMappa.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "e2e/UccisioneSimulata.h"

namespace PezziTrattenutiProva {

using namespace UccisioneSimulata;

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

class PezziTrattenuti : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        std::vector<std::string> scenario;
        for (const size_t i : Trattenuti())
            scenario.push_back("MinimoByte=" + std::to_string(CMD_WRITE_MAP) + "," + std::to_string(i) + "," +
                               std::to_string(Limite));
        ASSERT_NO_FATAL_FAILURE(Avvia(scenario));
        std::string mappa = ModBlck::ImmagineMappa(Ecu().mappe[0]);
        for (const size_t i : Trattenuti()) mappa[i] = static_cast<char>(Iniziale);
        size_t inizio = 0;
        for (uint16_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p)
            ScriviParte({ModBlck::GenereParte::PezzoMappa, 0, p, {}},
                        mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)));
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        Ritocco = [] {
            for (const size_t i : Trattenuti()) CellaMappa(ModMain::PaginaMappaK(0), static_cast<int>(i)) = Inviato;
        };
    }
    void TearDown() override { Ferma(); }
};

TEST_F(PezziTrattenuti, OgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    constexpr int32_t Codice = REQ_WRITE_MAP0;
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine iniziale = Ecu();
    ASSERT_EQ(static_cast<uint8_t>(ModBlck::ImmagineMappa(iniziale.mappe[0])[Trattenuti()[0]]), Iniziale);
    ASSERT_NO_FATAL_FAILURE(Esegui(u, Codice, -1, iniziale));
    const std::vector<std::string> intero = Box();
    ASSERT_EQ(intero.size(), 1u) << TestiBox();
    // The map named once, however many of its chunks.
    ASSERT_EQ(intero[0], Testo(1095) + "\r\n" + Testo(882));
    {
        const Immagine dopo = Ecu();
        for (const size_t i : Trattenuti())
            EXPECT_EQ(static_cast<uint8_t>(ModBlck::ImmagineMappa(dopo.mappe[0])[i]), Limite) << "byte " << i;
        EXPECT_EQ(DifferenzeCambio(InMemoria(), dopo), "");
        EXPECT_EQ(u.SulDisco(), Registri{});
    }
    const std::vector<Evento> eventi = u.Eventi();
    std::string elenco;
    for (const Evento& e : eventi)
        elenco += e.Nome() + " [" + Forma(e.registri) + " in " + std::to_string(e.entrate) + "]\n";
    SCOPED_TRACE("the points:\n" + elenco);

    const std::string testa = Testa(Codice);
    for (size_t n = 0; n < eventi.size(); ++n) {
        if (eventi[n].registri.empty()) continue;
        SCOPED_TRACE("killed " + eventi[n].Nome());
        ASSERT_NO_FATAL_FAILURE(Riporta(iniziale));
        const Immagine prima = Ecu();
        const Evento e = Uccidi(u, Codice, static_cast<int>(n), prima);
        SCOPED_TRACE("reached " + e.Nome());
        const Immagine uccisa = Ecu();
        ASSERT_NO_FATAL_FAILURE(Riavvia(u, e.registri));
        const std::vector<std::string> box = Box();
        const Immagine dopo = Ecu();
        EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
        EXPECT_EQ(DifferenzeCambio(InMemoria(), dopo), "") << "memory is not the ECU after the restore";
        if (Confermato(e.registri)) {
            EXPECT_EQ(box, std::vector<std::string>{testa + Testo(1074) + "\r\n\r\n" + intero[0]});
            EXPECT_EQ(DifferenzeCambio(uccisa, dopo), "") << "a committed change undone";
            continue;
        }
        // A chunk acknowledged, its check read not yet agreed (the table, the
        // sixth frame, the ECU keeps as sent).
        if (e.entrate == e.trama && e.trama <= 5 && e.punto != Punto::PrimaDellaConferma &&
            e.punto != Punto::AllaFine) {
            const auto pezzo = static_cast<uint16_t>(e.trama - 1);
            Immagine atteso = prima;
            CellaMappa(atteso.mappe[0], static_cast<int>(Trattenuti()[pezzo])) = Limite;
            EXPECT_EQ(DifferenzeCambio(atteso, dopo), "") << "the kill had left:\n" << DifferenzeCambio(prima, uccisa);
            EXPECT_EQ(box, std::vector<std::string>{testa + Testo(1075) + " " + Testo(1079) + "\r\n\r\n" +
                                                    ModMain::ElencoCambiateDopo(
                                                        {{ModBlck::GenereParte::PezzoMappa, 0, pezzo, {}}})});
            continue;
        }
        EXPECT_EQ(DifferenzeCambio(prima, dopo), "") << "not as before the change; the kill had left:\n"
                                                     << DifferenzeCambio(prima, uccisa);
        const bool entrato = !DifferenzeCambio(prima, uccisa).empty();
        EXPECT_EQ(box, std::vector<std::string>{testa + Testo(entrato ? 1050 : 1098)});
    }
}

} // namespace PezziTrattenutiProva
