// Changes of several frames cut part way, beyond the axes, a map page and the
// switchover temperature: a lambda probe picked from its list (block 3, the
// emulation block, maybe block 2), a result table loaded from a file (block
// 2, the gas table's reset, the table, the histogram's reset), and a first
// frame the ECU carried out with its reply lost on the line. Each on a serial
// line, the simulated ECU refusing or the relay swallowing what the case says.
#include <QtWidgets/QComboBox>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls/PulsanteGrafico.h"
#include "core/ModGlobFunct.h"
#include "controls/GrigliaDati.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmMatrix.h"
#include "obd/FrmMappetta.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "switchover/FRM_ZEBLambda.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"
#include "e2e/SceltaLista.h"

namespace ScritturaTagliataOltreProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;

class ScritturaTagliataOltre : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

// What cut the change, said first: "The ECU refused part of the change.",
// "The ECU did not answer part of the change."
constexpr int16_t VoceRifiutata = 1066;
constexpr int16_t VoceSenzaRisposta = 1067;
// "Nothing of the change was written: the ECU holds what it held before."
constexpr int16_t VoceNienteScritto = 1097;

using ScritturaTagliataComune::Intestazioni;
using ScritturaTagliataComune::AssiPredefiniti;
using ScritturaTagliataComune::PrimaRiga;
using ScritturaTagliataComune::PrimaRigaSu;

// The first frame of a change of several frames carried out by the ECU, its
// reply lost on the line: the axes' Default (the first rpm half), a map edit
// across every chunk (the first chunk) and the switchover temperature (block
// 3, then the compensation table). What it may have written is put back with
// the rest of the change: the ECU holds what it held before, the page shows
// it, and the box says so. Told as a plain failed write, the ECU kept the
// half, chunk or block alone.
TEST_F(ScritturaTagliataOltre, PrimaTramaEseguitaSenzaRisposta) {
    struct Caso {
        const char* nome;
        int32_t scheda;
        uint8_t comando;
        std::function<void()> fai;
        std::function<std::string()> mostrato;
        int16_t voce;
    } const casi[] = {
        {"axes", SCHEDA_MAPPA, CMD_WRITE_VET_RPM,
         AssiPredefiniti, Intestazioni, 1048},
        {"map", SCHEDA_MAPPA, CMD_WRITE_MAP,
         PrimaRigaSu, PrimaRiga, 1050},
        {"switchover temperature", SCHEDA_COMMUTAZIONE, CMD_WRITE_BLK3,
         [this] { ScritturaTagliataComune::TemperaturaDiCommutazione(f); },
         &ScritturaTagliataComune::TemperaturaMostrata, 1052},
    };
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
        const Immagine prima = SuLinea();
        const std::string mostratoPrima = c.mostrato();
        relay->MutoUnaVolta(c.comando);
        {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            ASSERT_NO_FATAL_FAILURE(c.fai());
        }
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        EXPECT_EQ(Differenze(prima, SuLinea()), "");
        // The ECU did not answer part of it, then what it holds.
        EXPECT_EQ(Box(), Voce({VoceSenzaRisposta, c.voce}));
        EXPECT_EQ(c.mostrato(), mostratoPrima);
        ModMapEditor::EseguiEditorAssi = nullptr;
        Piattaforma::Copione::Azzera();
    }
}

// The switchover temperature whose block-3 write the ECU took, its check
// read answered with an old reply (the block as before the write): one reply
// alone is not believed, the read is asked again and answered with what the
// ECU holds. The change goes on whole: nothing is written back, no box, and
// the page shows the new temperature.
TEST_F(ScritturaTagliataOltre, RispostaVecchiaAllaVerificaChiestaDiNuovo) {
    constexpr uint8_t LetturaBlocco3 = 0x0E;
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    const Immagine prima = SuLinea();
    const std::string mostratoPrima = ScritturaTagliataComune::TemperaturaMostrata();
    // The reads the write is built on pass; the check read after it gets the block as before.
    relay->RipetiVecchiaDopo(LetturaBlocco3, CMD_WRITE_BLK3);
    {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::TemperaturaDiCommutazione(f));
    }
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(Box().empty()) << TestiBox();
    const Immagine dopo = SuLinea();
    EXPECT_NE(dopo.blocchi.at(3).at(2), prima.blocchi.at(3).at(2));
    EXPECT_NE(dopo.blocchi.at(9), prima.blocchi.at(9));
    EXPECT_EQ(dopo.blocchi.at(3), TabellaBlocchi[3].Valori);
    EXPECT_NE(ScritturaTagliataComune::TemperaturaMostrata(), mostratoPrima);
}

// The axes left mixed (the first injection-time half refused, and every
// writing back): the box says the record is kept. The axes written again:
// before anything of that write goes out, the kept change is put back, its
// box says so, and a box after it that the write was not made (it was asked
// on the mixed axes).
// Written once more, the ECU holds the new axes whole, as the maps show, and
// no box comes.
TEST_F(ScritturaTagliataOltre, AssiMistiScrittiDiNuovo) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    Immagine mista;
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro(
        [&] {
            ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::TagliaConRifiuto(*this, *ecuB, 2, [] { AssiPredefiniti(); }));
            mista = SuLinea();
            EXPECT_NE(mista.rpm, prima.rpm);
        },
        [this] {
            ecuB->RifiutaScritture(0);
            Piattaforma::Copione::Azzera();
            AssiPredefiniti();
            Piattaforma::Copione::Azzera();
        }));
    EXPECT_EQ(BoxSenzaRitenti(), (std::vector<std::string>{Ripristinata(1057, {1048}), Voce(1090).front()}))
        << TestiBox();
    EXPECT_EQ(Differenze(prima, SuLinea()), "");

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(AssiPredefiniti());
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(dopo.rpm, mista.rpm) << "the rpm vector as the cut change wrote it";
    EXPECT_NE(dopo.tinj, mista.tinj) << "the injection-time vector now written";
    EXPECT_EQ(dopo.rpm, ModBlck::VettoreRpm);
    EXPECT_EQ(dopo.tinj, ModBlck::VettoreTinj);
    const std::string mostrato = Intestazioni();
    Riconnetti();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    EXPECT_EQ(Intestazioni(), mostrato);
}

// The axes' Default with the first injection-time half refused, and the
// reply to the last writing back (the first rpm half) lost on the line while
// the ECU carried it out: the ECU holds the axes it held before, whole, and
// the maps show them; the box says so, not that the axes are mixed. The part written back is read back whatever
// its answer, so what the ECU holds is known; the box says that.
TEST_F(ScritturaTagliataOltre, RipristinoSenzaRispostaNonDettoMisto) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const std::string mostratoPrima = Intestazioni();
    // Frames 1 and 2 (the rpm halves) carried out, frame 3 refused, then
    // the writing back of frame 2 and of frame 1, whose reply is lost.
    ecuB->RifiutaScritture(0xFD, 2, 1);
    relay->MutoUnaVolta(CMD_WRITE_VET_RPM, 3);
    ASSERT_NO_FATAL_FAILURE(AssiPredefiniti());
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(Intestazioni(), mostratoPrima);
    EXPECT_EQ(Box(), Voce({VoceRifiutata, 1048}));
}

// The axes' Default with the first injection-time half refused, and the ECU
// switched off right after that refusal: nothing is written back, nothing
// can be read back. The box says that what the ECU holds could not be read
// and that the record is kept: connected again, the rpm vector the change
// wrote is put back, the box says so, and the maps show what the ECU holds;
// the axes written again, the ECU holds them whole and no box comes.
TEST_F(ScritturaTagliataOltre, CentralinaMutaDopoIlTaglio) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    ecuB->RifiutaScritture(0xFD, 2, 1);
    relay->SpegniDopo(CMD_WRITE_VET_TINJ, 1);
    ASSERT_NO_FATAL_FAILURE(AssiPredefiniti());
    Piattaforma::Copione::Azzera();
    ASSERT_TRUE(AttendiFinche([] { return !Piattaforma::Copione::Messaggi().empty(); }, Lentezza::LimiteMs()));
    EXPECT_EQ(Box(), Voce({VoceRifiutata, 1078}));
    ASSERT_TRUE(relay->spenta);

    relay->spenta = false;
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{Ripristinata(1057, {1048})}) << TestiBox();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine riportata = SuLinea();
    EXPECT_EQ(Differenze(prima, riportata), "");
    EXPECT_EQ(riportata.rpm, ModBlck::VettoreRpm);
    EXPECT_EQ(riportata.tinj, ModBlck::VettoreTinj);
    const std::string mostrato = Intestazioni();
    Riconnetti();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    EXPECT_EQ(Intestazioni(), mostrato);

    ASSERT_NO_FATAL_FAILURE(AssiPredefiniti());
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(dopo.rpm, ModBlck::VettoreRpm);
    EXPECT_EQ(dopo.tinj, ModBlck::VettoreTinj);
    EXPECT_NE(dopo.tinj, prima.tinj);
}

// A change the ECU takes in `trame` frames, cut at frame k (k = 2..n, then 1)
// with the writing back carried out: the ECU holds what it held before (save
// what `ignora` clears for good), the page shows it, and one box says so
// (and, once frame `azzerata` has cleared a table, that it stays cleared);
// then cut at frame `trameMiste` with the writing back refused: the ECU holds
// the part written, the box says that its record is kept, and the next
// connect puts it back with its box.
struct Cambio {
    const char* nome;
    int trame;
    std::function<void(ScritturaTagliataOltre&)> apri;
    std::function<void(ScritturaTagliataOltre&)> fai;
    std::function<std::string()> mostrato;
    // The box when the first frame is refused: its entries, one after another.
    std::vector<int16_t> voceNonScritto;
    int trameMiste;
    std::function<void(Immagine&)> ignora;
    int azzerata;
};

std::string PrimaRigaMappetta() {
    GrigliaDati* g = FrmMappetta::Istanza()->GrdMappetta;
    std::string s;
    for (int c = 1; c < g->Cols(); ++c) s += g->TextMatrix(1, c).toStdString() + " ";
    return s;
}

std::vector<Cambio> Cambi() {
    return {
        {"SondaLambda", 2, [](ScritturaTagliataOltre& t) { t.Mostra(SCHEDA_LAMBDA); },
         [](ScritturaTagliataOltre& t) {
             QComboBox* c = MDIFrm::IstanzaFRM_ZEBLambda->CmbSondaSel;
             ASSERT_TRUE(c->isVisible() && c->isEnabled());
             // Never the first position: that one writes block 2 too.
             ASSERT_TRUE(SceltaLista::Scegli(t.f, c, SceltaLista::Modo::Freccia,
                                             SceltaLista::PassoVerso(c, c->currentIndex(), 0)));
             ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_LAMBDA_PROBE);
         },
         [] { return MDIFrm::IstanzaFRM_ZEBLambda->CmbSondaSel->currentText().toStdString(); },
         {VoceRifiutata, VoceNienteScritto}, 2,
         [](Immagine&) {}, 0},
        {"TabellaRisultato", 4,
         [](ScritturaTagliataOltre& t) {
             FrmMappetta* w = nullptr;
             t.ApriMappetta(w);
         },
         [](ScritturaTagliataOltre& t) {
             // The table the ECU holds with every cell one more, as a stored reply.
             std::string r = ModBlck::DatiGrezzi20;
             ASSERT_EQ(r.size(), 127u);
             for (size_t k = 6; k < 126; ++k) r[k] = static_cast<char>(static_cast<uint8_t>(r[k]) + 1);
             uint8_t x = 0;
             for (size_t k = 0; k < 126; ++k) x ^= static_cast<uint8_t>(r[k]);
             r[126] = static_cast<char>(x);
             const std::string file = t.base.File("Data/risultato.tun");
             SupportoTest::ScriviFile(file, "[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(r) + "\r\n");
             {
                 const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
                 Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
                 SupportoTest::Clic(FrmMappetta::Istanza()->CmdMappaOpen);
             }
             ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == REQ_LOAD_RESULT_TABLE; },
                                       Lentezza::LimiteMs()));
         },
         PrimaRigaMappetta, {VoceRifiutata, VoceNienteScritto}, 4,
         // The gas table's reset cannot be undone.
         [](Immagine& i) { i.tabelle[1].clear(); }, 2},
    };
}

class CambioTagliato : public ScritturaTagliataOltre, public ::testing::WithParamInterface<int> {
protected:
    void Taglia(const Cambio& c, int k, uint8_t volte) {
        Tagliata::Taglia(k, volte, [&] { c.fai(*this); });
    }
};

TEST_P(CambioTagliato, LaCentralinaTieneIlPrimaOUnaParteDetta) {
    const Cambio c = Cambi().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(c.apri(*this));
    Immagine prima = SuLinea();
    c.ignora(prima);
    const std::string mostratoPrima = c.mostrato();

    std::vector<int> tagli;
    for (int k = 2; k <= c.trame; ++k) tagli.push_back(k);
    tagli.push_back(1);
    for (const int k : tagli) {
        SCOPED_TRACE("frame " + std::to_string(k) + " refused");
        ASSERT_NO_FATAL_FAILURE(Taglia(c, k, 1));
        const bool azzerata = c.azzerata != 0 && k > c.azzerata;
        std::string nonScritto;
        for (const int16_t v : c.voceNonScritto)
            nonScritto += (nonScritto.empty() ? "" : " ") + ModMain::VoceLingua(v).toStdString();
        EXPECT_EQ(Box(), k == 1 ? std::vector<std::string>{nonScritto}
                                : Voce({VoceRifiutata, int16_t(azzerata ? 1062 : 1052)}));
        Immagine dopo = SuLinea();
        c.ignora(dopo);
        EXPECT_EQ(Differenze(prima, dopo), "");
        EXPECT_EQ(c.mostrato(), mostratoPrima);
    }

    SCOPED_TRACE("frame " + std::to_string(c.trameMiste) + " and the writing back refused");
    ASSERT_NO_FATAL_FAILURE(Taglia(c, c.trameMiste, 0));
    // A table the change cleared before the cut is said to stay cleared.
    const bool azzerata = c.azzerata != 0 && c.trameMiste > c.azzerata;
    EXPECT_EQ(Box(), azzerata ? Voce({VoceRifiutata, 1078, 1064}) : Voce({VoceRifiutata, 1078}));
    Immagine mista = SuLinea();
    c.ignora(mista);
    EXPECT_NE(Differenze(prima, mista), "");
    EXPECT_NE(c.mostrato(), mostratoPrima);
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    // The ECU's settings, put back but for a table cleared.
    EXPECT_EQ(Box(), std::vector<std::string>{Ripristinata(1059, {int16_t(azzerata ? 1062 : 1052)})});
    Immagine riportata = SuLinea();
    c.ignora(riportata);
    EXPECT_EQ(Differenze(prima, riportata), "");
}

// The result table's load with the gas table's reset carried out and its
// reply lost on the line: the reset may be in the ECU (it is), so the box
// says that the settings were put back and the gas table stays cleared, not
// that the ECU holds its settings as before.
TEST_F(CambioTagliato, AzzeramentoSenzaRispostaDetto) {
    const Cambio c = Cambi().at(1);
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(c.apri(*this));
    Immagine prima = SuLinea();
    ASSERT_GT(prima.tabelle[1].size(), 126u);
    ASSERT_NE(prima.tabelle[1].substr(6, 120), std::string(120, '\0')) << "a gas table with something to clear";
    const std::string mostratoPrima = c.mostrato();
    relay->MutoUnaVolta(CMD_RESET_TGAS);
    ASSERT_NO_FATAL_FAILURE(c.fai(*this));
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(Box(), Voce({VoceSenzaRisposta, 1062}));
    Immagine dopo = SuLinea();
    EXPECT_NE(dopo.tabelle[1], prima.tabelle[1]) << "the reset reached the ECU";
    c.ignora(prima);
    c.ignora(dopo);
    EXPECT_EQ(Differenze(prima, dopo), "");
    EXPECT_EQ(c.mostrato(), mostratoPrima);
}

INSTANTIATE_TEST_SUITE_P(UnaCentralina, CambioTagliato, ::testing::Range(0, static_cast<int>(Cambi().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Cambi().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace ScritturaTagliataOltreProva
