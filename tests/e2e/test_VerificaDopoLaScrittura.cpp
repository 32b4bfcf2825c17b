// A change whose every frame the ECU took, then the read that checks them
// lost or refused on the line: the program on a serial line behind a relay.
// A reply lost once is asked again and the change is whole, with no box. A
// read that stays unanswered, or is refused, undoes nothing: the ECU keeps
// the change, the page shows what was written (as a connect then reads), and
// one box says that the change was written but could not be read back. The
// main map raised on its coarse view (five chunks) and the switchover
// temperature (block 3, then the gas-pressure compensation table).
#include <QtWidgets/QComboBox>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/ModBlckTrame.h"
#include "shell/MDIFrmIstanze.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"
#include "e2e/SceltaLista.h"
#include "support/Lentezza.h"

namespace VerificaDopoLaScritturaProva {

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;

constexpr int16_t VoceScrittoNonRiletto = 1065;
// Said first: "The ECU refused the read that checks the change.", "The ECU
// did not answer the read that checks the change."
constexpr int16_t VoceVerificaRifiutata = 1071;
constexpr int16_t VoceVerificaSenzaRisposta = 1072;
// The read command of block 9 (the table written last of the pair).
constexpr uint8_t LetturaBlocco9 = 0x7E;

struct Cambio {
    const char* nome;
    int32_t scheda;
    // The read that checks the change's frames.
    uint8_t lettura;
    std::function<void(MDIFrm::MDIForm*)> fai;
    std::function<std::string()> mostrato;
    // The ECU holds the whole change.
    std::function<bool(const Immagine& prima, const Immagine& dopo)> tutto;
};

std::vector<Cambio> Cambi() {
    return {
        {"MappaDallaVistaRidotta", SCHEDA_CARBURAZIONE, CMD_READ_MAP,
         [](MDIFrm::MDIForm*) { ScritturaTagliataComune::VistaRidottaSu(); }, &ScritturaTagliataComune::VistaRidotta,
         [](const Immagine& prima, const Immagine& dopo) {
             return ScritturaTagliataComune::OgniPezzoCambiato(prima.mappe[0], dopo.mappe[0]) &&
                    dopo.mappe[0] == ModMain::PaginaEcu0 && dopo.mappe[0] == ModMain::MappaPagina0;
         }},
        {"TemperaturaDiCommutazione", SCHEDA_COMMUTAZIONE, LetturaBlocco9,
         &ScritturaTagliataComune::TemperaturaDiCommutazione, &ScritturaTagliataComune::TemperaturaMostrata,
         [](const Immagine& prima, const Immagine& dopo) {
             return dopo.blocchi.at(3).at(2) != prima.blocchi.at(3).at(2) && dopo.blocchi.at(9) != prima.blocchi.at(9);
         }},
    };
}

class VerificaDopoLaScrittura : public ScritturaTagliataComune::Tagliata<::testing::TestWithParam<int>> {
protected:
    void TearDown() override {
        if (relay) relay->comandoRifiutato = -1;
        Tagliata::TearDown();
    }
    // The change made with the relay set by `guasta`, let end, the relay set right.
    void Fai(const Cambio& c, const std::function<void()>& guasta) {
        guasta();
        ASSERT_NO_FATAL_FAILURE(c.fai(f));
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        relay->comandoRifiutato = -1;
    }
};

TEST_P(VerificaDopoLaScrittura, LetturaPersaORifiutataNonRiportaIndietro) {
    const Cambio c = Cambi().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
    Immagine prima = SuLinea();
    for (size_t col = 0; col < 24; ++col) ASSERT_LT(prima.mappe[0][0][col], 240) << col;

    {
        SCOPED_TRACE("the check read's reply lost once");
        const std::string mostratoPrima = c.mostrato();
        ASSERT_NO_FATAL_FAILURE(Fai(c, [&] { relay->MutoUnaVolta(c.lettura); }));
        EXPECT_TRUE(Box().empty()) << TestiBox();
        const Immagine dopo = SuLinea();
        EXPECT_TRUE(c.tutto(prima, dopo)) << Differenze(prima, dopo);
        EXPECT_NE(c.mostrato(), mostratoPrima);
        prima = dopo;
    }
    const struct {
        const char* nome;
        std::function<void()> guasta;
        int16_t perche;
    } guasti[] = {
        {"the check read's reply lost on every try",
         [&] {
             for (int k = 0; k < ModBlck::TentativiLettura; ++k) relay->MutoUnaVolta(c.lettura);
         },
         VoceVerificaSenzaRisposta},
        {"the check read refused", [&] { relay->comandoRifiutato = c.lettura; }, VoceVerificaRifiutata},
    };
    for (const auto& g : guasti) {
        SCOPED_TRACE(g.nome);
        const std::string mostratoPrima = c.mostrato();
        ASSERT_NO_FATAL_FAILURE(Fai(c, g.guasta));
        EXPECT_EQ(Box(), Voce({g.perche, VoceScrittoNonRiletto}));
        const Immagine dopo = SuLinea();
        EXPECT_TRUE(c.tutto(prima, dopo)) << Differenze(prima, dopo);
        const std::string mostrato = c.mostrato();
        EXPECT_NE(mostrato, mostratoPrima);
        // The box's advice: what a connect reads is what the page showed.
        Riconnetti();
        ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
        EXPECT_EQ(c.mostrato(), mostrato);
        prima = dopo;
    }
}

INSTANTIATE_TEST_SUITE_P(UnaCentralina, VerificaDopoLaScrittura, ::testing::Range(0, static_cast<int>(Cambi().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Cambi().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace VerificaDopoLaScritturaProva
