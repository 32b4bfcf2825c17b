// What memory holds of the ECU once a record has been put back, and the
// change made next. An option (the threshold table) changed and the program
// killed once the ECU took the table, before the commit; the table is put
// back at the next start, or before a later request that rests on no page.
// Memory's copy of the table the ECU holds (the one the main map's writer
// compares with) must then be the ECU's, so that a "+" on the main map sends
// the map's chunk and nothing else. On a serial line, the standalone
// simulated ECU behind a relay. Two records of one ECU, the newer ending
// with a clear that may or may not have gone in, are both put back.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMappeDati.h"
#include "e2e/UccisioneSimulata.h"

namespace MemoriaDopoIlRipristinoProva {

using namespace UccisioneSimulata;

class MemoriaDopoIlRipristino : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia()); }
    void TearDown() override { Ferma(); }
    // Request `codice` posted on memory's data, `prepara` staging it as its
    // page does, and let end.
    void Chiedi(int32_t codice, const std::function<void()>& prepara = nullptr) {
        AFermo([&] {
            Piattaforma::Copione::Azzera();
            const ModMain::ContestoDati input(ModMain::GenerazioneDati);
            if (prepara) prepara();
            ModMain::ImpostaRichiesta(codice);
        });
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    }
};

// The options' write (the table with one byte one step along) killed once the
// ECU took the table: its third point, as the walks count them (the frame's
// record, the frame, the frame taken).
constexpr int TabellaEntrata = 2;

TEST_F(MemoriaDopoIlRipristino, UnPiuSullaMappaNonPortaLaTabellaDelleSoglie) {
    struct Caso {
        const char* nome;
        // The record put back at the next start after a kill, or, kept by a
        // cut (the options with block 2, block 2 refused), before a request.
        bool primaDiUnaRichiesta;
    } const casi[] = {{"at the next start", false}, {"before the error clearing, a request on no page", true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Uccisore u(base.File("Tune"), *ecuB);
        const Immagine prima = Ecu();
        if (c.primaDiUnaRichiesta) {
            // The options and block 2: the table goes in, the ECU refuses
            // block 2 and the table's write back; the record is kept.
            PrimaDellaRichiesta = [this] { ecuB->RifiutaScritture(0xFD, 1); };
            Esegui(u, REQ_WRITE_OPTIONS_BLK2, -1, prima);
            PrimaDellaRichiesta = nullptr;
            ASSERT_EQ(u.SulDisco().size(), 1u) << TestiBox();
            ASSERT_NE(Ecu().soglie, prima.soglie) << "the table did not reach the ECU";
            ASSERT_NO_FATAL_FAILURE(Chiedi(REQ_CLEAR_ECU_ERRORS));
        } else {
            const Evento e = Uccidi(u, REQ_WRITE_OPTIONS, TabellaEntrata, prima);
            ASSERT_EQ(e.Nome(), std::string(NomePunto(Punto::DopoLInvio)) + " 1");
            ASSERT_FALSE(Confermato(e.registri));
            ASSERT_NE(Ecu().soglie, prima.soglie) << "the table did not reach the ECU";
            ASSERT_NO_FATAL_FAILURE(Riavvia(u, e.registri));
        }
        const std::string box = TestiBox();
        EXPECT_EQ(u.SulDisco(), Registri{}) << box;
        const Immagine ripristinata = Ecu();
        ASSERT_EQ(ripristinata.soglie, prima.soglie) << "the table was not put back: " << box;
        EXPECT_EQ(ModMain::MatSoglie, ripristinata.soglie) << box;
        // What memory holds of the table in the ECU: the main map's writer
        // sends the table when memory's differs from it.
        EXPECT_EQ(ModMain::MappaTaratura, ripristinata.soglie)
            << "memory takes the ECU to hold the table the restore took out: " << box;

        // A "+" on the main map's first cell, as its page posts it: the
        // technician changed one cell, and the ECU gets that chunk alone.
        const int32_t tabelle = relay->Passate(CMD_WRITE_SOGLIE), pezzi = relay->Passate(CMD_WRITE_MAP);
        ASSERT_NO_FATAL_FAILURE(Chiedi(REQ_WRITE_MAP0, [] {
            ModMain::PaginaMappaK(0) = ModMain::PaginaEcuK(0);
            CellaMappa(ModMain::PaginaMappaK(0), 0) ^= 1;
        }));
        EXPECT_TRUE(Box().empty()) << TestiBox();
        EXPECT_EQ(relay->Passate(CMD_WRITE_MAP) - pezzi, 1);
        EXPECT_EQ(relay->Passate(CMD_WRITE_SOGLIE) - tabelle, 0) << "the map's \"+\" carried the threshold table";
        EXPECT_EQ(Ecu().soglie, prima.soglie);
        ASSERT_NO_FATAL_FAILURE(Riporta(prima));
    }
}

// Two records of the ECU left by two kills, each over the main map's first
// chunk: the older a "+" (the chunk from what it held to a step up), the
// newer one more step with the acquisition tables' clear after it, killed
// with its first clear sent (so it may or may not have gone in). The ECU holds
// the newer's chunk. The next start puts the newer back first (its chunk to
// the older's, its clear told as maybe done), then the older (the chunk as
// before both): two boxes, the chunk as at first, memory as the ECU, no
// record left. Whatever the newer's clear leaves unknown holds back neither
// the older record nor its write back.
TEST_F(MemoriaDopoIlRipristino, UnAzzeramentoForseNonTrattieneIlRegistroPiuVecchio) {
    using ModBlck::GenereParte;
    using ModBlck::TramaDelCambio;
    const Immagine prima = Ecu();
    const std::string pezzo = ModBlck::ImmagineMappa(prima.mappe[0]).substr(0, ModBlck::LunghezzaPezzoMappa(0));
    std::string unPasso = pezzo, duePassi = pezzo;
    unPasso[0] = static_cast<char>(static_cast<uint8_t>(pezzo[0]) + 1);
    duePassi[0] = static_cast<char>(static_cast<uint8_t>(pezzo[0]) + 2);
    ScriviParte({GenereParte::PezzoMappa, 0, 0, {}}, duePassi);
    const std::string principale = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, ModMain::IdentitaCorrente(false));
    const std::string accanto = principale.substr(0, principale.size() - 4) + "_accanto.txt";
    const TramaDelCambio vecchia{GenereParte::PezzoMappa, 0, 0, pezzo, unPasso, true};
    const TramaDelCambio nuova{GenereParte::PezzoMappa, 0, 0, unPasso, duePassi, true};
    const TramaDelCambio azzeramento{GenereParte::Azzeramento, 1, 0, {}, {}, true};
    struct Registro {
        std::string percorso;
        int32_t codice;
        std::vector<TramaDelCambio> trame;
        uint64_t ordine;
    } const registri[] = {{principale, REQ_WRITE_MAP0, {vecchia}, 1},
                          {accanto, REQ_WRITE_MAP0_RESET_ACQ, {nuova, azzeramento}, 2}};
    for (const Registro& r : registri) {
        ModMain::CambioRegistrato c{r.codice, r.trame};
        c.ordine = r.ordine;
        ASSERT_TRUE(ModMain::ScriviRegistro(r.percorso, ModMain::IdentitaCorrente(false), ModMain::RigheCambio(c)));
    }
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    const std::vector<std::string> box = Box();
    ASSERT_EQ(box.size(), 2u) << TestiBox();
    EXPECT_EQ(box[0].rfind(Testa(REQ_WRITE_MAP0_RESET_ACQ), 0), 0u) << box[0];
    EXPECT_NE(box[0].find(Testo(1099)), std::string::npos) << box[0];
    EXPECT_EQ(box[1], Testa(REQ_WRITE_MAP0) + Testo(1050));
    const Immagine dopo = Ecu();
    EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[0]).substr(0, pezzo.size()), pezzo) << "the chunk not as at first";
    EXPECT_EQ(DifferenzeCambio(InMemoria(), dopo), "") << "memory is not the ECU after the restore";
    EXPECT_EQ(SupportoTest::RegistriSulDisco(base.File("Tune")), Registri{});
}

} // namespace MemoriaDopoIlRipristinoProva
