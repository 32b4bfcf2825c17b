// A change whose every frame the ECU took, then the read that checks them
// lost, refused or answered with other data on the line: the program on a
// serial line behind a relay. A reply lost once is asked again and the change
// is whole, with no box. A read that stays unanswered, or is refused, undoes
// nothing: the ECU keeps the change, the page shows what was written (as a
// connect then reads), and one box says that the change was written but
// could not be read back. A read answered with other data than was written
// is a failed frame: the change is put back. The main map raised on its
// coarse view (five chunks) and the switchover temperature (block 3, then
// the gas-pressure compensation table).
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
// "Part of the change read back different from what was written."
constexpr int16_t VoceRilettaDiversa = 1068;

struct Cambio {
    const char* nome;
    int32_t scheda;
    // The read that checks the change's frames.
    uint8_t lettura;
    std::function<void(MDIFrm::MDIForm*)> fai;
    std::function<std::string()> mostrato;
    // The ECU holds the whole change.
    std::function<bool(const Immagine& prima, const Immagine& dopo)> tutto;
    // The frame whose check read the relay alters: its write command, the
    // replies to `lettura` after it left as they are, the data byte flipped.
    uint8_t scrittura;
    int32_t salta;
    size_t byte;
    // The box that says the change was put back.
    int16_t ripristinata;
    // Memory holds of the parts the change writes what the ECU holds.
    std::function<bool(const Immagine& ecu)> inMemoria;
};

std::vector<Cambio> Cambi() {
    return {
        {"MappaDallaVistaRidotta", SCHEDA_CARBURAZIONE, CMD_READ_MAP,
         [](MDIFrm::MDIForm*) { ScritturaTagliataComune::VistaRidottaSu(); }, &ScritturaTagliataComune::VistaRidotta,
         [](const Immagine& prima, const Immagine& dopo) {
             return ScritturaTagliataComune::OgniPezzoCambiato(prima.mappe[0], dopo.mappe[0]) &&
                    dopo.mappe[0] == ModMain::PaginaEcu0 && dopo.mappe[0] == ModMain::MappaPagina0;
         },
         // The second chunk's check read, a cell one higher.
         CMD_WRITE_MAP, 1, 5, 1050,
         [](const Immagine& ecu) { return ecu.mappe[0] == ModMain::PaginaEcu0 && ecu.mappe[0] == ModMain::MappaPagina0; }},
        {"TemperaturaDiCommutazione", SCHEDA_COMMUTAZIONE, LetturaBlocco9,
         &ScritturaTagliataComune::TemperaturaDiCommutazione, &ScritturaTagliataComune::TemperaturaMostrata,
         [](const Immagine& prima, const Immagine& dopo) {
             return dopo.blocchi.at(3).at(2) != prima.blocchi.at(3).at(2) && dopo.blocchi.at(9) != prima.blocchi.at(9);
         },
         CMD_WRITE_BLK9, 0, 2, 1052,
         [](const Immagine& ecu) {
             return ecu.blocchi.at(3) == TabellaBlocchi[3].Valori && ecu.blocchi.at(9) == TabellaBlocchi[9].Valori;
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

// The check read answered with one data byte flipped, its check byte good (a
// relay on the line): the frame read back is of unknown outcome, and the
// change is put back as after a failed frame. The ECU holds what it held
// before, memory holds what the ECU holds (never the byte that came back),
// the page shows it, and the box says what cut the change. The next change
// then writes what was chosen.
TEST_P(VerificaDopoLaScrittura, LetturaDiversaRiportaIndietro) {
    const Cambio c = Cambi().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
    const Immagine prima = SuLinea();
    for (size_t col = 0; col < 24; ++col) ASSERT_LT(prima.mappe[0][0][col], 240) << col;
    const std::string mostratoPrima = c.mostrato();

    ASSERT_NO_FATAL_FAILURE(Fai(c, [&] { relay->AlteraDopo(c.lettura, c.scrittura, c.salta, c.byte, 0x01); }));
    EXPECT_EQ(Box(), Voce({VoceRilettaDiversa, c.ripristinata}));
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Differenze(prima, dopo), "");
    EXPECT_TRUE(c.inMemoria(dopo));
    EXPECT_EQ(c.mostrato(), mostratoPrima);

    SCOPED_TRACE("the next change, the line sound");
    ASSERT_NO_FATAL_FAILURE(Fai(c, [] {}));
    EXPECT_TRUE(Box().empty()) << TestiBox();
    const Immagine poi = SuLinea();
    EXPECT_TRUE(c.tutto(prima, poi)) << Differenze(prima, poi);
    EXPECT_TRUE(c.inMemoria(poi));
}

INSTANTIATE_TEST_SUITE_P(UnaCentralina, VerificaDopoLaScrittura, ::testing::Range(0, static_cast<int>(Cambi().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Cambi().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace VerificaDopoLaScritturaProva
