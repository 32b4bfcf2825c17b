// The lambda page against the simulated ECU: loading, combo edits, presets
// (an unknown one stages nothing), the map's held keys and the keyboard kept
// after a write, thresholds with the pair rule, the live cursor, resizing and
// pictures in both languages.
#include "switchover/FissaggioCommutazione.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "controls/GrigliaDati.h"
#include "controls/ModZebPagina.h"
#include "core/ModMainCaricatori.h"
#include "link/ModBlckTrame.h"
#include "maps/FrmEnterValue.h"
#include "switchover/FRM_ZEBLambda.h"
#include "support/BlocchiSimulati.h"
#include "support/GrigliaProva.h"
#include "support/PagineProva.h"
#include "support/TastiProva.h"

namespace {

// Fixture for the page driven without the program's main window. The tests act on the page's
// widgets or handlers and then read two results: the request code in ModMain::RichiestaPendente
// and the staged edits in the ModBlck lists. Both are globals that outlive the page, so a test
// that makes several edits has to empty them between one edit and the next.
class LambdaForma : public FissaggioCommutazione {
protected:
    void SetUp() override {
        FissaggioCommutazione::SetUp();
        lambda_ = std::make_unique<FRM_ZEBLambda>();
        lambda_->resize(1001, 425);
        lambda_->Form_Load();
        // Loading and selecting may leave something in the globals, so the slot and the block 11
        // list are emptied after these calls, not before. The lists of blocks 2 and 3 are not
        // touched here.
        lambda_->AggiornaSelezioni();
        ModMain::RichiestaPendente.Svuota();
        ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
    }
    void TearDown() override {
        // The page is unloaded and destroyed before the base fixture takes its own state down. The
        // pointer is null when SetUp stopped before creating the page, since the framework calls
        // TearDown even then.
        if (lambda_) lambda_->Form_Unload();
        lambda_.reset();
        FissaggioCommutazione::TearDown();
    }
    // Unevenly spaced breakpoints of these tests' own, written into the ECU
    // and loaded.
    const std::vector<int32_t> giri_{800, 1100, 1450, 1900, 2300, 2750, 3200, 3700, 4150, 4600, 5200, 5900};
    // Twelve speeds and four pressures match the columns and rows of the map. The uneven gaps make
    // a step bounded by the wrong neighbour give a different number.
    const std::vector<int32_t> pressioni_{250, 480, 760, 1050};
    void AssiPropri() {
        // Block 11 holds the axes first: values 0 to 11 are the speeds, 12 to 15 the pressures.
        // The map follows from 16, column by column with four rows in each, so row 1 of column 2
        // is value 16 + 4 * 2 + 1 = 25.
        for (size_t c = 0; c < giri_.size(); ++c) ecu_->ImpostaValore(11, c, giri_[c]);
        for (size_t r = 0; r < pressioni_.size(); ++r) ecu_->ImpostaValore(11, 12 + r, pressioni_[r]);
        LeggiCentralina();
        lambda_->AggiornaSelezioni();
    }
    // A step key pressed where the keyboard goes and let go as soon as its
    // first step shows, as a quick press is; a press that reaches no grid
    // steps nothing and is let go after it.
    void PremiPasso(Qt::Key tasto, Qt::KeyboardModifiers mod = Qt::KeypadModifier) {
        FRM_ZEBLambda* p = lambda_.get();
        bool lasciato = false;
        // Runs inside the grid's change signal, while the page is still handling the press.
        // Changes that arrive with no key held are ignored, and the flag is set before the release
        // is sent because the release may itself change cells and come back here.
        auto lascia = [&] {
            if (lasciato || !p->TastoPremuto) return;
            lasciato = true;
            SupportoTest::RilasciaSu(p, tasto, mod);
        };
        std::vector<QMetaObject::Connection> c;
        // The three grids are watched because the key goes wherever the keyboard focus is, which
        // is what some of the tests want to find out.
        for (GrigliaDati* g : {p->GrdRpm, p->GrdBar, p->GrdEmul})
            c.push_back(QObject::connect(g->model(), &QAbstractItemModel::dataChanged, p, lascia));
        SupportoTest::PremiSu(p, tasto, mod);
        // The connections must go before the function returns: the slot refers to local variables,
        // and the page and its grids live on.
        for (const auto& k : c) QObject::disconnect(k);
        // With no step seen the key is still down for the page, so it is released here and does
        // not stay held into the next press.
        if (!lasciato) SupportoTest::RilasciaSu(p, tasto, mod);
    }
    // Request 40 as the request engine carries it out: block 11 written to
    // the simulated ECU with the staged list, read back, the page reloaded.
    void EseguiScrittura() {
        // A failed assertion here ends this helper alone; the calling test goes on, and its own
        // checks then fail as well.
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_LAMBDA_EMULATION);
        SupportoTest::ScriviBloccoSimulato(*ecu_, 11, ModBlck::ModificheBlocco11, CMD_WRITE_BLK11);
        ASSERT_TRUE(SupportoTest::LeggiBloccoSimulato(*ecu_, TabellaBlocchi.at(11)));
        // The slot has to be empty again before the next key, because the page ignores grid keys
        // while a request is waiting. The staged list is left as it was.
        ModMain::RichiestaPendente.Svuota();
        lambda_->AggiornaSelezioni();
    }
    std::unique_ptr<FRM_ZEBLambda> lambda_;
};

TEST_F(LambdaForma, CaricaDallaCentralina) {
    auto& p = *lambda_;
    EXPECT_EQ(p.CmbSondaSel->currentIndex(), 2);
    EXPECT_EQ(p.CmbAbilEmula->currentIndex(), 1);
    EXPECT_EQ(p.CmbSonda1->currentIndex(), 1);
    EXPECT_EQ(p.CmbSonda2->currentIndex(), 1);
    EXPECT_EQ(p.CmbFiltro->currentIndex(), 2);
    EXPECT_EQ(p.CmbRitardo->currentText(), QStringLiteral("2"));
    EXPECT_EQ(p.TxtEmulLevAltoAnte->text(), QStringLiteral("0.8"));
    EXPECT_EQ(p.TxtEmulLevBassoAnte->text(), QStringLiteral("0.45"));
    EXPECT_EQ(p.TxtEmulLevAltoPost->text(), QStringLiteral("1"));
    EXPECT_TRUE(p.TxtEmulLevAltoAnte->isEnabled());
    EXPECT_TRUE(p.GrdEmul->isEnabled());
    EXPECT_EQ(p.GrdRpm->TextMatrix(0, 11), QStringLiteral("6500"));
    EXPECT_EQ(p.GrdBar->TextMatrix(3, 0), QStringLiteral("1200"));
    EXPECT_EQ(p.GrdEmul->TextMatrix(2, 5), QStringLiteral("0.6"));
    EXPECT_FALSE(p.ModoCodice());
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // Preset 5 shows the map in code mode and disables the thresholds before the catalyst.
    Imposta(3, 38, 5);
    // Imposta changes the stored value behind the page's back; the widgets follow when the
    // selections are refreshed.
    p.AggiornaSelezioni();
    EXPECT_TRUE(p.ModoCodice());
    // The stored code is unchanged and just shown differently: code 31 reads 0.6 in volts and 31 -
    // 127 = -96 in code mode.
    EXPECT_EQ(p.GrdEmul->TextMatrix(0, 0), QStringLiteral("-96"));
    EXPECT_FALSE(p.TxtEmulLevAltoAnte->isEnabled());
    EXPECT_TRUE(p.TxtEmulLevAltoPost->isEnabled());
}

TEST_F(LambdaForma, ModificheDeiCombo) {
    auto& p = *lambda_;
    // Runs one combo edit from an empty slot and an empty list, so exactly one staged change can
    // be checked by value, index, mask and request code. The name tells the cases apart in a
    // failure, and a failed size check leaves the lambda before the list is indexed.
    auto prova = [&](auto azione, ListaModifiche* lista, int32_t valore, int32_t indice, int32_t maschera, int32_t codice,
                     const char* nome) {
        ModMain::RichiestaPendente.Svuota();
        *lista = ModBlck::ListaVuota();
        azione();
        ASSERT_EQ(lista->size(), 1u) << nome;
        EXPECT_EQ((*lista)[0].Valore, valore) << nome;
        EXPECT_EQ((*lista)[0].IndiceValore, indice) << nome;
        EXPECT_EQ((*lista)[0].Maschera, maschera) << nome;
        EXPECT_EQ(ModMain::RichiestaPendente, codice) << nome;
    };
    // Word 70 is shared: the high hex digit is the filter and the low one sensor 2. The word is
    // staged whole with mask 0, so each combo has to carry the other's half along: filter 2 with
    // sensor 2 at 1 gives 0x21.
    prova([&] { p.CmbFiltro->setCurrentIndex(2); p.CmbFiltro_Click(); }, &ModBlck::ModificheBlocco11, 0x21, 70, 0, 40, "filter");
    // The filter's half stays: 0x21 with sensor 2 set to 0 becomes 0x20.
    prova([&] { p.CmbSonda2->setCurrentIndex(0); p.CmbSonda2_Click(); }, &ModBlck::ModificheBlocco11, 0x20, 70, 0, 40, "sensor 2");
    prova([&] { p.CmbSonda1->setCurrentIndex(2); p.CmbSonda1_Click(); }, &ModBlck::ModificheBlocco11, 2, 69, 0, 40, "sensor 1");
    // The item is found by its text, as its position depends on the configured list. Its seconds
    // are stored as milliseconds, so 5 becomes 5000.
    prova([&] { p.CmbRitardo->setCurrentIndex(p.CmbRitardo->findText("5")); p.CmbRitardo_Click(); },
          &ModBlck::ModificheBlocco11, 5000, 64, 0, 40, "delay");
    // This switch lives in another block with its own request code, 27. The mask 0x10 limits the
    // change to one bit of a word that holds other flags too.
    prova([&] { p.CmbAbilEmula->setCurrentIndex(0); p.CmbAbilEmula_Click(); }, &ModBlck::ModificheBlocco2, 0, 2, 0x10, 27,
          "emulation off");
    // OBD on: the switch is refused with a message, nothing staged.
    Imposta(2, 2, 0x14);
    // The edit just made left a request and a staged change behind; without emptying them the
    // checks for a refusal would fail on those leftovers.
    ModMain::RichiestaPendente.Svuota();
    ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
    p.CmbAbilEmula_Click();
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco2));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    ASSERT_EQ(Messaggi().size(), 1u);
    EXPECT_EQ(Messaggi()[0], ModMain::TestoVoce(36));
}

TEST_F(LambdaForma, RitardoSoloVociCheLaParolaTiene) {
    auto& p = *lambda_;
    // Word 64 holds milliseconds in 16 bits: every shipped item fits it.
    ASSERT_GT(p.CmbRitardo->count(), 0);
    // The count is checked first because an empty list would let this loop pass without testing
    // anything.
    for (int i = 0; i < p.CmbRitardo->count(); ++i) {
        const auto s = ModZebPagina::NumeroVoce(p.CmbRitardo->itemText(i));
        // An item that is not a number gives no value, so this must stop the test before the value
        // is read.
        ASSERT_TRUE(s) << i;
        EXPECT_LE(*s * 1000.0, 65535.0) << p.CmbRitardo->itemText(i).toStdString();
    }
    // An item that does not fit stages nothing and the list shows the stored delay again.
    p.RiempiCmbSwtch({"[Ritardo attivazione Emulaz s]", "1|2|90"});
    // Refilling the list drops its selection; the refresh puts it back on the stored 2 seconds,
    // the starting point of the check.
    p.AggiornaSelezioni();
    ASSERT_EQ(p.CmbRitardo->currentText(), QStringLiteral("2"));
    // Position 2 is the item 90: 90 * 1000 = 90000 ms, above the 65535 that 16 bits can hold.
    p.CmbRitardo->setCurrentIndex(2);
    p.CmbRitardo_Click();
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco11));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(p.CmbRitardo->currentText(), QStringLiteral("2"));
}

TEST_F(LambdaForma, PresetNotoEIgnoto) {
    auto& p = *lambda_;
    // A preset is one request, 41, over two blocks: its number goes to value 38 of block 3, and 52
    // values go to block 11, namely 4 thresholds and the 4 x 12 = 48 cells of the map.
    p.CmbSondaSel->setCurrentIndex(1);
    p.CmbSondaSel_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 41);
    ASSERT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco3[0].Valore, 1);
    EXPECT_EQ(ModBlck::ModificheBlocco3[0].IndiceValore, 38);
    EXPECT_EQ(ModBlck::ModificheBlocco11.size(), 52u);
    // A list position that no preset carries: nothing staged, the page shows the stored preset again.
    ModMain::RichiestaPendente.Svuota();
    ModBlck::ModificheBlocco3 = ModBlck::ListaVuota();
    ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
    p.CmbSondaSel->addItem(QStringLiteral("extra"));
    p.CmbSondaSel->setCurrentIndex(p.CmbSondaSel->count() - 1);
    p.CmbSondaSel_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco11));
    // Preset 1 was staged above but not written to the ECU, so the stored preset is still number
    // 2.
    EXPECT_EQ(p.CmbSondaSel->currentIndex(), 2);
}

TEST_F(LambdaForma, TastoTenutoSullaMappaUnaScrittura) {
    auto& p = *lambda_;
    GrigliaDati* g = p.GrdEmul;
    g->Row(1);
    g->Col(2);
    int visti = 0;
    QString ultimo = g->TextMatrix(1, 2);
    // Starts at -1 so that a run which does not reach the second step fails the check for 0 below.
    int32_t slot = -1;
    auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [&] {
        // The model also signals changes that leave the text alone, such as colours; comparing the
        // text counts real steps.
        if (g->TextMatrix(1, 2) == ultimo) return;
        ultimo = g->TextMatrix(1, 2);
        if (++visti == 2) {
            // The slot is sampled while the key is still down. It must be 0 there: a held key
            // steps the cell many times but posts a single request, once it is let go.
            slot = ModMain::RichiestaPendente;
            // Posted, not sent: the release waits in the event queue until the page's held-key
            // loop processes events, as a real one would. The queue takes ownership of the event,
            // hence the new.
            QCoreApplication::postEvent(g, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Plus, Qt::NoModifier));
        }
    });
    QKeyEvent premi(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    // This call returns after the held-key loop has ended, so the lines below see the final state.
    QApplication::sendEvent(g, &premi);
    QObject::disconnect(c);
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(p.TastoPremuto);
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("0.64")); // 0.6 (code 31) two codes up
    EXPECT_EQ(ModMain::RichiestaPendente, 40);
    // One changed cell stages the whole map of 48 values. Position 9 in the list is row 1 of
    // column 2, with code 31 + 2 = 33, while the first cell keeps its 31.
    ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 48u);
    EXPECT_EQ(ModBlck::ModificheBlocco11[4 * 2 + 1].Valore, 33);
    EXPECT_EQ(ModBlck::ModificheBlocco11[4 * 2 + 1].IndiceValore, 16 + 4 * 2 + 1);
    EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 31);
    // A waiting request: a key press changes and posts nothing.
    ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
    // The slot still holds 40 from the key above, and just the list was emptied, so anything
    // staged by this press would show. 107 is the key code that steps up.
    p.Griglia_KeyDown(2, 107, 0);
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco11));
}

TEST_F(LambdaForma, TastoTenutoSullAsseFinisceSenzaFuoco) {
    auto& p = *lambda_;
    GrigliaDati* g = p.GrdRpm;
    g->Row(0);
    g->Col(5); // 3500, between 3000 and 4000
    int visti = 0;
    QString ultimo = g->Text();
    auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [&] {
        if (g->Text() == ultimo) return;
        ultimo = g->Text();
        // No key release is sent in this test; the loss of focus is the one thing that can end the
        // loop early. Without it the value would climb by 100 at a time up to its neighbour at
        // 4000.
        if (++visti == 1) QCoreApplication::postEvent(g, new QFocusEvent(QEvent::FocusOut));
    });
    QKeyEvent premi(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    QApplication::sendEvent(g, &premi);
    QObject::disconnect(c);
    // Focus lost after the first step: the loop ends there instead of running to 4000.
    EXPECT_FALSE(p.TastoPremuto);
    EXPECT_EQ(g->Text(), QStringLiteral("3600"));
    EXPECT_EQ(ModMain::RichiestaPendente, 40);
    // As with the map, the whole axis is staged: twelve speeds at values 0 to 11, of which just
    // the sixth differs, 3500 + 100 = 3600.
    ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 12u);
    EXPECT_EQ(ModBlck::ModificheBlocco11[5].Valore, 3600);
    EXPECT_EQ(ModBlck::ModificheBlocco11[5].IndiceValore, 5);
    EXPECT_EQ(ModBlck::ModificheBlocco11[11].Valore, 6500);
}

TEST_F(LambdaForma, SoglieConLaRegolaDellaCoppia) {
    auto& p = *lambda_;
    // Entering the field makes the page remember its value, which a refused entry or leaving
    // without Enter puts back. Calling the handlers directly needs neither a shown page nor real
    // focus.
    p.Soglia_GotFocus(0);
    p.TxtEmulLevAltoAnte->setText(QStringLiteral("0.3")); // below the low partner 0.45
    // 13 is Enter. The high threshold may not lie below its low partner, so 0.3 is raised to 0.45
    // and staged as code 23; the corrected value also replaces the typed text. Threshold 0 is
    // value 65 of block 11, threshold 2 is 67.
    p.Soglia_KeyUp(0, 13);
    ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 23);
    EXPECT_EQ(ModBlck::ModificheBlocco11[0].IndiceValore, 65);
    EXPECT_EQ(ModMain::RichiestaPendente, 40);
    EXPECT_EQ(p.TxtEmulLevAltoAnte->text(), QStringLiteral("0.45"));
    // Empty text: a message, the remembered value back, nothing staged.
    ModMain::RichiestaPendente.Svuota();
    ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
    p.Soglia_GotFocus(3);
    p.TxtEmulLevBassoPost->setText(QString());
    p.Soglia_KeyUp(3, 13);
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco11));
    EXPECT_EQ(p.TxtEmulLevBassoPost->text(), QStringLiteral("0.45"));
    EXPECT_EQ(Messaggi().size(), 1u);
    // Leaving without Enter restores the value on entry.
    p.Soglia_GotFocus(2);
    p.TxtEmulLevAltoPost->setText(QStringLiteral("2"));
    p.Soglia_LostFocus(2);
    EXPECT_EQ(p.TxtEmulLevAltoPost->text(), QStringLiteral("1"));
}

TEST_F(LambdaForma, SogliaOltreIlByteSiFermaA255) {
    auto& p = *lambda_;
    // Preset 5 accepts thresholds up to 255 V, but the ECU keeps a threshold in
    // one byte: typed with the keys and confirmed with Enter, nothing wraps.
    Imposta(3, 38, 5);
    p.AggiornaSelezioni();
    QLineEdit* t = p.TxtEmulLevAltoPost;
    // A disabled field ignores the keys sent to it, so the cases would then fail for the wrong
    // reason.
    ASSERT_TRUE(t->isEnabled());
    // The text has to travel with the event, because the field inserts the event's text and not
    // its key code.
    auto tasto = [t](QEvent::Type tipo, int k, const QString& testo) {
        QKeyEvent e(tipo, k, Qt::NoModifier, testo);
        QApplication::sendEvent(t, &e);
    };
    // Entries are volts, not codes, even the 255. There are about 51 codes to a volt, so 6 V would
    // be some 306, and its low byte alone would read back as about 1 V. It must stop at 255, shown
    // as 4.99, while 4.9 fits and keeps its own code, 250.
    const struct {
        const char* scritto;
        int32_t codice;
        const char* mostrato;
    } casi[] = {{"6", 255, "4.99"}, {"255", 255, "4.99"}, {"4.9", 250, "4.9"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scritto);
        ModMain::RichiestaPendente.Svuota();
        ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
        // Focus events are sent by hand because the page is not shown here. This one makes the
        // page remember the value on entry.
        QFocusEvent dentro(QEvent::FocusIn);
        QApplication::sendEvent(t, &dentro);
        // Typing replaces the selected text; otherwise the digits would be added to the value left
        // by the previous case.
        t->selectAll();
        for (const QChar ch : QString::fromLatin1(c.scritto)) {
            // For digits and the dot Qt's key code equals the character code, so the character
            // serves as both.
            tasto(QEvent::KeyPress, ch.unicode(), ch);
            tasto(QEvent::KeyRelease, ch.unicode(), ch);
        }
        tasto(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        tasto(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 1u);
        EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, c.codice);
        EXPECT_EQ(ModBlck::ModificheBlocco11[0].IndiceValore, 67);
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_LAMBDA_EMULATION);
        EXPECT_EQ(t->text().toStdString(), c.mostrato);
        QFocusEvent fuori(QEvent::FocusOut);
        QApplication::sendEvent(t, &fuori);
        EXPECT_EQ(t->text().toStdString(), c.mostrato); // the confirmed value is the one remembered
    }
}

TEST_F(LambdaForma, SelezioneGiallaConTestoNero) {
    // A click on each grid, and on the map a rectangle grown with Shift+arrow:
    // every selected cell yellow with black text.
    auto& p = *lambda_;
    // Clicks, arrow keys and focus need an active window, so the test stops here if it cannot get
    // one.
    ASSERT_TRUE(SupportoTest::Attiva(&p));
    SupportoTest::ClicCella(p.GrdRpm, 0, 4);
    EXPECT_TRUE(SupportoTest::CellaGialla(p.GrdRpm, 0, 4));
    SupportoTest::ClicCella(p.GrdBar, 2, 0);
    EXPECT_TRUE(SupportoTest::CellaGialla(p.GrdBar, 2, 0));
    SupportoTest::ClicCella(p.GrdEmul, 1, 2);
    SupportoTest::Batti(p.GrdEmul, Qt::Key_Right, Qt::ShiftModifier);
    SupportoTest::Batti(p.GrdEmul, Qt::Key_Down, Qt::ShiftModifier);
    // RowSel and ColSel are the moving end of the selection. The clicked cell (1, 2) stays as the
    // other end, which makes the rectangle rows 1 to 2 by columns 2 to 3.
    ASSERT_EQ(p.GrdEmul->ColSel(), 3);
    ASSERT_EQ(p.GrdEmul->RowSel(), 2);
    for (const int r : {1, 2})
        for (const int c : {2, 3}) EXPECT_TRUE(SupportoTest::CellaGialla(p.GrdEmul, r, c));
}

TEST_F(LambdaForma, GialloSoloSullaSelezioneAncheColDialogoAperto) {
    // A click after a grown selection leaves only the clicked cell yellow;
    // a selection grown or shrunk with Shift+arrow is yellow exactly, and
    // stays so while the value dialog, which acts on it, holds the focus.
    using SupportoTest::Rettangolo;
    auto& p = *lambda_;
    GrigliaDati* g = p.GrdEmul;
    ASSERT_TRUE(SupportoTest::Attiva(&p));
    SupportoTest::ClicCella(g, 1, 2);
    SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
    SupportoTest::Batti(g, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SupportoTest::CelleGialle(g), Rettangolo(1, 2, 2, 3));
    SupportoTest::ClicCella(g, 3, 8);
    EXPECT_EQ(SupportoTest::CelleGialle(g), Rettangolo(3, 8, 3, 8));
    // From (3, 8) two steps left grow the selection to columns 6 to 8; up adds row 2 and down
    // takes it away again. A cell that stayed yellow after the shrink would show as an extra one
    // in row 2.
    SupportoTest::Batti(g, Qt::Key_Left, Qt::ShiftModifier);
    SupportoTest::Batti(g, Qt::Key_Left, Qt::ShiftModifier);
    SupportoTest::Batti(g, Qt::Key_Up, Qt::ShiftModifier);
    SupportoTest::Batti(g, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SupportoTest::CelleGialle(g), Rettangolo(3, 6, 3, 8));
    // The cells are kept row by row, so that r * Cols() + c finds them again after the dialog has
    // run.
    std::vector<QString> prima;
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c) prima.push_back(g->TextMatrix(r, c));
    SupportoTest::Celle conDialogo;
    bool fuocoAltrove = false;
    // Queued before the key is sent, since the Return below opens the dialog and does not come
    // back until it closes. The lambda runs inside the dialog's event loop, so the locals it
    // refers to are still alive.
    QTimer::singleShot(0, [&] {
        FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
        // Activation comes through events, so they are processed until the dialog is the active
        // window, at most 100 times so that a failure cannot hang the test.
        for (int giro = 0; giro < 100 && QApplication::activeWindow() != d; ++giro) QCoreApplication::processEvents();
        fuocoAltrove = !g->hasFocus();
        conDialogo = SupportoTest::CelleGialle(g);
        // This option replaces the cells with the typed value, whatever they held before.
        d->OptTipoOper[2]->setChecked(true);
        d->TxtValue->setText(QStringLiteral("1"));
        d->Accetta();
    });
    SupportoTest::Batti(g, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Stays false if the lambda did not run, so a dialog that failed to open is noticed here.
    EXPECT_TRUE(fuocoAltrove);
    EXPECT_EQ(conDialogo, Rettangolo(3, 6, 3, 8));
    // The dialog set exactly the yellow cells.
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c) {
            const QString atteso = conDialogo.count({r, c}) ? QStringLiteral("1") : prima[static_cast<size_t>(r * g->Cols() + c)];
            EXPECT_EQ(g->TextMatrix(r, c), atteso) << r << "," << c;
        }
    EXPECT_EQ(ModMain::RichiestaPendente, 40);
}

TEST_F(LambdaForma, AssiGialloSoloLaCorrente) {
    // A breakpoint key steps the current cell alone, however far Shift+arrow
    // has grown the selection, and within that cell's own neighbours: the
    // whole axis is staged with that one value changed, and still rises.
    auto& p = *lambda_;
    AssiPropri();
    ASSERT_TRUE(SupportoTest::Attiva(&p));
    // A plain step is 100 for speed and 10 for pressure: 1450 + 100 = 1550, 250 + 10 = 260. With
    // Shift the speed step is 1000, and 1450 + 1000 = 2450 is cut to the next breakpoint, 1900.
    // Bounds taken from the ends of the grown selection would let it pass.
    const struct {
        const char* nome;
        GrigliaDati* g;
        int cella;
        Qt::Key verso;
        Qt::Key passo;
        Qt::KeyboardModifiers mod;
        int32_t atteso;
    } casi[] = {
        {"rpm 2 grown to 5, +", p.GrdRpm, 2, Qt::Key_Right, Qt::Key_Plus, Qt::KeypadModifier, 1550},
        {"rpm 2 grown to 5, Shift +", p.GrdRpm, 2, Qt::Key_Right, Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier, 1900},
        {"rpm 5 grown to 2, -", p.GrdRpm, 5, Qt::Key_Left, Qt::Key_Minus, Qt::KeypadModifier, 2650},
        {"pressure 0 grown to 3, +", p.GrdBar, 0, Qt::Key_Down, Qt::Key_Plus, Qt::KeypadModifier, 260},
        {"pressure 3 grown to 0, -", p.GrdBar, 3, Qt::Key_Up, Qt::Key_Minus, Qt::KeypadModifier, 1040},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const bool rpm = c.g == p.GrdRpm;
        ModMain::RichiestaPendente.Svuota();
        ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
        // The previous case staged its step without writing it, so the refresh brings the stored
        // axis back to the screen.
        p.AggiornaSelezioni();
        // The speed grid is a single row and the pressure grid a single column, so the cell number
        // is a column in one and a row in the other.
        SupportoTest::ClicCella(c.g, rpm ? 0 : c.cella, rpm ? c.cella : 0);
        for (int i = 0; i < 3; ++i) SupportoTest::BattiSu(&p, c.verso, Qt::ShiftModifier);
        // Makes sure the selection really grew by three cells; otherwise the check for a single
        // yellow cell would prove nothing.
        ASSERT_EQ(std::abs((rpm ? c.g->ColSel() : c.g->RowSel()) - c.cella), 3);
        const auto cellaSola = rpm ? SupportoTest::Rettangolo(0, c.cella, 0, c.cella)
                                   : SupportoTest::Rettangolo(c.cella, 0, c.cella, 0);
        EXPECT_EQ(SupportoTest::CelleGialle(c.g), cellaSola);
        PremiPasso(c.passo, c.mod);
        EXPECT_EQ(SupportoTest::CelleGialle(c.g), cellaSola);
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_LAMBDA_EMULATION);
        std::vector<int32_t> atteso = rpm ? giri_ : pressioni_;
        atteso[static_cast<size_t>(c.cella)] = c.atteso;
        const int32_t primo = rpm ? 0 : 12;
        ASSERT_EQ(ModBlck::ModificheBlocco11.size(), atteso.size());
        for (size_t i = 0; i < atteso.size(); ++i) {
            EXPECT_EQ(ModBlck::ModificheBlocco11[i].IndiceValore, primo + static_cast<int32_t>(i));
            EXPECT_EQ(ModBlck::ModificheBlocco11[i].Valore, atteso[i]) << "breakpoint " << i;
            EXPECT_EQ(ModBlck::ModificheBlocco11[i].Maschera, 0);
        }
    }
}

TEST_F(LambdaForma, TastieraRestaSullaGrigliaDopoLaScrittura) {
    // After a key's write and the page's reload the next keys still reach the
    // grid; clicking another grid then leaves yellow on the clicked cell alone.
    auto& p = *lambda_;
    AssiPropri();
    ASSERT_TRUE(SupportoTest::Attiva(&p));
    // The steps start from the stored values: map code 31 goes to 32 and 33, and the speed in
    // column 4 goes from 2300 to 2200 and 2100, still above its lower neighbour 1900.
    const struct {
        const char* nome;
        GrigliaDati* g;
        int riga, colonna;
        Qt::Key passo;
        int32_t indice, primo, secondo; // block 11 value and its two steps
        Qt::Key freccia;
        int riga2, colonna2; // the current cell after the arrow
        GrigliaDati* altra;
        int rigaAltra, colonnaAltra;
    } casi[] = {
        {"map +", p.GrdEmul, 1, 2, Qt::Key_Plus, 16 + 4 * 2 + 1, 32, 33, Qt::Key_Down, 2, 2, p.GrdRpm, 0, 7},
        {"rpm -", p.GrdRpm, 0, 4, Qt::Key_Minus, 4, 2200, 2100, Qt::Key_Right, 0, 5, p.GrdEmul, 3, 9},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        SupportoTest::ClicCella(c.g, c.riga, c.colonna);
        // The click gives the grid its focus once. Later keys are sent to wherever the focus is,
        // so the second step succeeds if the write and the reload have left it in place.
        ASSERT_TRUE(c.g->hasFocus());
        PremiPasso(c.passo);
        EseguiScrittura();
        EXPECT_EQ(ecu_->Valore(11, static_cast<size_t>(c.indice)), c.primo);
        PremiPasso(c.passo);
        // If the focus had been lost the press would have stepped nothing and the slot would be
        // empty, so the case stops before a second write.
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_LAMBDA_EMULATION);
        EseguiScrittura();
        EXPECT_EQ(ecu_->Valore(11, static_cast<size_t>(c.indice)), c.secondo);
        SupportoTest::BattiSu(&p, c.freccia);
        EXPECT_EQ(c.g->Row(), c.riga2);
        EXPECT_EQ(c.g->Col(), c.colonna2);
        SupportoTest::ClicCella(c.altra, c.rigaAltra, c.colonnaAltra);
        EXPECT_TRUE(SupportoTest::CelleGialle(c.g).empty());
        EXPECT_EQ(SupportoTest::CelleGialle(c.altra),
                  SupportoTest::Rettangolo(c.rigaAltra, c.colonnaAltra, c.rigaAltra, c.colonnaAltra));
    }
}

TEST_F(LambdaForma, AngoloBianco) {
    auto& p = *lambda_;
    ASSERT_TRUE(SupportoTest::Attiva(&p));
    GrigliaDati* t = p.GrdTitolo;
    ASSERT_TRUE(t->isVisible());
    // The picture is taken two pixels inside the cell to keep lines and borders out of it; two
    // opposite corners are then compared with white.
    const QImage cella = t->viewport()->grab(t->visualRect(t->model()->index(0, 0)).adjusted(2, 2, -2, -2)).toImage();
    EXPECT_EQ(cella.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(cella.pixelColor(cella.width() - 1, cella.height() - 1), QColor(255, 255, 255));
}

TEST_F(LambdaForma, CursoreVivoERidimensiona) {
    auto& p = *lambda_;
    QWidget area;
    // The page becomes a child of a local widget, which deletes its children when it goes. It has
    // to be detached at the end or the fixture's pointer would delete it a second time, so nothing
    // in between may return early.
    p.setParent(&area);
    area.resize(1001, 425);
    p.setGeometry(0, 0, 1001, 425);
    area.show();
    Imposta(1, 32, 2700); // between 2500 and 3000: column 3
    Imposta(1, 48, 100);  // below the first breakpoint: row 0
    // Before the live view has run with the emulation on the outputs hold a placeholder.
    EXPECT_EQ(p.TxtLambdaOut1->text().toStdString(), " - - ");
    EXPECT_EQ(p.TxtLambdaOut2->text().toStdString(), " - - ");
    p.AggiornaVisualizzazioniLambda();
    const QRect cella = p.GrdEmul->visualItemRect(p.GrdEmul->item(0, 3));
    // The marker is placed in the frame's coordinates and the cell is measured in the grid's
    // viewport, so the corner is mapped before comparing.
    EXPECT_EQ(p.PctGrdLambda->geometry().topLeft(), p.GrdEmul->viewport()->mapTo(p.FrmEmulation, cella.topLeft()));
    const QRect prima = p.CmbSonda1->geometry();
    // Shrinking to nothing and growing back must restore the same geometry. A layout scaled from
    // its current sizes would lose them at zero.
    p.resize(0, 0);
    p.Form_Resize();
    p.resize(1001, 425);
    EXPECT_EQ(p.CmbSonda1->geometry(), prima);
    p.setParent(nullptr);
}

TEST_F(LambdaForma, Immagini) {
    ModMain::LivelloExp = ModMain::LivelloSup = 1;
    Imposta(1, 32, 2700);
    Imposta(1, 48, 700);
    // The live outputs are read from this buffer. It is enlarged to 64 values so that 38 and 39
    // exist; 450 there is shown as 0.450.
    ModMain::BloccoAppoggio = TabellaBlocchi[1];
    ModMain::BloccoAppoggio.Valori.resize(64);
    ModMain::BloccoAppoggio.Valori[38] = 450;
    ModMain::BloccoAppoggio.Valori[39] = 712;
    QWidget area;
    PagineProva::Sfondo(area);
    lambda_->setParent(&area);
    // Without the variable the pointer is null and no picture is saved, but the checks still run.
    const char* cartella = std::getenv("MONDARO_SCREENSHOT_DIR");
    const auto& lingue = PagineProva::Lingue;
    const auto& dimensioni = PagineProva::Dimensioni;
    for (const auto& l : lingue) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(l.lingua));
        lambda_->CaricaLingua();
        // The lists are refilled in the new language, which drops their selections;
        // AggiornaSelezioni below sets them again for each size.
        lambda_->RiempiCmbSwtch(ModMain::RigheConfigScale);
        for (const auto& d : dimensioni) {
            area.resize(d.larghezza, d.altezza);
            lambda_->setGeometry(0, 0, d.larghezza, d.altezza);
            area.show();
            lambda_->show();
            lambda_->AggiornaLivelliVisualizzazione();
            lambda_->SHP[1]->setVisible(ModMain::LivelloSup == 0);
            lambda_->AggiornaSelezioni();
            lambda_->AggiornaVisualizzazioniLambda();
            EXPECT_FALSE(lambda_->FrmEmulation->isHidden());
            EXPECT_EQ(lambda_->TxtLambdaOut1->text(), QStringLiteral("0.450"));
            PagineProva::EtichetteEntrano(
                lambda_.get(), [this](const QLabel* e) { return e != lambda_->LblTabSoglie; },
                std::string(l.sigla) + " " + std::to_string(d.larghezza));
            // The name carries the language and the width alone, so two sizes of equal width would
            // overwrite each other's picture.
            if (cartella)
                area.grab().save(QDir(QString::fromLocal8Bit(cartella))
                                     .filePath(QStringLiteral("lambda_%1_%2.png").arg(l.sigla).arg(d.larghezza)));
        }
    }
    // Detached before the local parent goes out of scope, as the fixture still owns the page.
    lambda_->setParent(nullptr);
    EXPECT_TRUE(Messaggi().empty());
}

} // namespace
