// The direct-injection page against the simulated ECU: loading, the staged
// edits and requests, the loading and slot guards, the advance-table grid's
// held keys and busy slot, the live marker, texts, resizing, and pictures at
// two sizes in both languages (with MONDARO_SCREENSHOT_DIR).
#include "injdir/FissaggioInjDir.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "engine/RegistratoreInterfaccia.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainRichieste.h"
#include "maps/FrmEnterValue.h"
#include "support/GrigliaProva.h"
#include "support/TastiProva.h"

namespace {

// Shared helpers for the page tests: they drive the page's controls the way a user would, then
// compare the edits staged in ModBlck's lists and the request left pending in ModMain.
class InjDirForma : public FissaggioInjDir {
protected:
    // Each expected triple is value, index, mask. The size is asserted first so that l[i] stays in
    // range. A failed ASSERT leaves only this helper, so the calling test goes on, and `dove`
    // tells which case failed.
    static void Uguale(const ListaModifiche& l, std::vector<std::array<int32_t, 3>> attese, const std::string& dove) {
        ASSERT_EQ(l.size(), attese.size()) << dove;
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].Valore, attese[i][0]) << dove << " entry " << i;
            EXPECT_EQ(l[i].IndiceValore, attese[i][1]) << dove << " entry " << i;
            EXPECT_EQ(l[i].Maschera, attese[i][2]) << dove << " entry " << i;
        }
    }
    // Picks item `i` as the user would.
    static void Scegli(QComboBox* c, int i) {
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand. It goes out even when item `i` was already current.
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Holds a key on the grid's current cell until `passi` steps have shown,
    // then lets it go.
    int TieniTasto(int tasto, Qt::KeyboardModifiers m, int passi) {
        // The key press is sent once and the page repeats the step by itself while that call is
        // still running. The release therefore has to come from inside, through the model's change
        // signal. Returns the number of steps seen.
        GrigliaDati* g = pagina_->GrdQDL;
        int visti = 0;
        QString ultimo = g->Text();
        auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [&] {
            if (g->Text() == ultimo) return; // a colour, not a step
            ultimo = g->Text();
            // Posted rather than sent, so the step in progress finishes before the release
            // arrives. If the text stops changing before `passi` steps, no release is posted, so
            // callers must ask only for steps that still change the cell.
            if (++visti == passi) QCoreApplication::postEvent(g, new QKeyEvent(QEvent::KeyRelease, tasto, m));
        });
        QKeyEvent premi(QEvent::KeyPress, tasto, m);
        QApplication::sendEvent(g, &premi);
        // The lambda holds references to `visti` and `ultimo`, which die on return, while the grid
        // and its model live on.
        QObject::disconnect(c);
        return visti;
    }
};

TEST_F(InjDirForma, CaricaDallaCentralina) {
    // Each row gives a word of block 16, the raw value stored there, the list that shows it and
    // the item expected, with -1 for a value that has no item. The first list goes by fives to the
    // nearest: 12 gives item 2 and 13 gives item 3. cmbContrIDMAP_H goes by tens with halves to
    // even: 25 gives 2 and 35 gives 4, while 1030 would need item 103 and the last one is 102.
    const struct {
        size_t parola;
        int32_t valore;
        QComboBox* FRM_ZEBinjDir::*combo;
        int atteso;
    } casi[] = {
        {0, 12, &FRM_ZEBinjDir::CmbSogliaTrigger, 2},       {0, 13, &FRM_ZEBinjDir::CmbSogliaTrigger, 3},
        {0, 125, &FRM_ZEBinjDir::CmbSogliaTrigger, -1},     {2, 25, &FRM_ZEBinjDir::cmbContrIDMAP_H, 2},
        {2, 35, &FRM_ZEBinjDir::cmbContrIDMAP_H, 4},        {2, 1030, &FRM_ZEBinjDir::cmbContrIDMAP_H, -1},
        {10, 159, &FRM_ZEBinjDir::cmbContrIDThrIST, 159},   {10, 160, &FRM_ZEBinjDir::cmbContrIDThrIST, -1},
        {4, 7, &FRM_ZEBinjDir::cmbContrIDThrTime, 7},       {3, 14, &FRM_ZEBinjDir::cmbContrIDMAP_L, 13},
        {6, 15, &FRM_ZEBinjDir::cmbContrIDContributo, 2},  {6, 16, &FRM_ZEBinjDir::cmbContrIDContributo, -1},  {6, 5, &FRM_ZEBinjDir::cmbContrIDContributo, 0},
        {6, 0, &FRM_ZEBinjDir::cmbContrIDContributo, 11},   {11, 2, &FRM_ZEBinjDir::cmbContrIDTimeShift, 1},
        {14, 90, &FRM_ZEBinjDir::cmbGradiAnticipo, 90},     {21, 250, &FRM_ZEBinjDir::CMB_max_AcqFuelPres, 7},
        {22, 1500, &FRM_ZEBinjDir::CMB_ritATT_EmuFuelP, 3}, {23, 25000, &FRM_ZEBinjDir::CMB_max_OutGas, 8},
        {23, 2500, &FRM_ZEBinjDir::CMB_max_OutGas, -1},     {9, 2500, &FRM_ZEBinjDir::CmbSogliaRPMAccMin, 6},
    };
    for (const auto& c : casi) {
        // A changed ECU value reaches the lists only after a read and then a refresh, in that
        // order. Words set by earlier rows stay in place, which does no harm because a row checks
        // only its own list.
        ecu_->ImpostaValore(16, c.parola, c.valore);
        LeggiCentralina();
        pagina_->AggiornaSelezioni();
        EXPECT_EQ(((*pagina_).*c.combo)->currentIndex(), c.atteso) << "word " << c.parola << " = " << c.valore;
    }
    // The flag has to be down again after a refresh, because picks made while it is up are
    // dropped.
    EXPECT_FALSE(pagina_->InCaricamento);
    // The extra contribution item stands for the value line of "[CONTRIBUTO]".
    EXPECT_EQ(pagina_->ValoreContributoSpeciale, 0);
    // With 12 items the extra one has index 11, the item the table above expects for a stored 0.
    EXPECT_EQ(pagina_->cmbContrIDContributo->count(), 12);
    // Word 1 packs one switch per bit. 0x7F sets the seven low bits and 0x80 clears exactly those,
    // so all seven lists must change from item 1 to item 0, and a list reading bit 7 would fail
    // both rounds.
    for (int32_t bit : {0x7F, 0x80}) {
        ecu_->ImpostaValore(16, 1, bit);
        LeggiCentralina();
        pagina_->AggiornaSelezioni();
        for (QComboBox* c : {pagina_->cmbCntrbEnabler, pagina_->cmbgasbenzina, pagina_->CMBAbilOutCutOff,
                             pagina_->CMBAbilDeltaPAccMin, pagina_->CMB_AbilEmuFuelP, pagina_->CMBdisHalfPer,
                             pagina_->CMBdisSimInjB})
            EXPECT_EQ(c->currentIndex(), bit == 0x7F ? 1 : 0) << c->objectName().toStdString();
    }
    // The lambda list matches by code, not by position: 0x36 is item 5. The reading's caption
    // follows the chosen item.
    ecu_->ImpostaValore(12, 24, 0x36);
    LeggiCentralina();
    pagina_->AggiornaSelezioni();
    EXPECT_EQ(pagina_->cmbPIDLambda->currentIndex(), 5);
    EXPECT_EQ(pagina_->lblLetturaLambda->text(), pagina_->cmbPIDLambda->itemText(5));
    // 20 is no code of the list, so nothing is selected and the caption falls back to the general
    // label's text.
    ecu_->ImpostaValore(12, 24, 20);
    LeggiCentralina();
    pagina_->AggiornaSelezioni();
    EXPECT_EQ(pagina_->cmbPIDLambda->currentIndex(), -1);
    EXPECT_EQ(pagina_->lblLetturaLambda->text(), pagina_->lblPIDLambda->text());
    // The advance table: rpm x 64 above, block 12 values 60..83 below.
    EXPECT_EQ(pagina_->GrdQDL->TextMatrix(0, 1), QStringLiteral("768"));
    // Column k of the grid shows word 59 + k of block 12, so column 24 is word 83.
    EXPECT_EQ(pagina_->GrdQDL->TextMatrix(1, 24), QStringLiteral("115"));
    // The loader's own selections post nothing.
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // A refresh that staged edits would turn a mere read of the ECU into a write.
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco16));
}

TEST_F(InjDirForma, LaCentralinaSimulataParteDaVociDelleListe) {
    // No value is set beforehand, so the lists show what the simulator starts with. An index of -1
    // would mean a starting value that the list does not offer.
    LeggiCentralina();
    pagina_->AggiornaSelezioni();
    for (QComboBox* c : {pagina_->CMB_max_OutGas, pagina_->CmbSogliaRPMAccMin, pagina_->CMBDeltaTAccMin,
                         pagina_->CMBDeltaPAccMin, pagina_->CMBCicliDeltaPAccMin, pagina_->CMB_max_AcqFuelPres,
                         pagina_->cmbContrIDMAP_L, pagina_->cmbContrIDThrPress})
        EXPECT_GE(c->currentIndex(), 0) << c->objectName().toStdString();
}

TEST_F(InjDirForma, OgniSceltaUnaModificaEUnaRichiesta) {
    auto& p = *pagina_;
    // The expected triple is value, word and mask. Lists that own a whole word carry mask 0;
    // switches carry their bit as the mask and a value of 0 or 1, so item 1 under mask 0x02 stages
    // 1, not 2. The lambda code is the one choice here that goes to block 12.
    const struct {
        QComboBox* c;
        int voce;
        std::array<int32_t, 3> attesa;
        int32_t richiesta;
    } casi[] = {
        {p.CmbSogliaTrigger, 3, {15, 0, 0}, REQ_WRITE_BLK16},
        {p.cmbgasbenzina, 1, {1, 1, 0x02}, REQ_WRITE_BLK16},
        {p.cmbgasbenzina, 0, {0, 1, 0x02}, REQ_WRITE_BLK16},
        {p.CMBdisSimInjB, 1, {1, 1, 0x40}, REQ_WRITE_BLK16},
        {p.CMB_AbilEmuFuelP, 1, {1, 1, 0x10}, REQ_WRITE_BLK16},
        {p.cmbContrIDMAP_H, 102, {1020, 2, 0}, REQ_WRITE_BLK16},
        {p.cmbContrIDMAP_L, 4, {5, 3, 0}, REQ_WRITE_BLK16},
        {p.cmbContrIDThrTime, 9, {9, 4, 0}, REQ_WRITE_BLK16},
        {p.cmbContrIDContributo, 0, {5, 6, 0}, REQ_WRITE_BLK16},   // 0.16 x 1000 / 32
        {p.cmbContrIDContributo, 11, {0, 6, 0}, REQ_WRITE_BLK16},  // the extra item
        {p.cmbContrIDTimeShift, 2, {4, 11, 0}, REQ_WRITE_BLK16},   // 32 / 8
        {p.cmbGradiAnticipo, 90, {90, 14, 0}, REQ_WRITE_BLK16},
        {p.CMBCicliDeltaPAccMin, 2, {15, 20, 0}, REQ_WRITE_BLK16},
        {p.CMB_max_AcqFuelPres, 1, {80, 21, 0}, REQ_WRITE_BLK16},
        {p.CMB_ritATT_EmuFuelP, 10, {5000, 22, 0}, REQ_WRITE_BLK16},
        {p.CMB_max_OutGas, 8, {25000, 23, 0}, REQ_WRITE_BLK16},
        {p.cmbPIDLambda, 10, {0x3B, 24, 0}, REQ_WRITE_BLK12},
        {p.cmbPIDLambda, 0, {0, 24, 0}, REQ_WRITE_BLK12},
    };
    for (const auto& c : casi) {
        // A pending request makes the page refuse the next pick, and a leftover entry would spoil
        // the comparison of the whole list, so both are cleared for each row.
        ModMain::RichiestaPendente.Svuota();
        ModBlck::ModificheBlocco12 = ModBlck::ModificheBlocco16 = ModBlck::ListaVuota();
        Scegli(c.c, c.voce);
        const std::string dove = c.c->objectName().toStdString() + " item " + std::to_string(c.voce);
        EXPECT_EQ(ModMain::RichiestaPendente, c.richiesta) << dove;
        Uguale(c.richiesta == REQ_WRITE_BLK12 ? ModBlck::ModificheBlocco12 : ModBlck::ModificheBlocco16, {c.attesa}, dove);
    }
    // The counter reset.
    ModMain::RichiestaPendente.Svuota();
    // The last rows of the table went to block 12 and left this list empty, so the single entry
    // found here is the button's own: 0 into word 8.
    emit p.cmdContrIDCounter->Click();
    Uguale(ModBlck::ModificheBlocco16, {{0, 8, 0}}, "counter");
    EXPECT_EQ(p.txtContrIDCounter->text(), QStringLiteral(" - - "));
    // A pick written through to the simulated ECU.
    ModMain::RichiestaPendente.Svuota();
    Scegli(p.cmbGradiAnticipo, 42);
    Scrivi(16, ModBlck::ModificheBlocco16, CMD_WRITE_BLK16);
    // The item number is the value itself in this list, so item 42 arrives in word 14 as 42.
    EXPECT_EQ(ecu_->Valore(16, 14), 42);
}

TEST_F(InjDirForma, MaxOutGasMillesimiInteri) {
    // 2.5 writes 2500 (not 2000), and a stored 2500 shows 2.5.
    pagina_->RiempiCmbSwtch({"[MAX_OUTGAS]", "2000|2500|3500"});
    // The list loaded at start has no item for 2500, as the -1 in the loading table shows, hence
    // the refill with a half step.
    Scegli(pagina_->CMB_max_OutGas, 1);
    Uguale(ModBlck::ModificheBlocco16, {{2500, 23, 0}}, "2.5");
    Scrivi(16, ModBlck::ModificheBlocco16, CMD_WRITE_BLK16);
    // Refreshed without another read: the selection must hold against the block as it stands after
    // the write.
    pagina_->AggiornaSelezioni();
    EXPECT_EQ(pagina_->CMB_max_OutGas->currentIndex(), 1);
    ModMain::RichiestaPendente.Svuota();
    Scegli(pagina_->CMB_max_OutGas, 2);
    Uguale(ModBlck::ModificheBlocco16, {{3500, 23, 0}}, "3.5");
}

TEST_F(InjDirForma, GuardieELeVociNonNumeriche) {
    // A foreign edit and a foreign request are planted first. Both the refused pick and the
    // refused counter reset must leave them exactly as they are.
    ModBlck::ModificheBlocco16 = {{7, 3, 0}};
    ModMain::ImpostaRichiesta(13);
    const int mostrata = pagina_->CmbSogliaTrigger->currentIndex();
    // The pick has to differ from the item shown, or the check that the list goes back to its old
    // item would pass without proving anything.
    Scegli(pagina_->CmbSogliaTrigger, mostrata == 1 ? 2 : 1);
    emit pagina_->cmdContrIDCounter->Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 13);
    Uguale(ModBlck::ModificheBlocco16, {{7, 3, 0}}, "slot taken");
    // The list shows the block's value again, not the pick that was not posted.
    EXPECT_EQ(pagina_->CmbSogliaTrigger->currentIndex(), mostrata);
    ModMain::RichiestaPendente.Svuota();
    // The slot was freed just above, so the loading flag alone is what stops this pick.
    pagina_->InCaricamento = true;
    Scegli(pagina_->CmbSogliaTrigger, 1);
    pagina_->InCaricamento = false;
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // A list item that is no number posts nothing and leaves no half-built entry.
    pagina_->RiempiCmbSwtch({"[NUMR_OUT_CUTOFF]", "2|abc"});
    // Emptied so that a half-built entry could not hide behind the one planted earlier.
    ModBlck::ModificheBlocco16 = ModBlck::ListaVuota();
    Scegli(pagina_->CMBNumOutCutOff, 1);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco16));
    // A contribution section without its value line: the extra item writes nothing.
    pagina_->RiempiCmbSwtch({"[CONTRIBUTO]", "1000|2000"});
    // -1 marks a missing value line. It cannot be 0, since 0 is a real value that the extra item
    // writes when the settings supply it.
    EXPECT_EQ(pagina_->ValoreContributoSpeciale, -1);
    EXPECT_EQ(pagina_->cmbContrIDContributo->count(), 3);
    // Two listed values put the extra item at index 2.
    Scegli(pagina_->cmbContrIDContributo, 2);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    pagina_->RiempiCmbSwtch({"[CONTRIBUTO]", "1000|2000", "77"});
    EXPECT_EQ(pagina_->ValoreContributoSpeciale, 77);
    // The settings hold thousandths, so 2000 is shown as 2.
    EXPECT_EQ(pagina_->cmbContrIDContributo->itemText(1), QStringLiteral("2"));
}

TEST_F(InjDirForma, TabellaAnticipoTastoTenutoScriveIlBlocco12) {
    GrigliaDati* g = pagina_->GrdQDL;
    g->Row(1);
    g->Col(3); // value 60 + 2, 10
    // Three steps of one take the cell from 10 to 13, and the return value confirms that none was
    // added after the release.
    EXPECT_EQ(TieniTasto(Qt::Key_Plus, Qt::NoModifier, 3), 3);
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("13"));
    EXPECT_FALSE(pagina_->TastoPremuto);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12);
    // One changed cell stages the whole row: entry k carries word 60 + k, so entry 2 is column 3
    // and entry 23 is word 83.
    ASSERT_EQ(ModBlck::ModificheBlocco12.size(), 24u);
    EXPECT_EQ(ModBlck::ModificheBlocco12[2].Valore, 13);
    EXPECT_EQ(ModBlck::ModificheBlocco12[23].IndiceValore, 83);
    Scrivi(12, ModBlck::ModificheBlocco12, CMD_WRITE_BLK12);
    EXPECT_EQ(ecu_->Valore(12, 62), 13);
    // Untouched cells are written back with the value they already had.
    EXPECT_EQ(ecu_->Valore(12, 83), 115);
    // Shift steps by ten and stops at 150.
    g->Col(24);
    // From 115 the steps show 125, 135, 145 and then 150 instead of 155. A fifth would change no
    // text, so four is the most that can be asked for here.
    TieniTasto(Qt::Key_Plus, Qt::ShiftModifier, 4);
    EXPECT_EQ(g->TextMatrix(1, 24), QStringLiteral("150"));
}

TEST_F(InjDirForma, TabellaAnticipoSlotOccupatoELostFocus) {
    GrigliaDati* g = pagina_->GrdQDL;
    g->Row(1);
    g->Col(5);
    // With the slot taken before the key goes down, the press is refused at once: one beep, and
    // the cell keeps its value.
    ModMain::ImpostaRichiesta(13);
    QKeyEvent premi(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    QApplication::sendEvent(g, &premi);
    EXPECT_EQ(g->TextMatrix(1, 5), QStringLiteral("20")); // unchanged, as block 12 holds it
    EXPECT_EQ(Bip(), 1);
    EXPECT_EQ(ModMain::RichiestaPendente, 13);
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco12));
    // A repeat that ends on focus loss with the slot taken meanwhile: the
    // grid returns to block 12 and nothing is staged.
    ModMain::RichiestaPendente.Svuota();
    int passi = 0;
    auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [&] {
        // Unlike TieniTasto this counts every model change, colours included. It only has to
        // strike while the repeat is running, because a slot taken earlier would be refused at the
        // press, as above.
        if (++passi == 2) {
            ModMain::ImpostaRichiesta(13);
            QCoreApplication::postEvent(g, new QFocusEvent(QEvent::FocusOut));
        }
    });
    QApplication::sendEvent(g, &premi);
    QObject::disconnect(c);
    EXPECT_FALSE(pagina_->TastoPremuto);
    EXPECT_EQ(g->TextMatrix(1, 5), QStringLiteral("20"));
    // The counter goes on from the first refusal, so 2 means one more beep.
    EXPECT_EQ(Bip(), 2);
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco12));
}

TEST_F(InjDirForma, CellaCliccataGiallaConTestoNero) {
    pagina_->show();
    GrigliaDati* g = pagina_->GrdQDL;
    ASSERT_TRUE(g->isVisible());
    // Two columns in turn, so the highlight has to follow the click and not merely sit on the
    // first cell.
    for (const int colonna : {1, 5}) {
        SupportoTest::ClicCella(g, 1, colonna);
        ASSERT_EQ(g->Col(), colonna);
        EXPECT_TRUE(SupportoTest::CellaGialla(g, 1, colonna));
    }
    SupportoTest::Fotografa(pagina_.get(), "injdir_cella_gialla.png");
}

TEST_F(InjDirForma, SelezioneAllargataGialloSoloLaCorrente) {
    ASSERT_TRUE(SupportoTest::Attiva(pagina_.get()));
    GrigliaDati* g = pagina_->GrdQDL;
    SupportoTest::ClicCella(g, 1, 5);
    // Shift with the arrow moves only the end of the selection: it runs from column 5 to 7 while
    // the current cell stays at 5, and that one alone may be yellow.
    SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
    SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(g->ColSel(), 7);
    EXPECT_EQ(SupportoTest::CelleGialle(g), SupportoTest::Rettangolo(1, 5, 1, 5));
}

TEST_F(InjDirForma, DoppioClicSoloSullaRigaIntera) {
    GrigliaDati* g = pagina_->GrdQDL;
    g->Row(1);
    g->Col(1);
    // Columns 1 to 10 are only part of the row, so the double click must ask nothing.
    g->ColSel(10);
    pagina_->GrdQDL_DblClick();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    g->ColSel(24);
    // The answer is queued before the double click because the question is asked and answered
    // within that call.
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    pagina_->GrdQDL_DblClick();
    ASSERT_EQ(Messaggi().size(), 1u);
    EXPECT_EQ(Messaggi()[0], Voce("[Start_InjDir]", 21));
    // After a No the selection shrinks back to the first column; after a Yes, as in the whole-row
    // edit below, it stays on the full row.
    EXPECT_EQ(g->ColSel(), 1);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

namespace {
// The value dialog answers as soon as it shows: operation `op` (0 add, 1 percent, 2 set) with `testo`.
void InjRispondi(int op, const char* testo) {
    // Must be called before the action that opens the dialog: that action does not return until
    // the dialog closes, and the timer fires in the event loop running meanwhile. `testo` is kept
    // as a bare pointer, so it has to outlive the call, as string literals do.
    QTimer::singleShot(0, [op, testo] {
        FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
        d->OptTipoOper[static_cast<size_t>(op)]->setChecked(true);
        d->TxtValue->setText(QString::fromLatin1(testo));
        d->Accetta();
    });
}
} // namespace

TEST_F(InjDirForma, InvioERigaInteraConIlDialogo) {
    GrigliaDati* g = pagina_->GrdQDL;
    g->Row(1);
    g->Col(19); // 90
    InjRispondi(0, "100");
    // 13 is the Enter key. 90 + 100 would be 190, and the table's ceiling makes it 150. Column 19
    // is word 78.
    pagina_->GrdQDL_KeyUp(13, 0);
    EXPECT_EQ(g->TextMatrix(1, 19), QStringLiteral("150"));
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12);
    Scrivi(12, ModBlck::ModificheBlocco12, CMD_WRITE_BLK12);
    EXPECT_EQ(ecu_->Valore(12, 78), 150);
    // Cancelled: nothing changes, nothing is posted.
    QTimer::singleShot(0, [] { ModMapEditor::IstanzaFrmEnterValue()->Annulla(); });
    pagina_->GrdQDL_KeyUp(13, 0);
    // The earlier write has already freed the slot, so a 0 here shows that the cancelled dialog
    // posted nothing.
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // The whole row, confirmed, less 50 %: 0, 5, 10 ... become 0, 2 (2.5 to even), 5 ...
    pagina_->AggiornaSelezioni();
    g->Row(1);
    g->Col(1);
    g->ColSel(24);
    // Two answers are needed, in this order of use: Yes to the question about the whole row, then
    // the value dialog with its percentage.
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    InjRispondi(1, "-50");
    pagina_->GrdQDL_DblClick();
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("0"));
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("2"));
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("5"));
    EXPECT_EQ(g->ColSel(), 24);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12);
    Scrivi(12, ModBlck::ModificheBlocco12, CMD_WRITE_BLK12);
    EXPECT_EQ(ecu_->Valore(12, 83), 58); // 115 x 0.5 = 57.5, to even
}

TEST_F(InjDirForma, IndicatoreVivo) {
    auto& p = *pagina_;
    p.show();
    Imposta(2, 1, 0);
    // The table has 24 columns, so 30 is past the end and must land where the last one, 23, does.
    p.VisualizzaPunto(30);
    const QRect a = p.Indicatore->geometry();
    p.VisualizzaPunto(23);
    EXPECT_EQ(p.Indicatore->geometry(), a);
    EXPECT_TRUE(p.Indicatore->isHidden()); // run flag clear: hidden, still moved and recoloured
    // The marker changes between two colours on successive calls, so the colour checks depend on
    // how many calls came before.
    EXPECT_EQ(p.Indicatore->BackColor(), 0x80FF);
    Imposta(1, 37, 1);
    p.VisualizzaPunto(0);
    EXPECT_FALSE(p.Indicatore->isHidden());
    EXPECT_EQ(p.Indicatore->BackColor(), 0xFFFF);
    EXPECT_LT(p.Indicatore->x(), a.x());
    const QRect g = p.GrdQDL->geometry();
    // Together with the next check this places the marker across the heading's lower edge: it
    // starts above that edge and ends below it.
    EXPECT_GT(p.Indicatore->y() + p.Indicatore->height(), g.y() + p.GrdQDL->rowHeight(0));
    EXPECT_LT(p.Indicatore->y(), g.y() + p.GrdQDL->rowHeight(0) + p.GrdQDL->frameWidth());
    // This value selects the other pair of colours. The marker takes the first of them at once and
    // the second on the following call.
    Imposta(2, 1, 1);
    p.VisualizzaPunto(0);
    EXPECT_EQ(p.Indicatore->BackColor(), 0xFFFF00);
    p.VisualizzaPunto(0);
    EXPECT_EQ(p.Indicatore->BackColor(), 0xFF8000);
}

TEST_F(InjDirForma, TestiELingua) {
    auto& p = *pagina_;
    EXPECT_EQ(p.lblPIDLambda->text().toStdString(), Voce("[Start_InjDir]", 4));
    EXPECT_EQ(p.TXTdisSimInjB->text().toStdString(), Voce("[Start_InjDir]", 27));
    EXPECT_EQ(p.cmbPIDLambda->count(), 11);
    // 0 to 150 inclusive, the same ceiling as the advance table.
    EXPECT_EQ(p.cmbGradiAnticipo->count(), 151);
    EXPECT_EQ(p.cmbContrIDMAP_H->count(), 103);
    // The list goes by 25, so its last item, 159, reads 3975.
    EXPECT_EQ(p.cmbContrIDThrIST->itemText(159), QStringLiteral("3975"));
    EXPECT_EQ(p.cmbUM->currentIndex(), 0);
    // Changing the language alone leaves the page as it was; CaricaLingua rewrites the captions
    // and the list's extra item.
    ModMain::Dizionario->IdLingua(1);
    p.CaricaLingua();
    EXPECT_EQ(p.lblContrIDMAP_H->text(), QStringLiteral("*DeltaV #1 (V)"));
    EXPECT_EQ(p.cmbContrIDContributo->itemText(p.cmbContrIDContributo->count() - 1),
              ModMain::TestoLingua(ModMain::Dizionario->VoceDizionario(1, 19)));
    EXPECT_FALSE(p.lblPIDLambda->text().isEmpty());
    // The dictionary belongs to ModMain and not to the page, so the language is put back for
    // whatever runs next.
    ModMain::Dizionario->IdLingua(0);
}

TEST_F(InjDirForma, RidimensionaIgnoraLaMisuraZero) {
    auto& p = *pagina_;
    p.show();
    const int altezza = p.cmbUM->height();
    p.resize(1500, 638);
    EXPECT_EQ(p.cmbUM->height(), altezza); // combo boxes keep their height
    const QRect grande = p.GrdQDL->geometry();
    // The grid is 968 wide on a page of 1000, so a page of 1500 must give about 1452.
    EXPECT_NEAR(grande.width(), 968 * 1.5, 2);
    // A size of zero must leave the layout alone, and the next real size must still scale
    // correctly, back to 968.
    p.resize(0, 0);
    EXPECT_EQ(p.GrdQDL->geometry(), grande);
    p.resize(1000, 425);
    EXPECT_NEAR(p.GrdQDL->width(), 968, 1);
    EXPECT_EQ(p.GrdQDL->ColWidth(0), p.GrdQDL->ColWidth(23));
}

TEST_F(InjDirForma, Immagini) {
    QWidget area;
    QPalette pal = area.palette();
    pal.setColor(QPalette::Window, Qt::black);
    area.setAutoFillBackground(true);
    area.setPalette(pal);
    pagina_->setParent(&area);
    // With this level the refresh of the visible levels leaves FRM_ADV showing, which is checked
    // for each picture.
    ModMain::LivelloAut = -1;
    // The run flag is set so that the live marker appears in the pictures.
    Imposta(1, 37, 1);
    // Without the variable no file is saved, but the page is still laid out and checked in both
    // languages and sizes.
    const char* cartella = std::getenv("MONDARO_SCREENSHOT_DIR");
    const struct {
        int lingua;
        const char* sigla;
    } lingue[] = {{0, "en"}, {1, "it"}};
    const struct {
        int larghezza, altezza;
    } dimensioni[] = {{1001, 425}, {1377, 685}};
    for (const auto& l : lingue) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(l.lingua));
        pagina_->CaricaLingua();
        for (const auto& d : dimensioni) {
            area.resize(d.larghezza, d.altezza);
            pagina_->setGeometry(0, 0, d.larghezza, d.altezza);
            area.show();
            pagina_->show();
            pagina_->AggiornaLivelliVisualizzazione();
            pagina_->AggiornaSelezioni();
            pagina_->VisualizzaPunto(6);
            EXPECT_FALSE(pagina_->FRM_ADV->isHidden());
            // The file name carries only the language and the width, so two sizes of equal width
            // would overwrite each other.
            if (cartella)
                area.grab().save(QDir(QString::fromLocal8Bit(cartella))
                                     .filePath(QStringLiteral("injdir_%1_%2.png").arg(QString::fromLatin1(l.sigla)).arg(d.larghezza)));
        }
    }
    ModMain::Dizionario->IdLingua(0);
    // `area` is destroyed at the end of the test and a Qt widget deletes its children, yet pagina_
    // owns the page. Detaching it prevents a second deletion.
    pagina_->setParent(nullptr);
}

} // namespace

TEST_F(InjDirForma, IlPulsanteApreLaTaratura) {
    // The automatic calibration window has no menu of its own: this page's button opens it.
    RegistratoreInterfaccia ui;
    // The recorder is a local object registered by address, so it is unregistered before it goes
    // out of scope, and ahead of the check on what it recorded.
    MDIFrm::RegistraInterfaccia(&ui);
    EXPECT_FALSE(pagina_->CmdAutoTaratura->Caption().isEmpty());
    emit pagina_->CmdAutoTaratura->Click();
    MDIFrm::RegistraInterfaccia(nullptr);
    EXPECT_TRUE(ui.Chiamato("MDIFrm.SelezioneScheda(5)"));
}
