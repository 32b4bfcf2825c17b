// A change of several frames cut by the line rather than by the ECU: the
// adapter pulled between two frames and plugged back once the program has
// given up on the change; and the main map's write that carries the
// threshold table as its last frame, refused after each frame. The program
// on a serial line behind a relay, the simulated ECU refusing what the case
// says.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls/GrigliaDati.h"
#include "e2e/RipristinoRitentato.h"
#include "link/ModBlckTrame.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"
#include "support/Lentezza.h"

namespace CambioTagliatoDallaLineaProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;

class CambioTagliatoDallaLinea : public ScritturaTagliataComune::Tagliata<::testing::Test> {
protected:
    void TearDown() override {
        if (relay) relay->spenta = false;
        Tagliata::TearDown();
    }
    void MostraMappa() { ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA)); }
};

using ScritturaTagliataComune::AssiPredefiniti;
using ScritturaTagliataComune::Intestazioni;
using ScritturaTagliataComune::PrimaRiga;
using ScritturaTagliataComune::PrimaRigaSu;

// The adapter pulled right after the change's first frames were answered,
// plugged back once the program has given the change up: the writing back and
// the reading back found no ECU, so one box says that what the ECU holds could
// not be read and that its record is kept; the connect that follows finds
// part of the change in the ECU and puts it back, with its box, and the page
// shows the ECU as before.
TEST_F(CambioTagliatoDallaLinea, AdattatoreStaccatoTraLeTrame) {
    constexpr int16_t VoceTenuto = 1078;
    struct Caso {
        const char* nome;
        uint8_t comando;
        int32_t risposte;
        std::function<void()> fai;
        std::function<std::string()> mostrato;
        // The change's name and what its box says once put back.
        int16_t voceNome, voceRipristinato;
    } const casi[] = {
        {"axes, after the rpm vector", CMD_WRITE_VET_RPM, 2, &AssiPredefiniti, &Intestazioni, 1057, 1048},
        {"map, after its first chunk", CMD_WRITE_MAP, 1, &PrimaRigaSu, &PrimaRiga, 882, 1050},
    };
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(MostraMappa());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const Immagine prima = SuLinea();
        const std::string mostratoPrima = c.mostrato();
        relay->SpegniDopo(c.comando, c.risposte);
        ASSERT_NO_FATAL_FAILURE(c.fai());
        Piattaforma::Copione::Azzera();
        // The program gives the change up (its slot empties) or searches for the ECU.
        ASSERT_TRUE(AttendiFinche(
            [] { return ModMain::RichiestaPendente == 0 || ModMain::StatoConnessione == STATO_RICERCA; },
            Lentezza::LimiteMs()));
        relay->spenta = false;
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && Connesso(); },
                                  Lentezza::LimiteMs()));
        ASSERT_NO_FATAL_FAILURE(Finisci());
        const std::vector<std::string> box = BoxSenzaRitenti();
        EXPECT_EQ(Differenze(prima, SuLinea()), "");
        ASSERT_NO_FATAL_FAILURE(MostraMappa());
        const std::string mostrato = c.mostrato();
        EXPECT_EQ(mostrato, mostratoPrima);
        // The ECU did not answer part of the change, and could not be read;
        // the connect after it put the change back.
        EXPECT_EQ(box, (std::vector<std::string>{Voce({1067, VoceTenuto}).front(),
                                                 Ripristinata(c.voceNome, {c.voceRipristinato})}));
        // What the next connect reads is what the page showed.
        Riconnetti();
        ASSERT_NO_FATAL_FAILURE(MostraMappa());
        EXPECT_EQ(c.mostrato(), mostrato);
        ModMapEditor::EseguiEditorAssi = nullptr;
    }
}

// The main map's first row raised across its five chunks while memory's
// threshold table differs from the ECU's (the line-correction flag of byte
// 15, as the correction line's write sets it): the write sends the five
// chunks, then the table. Refused at frame k (k = 2..6, then 1): the ECU
// holds what it held before, table included, the page shows it, one box
// says so. The table refused with every writing back: the ECU holds the five
// chunks and its old table, the box says its record is kept, and the next
// connect puts the chunks back with its box.
TEST_F(CambioTagliatoDallaLinea, MappaConLaTabellaDelleSoglie) {
    // "Nothing of the change was written: the ECU holds what it held before."
    constexpr int16_t VoceNienteScritto = 1097;
    // "The ECU holds what it held before this change: nothing of it is there to put back."
    constexpr int16_t VoceNullaDaRimettere = 1098;
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(MostraMappa());
    const Immagine prima = SuLinea();
    for (size_t col = 0; col < 24; ++col) ASSERT_LT(prima.mappe[0][0][col], 250) << col;
    const std::string mostratoPrima = PrimaRiga();
    auto fai = [&](int k, uint8_t volte) {
        ecuB->RifiutaScritture(0xFD, static_cast<uint8_t>(k - 1), volte);
        ModMain::MatSoglie[15] = static_cast<uint8_t>(prima.soglie[15] ^ 0x04);
        ASSERT_NE(ModMain::MatSoglie, ModMain::MappaTaratura);
        ASSERT_NO_FATAL_FAILURE(PrimaRigaSu());
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        ecuB->RifiutaScritture(0);
    };
    for (const int k : {2, 3, 4, 5, 6, 1}) {
        SCOPED_TRACE("frame " + std::to_string(k) + " refused");
        ASSERT_NO_FATAL_FAILURE(fai(k, 1));
        EXPECT_EQ(BoxSenzaRitenti(), k == 1 ? Voce({1066, VoceNienteScritto}) : Voce({1066, 1050})) << TestiBox();
        EXPECT_EQ(Differenze(prima, SuLinea()), "");
        if (k > 1) {
            EXPECT_EQ(PrimaRiga(), mostratoPrima);
        }
    }
    SCOPED_TRACE("the table and every writing back refused");
    ASSERT_NO_FATAL_FAILURE(fai(6, 0));
    // Until the case's connect no connect the machine's load makes puts the
    // change back: the ECU takes only a request's writes.
    laRichiesta.emplace(*ecuB);
    EXPECT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
    const Immagine mista = SuLinea();
    for (size_t c = 0; c < 24; ++c) EXPECT_NE(mista.mappe[0][0][c], prima.mappe[0][0][c]) << c;
    EXPECT_EQ(mista.soglie, prima.soglie);
    EXPECT_NE(PrimaRiga(), mostratoPrima);
    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    // A reply the machine's load held past the line's wait may cut the
    // restore after its writes (it could not read the ECU back): its box says
    // it was not put back now (left aside), and the record waits. The next
    // connect finds the ECU as before the change, nothing of it left to put
    // back, and says so.
    RipristinoRitentato::DiNuovoFinche(
        [this] {
            ASSERT_NO_FATAL_FAILURE(Riconnetti());
            ASSERT_NO_FATAL_FAILURE(Finisci());
        },
        [] { return BoxSenzaRitenti().empty(); }, 5);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::vector<std::string> rimessa = BoxSenzaRitenti();
    const bool ritentata = Box().size() > rimessa.size();
    EXPECT_TRUE(rimessa == std::vector<std::string>{Ripristinata(882, {1050})} ||
                (ritentata && rimessa == std::vector<std::string>{Ripristinata(882, {VoceNullaDaRimettere})}))
        << TestiBox();
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
    ASSERT_NO_FATAL_FAILURE(MostraMappa());
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(PrimaRiga(), mostratoPrima);
}

} // namespace CambioTagliatoDallaLineaProva
