// A change whose every frame the ECU took, then the read that checks them
// lost, refused or answered with other data on the line: the program on a
// serial line behind a relay. A reply lost once is asked again and the change
// is whole, with no box. A read that stays unanswered, or is refused, undoes
// nothing: the ECU keeps the change, the page shows what was written (as a
// connect then reads), and one box says that the change was written but
// could not be read back. A read answered with other data than was written
// is asked again (`VerificaDiversa`). The main map raised on its coarse view
// (five chunks) and the switchover temperature (block 3, then the
// gas-pressure compensation table).
#include <QtWidgets/QComboBox>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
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
// Two replies to it that disagree.
constexpr int16_t VoceVerificaDiscorde = 1093;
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

// The check read answered with one data byte flipped, its check byte good (a
// relay on the line), on a byte the change wrote or one it did not. Once: the
// read is asked again and the truth believed, with no box. Twice alike: that
// is what the ECU holds; memory and the page take it, nothing is written
// back, and it is told in one box naming the part, whether the change wrote
// that byte or not.
// Twice unlike: nothing is checked, told as a read left unanswered.
struct Alterata {
    const char* nome;
    // Which change of `Cambi()`.
    size_t cambio;
    uint8_t lettura, scrittura;
    int32_t salta;
    // The byte flipped: value `valore` of block `blocco`, or (blocco 0) image
    // byte `valore` of the main map, as the reply of chunk `valore / 110` holds it.
    size_t blocco, valore;
    // The part named in the box.
    int16_t nomeParte;
};

std::vector<Alterata> Alterate() {
    return {
        // The first row's cell in the first chunk, whose check read follows its write.
        {"Mappa", 0, CMD_READ_MAP, CMD_WRITE_MAP, 0, 0, 92, 882},
        {"Blocco3DellaCoppia", 1, CMD_READ_BLK3, CMD_WRITE_BLK3, 0, 3, 2, 1010},
        {"Tabella9", 1, LetturaBlocco9, CMD_WRITE_BLK9, 0, 9, 115, 1010},
        {"Tabella9FuoriDalCambio", 1, LetturaBlocco9, CMD_WRITE_BLK9, 0, 9, 0, 1010},
    };
}

// The flipped byte's place in its reply's data (a block's offsets count the
// reply's five bytes before them, from 1).
size_t ByteAlterato(const Alterata& a) {
    if (a.blocco == 0) return a.valore % 110;
    return static_cast<size_t>(TabellaBlocchi.at(a.blocco).Offset.at(a.valore) - 6);
}

// What memory holds of the ECU besides the flipped byte: empty when it holds
// `ecu` there and the ECU's byte flipped by `maschera` at it.
std::string MemoriaOltre(const Alterata& a, const Immagine& ecu, uint8_t maschera) {
    const Immagine memoria = ImmagineCentralina::Leggi();
    if (a.blocco == 0) {
        PaginaMappa attesa = ecu.mappe[0];
        CellaMappa(attesa, static_cast<int>(a.valore)) ^= maschera;
        std::string s;
        if (ModMain::PaginaEcu0 != attesa) s += "what the ECU holds of the map; ";
        if (ModMain::MappaPagina0 != attesa) s += "the map; ";
        return s;
    }
    // The block alone, in both.
    Immagine x, y;
    for (auto [i, m] : {std::pair{&x, &ecu}, std::pair{&y, &memoria}}) {
        i->blocchi[a.blocco] = m->blocchi.at(a.blocco);
        i->risposte[a.blocco] = m->risposte.at(a.blocco);
    }
    std::string s;
    const std::string& r = y.risposte.at(a.blocco);
    const size_t i = ByteAlterato(a) + 5;
    if (i >= r.size() || static_cast<uint8_t>(r[i] ^ x.risposte.at(a.blocco)[i]) != maschera)
        s += "the reply byte; ";
    return s + ImmagineCentralina::DifferenzeOltre(x, y, a.blocco, a.valore);
}

class VerificaDiversa : public ScritturaTagliataComune::Tagliata<::testing::TestWithParam<int>> {};

TEST_P(VerificaDiversa, DueRisposteUgualiSonoLaCentralina) {
    const Alterata a = Alterate().at(static_cast<size_t>(GetParam()));
    const Cambio c = Cambi().at(a.cambio);
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
    Immagine prima = SuLinea();
    for (size_t col = 0; col < 24; ++col) ASSERT_LT(prima.mappe[0][0][col], 240) << col;
    // The change made with the check read's replies so altered, let end.
    auto fai = [&](std::vector<uint8_t> maschere) {
        relay->AlteraDopo(a.lettura, a.scrittura, a.salta, ByteAlterato(a), std::move(maschere));
        ASSERT_NO_FATAL_FAILURE(c.fai(f));
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
    };
    const std::string nomeBlocco = a.blocco == 0 ? "" : " " + std::to_string(a.blocco);
    const struct {
        const char* nome;
        std::vector<uint8_t> maschere;
        // What memory takes at the byte: the ECU's, flipped by this; none
        // checked when nothing was (the read left unanswered tells that).
        std::optional<uint8_t> inMemoria;
        std::vector<std::string> box;
    } casi[] = {
        {"once, then the truth", {0x01}, 0, {}},
        {"twice unlike: nothing checked, told as such", {0x01, 0x02}, std::nullopt,
         Voce({VoceVerificaDiscorde, VoceScrittoNonRiletto})},
        {"twice alike: what the ECU holds", {0x01, 0x01}, 0x01,
         {ModMain::VoceLingua(1095).toStdString() + "\r\n" + ModMain::VoceLingua(a.nomeParte).toStdString() +
          nomeBlocco}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        const std::string mostratoPrima = c.mostrato();
        ASSERT_NO_FATAL_FAILURE(fai(k.maschere));
        EXPECT_EQ(Box(), k.box);
        // Nothing was written back: the ECU holds the whole change.
        const Immagine dopo = SuLinea();
        EXPECT_TRUE(a.blocco == 0 ? ScritturaTagliataComune::OgniPezzoCambiato(prima.mappe[0], dopo.mappe[0])
                                  : c.tutto(prima, dopo))
            << Differenze(prima, dopo);
        EXPECT_NE(c.mostrato(), mostratoPrima);
        if (k.inMemoria) EXPECT_EQ(MemoriaOltre(a, dopo, *k.inMemoria), "");
        prima = dopo;
    }
    // The map's page shows the cell as memory took it.
    if (a.blocco == 0) {
        std::istringstream riga(ScritturaTagliataComune::PrimaRiga());
        std::vector<std::string> celle{std::istream_iterator<std::string>(riga), {}};
        ASSERT_GT(celle.size(), a.valore / 23);
        EXPECT_EQ(celle[a.valore / 23], std::to_string(CellaMappa(ModMain::MappaPagina0, static_cast<int>(a.valore))));
    }
}

INSTANTIATE_TEST_SUITE_P(UnaCentralina, VerificaDiversa, ::testing::Range(0, static_cast<int>(Alterate().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Alterate().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace VerificaDopoLaScritturaProva
