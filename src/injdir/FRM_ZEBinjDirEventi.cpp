// The direct-injection page's edits: every pick stages one block word and
// posts one request; the advance-table grid's held keys, value dialog and
// whole-row edit; the counter reset.
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/Domande.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainSchermo.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModMainStatoLinea.h"
#include "injdir/FRM_ZEBinjDir.h"
#include "injdir/InjDirRegole.h"
#include "link/ModBlckModifiche.h"
#include "maps/FrmEnterValue.h"
#include "platform/Dialoghi.h"

using namespace ModZebPagina;
namespace R = InjDirRegole;

namespace {

// Returns no value both when nothing is selected and when NumeroVoce finds no number in the item.
// The handlers pass that on to Modifica, which treats it as a refusal.
std::optional<double> InjScelta(const QComboBox* c) {
    if (c->currentIndex() < 0) return std::nullopt;
    return NumeroVoce(c->currentText());
}

// Same reading as InjScelta, but in whole thousandths, for the two combos whose rules work on that
// scale.
std::optional<int64_t> InjSceltaMillesimi(const QComboBox* c) {
    if (c->currentIndex() < 0) return std::nullopt;
    return MillesimiVoce(c->currentText());
}

} // namespace

// For handlers that may simply do nothing when refused. Modifica tests the two conditions apart,
// because a busy slot must also put the page back.
bool FRM_ZEBinjDir::Guardie() const { return !InCaricamento && SlotLibero(); }

// Common path of the combo handlers. Block 12 is picked by its number and anything else goes to
// block 16. A mask of 0 goes with a whole-word value, a non-zero mask with one flag of a shared
// word.
void FRM_ZEBinjDir::Modifica(int32_t blocco, std::optional<int32_t> valore, int32_t indice, int32_t maschera) {
    // Tested before the refusal below, so a handler fired while the page is loading returns
    // silently instead of calling AggiornaSelezioni.
    if (InCaricamento) return;
    if (!valore || !SlotLibero()) {
        // An item that is no number (or no item), or a pick that meets a
        // request of another page in the slot, writes nothing: the page
        // shows the block again, never a value the ECU does not hold.
        AggiornaSelezioni();
        return;
    }
    // The edit is staged before the request is posted, and both lines choose by the same test so
    // that list and request belong to the same block.
    ModificaSingola(blocco == 12 ? ModBlck::ModificheBlocco12 : ModBlck::ModificheBlocco16, *valore, indice, maschera);
    Posta(blocco == 12 ? REQ_WRITE_BLK12 : REQ_WRITE_BLK16);
}

// The value is the item's position times 5, not its text: the third item (index 2) writes 10. The
// list must therefore keep its order and its step.
void FRM_ZEBinjDir::CmbSogliaTrigger_Click() {
    const int p = CmbSogliaTrigger->currentIndex();
    Modifica(16, p >= 0 ? std::optional<int32_t>(p * 5) : std::nullopt, 0, 0);
}
// This and the next six handlers share word 1 of block 16, one mask each from 0x01 to 0x40.
// ValoreBit sees only the item's position, so the mask alone says which flag is meant.
void FRM_ZEBinjDir::cmbCntrbEnabler_Click() { Modifica(16, R::ValoreBit(cmbCntrbEnabler->currentIndex()), 1, 0x01); }
void FRM_ZEBinjDir::cmbgasbenzina_Click() { Modifica(16, R::ValoreBit(cmbgasbenzina->currentIndex()), 1, 0x02); }
void FRM_ZEBinjDir::CMBAbilOutCutOff_Click() { Modifica(16, R::ValoreBit(CMBAbilOutCutOff->currentIndex()), 1, 0x04); }
void FRM_ZEBinjDir::CMBAbilDeltaPAccMin_Click() {
    Modifica(16, R::ValoreBit(CMBAbilDeltaPAccMin->currentIndex()), 1, 0x08);
}
void FRM_ZEBinjDir::CMB_AbilEmuFuelP_Click() { Modifica(16, R::ValoreBit(CMB_AbilEmuFuelP->currentIndex()), 1, 0x10); }
void FRM_ZEBinjDir::CMBdisHalfPer_Click() { Modifica(16, R::ValoreBit(CMBdisHalfPer->currentIndex()), 1, 0x20); }
void FRM_ZEBinjDir::CMBdisSimInjB_Click() { Modifica(16, R::ValoreBit(CMBdisSimInjB->currentIndex()), 1, 0x40); }
// Position times 10: index 3 writes 30.
void FRM_ZEBinjDir::cmbContrIDMAP_H_Click() {
    const int p = cmbContrIDMAP_H->currentIndex();
    Modifica(16, p >= 0 ? std::optional<int32_t>(p * 10) : std::nullopt, 2, 0);
}
void FRM_ZEBinjDir::cmbContrIDMAP_L_Click() { Modifica(16, R::ValoreIntero(InjScelta(cmbContrIDMAP_L)), 3, 0); }
void FRM_ZEBinjDir::cmbContrIDThrTime_Click() {
    const int p = cmbContrIDThrTime->currentIndex();
    Modifica(16, p >= 0 ? std::optional<int32_t>(p) : std::nullopt, 4, 0);
}
void FRM_ZEBinjDir::cmbContrIDThrPress_Click() { Modifica(16, R::ValoreIntero(InjScelta(cmbContrIDThrPress)), 5, 0); }
void FRM_ZEBinjDir::cmbContrIDContributo_Click() {
    const int p = cmbContrIDContributo->currentIndex();
    std::optional<int32_t> v;
    // The last item stands for ValoreContributoSpeciale and its text is not converted. While that
    // field is still -1 nothing is chosen and Modifica puts the page back. The p >= 0 test matters
    // on an empty list, where count() - 1 is also -1.
    if (p >= 0 && p == cmbContrIDContributo->count() - 1) {
        if (ValoreContributoSpeciale >= 0) v = ValoreContributoSpeciale;
    } else {
        v = R::ValoreContributo(InjSceltaMillesimi(cmbContrIDContributo));
    }
    Modifica(16, v, 6, 0);
}
void FRM_ZEBinjDir::CmbSogliaRPMAccMin_Click() { Modifica(16, R::ValoreIntero(InjScelta(CmbSogliaRPMAccMin)), 9, 0); }
void FRM_ZEBinjDir::cmbContrIDThrIST_Click() {
    const int p = cmbContrIDThrIST->currentIndex();
    Modifica(16, p >= 0 ? std::optional<int32_t>(p) : std::nullopt, 10, 0);
}
void FRM_ZEBinjDir::cmbContrIDTimeShift_Click() { Modifica(16, R::ValoreTimeShift(InjScelta(cmbContrIDTimeShift)), 11, 0); }
void FRM_ZEBinjDir::cmbGradiAnticipo_Click() { Modifica(16, R::ValoreIntero(InjScelta(cmbGradiAnticipo)), 14, 0); }
void FRM_ZEBinjDir::CMBContrOutCutOff_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMBContrOutCutOff)), 15, 0); }
void FRM_ZEBinjDir::CMBNumOutCutOff_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMBNumOutCutOff)), 16, 0); }
void FRM_ZEBinjDir::CMBDeltaTAccMin_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMBDeltaTAccMin)), 17, 0); }
void FRM_ZEBinjDir::CMBDeltaPAccMin_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMBDeltaPAccMin)), 18, 0); }
void FRM_ZEBinjDir::CMBCntrDeltaPAccMin_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMBCntrDeltaPAccMin)), 19, 0); }
void FRM_ZEBinjDir::CMBCicliDeltaPAccMin_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMBCicliDeltaPAccMin)), 20, 0); }
void FRM_ZEBinjDir::CMB_max_AcqFuelPres_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMB_max_AcqFuelPres)), 21, 0); }
void FRM_ZEBinjDir::CMB_ritATT_EmuFuelP_Click() { Modifica(16, R::ValoreIntero(InjScelta(CMB_ritATT_EmuFuelP)), 22, 0); }
void FRM_ZEBinjDir::CMB_max_OutGas_Click() {
    // The item's own thousandths (2.5 writes 2500), not the item rounded first.
    Modifica(16, R::ValoreMillesimi(InjSceltaMillesimi(CMB_max_OutGas)), 23, 0);
}
// The one combo here that writes to block 12.
void FRM_ZEBinjDir::cmbPIDLambda_Click() { Modifica(12, R::PidLambdaDaIndice(cmbPIDLambda->currentIndex()), 24, 0); }

void FRM_ZEBinjDir::CmdAutoTaratura_Click() { MDIFrm::Interfaccia().SelezioneScheda(SCHEDA_AUTOTARATURA); }

// Writes 0 to word 8 of block 16. There is no selection to restore, so a busy slot just ignores
// the click.
void FRM_ZEBinjDir::cmdContrIDCounter_Click() {
    if (!Guardie()) return;
    ModificaSingola(ModBlck::ModificheBlocco16, 0, 8, 0);
    Posta(REQ_WRITE_BLK16);
    txtContrIDCounter->setText(QStringLiteral(" - - "));
}

// ---- Advance-table grid

void FRM_ZEBinjDir::EvidenziaCella() {
    // Row 0 and column 0 are not value cells and keep their colours.
    if (GrdQDL->Col() < 1 || GrdQDL->Row() < 1) return;
    GrdQDL->CellBackColor(0xFFFF);
    GrdQDL->CellForeColor(0);
}

void FRM_ZEBinjDir::RipristinaCella() {
    if (GrdQDL->Col() < 1 || GrdQDL->Row() < 1) return;
    GrdQDL->CellBackColor(0xFFFFFF);
    GrdQDL->CellForeColor(0);
}

// One call covers the whole time a key is held. Repeated key-down events are dropped while
// TastoPremuto is set, and the loop ends when GrdQDL_KeyUp or FermaRipetizione clears it.
void FRM_ZEBinjDir::GrdQDL_KeyDown(int16_t KeyCode, int16_t Shift) {
    if (KeyCode == 16 || TastoPremuto || !R::TastoPasso(KeyCode)) return;
    if (GrdQDL->Row() != 1 || GrdQDL->Col() < 1) return;
    if (!SlotLibero()) {
        // The write could not be posted: the cell keeps what the ECU holds.
        MostraTabella();
        Bip();
        return;
    }
    // The column is fixed here, so the steps stay on this cell even if the selection moves during
    // the wait.
    const int colonna = GrdQDL->Col();
    TastoPremuto = true;
    int32_t v = R::ValoreIntero(NumeroVoce(GrdQDL->TextMatrix(1, colonna))).value_or(0);
    // The page may be destroyed during the wait. The guarded pointer then turns null, which ends
    // the loop and skips the write.
    QPointer<FRM_ZEBinjDir> io(this);
    while (io && TastoPremuto) {
        // The first step comes at once and the next ones every 150 ms: a key released after 400 ms
        // has made three steps.
        v = R::Passo(v, KeyCode, Shift);
        GrdQDL->TextMatrix(1, colonna, QString::number(v));
        ModGlobFunct::AttendiMicrosecondi(150000);
    }
    // The row is written once, after the release, not at each step.
    if (io) ScriviTabella();
}

// The flag is cleared before the key is examined, so the release of any key ends a running repeat.
// Key 13 then opens the value dialog for the current cell.
void FRM_ZEBinjDir::GrdQDL_KeyUp(int16_t KeyCode, int16_t) {
    TastoPremuto = false;
    if (KeyCode != 13 || GrdQDL->Row() != 1 || GrdQDL->Col() < 1) return;
    const int colonna = GrdQDL->Col();
    const LimitiValore limiti{255, -255, 200, -200, 150, 0};
    if (ModMapEditor::ChiediValore(limiti, 2) == 0) return;
    // The dialog leaves its operation and number in ModMain, to be combined here with the cell's
    // present value. A cell that is no number counts as 0.
    const auto v = R::ValoreDialogo(NumeroVoce(GrdQDL->TextMatrix(1, colonna)).value_or(0.0), ModMain::OperazioneInserita,
                                    ModMain::ValoreInserito);
    if (!v) return;
    GrdQDL->TextMatrix(1, colonna, QString::number(*v));
    ScriviTabella();
}

// Acts only when the selection runs from column 1 to the last column of row 1, that is, on the
// whole row.
void FRM_ZEBinjDir::GrdQDL_DblClick() {
    if (GrdQDL->ColSel() != R::ColonneAnticipo || GrdQDL->Col() != 1 || GrdQDL->Row() != 1) return;
    auto cellaSola = [this] {
        GrdQDL->Row(1);
        GrdQDL->Col(1);
        GrdQDL->setFocus();
    };
    const auto risposta =
        Piattaforma::MostraMessaggio(ModMain::TestoLingua(TestoConfermaGriglia), ModMain::TitoloFinestraPrincipale(),
                                     Piattaforma::IconaMessaggio::Domanda, Domande::RigaAnticipo);
    if (risposta != Piattaforma::RispostaMessaggio::Si) return cellaSola();
    const LimitiValore limiti{255, -255, 200, -200, 150, 0};
    if (ModMapEditor::ChiediValore(limiti, 2) == 0) return cellaSola();
    // The one operation entered is applied to each cell's own number. A cell for which
    // ValoreDialogo gives no result keeps its text.
    for (int c = 1; c <= R::ColonneAnticipo; ++c) {
        const auto v = R::ValoreDialogo(NumeroVoce(GrdQDL->TextMatrix(1, c)).value_or(0.0), ModMain::OperazioneInserita,
                                        ModMain::ValoreInserito);
        if (v) GrdQDL->TextMatrix(1, c, QString::number(*v));
    }
    ScriviTabella();
    // Extends the selection over the row again, which the test at the top requires for another
    // double-click.
    GrdQDL->ColSel(R::ColonneAnticipo);
}

// Writes the whole row or nothing.
void FRM_ZEBinjDir::ScriviTabella() {
    std::vector<int32_t> valori;
    for (int c = 1; c <= R::ColonneAnticipo; ++c) {
        const auto v = R::ValoreIntero(NumeroVoce(GrdQDL->TextMatrix(1, c)));
        // Stopping here leaves the list short, and the size test below then refuses the row: a bad
        // fifth cell leaves four values.
        if (!v) break;
        valori.push_back(*v);
    }
    if (!SlotLibero() || valori.size() != static_cast<size_t>(R::ColonneAnticipo)) {
        // A request of another page holds the slot (or a cell is no number):
        // the grid goes back to block 12 as the ECU holds it.
        MostraTabella();
        Bip();
        return;
    }
    auto& lista = ModBlck::ModificheBlocco12;
    lista.assign(static_cast<size_t>(R::ColonneAnticipo), ModificaPendente{});
    // Column c goes to word PrimaParolaAnticipo + c - 1, with mask 0 because each advance value
    // fills its word.
    for (size_t i = 0; i < valori.size() && i < lista.size(); ++i)
        lista.Imposta(i, ModificaPendente{valori[i], static_cast<int32_t>(R::PrimaParolaAnticipo + i), 0});
    Posta(REQ_WRITE_BLK12);
}
