// Which ECU a journal is, once the program's own writes of what tells ECUs
// apart may or may not have gone in: a save's name whose reply was lost, a
// lone frame of the third map left unanswered, an older change undone inside
// a later committed frame. A twin (the same identification and ECU record,
// another name) gets nothing of the journal; the ECU the journal serves is
// still known as its own, and its waiting change is put back. Each on a
// serial line, the simulated ECUs behind a relay; each "start" is a connect
// that knows nothing of this run's records, as a new process.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/FRM_ZEBLoadSave.h"
#include "controls/PulsanteGrafico.h"
#include "core/PaginaMappa.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/InoltroRegistro.h"
#include "support/Lentezza.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"

namespace CentralinaDelGiornaleProva {

using ImmagineCentralina::Immagine;

// A restore's box: the map put back; not put back now, tried at the next
// connect. A waiting change of another ECU of the same identification.
constexpr int16_t VoceMappaRipristinata = 1050;
constexpr int16_t VoceDaRitentare = 1076;
constexpr int16_t VoceAltraCentralina = 1081;

std::string Principale(const Immagine& i) { return ModBlck::ImmagineMappa(i.mappe[0]); }
std::string Terza(const Immagine& i) { return ModBlck::ImmagineMappa(i.mappe[2]); }

class CentralinaDelGiornale : public ScritturaTagliataComune::Tagliata<::testing::Test> {
public:
    // Cells `da` to `a` of row `riga` of map page `k` one step up, clicked as
    // the technician does, and the write let end.
    void PassoSullaMappa(int k, int riga, int da, int a) {
        ScritturaTagliataComune::PassoSulleCelle(k, riga, da, a, true);
        ASSERT_EQ(ModMain::RichiestaPendente, k == 2 ? REQ_WRITE_MAP2 : REQ_WRITE_MAP0);
        ASSERT_NO_FATAL_FAILURE(Finisci());
    }

    // Cells `da` to `a` of row `riga` of map page `k` one step up as
    // `PassoSullaMappa`, the ECU carrying out the step's one write alone
    // (`SoloLaRichiesta`).
    void SoloIlPasso(CentralinaSuPty& ecu, int k, int riga, int da, int a) {
        SoloLaRichiesta(ecu, 1, [&] {
            ScritturaTagliataComune::PassoSulleCelle(k, riga, da, a, true);
            ASSERT_EQ(ModMain::RichiestaPendente, k == 2 ? REQ_WRITE_MAP2 : REQ_WRITE_MAP0);
        });
    }

    // The main map's first row one step up on `ecu` (on the line), the ECU
    // taking its first two chunks and refusing every write after them, the
    // writing back included; then a connect, whose restore it refuses too.
    // The change waits, and the ECU still refuses every write, so that no
    // connect the machine's load makes puts it back before the case lets
    // the ECU take writes again.
    void CambioInAttesa(CentralinaSuPty& ecu) {
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
        ASSERT_NO_FATAL_FAILURE(SoloLaRichiesta(ecu, 2, [] { ScritturaTagliataComune::PrimaRigaSu(); }));
        ASSERT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        ASSERT_NO_FATAL_FAILURE(Finisci());
        ASSERT_TRUE(SoloBox(MappaRipristinata({VoceDaRitentare})));
        ASSERT_FALSE(SupportoTest::RegistriSulDisco(base.File("Tune")).empty()) << "the change waits";
        Piattaforma::Copione::Azzera();
    }

    // The archive page in save mode, `file` picked in its browse dialog: the
    // save from the ECU, which writes the configuration's new name into it.
    void SalvaConNome(const std::string& file) {
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
        ASSERT_NO_FATAL_FAILURE(SceltaNellArchivio(true, file));
    }
    // Cells `da` to `a` of the main map's first row one step up, made again
    // until the ECU took it whole: a write's reply held past the line's wait
    // by the machine's load cuts it, and what went in is put back.
    void PassoPreso(int da, int a) {
        for (int prova = 0; prova < 5; ++prova) {
            ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
            ASSERT_NO_FATAL_FAILURE(PassoSullaMappa(0, 1, da, a));
            if (BoxSenzaRitenti().empty()) return;
        }
        FAIL() << "the step never went in whole\n" << TestiBox();
    }

    // A start on the ECU on the line: nothing of this run's records known.
    void Avvio() {
        ModMain::DimenticaRegistri();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        ASSERT_NO_FATAL_FAILURE(Finisci());
    }

    // Nothing of this ECU waits, and no record or journal is left in Tune/.
    void NienteInAttesa() {
        EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
        std::string rimasti;
        for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(base.File("Tune")))
            rimasti += percorso + ":\n" + testo + "\n";
        EXPECT_EQ(rimasti, "");
    }
};

// A and B alike but for what the test writes into B.
class GemellaDelGiornale : public CentralinaDelGiornale {
public:
    void SetUp() override { Prepara(1.0, true); }
};

// B, while nothing waits, gets a name and a main map of its own (a save
// under a new name, the first row one step up: what A's change will write
// there). On A a change waits; then a save on
// A, whose name reaches A with its reply lost (every write after it refused,
// so the change still waits). A start on B: A's journal is not B's (B's
// name is neither A's before nor its new one), nothing is written to B, and
// a box says a change waits for another ECU. A start on A then puts A's
// change back.
TEST_F(GemellaDelGiornale, UnNomeForseScrittoNonFaDellaGemellaLaCentralina) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(PassoPreso(1, 24));
    ASSERT_NO_FATAL_FAILURE(SalvaConNome(base.File("Data/NOME_B.qdl")));
    ASSERT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    const Immagine b = SuLinea();
    ASSERT_NO_FATAL_FAILURE(Metti(*ecuA));
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    const Immagine primaDiA = SuLinea();
    ASSERT_NE(primaDiA.blocchi.at(18), b.blocchi.at(18)) << "B's name its own";
    ASSERT_NE(Principale(primaDiA), Principale(b)) << "B's main map its own";
    ASSERT_EQ(Terza(primaDiA), Terza(b));

    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(*ecuA));
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
    ASSERT_NO_FATAL_FAILURE(SoloLaRichiesta(*ecuA, 1, [&] {
        relay->MutoUnaVolta(CMD_WRITE_BLK18);
        ChiediNellArchivio(true, base.File("Data/NOME_A.qdl"));
    }));
    const Immagine a = SuLinea();
    ASSERT_NE(a.blocchi.at(18), primaDiA.blocchi.at(18)) << "the name reached A";
    ASSERT_NE(a.blocchi.at(18), b.blocchi.at(18));
    ASSERT_NE(Principale(a), Principale(primaDiA)) << "A's change still in A";

    ASSERT_NO_FATAL_FAILURE(Metti(*ecuB));
    const int32_t scritte = relay->Passate(CMD_WRITE_MAP);
    const int32_t identificazioni = relay->Passate(CMD_READ_MEM1);
    ASSERT_NO_FATAL_FAILURE(Avvio());
    // Told once at each connect: a connect made again (a read lost to the
    // machine's load) tells it again.
    const int gemelle = BoxNonInviata(VoceAltraCentralina);
    EXPECT_GE(gemelle, 1) << TestiBox();
    EXPECT_LE(gemelle, relay->Passate(CMD_READ_MEM1) - identificazioni) << TestiBox();
    EXPECT_EQ(relay->Passate(CMD_WRITE_MAP), scritte) << "A's undo written into B";
    EXPECT_EQ(Principale(SuLinea()), Principale(b));
    EXPECT_FALSE(SupportoTest::RegistriSulDisco(base.File("Tune")).empty()) << "A's journal waits for A";

    ASSERT_NO_FATAL_FAILURE(Metti(*ecuA));
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(Avvio());
    EXPECT_EQ(BoxNonInviata(VoceAltraCentralina), 0) << TestiBox();
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_EQ(Principale(SuLinea()), Principale(primaDiA)) << "A's change put back";
    NienteInAttesa();
}

// A change waits; then the third map's first chunk alone written, its reply
// lost (the ECU took it; every write after it refused, so the change still
// waits): the journal enters that change as ended and kept, never as undone.
// The next start takes the ECU for the journal's and puts the waiting
// change back; the third map stays as written.
TEST_F(CentralinaDelGiornale, UnaTramaSenzaRispostaResta) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    const Immagine prima = SuLinea();
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(*ecuB));

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA_2));
    ASSERT_NO_FATAL_FAILURE(SoloLaRichiesta(*ecuB, 1, [&] {
        relay->MutoUnaVolta(ModBlck::ComandoScritturaMappa(2));
        ScritturaTagliataComune::PassoSulleCelle(2, 1, 1, 5, true);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP2);
    }));
    const Immagine terza = SuLinea();
    ASSERT_NE(Terza(terza), Terza(prima)) << "the third map's frame reached the ECU";
    int entrate = 0;
    for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(base.File("Tune")))
        if (const auto g = ModMain::LeggiGiornale(testo))
            for (const ModMain::CambioNelGiornale& c : g->cambi)
                if (c.cambio.codice == REQ_WRITE_MAP2) {
                    ++entrate;
                    EXPECT_TRUE(c.chiuso && !c.annullato) << testo;
                }
    EXPECT_EQ(entrate, 1) << "the third map's change in the journal";

    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(Avvio());
    EXPECT_EQ(BoxNonInviata(VoceAltraCentralina), 0) << TestiBox();
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Principale(dopo), Principale(prima)) << "the waiting change put back";
    EXPECT_EQ(Terza(dopo), Terza(terza));
    NienteInAttesa();
}

// A change of the main map waits; a change of the third map's first row cut
// after its first chunk waits too (both restores refused at a connect);
// then the second row's cells of that chunk one step up, committed. A start
// puts the third map's change back inside that chunk (the main map's
// refused again); the next start still takes the ECU for the journal's and
// puts the main map's change back.
TEST_F(CentralinaDelGiornale, UnAnnullamentoDentroUnaTramaPiuNuova) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    const Immagine prima = SuLinea();
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(*ecuB));

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA_2));
    ASSERT_NO_FATAL_FAILURE(SoloLaRichiesta(*ecuB, 1, [] { ScritturaTagliataComune::PrimeCelleSu(24, 2); }));
    ASSERT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_EQ(BoxNonInviata(VoceAltraCentralina), 0) << TestiBox();

    // Every write but the step's refused until the next start, so that no
    // connect the machine's load makes puts either change back before it.
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA_2));
    ASSERT_NO_FATAL_FAILURE(SoloIlPasso(*ecuB, 2, 2, 1, 5));
    ASSERT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    const Immagine tecnico = SuLinea();

    // The third map's write back taken, the main map's refused, and every
    // write after it until the last start.
    ecuB->RifiutaScritture(0xFD, 1, 0);
    ASSERT_NO_FATAL_FAILURE(Avvio());
    std::string atteso = Terza(tecnico);
    for (int c = 1; c <= 5; ++c) {
        const size_t i = static_cast<size_t>(RighePaginaMappa * (c - 1));
        atteso[i] = Terza(prima)[i];
    }
    ASSERT_EQ(Terza(SuLinea()), atteso) << "the third map's change put back inside the later frame\n" << TestiBox();

    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(Avvio());
    EXPECT_EQ(BoxNonInviata(VoceAltraCentralina), 0) << TestiBox();
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_EQ(Principale(SuLinea()), Principale(prima)) << "the main map's change put back";
    NienteInAttesa();
}

} // namespace CentralinaDelGiornaleProva
