// The compensation page offscreen, loaded from the simulated ECU's blocks: a
// "+" on a cell writes its table through request 15 into the simulated ECU,
// every edit waits for a free request slot, the refused centring and wizard
// hand-over, the enleanment settings and the live view.
#include <gtest/gtest.h>

#include <memory>

#include <QtGui/QKeyEvent>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "CentralinaSimulata.h"
#include "compensation/FrmCompensa.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModMappeDati.h"
#include "maps/FrmEnterValue.h"
#include "platform/Dialoghi.h"

#include <QtCore/QTimer>
#include <QtWidgets/QRadioButton>
#include "support/SpuntaLeggibile.h"
#include "support/BlocchiSimulati.h"
#include "support/DizionarioProva.h"
#include "support/ClicProva.h"
#include "support/CursoreProva.h"
#include "support/GrigliaProva.h"
#include "support/SupportoTest.h"
#include "support/TastiProva.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

namespace {

// The fixture builds the compensation page over the process-wide block table, filled from a
// simulated ECU. An edit on the page prepares one of the frame strings and posts request 15;
// EseguiRichiesta15 then plays the link's part, sending the frame to the simulated ECU and reading
// the block back. A value seen through V after that is therefore what the ECU kept, not merely
// what the page showed. The page, the request slot and the selector all work through globals, so
// each test starts from known values and leaves the globals put back.
class CompensaForma : public ::testing::Test {
protected:
    // The order matters: the globals are copied before anything changes them, and the blocks are
    // read before the page exists, because AggiornaTabelledaVettori fills the grids from
    // TabellaBlocchi.
    void SetUp() override {
        tabella_ = TabellaBlocchi;
        trame_ = {ModBlck::FrameComTGasX, ModBlck::FrameBlocco7, ModBlck::FrameComPGasX, ModBlck::FrameComPBenX,
                  ModBlck::FrameComSMag};
        separatore_ = ModGlobFunct::SeparatoreDecimale;
        dizionarioPrima_ = ModMain::Dizionario;
        righe_ = ModMain::RigheConfigScale;
        ModGlobFunct::SeparatoreDecimale = ".";
        ModMain::RichiestaPendente.Svuota();
        // With LivelloSup at 1 the cells accept edits; SenzaLivello2INessunaModifica sets it back
        // to 0 to see them refused.
        ModMain::LivelloExp = ModMain::LivelloSup = 1;
        ModMain::LivelloAut = 0;
        ModBlck::TabellaCompensazioneSel = 0;
        // Empty frames let a test tell a refused edit, which rebuilds none, from one that got as
        // far as preparing its write.
        for (auto* f : Trame()) f->clear();

        const std::string setCom = std::string(MONDARO_DIST) + "/bin/SetCom.ini";
        // The program and the simulated ECU take the same SetCom.ini, so both work from one
        // description of the blocks.
        ModBlck::LeggiSetCom(setCom);
        ModBlck::InstallaPassiTipo();
        ecu = std::make_unique<Simulazione::CentralinaSimulata>(setCom);
        for (size_t n = 0; n < TabellaBlocchi.size(); ++n) Rileggi(n);

        base_.Scrivi("diz.con", "0\r\n");
        dizionario_ = std::make_unique<ClsLingue>();
        SupportoTest::CaricaDizionario(*dizionario_, std::string(MONDARO_DIST) + "/lng/diz.diz", base_.File("diz.con"));
        ModMain::RigheConfigScale = {"[x]", "1|2"};
        Piattaforma::Copione::Azzera();

        pagina = std::make_unique<FrmCompensa>();
        pagina->resize(1001, 425);
        pagina->Form_Load();
        pagina->CaricaLingua();
        pagina->AggiornaTabelledaVettori();
        pagina->AggiornaLivelliVisualizzazione();
    }
    // The page goes first, while the globals it was built on still hold the test's values. The
    // dictionary pointer is put back here because the test's own dictionary is a member and dies
    // with the fixture, after this method.
    void TearDown() override {
        pagina.reset();
        TabellaBlocchi = tabella_;
        auto t = Trame();
        for (size_t i = 0; i < t.size(); ++i) *t[i] = trame_[i];
        ModGlobFunct::SeparatoreDecimale = separatore_;
        ModMain::Dizionario = dizionarioPrima_;
        ModMain::RigheConfigScale = righe_;
        ModMain::RichiestaPendente.Svuota();
        // The levels, the selector and the wizard's results are not saved in SetUp; they go to
        // fixed values instead.
        ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
        ModBlck::TabellaCompensazioneSel = 0;
        ModMain::UltimoIndiceAcq = -1;
        ModMain::RisultatoAcqX.clear();
        ModMain::RisultatoAcqY.clear();
        Piattaforma::Copione::Azzera();
    }
    // The position in this list is the table number: it matches the selector
    // TabellaCompensazioneSel, the block list in EseguiRichiesta15 and the order in which SetUp
    // fills trame_. A change to one order must be made in all of them.
    static std::vector<std::string*> Trame() {
        return {&ModBlck::FrameComTGasX, &ModBlck::FrameBlocco7, &ModBlck::FrameComPGasX, &ModBlck::FrameComPBenX,
                &ModBlck::FrameComSMag};
    }
    // Block n as the simulated ECU holds it, into TabellaBlocchi.
    void Rileggi(size_t n) { SupportoTest::LeggiBloccoSimulato(*ecu, TabellaBlocchi[n]); }
    // What request 15 does with the selector: the prepared frame(s) sent, the block(s) read back.
    void EseguiRichiesta15() {
        // Called with nothing posted, this fails, so each call also checks that the edit before it
        // really asked for a write. An ASSERT leaves only this helper; the test that called it
        // goes on.
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_COMP_TABLES);
        // Block number of each table, by selector. With the selector at 2, FrameComPGasX is sent
        // and block 9 is read back; 255 takes all five in turn.
        const size_t blocchi[5] = {8, 7, 9, 17, 13};
        for (int k = 0; k < 5; ++k) {
            if (ModBlck::TabellaCompensazioneSel != k && ModBlck::TabellaCompensazioneSel != 255) continue;
            const std::string r = ecu->Rispondi(*Trame()[static_cast<size_t>(k)]);
            // Byte 4 of the reply is its status, 0 when the ECU accepted the write, so the reply
            // must have at least five bytes before it is looked at.
            ASSERT_GE(r.size(), 5u);
            EXPECT_EQ(static_cast<uint8_t>(r[4]), 0) << "the ECU refused the write of table " << k;
            Rileggi(blocchi[k]);
        }
        // Emptying the slot is what lets the next edit through; while a request waits, the page
        // refuses new ones.
        ModMain::RichiestaPendente.Svuota();
    }
    // sendEvent delivers the key at once, so whatever the page does on the press is done when this
    // returns. The release is sent apart, because a step is written only when the key is let go.
    static void Tasto(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, bool ripetuto = false) {
        QKeyEvent giu(QEvent::KeyPress, k, m, QString(), ripetuto);
        QApplication::sendEvent(w, &giu);
    }
    static void Rilascio(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, bool ripetuto = false) {
        QKeyEvent su(QEvent::KeyRelease, k, m, QString(), ripetuto);
        QApplication::sendEvent(w, &su);
    }
    // Counts the beeps of one pitch and length among the scripted platform's events, which SetUp
    // clears. The tests do not clear them again, so an expected number is the running total of the
    // test so far.
    static int Suoni(int hz, int ms) {
        int n = 0;
        for (const auto& e : Piattaforma::Copione::Eventi())
            n += e.tipo == Piattaforma::Copione::Tipo::Suono && e.frequenzaHz == hz && e.durataMs == ms;
        return n;
    }
    // In the blocks of points, value 2p is the axis of point p and 2p + 1 its correction. The grid
    // shows every fourth point: column c shows point 4(c - 1), so column 1 is point 0 and column
    // 15 is point 56. An index past the end throws instead of reading beyond the block.
    static int32_t V(size_t blocco, size_t k) { return TabellaBlocchi[blocco].Valori.at(k); }

    std::unique_ptr<Simulazione::CentralinaSimulata> ecu;
    std::unique_ptr<FrmCompensa> pagina;

private:
    SupportoTest::CartellaBase base_{false};
    std::vector<BloccoParametri> tabella_;
    std::vector<std::string> trame_, righe_;
    std::string separatore_;
    // Only remembered, not owned: the dictionary that was in use before the test, to be put back
    // in TearDown.
    ClsLingue* dizionarioPrima_ = nullptr;
    std::unique_ptr<ClsLingue> dizionario_;
};

// The page takes nothing from the settings lines: without them it loads with
// no box of its own (the file that gave none is named where it is read).
TEST_F(CompensaForma, SenzaRigheDiImpostazioneNessunAvviso) {
    // This first check covers the page SetUp loaded with settings lines present; the second page
    // below is loaded with none.
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ModMain::RigheConfigScale.clear();
    FrmCompensa altra;
    altra.resize(1001, 425);
    altra.Form_Load();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    altra.AggiornaTabelledaVettori();
    EXPECT_FALSE(altra.Grd[0]->TextMatrix(0, 1).isEmpty());
}

TEST_F(CompensaForma, PiuSuUnaCellaDellaTabella2ScriveLaCentralina) {
    GrigliaDati* g = pagina->Grd[2];
    g->Row(1);
    g->Col(3);
    // Column 3 shows point 4 x 2 = 8, and the + 1 picks its correction rather than its axis value.
    const int32_t prima = V(9, 2 * 8 + 1);
    ASSERT_EQ(g->TextMatrix(1, 3).toInt(), prima);
    // The keyboard's repeats arrive as press and release pairs marked as repeats:
    // only the real release ends the step and writes.
    Tasto(g, Qt::Key_Plus);
    // The repeated press adds no second step: after the real release the cell stands at one more
    // than before, not two.
    Tasto(g, Qt::Key_Plus, Qt::NoModifier, true);
    Rilascio(g, Qt::Key_Plus, Qt::NoModifier, true);
    EXPECT_TRUE(pagina->TastoPremuto);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    Rilascio(g, Qt::Key_Plus);
    EXPECT_FALSE(pagina->TastoPremuto);
    EXPECT_EQ(g->TextMatrix(1, 3).toInt(), prima + 1);
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 2);
    EseguiRichiesta15();
    EXPECT_EQ(V(9, 2 * 8 + 1), prima + 1) << "the simulated ECU holds the new table";
    // The hidden points on both sides follow the straight lines through the new point.
    const int32_t sinistra = V(9, 2 * 4 + 1), destra = V(9, 2 * 12 + 1);
    // Points 6 and 10 lie halfway between shown points 4, 8 and 12. The mean is rounded with
    // halves to even: neighbours of 4 and 7 give 5.5 and so 6, while 2 and 3 give 2.5 and so 2.
    EXPECT_EQ(V(9, 2 * 6 + 1), static_cast<int32_t>(std::nearbyint((sinistra + prima + 1) / 2.0)));
    EXPECT_EQ(V(9, 2 * 10 + 1), static_cast<int32_t>(std::nearbyint((prima + 1 + destra) / 2.0)));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // Shift and "+" on the pressure axis steps by 10 bar hundredths; losing the
    // focus ends a held key like a release.
    g->Row(0);
    g->Col(2);
    const QString asse = g->TextMatrix(0, 2);
    Tasto(g, Qt::Key_Plus, Qt::ShiftModifier);
    QFocusEvent uscita(QEvent::FocusOut);
    QApplication::sendEvent(g, &uscita);
    EXPECT_FALSE(pagina->TastoPremuto);
    EXPECT_NEAR(g->TextMatrix(0, 2).toDouble(), asse.toDouble() + 0.10, 1e-9);
    EseguiRichiesta15();
    // Column 2 is point 4, and block 9 holds its axis in thousandths of a bar: 0.25 raised by 0.10
    // is stored as 350.
    EXPECT_EQ(V(9, 2 * 4), static_cast<int32_t>(std::lround((asse.toDouble() + 0.10) * 1000)));
}

// A held key ended by the focus going when the window loses activation: that
// event is no input and runs with no context, yet the step was the user's on
// the data shown, and is written as such. A step whose mark a connect to
// another ECU dropped is posted by nothing, and the grid shows memory's data.
TEST_F(CompensaForma, TastoTenutoFinitoSenzaInputPortaLaGenerazioneDelTasto) {
    const uint32_t generazione = ModMain::GenerazioneDati;
    // The guard puts the generation back even when an ASSERT ends the test early; TearDown does
    // not restore it.
    const auto rimetti = qScopeGuard([generazione] { ModMain::GenerazioneDati = generazione; });
    GrigliaDati* g = pagina->Grd[2];
    g->Row(1);
    g->Col(3);
    const QString prima = g->TextMatrix(1, 3);
    // The context lasts only for the press, as with real input. By the time the focus goes it no
    // longer exists, so the generation of the step has to have been kept with the step itself.
    auto premi = [&] {
        const ModMain::ContestoDati input(ModMain::GenerazioneDati);
        Tasto(g, Qt::Key_Plus);
    };
    auto perdiFuoco = [&] {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        QFocusEvent uscita(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(g, &uscita);
    };
    premi();
    perdiFuoco();
    EXPECT_FALSE(pagina->TastoPremuto);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_COMP_TABLES);
    EXPECT_EQ(ModMain::GenerazioneDellaRichiesta(), ModMain::GenerazioneDati);
    // No write is carried out here, so the blocks in memory still hold the old value. The slot and
    // the cell are put back by hand to give the second round the same start.
    ModMain::RichiestaPendente.Svuota();
    g->TextMatrix(1, 3, prima);

    premi();
    ASSERT_NE(g->TextMatrix(1, 3), prima);
    // Stands in for a connect to another ECU while the key is held. The generation moves on first,
    // so that the step's mark counts as belonging to another one when the marks are dropped.
    ++ModMain::GenerazioneDati;
    ModMain::MarcaModifica::ScartaDiAltreGenerazioni();
    perdiFuoco();
    EXPECT_FALSE(pagina->TastoPremuto);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(g->TextMatrix(1, 3), prima);
}

// On a US keyboard "+" is Shift and "=", so "=" alone must also step, by 1 and not by the 10 that
// Shift gives.
TEST_F(CompensaForma, TastoUgualeSenzaMaiuscoloEUnPasso) {
    GrigliaDati* g = pagina->Grd[0];
    g->Row(1);
    g->Col(2);
    const int prima = g->TextMatrix(1, 2).toInt();
    Tasto(g, Qt::Key_Equal);
    Rilascio(g, Qt::Key_Equal);
    EXPECT_EQ(g->TextMatrix(1, 2).toInt(), prima + 1);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_COMP_TABLES);
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 0);
}

TEST_F(CompensaForma, InvioApreIlDialogoDelValore) {
    GrigliaDati* g = pagina->Grd[2];
    g->Row(0);
    g->Col(4);
    // The dialog answers as soon as it shows: set 5 bar, beyond the 4 bar of the axis.
    QTimer::singleShot(0, [] {
        FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
        d->OptTipoOper[2]->setChecked(true);
        d->TxtValue->setText(QStringLiteral("5"));
        d->Accetta();
    });
    // The queued answer can run only in an event loop, and the one that serves it is started
    // inside these calls. Queued after the key, it would come too late to close the dialog.
    Tasto(g, Qt::Key_Return);
    Rilascio(g, Qt::Key_Return);
    EXPECT_EQ(g->TextMatrix(0, 4), QStringLiteral("4.00"));
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 2);
    EseguiRichiesta15();
    // Column 4 is point 12, so its axis value is at 2 x 12, and the clamped 4.00 bar is stored as
    // 4000.
    EXPECT_EQ(V(9, 2 * 12), 4000);

    // Cancelled: a short beep, the cell stays, nothing is posted.
    const QString prima = g->TextMatrix(0, 4);
    QTimer::singleShot(0, [] { ModMapEditor::IstanzaFrmEnterValue()->Annulla(); });
    Tasto(g, Qt::Key_Return);
    Rilascio(g, Qt::Key_Return);
    EXPECT_EQ(g->TextMatrix(0, 4), prima);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // The total also covers the accepted dialog earlier in the test, which made no such beep.
    EXPECT_EQ(Suoni(600, 100), 1);
}

// The same key press steps a cell in the other tests; here only the level differs, and both the
// cell and the request slot must stay as they were.
TEST_F(CompensaForma, SenzaLivello2INessunaModifica) {
    ModMain::LivelloSup = 0;
    pagina->AggiornaLivelliVisualizzazione();
    GrigliaDati* g = pagina->Grd[0];
    g->Row(1);
    g->Col(2);
    const QString prima = g->TextMatrix(1, 2);
    Tasto(g, Qt::Key_Plus);
    Rilascio(g, Qt::Key_Plus);
    EXPECT_EQ(g->TextMatrix(1, 2), prima);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(CompensaForma, ConLaRichiestaOccupataNienteCambiaEIlControlloTorna) {
    // An unrelated request takes the slot and the selector gets 255, a value none of these
    // single-table edits would leave, so any edit that went ahead would show in either.
    ModMain::ImpostaRichiesta(REQ_WRITE_BLK3);
    ModBlck::TabellaCompensazioneSel = 255;
    const bool prima = pagina->ChkGrd[1]->isChecked();
    pagina->ChkGrd[1]->click();
    EXPECT_EQ(pagina->ChkGrd[1]->isChecked(), prima);
    const QString asse = pagina->Grd[0]->TextMatrix(0, 5);
    pagina->Grd[0]->TextMatrix(0, 1, QStringLiteral("0"));
    pagina->Grd[0]->TextMatrix(0, 15, QStringLiteral("140"));
    pagina->CmdMinMaxPressBar_Click(0);
    EXPECT_EQ(pagina->Grd[0]->TextMatrix(0, 5), asse);
    pagina->Grd[1]->Row(0);
    pagina->Grd[1]->Col(4);
    const QString correzione = pagina->Grd[1]->TextMatrix(1, 1);
    pagina->CmdCentraQui_Click(1);
    EXPECT_EQ(pagina->Grd[1]->TextMatrix(1, 1), correzione);
    const int ingresso = pagina->CmbSmagAccIngresso->currentIndex();
    // The index chosen always differs from the current one, so there is a real change to undo. The
    // handler is called by hand because a combo box does not send its activated signal for a
    // change made in code.
    pagina->CmbSmagAccIngresso->setCurrentIndex(ingresso == 3 ? 4 : 3);
    pagina->CmbSmagAccIngresso_Click();
    EXPECT_EQ(pagina->CmbSmagAccIngresso->currentIndex(), ingresso);
    const int correzioneSmag = pagina->HSC_Correzione->value();
    SupportoTest::PortaConTasti(pagina->HSC_Correzione, correzioneSmag == 5 ? 6 : 5);
    EXPECT_EQ(pagina->HSC_Correzione->value(), correzioneSmag);
    // A held "+" whose write finds the slot taken at the release puts the cell back.
    ModMain::RichiestaPendente.Svuota();
    GrigliaDati* g = pagina->Grd[3];
    g->Row(1);
    g->Col(2);
    const QString cella = g->TextMatrix(1, 2);
    Tasto(g, Qt::Key_Plus);
    EXPECT_NE(g->TextMatrix(1, 2), cella);
    ModMain::ImpostaRichiesta(REQ_WRITE_BLK3);
    Rilascio(g, Qt::Key_Plus);
    EXPECT_EQ(g->TextMatrix(1, 2), cella);

    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 255) << "the selector of the waiting request is kept";
    for (auto* f : Trame()) EXPECT_TRUE(f->empty()) << "no frame was rebuilt";
    // One short beep each for the box, the axis button, the combo, the slider and the held key.
    // The centring is refused with the long one instead.
    EXPECT_EQ(Suoni(600, 100), 5);
    EXPECT_EQ(Suoni(200, 750), 1) << "the refused centring";
}

TEST_F(CompensaForma, CentraturaRifiutataOEseguita) {
    GrigliaDati* g = pagina->Grd[2];
    // The axis becomes 0.00, 0.25 and so on up to 3.50 bar, which puts the reference in column 5
    // at 1.00 bar.
    for (int c = 1; c < 16; ++c) g->TextMatrix(0, c, QString::number(0.25 * (c - 1), 'f', 2));
    g->Row(0);
    g->Col(5);
    pagina->TXTFactor[2]->setText(QStringLiteral("100"));
    pagina->CmdCentraQui_Click(2);
    EXPECT_EQ(Suoni(600, 100), 1);
    // The expected values fit factor x (1 - sqrt(P / reference)). At 0 bar this gives 100, at the
    // reference 0, and at 3.50 bar 100 x (1 - 1.8708) = -87.08, shown as -87.
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("100"));
    EXPECT_EQ(g->TextMatrix(1, 5), QStringLiteral("0"));
    EXPECT_EQ(g->TextMatrix(1, 15), QStringLiteral("-87"));
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 2);
    EseguiRichiesta15();
    EXPECT_EQ(V(9, 1), 100);
    EXPECT_EQ(V(9, 2 * 56 + 1), -87);

    // A reference of 0 bar, or a negative point: the long low beep, nothing changes.
    const QString prima = g->TextMatrix(1, 1);
    g->TextMatrix(0, 3, QStringLiteral("0.00"));
    g->Row(0);
    g->Col(3);
    pagina->CmdCentraQui_Click(2);
    // The reference is valid again at 0.50, so this refusal comes from the negative first point.
    // That point is still there for the call from column 14.
    g->TextMatrix(0, 3, QStringLiteral("0.50"));
    g->TextMatrix(0, 1, QStringLiteral("-0.10"));
    pagina->CmdCentraQui_Click(2);
    g->Col(14);
    pagina->CmdCentraQui_Click(2);
    EXPECT_EQ(Suoni(200, 750), 3);
    EXPECT_EQ(g->TextMatrix(1, 1), prima);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(CompensaForma, CurvaDellaProceduraGuidata) {
    // Sixteen equal points with a last index of 15 are refused: a long beep, no change and nothing
    // posted. The grid has fifteen point columns, so a full curve ends at index 14.
    ModMain::UltimoIndiceAcq = 15;
    ModMain::RisultatoAcqX.assign(16, 1.5);
    ModMain::RisultatoAcqY.assign(16, 7);
    const QString prima = pagina->Grd[3]->TextMatrix(1, 15);
    pagina->CalcoloAutomaticoCmpPressBenz();
    EXPECT_EQ(Suoni(200, 750), 1);
    EXPECT_EQ(pagina->Grd[3]->TextMatrix(1, 15), prima);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // Index i lands in column i + 1: column 3 takes 0.25 x 2 = 0.5, and column 15 takes 10 - 14 =
    // -4. The box that enables the table must come out as it went in.
    ModMain::UltimoIndiceAcq = 14;
    for (int i = 0; i <= 14; ++i) {
        ModMain::RisultatoAcqX[static_cast<size_t>(i)] = 0.25 * i;
        ModMain::RisultatoAcqY[static_cast<size_t>(i)] = 10 - i;
    }
    const bool abilitata = pagina->ChkGrd[3]->isChecked();
    pagina->CalcoloAutomaticoCmpPressBenz();
    EXPECT_EQ(pagina->Grd[3]->TextMatrix(0, 3), QStringLiteral("0.5"));
    EXPECT_EQ(pagina->Grd[3]->TextMatrix(1, 15), QStringLiteral("-4"));
    EXPECT_EQ(pagina->ChkGrd[3]->isChecked(), abilitata);
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 3);
    EseguiRichiesta15();
    EXPECT_EQ(V(17, 2 * 56), 178) << "3.50 V x 51 = 178.5, halves to even";
    EXPECT_EQ(V(17, 2 * 56 + 1), -4);
}

TEST_F(CompensaForma, ImpostazioniDelloSmagrimento) {
    // The last three values of block 13 are the settings: n - 2 the correction, n - 1 the entry
    // with the enable bit 0x8000 on top, n the exit. So 0x8005 means enabled with entry 5.
    const size_t n = TabellaBlocchi[13].Valori.size() - 1;
    TabellaBlocchi[13].Valori[n - 1] = 0x8005;
    TabellaBlocchi[13].Valori[n] = 20;
    TabellaBlocchi[13].Valori[n - 2] = 45;
    pagina->AggiornaTabelledaVettori();
    EXPECT_EQ(pagina->CmbSmagAccIngresso->currentText(), QStringLiteral("5"));
    EXPECT_EQ(pagina->CmbSmagAccUscita->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(pagina->ChkGrd[4]->isChecked());
    EXPECT_EQ(pagina->HSC_Correzione->value(), 30) << "clamped to the slider";
    EXPECT_EQ(pagina->Grd[4]->TextMatrix(1, 15), QStringLiteral("45"));
    // Loading moves the combos and the slider, clamping 45 to 30, yet none of it may count as an
    // edit: the grid still shows 45 and nothing is posted.
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // The list starts at 1, so index 6 is entry 7; with the box ticked the enable bit stays,
    // giving 0x8007.
    pagina->CmbSmagAccIngresso->setCurrentIndex(6);
    pagina->CmbSmagAccIngresso_Click();
    EXPECT_EQ(ModBlck::TabellaCompensazioneSel, 4);
    EseguiRichiesta15();
    EXPECT_EQ(V(13, n - 1), 0x8007);

    // With 0 in the first column, the slider's -10 is spread evenly over the 14 steps to the last
    // and cut toward zero: column 2 gets -10/14 = -0.71, shown as 0, and column 3 gets -1.43,
    // shown as -1.
    pagina->Grd[4]->TextMatrix(1, 1, QStringLiteral("0"));
    SupportoTest::PortaConTasti(pagina->HSC_Correzione, -10);
    EXPECT_EQ(pagina->Grd[4]->TextMatrix(1, 15), QStringLiteral("-10"));
    EXPECT_EQ(pagina->Grd[4]->TextMatrix(1, 2), QStringLiteral("0"));
    EXPECT_EQ(pagina->Grd[4]->TextMatrix(1, 3), QStringLiteral("-1"));
    EXPECT_EQ(pagina->TXT_Correzione->text(), QStringLiteral("-10 %"));
    EseguiRichiesta15();
    EXPECT_EQ(V(13, n - 2), -10);

    // The slider and the exit combo show the same setting, so moving one must move the other.
    SupportoTest::PortaConTasti(pagina->HSC_Permanenza, 1);
    EXPECT_EQ(pagina->CmbSmagAccUscita->currentText(), QStringLiteral("1"));
    EXPECT_EQ(pagina->TXT_Permanenza->text(), QStringLiteral("1"));
    EseguiRichiesta15();
    EXPECT_EQ(V(13, n), 1);

    // Without an entry chosen the stored entry stays; the box still sets the enable bit.
    TabellaBlocchi[13].Valori[n - 1] = 40; // no item is >= 40
    pagina->AggiornaTabelledaVettori();
    EXPECT_EQ(pagina->CmbSmagAccIngresso->currentIndex(), -1);
    // The stored value has no enable bit, so the box was loaded unticked and this click ticks it.
    // The write keeps the 40 and adds the bit: 0x8028.
    pagina->ChkGrd[4]->click();
    EseguiRichiesta15();
    EXPECT_EQ(V(13, n - 1), 40 | 0x8000);
}

TEST_F(CompensaForma, VistaDalVivo) {
    auto& b1 = TabellaBlocchi[1].Valori;
    b1.assign(63, 0);
    b1[46] = 60;
    // The voltage line expects 512 x 5000 / 1023 = 2502.4, shown as 2502 mV.
    b1[55] = 512;
    pagina->VisualizzaPuntoTabella();
    pagina->IndiciEsperti();
    GrigliaDati* g = pagina->Grd[0];
    // ColWidth counts in twips, 15 to a pixel, while x() is in pixels. Column 15 starts 14 column
    // widths after column 1.
    const int l0 = g->x() + g->ColWidth(0) / 15, w = g->ColWidth(1) / 15;
    EXPECT_EQ(pagina->PctGrd[0]->x(), l0 + 14 * w) << "clamped to the start of the last column";
    EXPECT_TRUE(pagina->Lab_NewVal->text().startsWith(QStringLiteral("ANALOG_IN1:   2502 mV\n")));
    EXPECT_TRUE(pagina->LAB_MON[0]->text().contains(QStringLiteral(">>[---] --- > -----")));
    g->Row(0);
    g->Col(2);
    pagina->VisualizzaPuntoTabella();
    EXPECT_TRUE(pagina->CmdCentraQui[0]->isEnabled());
    EXPECT_TRUE(pagina->CmdCentraQui[0]->Caption().endsWith(QStringLiteral(" [") + g->TextMatrix(0, 2) + "]"));
    g->Col(14);
    pagina->VisualizzaPuntoTabella();
    EXPECT_FALSE(pagina->CmdCentraQui[0]->isEnabled());

    // A live block too short: nothing is read past its end.
    b1.assign(10, 0);
    pagina->VisualizzaPuntoTabella();
    pagina->IndiciEsperti();
    EXPECT_EQ(pagina->PctGrd[0]->x(), l0 + 14 * w) << "the marker keeps its place";
    // Now block 1 does not exist at all. There is nothing to compare: the two calls only have to
    // return. TearDown puts the full table back.
    TabellaBlocchi.resize(1);
    pagina->VisualizzaPuntoTabella();
    pagina->IndiciEsperti();
}

// The "Enabled" boxes keep their white label on the dark page, and their
// tick reads: dark on the box's light ground, not white on white.
TEST_F(CompensaForma, AbilitateSpuntateSiLeggono) {
    for (QCheckBox* c : pagina->ChkGrd) {
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_EQ(c->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
        EXPECT_GT(SupportoTest::ContrastoSpunta(c), 150);
    }
}

// Every grid ends at its last column: no empty strip after it, at either size.
TEST_F(CompensaForma, GriglieFinisconoConLUltimaColonna) {
    for (const QSize s : {QSize(1001, 425), QSize(1377, 745)}) {
        pagina->resize(s);
        pagina->Form_Resize();
        for (const GrigliaDati* g : pagina->Grd) {
            // The frame's two sides plus all columns, in pixels, must be exactly the grid's width.
            // The second check keeps the columns of all the grids lined up under one another.
            int colonne = 2 * g->frameWidth();
            for (int c = 0; c < g->Cols(); ++c) colonne += g->columnWidth(c);
            EXPECT_EQ(g->width(), colonne) << s.width();
            EXPECT_EQ(g->ColWidth(2), pagina->Grd[0]->ColWidth(2)) << s.width();
        }
    }
}

} // namespace

TEST_F(CompensaForma, TastiPiuEMenoDiOgniTastiera) {
    // The step keys with their layout's key, text and scan code, on a correction cell.
    using namespace SupportoTest::Tastiera;
    struct Caso {
        const SupportoTest::TastoTastiera& tasto;
        int dopo; // from 50
    };
    // On the Italian layout Shift and the plus key type "*", the same character as Shift and 8 on
    // the US one. The first must step by 10 and the second not at all, so the character alone
    // cannot decide.
    const Caso casi[] = {
        {ItShiftPiu, 60}, {ItPiu, 51}, {UsShiftUguale, 60}, {UsUguale, 51},
        {UsShiftMeno, 40}, {ItMeno, 49}, {TastierinoMeno, 49}, {UsShift8, 50},
    };
    GrigliaDati* g = pagina->Grd[0];
    for (const Caso& c : casi) {
        // Each step that changes the cell posts a write. Left in the slot, it would make the next
        // key be refused and the cell go back.
        ModMain::RichiestaPendente.Svuota();
        g->TextMatrix(1, 2, QStringLiteral("50"));
        g->Row(1);
        g->Col(2);
        SupportoTest::Batti(g, c.tasto);
        EXPECT_EQ(g->TextMatrix(1, 2).toInt(), c.dopo) << c.tasto.nome;
    }
}

TEST_F(CompensaForma, CellaCliccataGiallaConTestoNero) {
    pagina->show();
    GrigliaDati* g = pagina->Grd[0];
    for (const int riga : {0, 1}) {
        // Row 0 is the axis and row 1 the corrections. The click must first have made the cell
        // current, or its colour would prove nothing.
        SupportoTest::ClicCella(g, riga, 3);
        ASSERT_EQ(g->Row(), riga);
        ASSERT_EQ(g->Col(), 3);
        EXPECT_TRUE(SupportoTest::CellaGialla(g, riga, 3));
    }
}

TEST_F(CompensaForma, SelezioneAllargataGialloSoloLaCorrente) {
    // Shift+arrow grows the selection, but "+" steps the current cell alone:
    // only that cell is yellow, in the axis row and in the correction row.
    ASSERT_TRUE(SupportoTest::Attiva(pagina.get()));
    GrigliaDati* g = pagina->Grd[0];
    for (const int riga : {0, 1}) {
        SupportoTest::ClicCella(g, riga, 3);
        SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
        // The second arrow goes toward the other row, so the selection covers two rows and columns
        // 3 and 4 while the current cell stays where it was clicked.
        SupportoTest::Batti(g, riga == 0 ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
        ASSERT_EQ(g->ColSel(), 4);
        EXPECT_EQ(SupportoTest::CelleGialle(g), SupportoTest::Rettangolo(riga, 3, riga, 3)) << riga;
    }
}

TEST_F(CompensaForma, BarreDelloSmagrimentoAgisconoAlRilascio) {
    // The thumb dragged step by step: one change, one write when it is let go,
    // no busy beep and no snapping back on the way.
    pagina->show();
    pagina->PctSlider->show();
    const size_t n = TabellaBlocchi[13].Valori.size() - 1;
    struct Caso {
        QScrollBar* barra;
        size_t valore; // block 13 value written
    };
    for (const Caso& c : {Caso{pagina->HSC_Correzione, n - 2}, Caso{pagina->HSC_Permanenza, n}}) {
        QScrollBar* b = c.barra;
        const QPoint da = SupportoTest::ParteCursore(b, QStyle::SC_ScrollBarSlider).center();
        const int prima = b->value();
        auto mouse = [b](QEvent::Type t, QPoint p, Qt::MouseButtons tenuti) {
            QMouseEvent e(t, QPointF(p), QPointF(b->mapToGlobal(p)), Qt::LeftButton, tenuti, Qt::NoModifier);
            QApplication::sendEvent(b, &e);
        };
        mouse(QEvent::MouseButtonPress, da, Qt::LeftButton);
        // Six moves of two pixels. If each one posted a write, the second would find the slot
        // taken, beep and put the bar back.
        for (int dx = 2; dx <= 12; dx += 2) mouse(QEvent::MouseMove, da + QPoint(dx, 0), Qt::LeftButton);
        EXPECT_EQ(ModMain::RichiestaPendente, 0) << "nothing is written while the thumb is held";
        mouse(QEvent::MouseButtonRelease, da + QPoint(12, 0), Qt::NoButton);
        EXPECT_GT(b->value(), prima);
        EXPECT_EQ(Suoni(600, 100), 0);
        EseguiRichiesta15();
        // Both settings are stored as the bar shows them, with no scaling. The write just carried
        // out has also emptied the slot for the second bar.
        EXPECT_EQ(V(13, c.valore), b->value());
    }
}

TEST_F(CompensaForma, CentraturaConLaRichiestaOccupataSuonaIlRifiuto) {
    // The centring button clicked while the request slot is taken: the long
    // low refusal beep, not the short acknowledge, and the curve stays.
    GrigliaDati* g = pagina->Grd[1];
    g->Row(0);
    g->Col(4);
    PulsanteGrafico* centra = pagina->CmdCentraQui[1];
    // Enabled by hand, since a disabled button would ignore the click and no beep would be heard
    // at all.
    centra->setEnabled(true);
    const QString correzione = g->TextMatrix(1, 1);
    ModMain::ImpostaRichiesta(REQ_WRITE_BLK3);
    SupportoTest::Clic(centra);
    EXPECT_EQ(Suoni(200, 750), 1);
    EXPECT_EQ(Suoni(600, 100), 0);
    EXPECT_EQ(g->TextMatrix(1, 1), correzione);
    // The same click with the slot free goes through, which shows that the refusal came from the
    // slot and not from the cell or the curve.
    ModMain::RichiestaPendente.Svuota();
    SupportoTest::Clic(centra);
    EXPECT_EQ(Suoni(600, 100), 1);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_COMP_TABLES);
}
