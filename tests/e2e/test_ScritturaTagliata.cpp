// A change the ECU takes in several frames, cut after each of them: the
// program on a serial line, the simulated ECU refusing the write of frame k
// (status FD) and carrying out every other. The ECU then holds what it held
// before (the frames written were written back), the page shows what the ECU
// holds, and one box says so. With the writing back refused too, the ECU
// holds part of the change, the page shows that part, and the box says the
// change must be made again. The axes' Default (two vectors in two halves),
// a map edit that reaches every transfer chunk, and the switchover
// temperature (block 3, then the gas-pressure compensation table).
#include <QtWidgets/QComboBox>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"
#include "e2e/SceltaLista.h"
#include "support/Lentezza.h"

namespace ScritturaTagliataProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ScritturaTagliataComune::Intestazioni;
using ScritturaTagliataComune::AssiPredefiniti;
using ScritturaTagliataComune::PrimaRiga;
using ScritturaTagliataComune::PrimaRigaSu;

constexpr int16_t VoceScritturaFallita = 9;
// "Nothing of the change was written: the ECU holds what it held before."
constexpr int16_t VoceNienteScritto = 1097;
// "The ECU refused part of the change."
constexpr int16_t VoceRifiutata = 1066;

struct Cambio {
    const char* nome;
    int32_t scheda;
    int trame;
    // The change, made as the technician makes it.
    std::function<void(MDIFrm::MDIForm*)> fai;
    // What the page shows of the data the change touches.
    std::function<std::string()> mostrato;
    // The box when the first frame is refused (a step's own text, or 0: the
    // refusal and that nothing was written), after a later one, and when the
    // writing back is refused too.
    int16_t voceNonScritto, voceRipristinato, voceMisto;
    // The change's name in the box of its restore at a later connect.
    int16_t voceNome;
    // With the writing back refused from frame 2 on (frame `trameMiste`
    // refused): the ECU holds the part frames before it wrote, and only that.
    int trameMiste;
    std::function<bool(const Immagine& prima, const Immagine& dopo)> soloLaParteScritta;
};

void Clic(QWidget* w) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    SupportoTest::Clic(w);
}

std::vector<Cambio> Cambi() {
    return {
        {"AssiPredefiniti", SCHEDA_MAPPA, 4,
         [](MDIFrm::MDIForm*) { AssiPredefiniti(); },
         Intestazioni, VoceScritturaFallita, 1048, 1049, 1057, 3,
         [](const Immagine& prima, const Immagine& dopo) { return dopo.rpm != prima.rpm && dopo.tinj == prima.tinj; }},
        {"MappaInCinquePezzi", SCHEDA_MAPPA, 5,
         [](MDIFrm::MDIForm*) { PrimaRigaSu(); },
         PrimaRiga, 0, 1050, 1051, 882, 2,
         [](const Immagine& prima, const Immagine& dopo) {
             // Chunk 1 (columns 0-4 of the first row) written, the rest as before.
             for (size_t c = 0; c < 24; ++c)
                 if ((dopo.mappe[0][0][c] != prima.mappe[0][0][c]) != (c < 5)) return false;
             return dopo.mappe[1] == prima.mappe[1];
         }},
        {"TemperaturaDiCommutazione", SCHEDA_COMMUTAZIONE, 2,
         &ScritturaTagliataComune::TemperaturaDiCommutazione, &ScritturaTagliataComune::TemperaturaMostrata,
         0, 1052, 1053, 1058, 2,
         [](const Immagine& prima, const Immagine& dopo) {
             return dopo.blocchi.at(3).at(2) != prima.blocchi.at(3).at(2) && dopo.blocchi.at(9) == prima.blocchi.at(9);
         }},
    };
}

class ScritturaTagliata : public ScritturaTagliataComune::Tagliata<::testing::TestWithParam<int>> {
protected:
    // The change made with the write of frame `k` refused: once (`volte` 1)
    // or, with 0, every write from it on, the writing back included.
    void Taglia(const Cambio& c, int k, uint8_t volte) {
        Tagliata::Taglia(k, volte, [&] { c.fai(f); });
    }
};

TEST_P(ScritturaTagliata, LaCentralinaTieneIlPrimaOUnaParteDetta) {
    const Cambio c = Cambi().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
    const Immagine prima = SuLinea();
    if (c.scheda == SCHEDA_MAPPA) {
        for (size_t col = 0; col < 24; ++col) ASSERT_LT(prima.mappe[0][0][col], 250) << col;
    }
    const std::string mostratoPrima = c.mostrato();

    // Frame k refused, k = 2..n, then k = 1: the ECU as before, the page as the ECU.
    std::vector<int> tagli;
    for (int k = 2; k <= c.trame; ++k) tagli.push_back(k);
    tagli.push_back(1);
    for (const int k : tagli) {
        SCOPED_TRACE("frame " + std::to_string(k) + " refused");
        ASSERT_NO_FATAL_FAILURE(Taglia(c, k, 1));
        // The ECU refused part of it, then what the ECU holds.
        EXPECT_EQ(Box(), k > 1                   ? Voce({VoceRifiutata, c.voceRipristinato})
                         : c.voceNonScritto != 0 ? Voce(c.voceNonScritto)
                                                 : Voce({VoceRifiutata, VoceNienteScritto}));
        EXPECT_EQ(Differenze(prima, SuLinea()), "");
        EXPECT_EQ(c.mostrato(), mostratoPrima);
    }

    // The writing back refused too: part of the change stays, the page shows
    // it, the box says its record is kept; the next connect puts it back.
    SCOPED_TRACE("frame " + std::to_string(c.trameMiste) + " and the writing back refused");
    ASSERT_NO_FATAL_FAILURE(Taglia(c, c.trameMiste, 0));
    EXPECT_EQ(BoxSenzaRitenti(), Voce({VoceRifiutata, 1078})) << TestiBox();
    const Immagine mista = SuLinea();
    EXPECT_TRUE(c.soloLaParteScritta(prima, mista)) << Differenze(prima, mista);
    EXPECT_NE(c.mostrato(), mostratoPrima);
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(Box(), std::vector<std::string>{Ripristinata(c.voceNome, {c.voceRipristinato})});
    ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(c.mostrato(), mostratoPrima);
}

INSTANTIATE_TEST_SUITE_P(UnaCentralina, ScritturaTagliata, ::testing::Range(0, static_cast<int>(Cambi().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Cambi().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace ScritturaTagliataProva
