/*
 * Carries out what the engine asks for through ServiziInterfaccia by passing each request to the
 * main window, to a page form or to a function of another module. Page forms are reached through
 * shared instance pointers that may be null; a request for a page that does not exist is dropped,
 * or answered with a fallback value where a result is due. Text from the engine is decoded with
 * the charset in force at the moment of the call. The object keeps only two pieces of state of its
 * own, the wait cursor flag and the OBD start dialog, and both are released through it.
 */
#include "shell/MDIFrmServizi.h"
#include "shell/MDIFrmOrigine.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "config/MDIFrmCaricamentoMemoria.h"
#include "config/ModBlckNomeConfigurazione.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "config/ModMainFirmware.h"
#include "firmware/FirmwareProgrammazione.h"
#include "controls/GrigliaDati.h"
#include "calibration/MDIFrmTaratura.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "link/ModMappeDati.h"
#include "maps/ModBlckAssi.h"
#include "injdir/FrmWizard.h"
#include "obd/FrmInitObd.h"
#include "platform/Charset.h"
#include "platform/TrovaFigli.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmForme.h"

namespace MDIFrm {

namespace {

// Covers indices 0 to 2 and gives null for the rest, so a caller has to test the result before
// dereferencing it. With k = 3 the two grid loaders below do nothing, even if a form exists for
// that index.
const PaginaMappa* PaginaDi(int k) {
    switch (k) {
    case 0: return &ModMain::MappaPagina0;
    case 1: return &ModMain::MappaPagina1;
    case 2: return &ModMain::MappaPagina2;
    default: return nullptr;
    }
}

} // namespace

// Qt keeps override cursors on an application-wide stack, so one still pushed here would outlive
// this object and leave the whole program showing the wait cursor.
ServiziShell::~ServiziShell() {
    if (puntatoreAttesa_) QGuiApplication::restoreOverrideCursor();
}

// The text is decoded once, here. A later change of charset does not touch a title already set,
// which has to be sent again.
void ServiziShell::ImpostaTitolo(const std::string& testo) {
    finestra_.setWindowTitle(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()));
}

// Pushes and pops must balance, because each setOverrideCursor needs its own
// restoreOverrideCursor. The flag lets only a change through: the calls true, true, false give one
// push and one pop.
void ServiziShell::ImpostaPuntatoreAttesa(bool attesa) {
    if (attesa == puntatoreAttesa_) return;
    puntatoreAttesa_ = attesa;
    if (attesa) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else QGuiApplication::restoreOverrideCursor();
}

// Acts on the timer alone. The tick's own re-entry flag is not changed, so stopping and starting
// here does not revive a display that the exit has frozen.
void ServiziShell::AbilitaTimerVisualizzazione(bool abilitato) {
    if (abilitato) finestra_.Timer2->start();
    else finestra_.Timer2->stop();
}

// This and the next three forward to the main window without a test, since it is held by reference
// and so must still exist whenever they are called.
void ServiziShell::ScaricaFinestraPrincipale() { finestra_.ScaricaDaCodice(); }
void ServiziShell::SelezioneScheda(int32_t idScheda) { finestra_.SelezioneScheda(idScheda); }
void ServiziShell::AbilitaDisabilitaForm(bool stato) { finestra_.AbilitaDisabilitaForm(stato); }
void ServiziShell::MDIForm_Resize() { finestra_.MDIForm_Resize(); }

// With no update form there is no timer to start and the caller is not told.
void ServiziShell::FrmUpdate_AvviaTimer() {
    if (IstanzaFrmUpdate) IstanzaFrmUpdate->Timer1->start();
}

void ServiziShell::FrmFirmware_ImpostaPulsanti(bool cmdCancelCmdOk, bool cmdUpdate) {
    if (IstanzaFrmFirmware) IstanzaFrmFirmware->ImpostaPulsanti(cmdCancelCmdOk, cmdUpdate);
}

// Firmware page: the menu bars and the switch view locked while an update is offered or runs.
void ServiziShell::FRM_ZEBMenuTop_Abilita(bool abilitato) {
    // Disabling a Qt widget disables its children too. Enabling it again brings back only the
    // children that were not disabled on their own account, so single buttons keep their state
    // across a lock.
    if (IstanzaFRM_ZEBMenuTop) IstanzaFRM_ZEBMenuTop->setEnabled(abilitato);
}

void ServiziShell::FRM_ZEBMenuTop2_Abilita(bool abilitato) {
    if (IstanzaFRM_ZEBMenuTop2) IstanzaFRM_ZEBMenuTop2->setEnabled(abilitato);
}

void ServiziShell::FRM_ZEBMenuTop3_Abilita(bool abilitato) {
    if (IstanzaFRM_ZEBMenuTop3) IstanzaFRM_ZEBMenuTop3->setEnabled(abilitato);
}

void ServiziShell::FrmCommutatore_Abilita(bool abilitato) {
    if (IstanzaFrmCommutatore) IstanzaFrmCommutatore->setEnabled(abilitato);
}

void ServiziShell::FrmFirmware_MostraMessaggio(const std::string& testo) {
    // The label belongs to the firmware page, so a message sent while that page does not exist is
    // lost, not kept for later.
    if (IstanzaFrmFirmware)
        IstanzaFrmFirmware->LblMsg->setText(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()));
}

int16_t ServiziShell::FrmFirmware_OffsetLingua() {
    // A caller cannot tell the 0 given for a missing page from a real offset of 0.
    return IstanzaFrmFirmware ? IstanzaFrmFirmware->OffsetLingua : 0;
}

void ServiziShell::FrmLogger_ApriFileLogger() {
    if (IstanzaFrmLogger) IstanzaFrmLogger->ApriFileLogger();
}

void ServiziShell::FRM_ZEBMenu_VisualizzaDatiCentralina(const std::string& rispostaBlocco0,
                                                        const std::string& infoFirmware) {
    if (IstanzaFRM_ZEBMenu) IstanzaFRM_ZEBMenu->VisualizzaDatiCentralina(rispostaBlocco0, infoFirmware);
}

void ServiziShell::FRM_ZEBCommutazione_AggiornaSelezioni() {
    // Like the other selection updates below, this reloads nothing when its page is missing. The
    // page has to pick up the current values by itself when it is created later.
    if (IstanzaFRM_ZEBCommutazione) IstanzaFRM_ZEBCommutazione->AggiornaSelezioni();
}
void ServiziShell::FRM_ZEBSensori_AggiornaSelezioni() {
    if (IstanzaFRM_ZEBSensori) IstanzaFRM_ZEBSensori->AggiornaSelezioni();
}
void ServiziShell::FRM_ZEBGestione_AggiornaSelezioni() {
    if (IstanzaFRM_ZEBGestione) IstanzaFRM_ZEBGestione->AggiornaSelezioni();
}
void ServiziShell::FRM_ZEBinjDir_AggiornaSelezioni() {
    if (IstanzaFRM_ZEBinjDir) IstanzaFRM_ZEBinjDir->AggiornaSelezioni();
}
void ServiziShell::FRM_ZEBLambda_AggiornaSelezioni() {
    if (IstanzaFRM_ZEBLambda) IstanzaFRM_ZEBLambda->AggiornaSelezioni();
}
void ServiziShell::FrmInjSetPopUp_AggiornaSelezioni(bool tutto) {
    if (IstanzaFrmInjSetPopUp) IstanzaFrmInjSetPopUp->AggiornaSelezioni(tutto);
}
void ServiziShell::FrmSeqInj_AggiornaSelezioni(bool tutto) {
    if (IstanzaFrmSeqInj) IstanzaFrmSeqInj->AggiornaSelezioni(tutto);
}
// Read from the class and not from an instance, so it needs no null test and works before the page
// exists.
std::string ServiziShell::FrmSeqInj_STR_IMPOSSIBILE() { return FrmSeqInj::STR_IMPOSSIBILE; }
bool ServiziShell::FrmSeqInj_SonoAnticipato() {
    // Without the page the base class gives the answer. The qualified name matters: a plain call
    // would be dispatched back to this override and recurse without end.
    return IstanzaFrmSeqInj ? IstanzaFrmSeqInj->SonoAnticipato() : ServiziInterfaccia::FrmSeqInj_SonoAnticipato();
}

void ServiziShell::FrmError_VisualizzaErrori() {
    if (IstanzaFrmError) IstanzaFrmError->VisualizzaErrori();
}
void ServiziShell::FrmError_AggiornaVisualizzazioni(bool tutto) {
    if (IstanzaFrmError) IstanzaFrmError->AggiornaVisualizzazioni(tutto);
}
void ServiziShell::FrmError_AggiornaAbilitazioni() {
    if (IstanzaFrmError) IstanzaFrmError->AggiornaAbilitazioni();
}

void ServiziShell::FrmObd_AggiornaSelezioniObd() {
    if (IstanzaFrmObd) IstanzaFrmObd->AggiornaSelezioniObd();
}
void ServiziShell::FrmObd_AggiornaParametriObd() {
    if (IstanzaFrmObd) IstanzaFrmObd->AggiornaParametriObd();
}
void ServiziShell::FrmObd_AggiornaVisualizzazioneNew() {
    if (IstanzaFrmObd) IstanzaFrmObd->AggiornaVisualizzazioneNew();
}
void ServiziShell::FrmObd_AzzeraRiferimenti() {
    if (IstanzaFrmObd) IstanzaFrmObd->AzzeraRiferimenti();
}
void ServiziShell::FrmObd_AggiornaVisualizzazioni() {
    if (IstanzaFrmObd) IstanzaFrmObd->AggiornaVisualizzazioni();
}
void ServiziShell::FrmObd_AggiornaVisualizzazione() {
    if (IstanzaFrmObd) IstanzaFrmObd->AggiornaVisualizzazione();
}
void ServiziShell::FrmObd_Form_Resize() {
    if (IstanzaFrmObd) IstanzaFrmObd->Form_Resize();
}

void ServiziShell::FrmMatrix_ColoraMatriceGradiente(int k) {
    // The form is handed its own grid as the argument, so the instance and the grid always come
    // from the same k.
    if (auto* f = IstanzaFrmMatrix(k)) f->ColoraMatriceGradiente(f->GrdInj);
}
void ServiziShell::FrmMatrix_CaricaMatriceInGriglia(int k) {
    auto* f = IstanzaFrmMatrix(k);
    // Both tests are needed: the form pointer comes from one lookup and the map page from another,
    // and the page is dereferenced to pass it by reference.
    if (f && PaginaDi(k)) f->CaricaMatriceInGriglia(f->GrdInj, *PaginaDi(k), 1.0);
}
void ServiziShell::FrmMatrix_AbilitaTasti(int k) {
    if (auto* f = IstanzaFrmMatrix(k)) f->AbilitaTasti();
}
void ServiziShell::FrmMatrix_CambiaTipoGriglia(int k, int32_t idScheda) {
    if (auto* f = IstanzaFrmMatrix(k)) f->CambiaTipoGriglia(idScheda);
}
void ServiziShell::FrmMatrix_CaricaAssiInMatrice(int k) {
    // The axes are the shared working ones, read at the time of the call. Whoever changes them has
    // to do so before asking for this, or the grid shows the earlier axes.
    if (auto* f = IstanzaFrmMatrix(k)) f->CaricaAssiInMatrice(f->GrdInj, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro);
}

bool ServiziShell::CalcolaVettoriAssi(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTinj,
                                      std::array<uint8_t, 24>& asseRpm, std::array<uint8_t, 23>& asseTinj,
                                      bool daVettori) {
    // The namespace qualifier selects the free function. Without it the name would resolve to this
    // method, which has the same parameters and would call itself.
    return ModBlck::CalcolaVettoriAssi(vettoreRpm, vettoreTinj, asseRpm, asseTinj, daVettori);
}

void ServiziShell::FRM_ZEBCarburazione_ColoraMatriceGradiente2(int k) {
    // These five mirror the FrmMatrix group above but work on GrdSmall, the grid of the other
    // family of forms, with the same index k.
    if (auto* f = IstanzaFRM_ZEBCarburazione(k)) f->ColoraMatriceGradiente2(f->GrdSmall);
}
void ServiziShell::FRM_ZEBCarburazione_CaricaMatriceInGriglia(int k) {
    auto* f = IstanzaFRM_ZEBCarburazione(k);
    // Loads from the same map page as the FrmMatrix form with equal k, so both views of a map show
    // one set of data.
    if (f && PaginaDi(k)) f->CaricaMatriceInGriglia(f->GrdSmall, *PaginaDi(k), 1.0);
}
void ServiziShell::FRM_ZEBCarburazione_AbilitaTasti(int k) {
    if (auto* f = IstanzaFRM_ZEBCarburazione(k)) f->AbilitaTasti();
}
void ServiziShell::FRM_ZEBCarburazione_CambiaTipoGriglia(int k, int32_t idScheda) {
    if (auto* f = IstanzaFRM_ZEBCarburazione(k)) f->CambiaTipoGriglia(idScheda);
}
void ServiziShell::FRM_ZEBCarburazione_CaricaAssiInMatrice(int k) {
    if (auto* f = IstanzaFRM_ZEBCarburazione(k))
        f->CaricaAssiInMatrice(f->GrdSmall, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro);
}

void ServiziShell::FRM_ZEBPortSearch_Mostra(bool visibile) {
    if (IstanzaFRM_ZEBPortSearch) IstanzaFRM_ZEBPortSearch->setVisible(visibile);
}

void ServiziShell::FRM_ZEBPortSearch_AbilitaTMR(bool abilitato) {
    // The page and its timer are tested separately, in this order, because the second test
    // dereferences the first pointer.
    if (!IstanzaFRM_ZEBPortSearch || !IstanzaFRM_ZEBPortSearch->TMR) return;
    if (abilitato)
        IstanzaFRM_ZEBPortSearch->TMR->start();
    else
        IstanzaFRM_ZEBPortSearch->TMR->stop();
}

void ServiziShell::FRM_ZEBPortSearch_ImpostaMessaggio(const std::string& testo) {
    if (IstanzaFRM_ZEBPortSearch && IstanzaFRM_ZEBPortSearch->LAB_MSG)
        IstanzaFRM_ZEBPortSearch->LAB_MSG->setText(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()));
}

void ServiziShell::FRM_ZEBPortSearch_BarraPiena() {
    // The order of the tests counts: the page pointer first, then the emptiness of the list, and
    // only then element 0, which may itself be null.
    if (!IstanzaFRM_ZEBPortSearch || IstanzaFRM_ZEBPortSearch->PRG.empty() || !IstanzaFRM_ZEBPortSearch->PRG[0]) return;
    // Uses the bar's own maximum, so the bar ends up full whatever range it was given.
    IstanzaFRM_ZEBPortSearch->PRG[0]->setValue(IstanzaFRM_ZEBPortSearch->PRG[0]->maximum());
}

void ServiziShell::FRM_ZEBPortSearch_BarraVisibile(bool visibile) {
    if (!IstanzaFRM_ZEBPortSearch || IstanzaFRM_ZEBPortSearch->PRG.empty() || !IstanzaFRM_ZEBPortSearch->PRG[0]) return;
    IstanzaFRM_ZEBPortSearch->PRG[0]->setVisible(visibile);
}

// The combo box stays the property of its page. The pointer may be null and should be fetched
// again for each use, not stored.
QComboBox* ServiziShell::FRM_ZEBConnected_CMB_Seriali() {
    return IstanzaFRM_ZEBConnected ? IstanzaFRM_ZEBConnected->CMB_Seriali : nullptr;
}

void ServiziShell::FRM_ZEBConnected_ImpostaIndicePorta(int32_t indice) {
    QComboBox* c = FRM_ZEBConnected_CMB_Seriali();
    if (!c) return;
    // Disabled while it is set, so that its click handler neither writes
    // PortCom.ini nor asks for a reconnect.
    c->setEnabled(false);
    // Qt emits the index change during this call, so the handler runs while the box is still
    // disabled. An index of -1 clears the selection.
    c->setCurrentIndex(indice);
    // Must come after the index is set. It leaves the box enabled whatever its state was on entry.
    c->setEnabled(true);
}

void ServiziShell::FrmCommutatore_Mostra(bool visibile) {
    if (IstanzaFrmCommutatore) IstanzaFrmCommutatore->setVisible(visibile);
}

void ServiziShell::FRM_ZEBCommutazione_RiempiCmbSwtch() {
    // The entries come from the shared configuration rows, so those have to be loaded before the
    // list is filled.
    if (IstanzaFRM_ZEBCommutazione) IstanzaFRM_ZEBCommutazione->RiempiCmbSwtch(ModMain::RigheConfigScale);
}

void ServiziShell::FRM_ZEBDashBoard_Mostra(bool visibile) {
    if (IstanzaFRM_ZEBDashBoard) IstanzaFRM_ZEBDashBoard->setVisible(visibile);
}

bool ServiziShell::FrmInitObd_Mostra(const FinestraInitObd& stato) {
    // The dialog is built on first use and then kept. Form_Load runs once for each dialog built,
    // before its first Mostra, while later calls only pass the new state to the existing one.
    if (!initObd_) {
        initObd_ = new FrmInitObd(&finestra_);
        initObd_->Form_Load();
    }
    initObd_->Mostra(stato);
    // The result is true on each path, whether the dialog was just built or already there.
    return true;
}

void ServiziShell::FrmInitObd_Scarica() {
    if (!initObd_) return;
    initObd_->Scarica();
    // Deletion waits for the event loop, so this can be called from a handler of the dialog itself
    // without destroying the object whose code is still running.
    initObd_->deleteLater();
    // Cleared at once, although the object still lives for a moment. A second unload then does
    // nothing and the next Mostra builds a fresh dialog.
    initObd_ = nullptr;
}

// Configuration files.
void ServiziShell::LeggiNomeConfigurazione(std::string& nome, std::string& nota) {
    ModBlck::LeggiNomeConfigurazione(nome, nota);
}
void ServiziShell::CaricaConfigurazioneInMemoria(int32_t codice, const std::string& percorso) {
    // Calls the free function of the enclosing namespace. Dropping the qualifier would find this
    // method first and recurse.
    MDIFrm::CaricaConfigurazioneInMemoria(codice, percorso);
}
bool ServiziShell::SalvaConfigurazioneDaEcu(const std::string& p, const std::function<bool()>& scriviNome) {
    // The name-writing callback is only handed on here. When it runs, and what its result changes,
    // is decided by the called function.
    return ModMain::SalvaConfigurazioneDaEcu(p, scriviNome);
}
// The results of this and the other bool forwards below go back unchanged, so a failure has to be
// handled by the caller.
bool ServiziShell::CaricaConfigurazioneInEcu(const std::string& p) { return ModMain::CaricaConfigurazioneInEcu(p); }
bool ServiziShell::ScriviComPGasX() { return ModMain::ScriviComPGasX(); }
bool ServiziShell::ScriviComPBenX() { return ModMain::ScriviComPBenX(); }
void ServiziShell::PreparaScritturaComPGasX(int32_t v) { ModMain::PreparaScritturaComPGasX(v); }
bool ServiziShell::LeggiBloccoBlk8() { return ModMain::LeggiBloccoBlk8(); }
bool ServiziShell::LeggiErroriEcu() { return ModMain::LeggiErroriEcu(); }

// Archive page and fuel-type dialog: the switchover page's list is found by
// its name, so this layer needs nothing else of that page.
int32_t ServiziShell::FRM_ZEBCommutazione_IndiceConfSistema() {
    if (!IstanzaFRM_ZEBCommutazione) return -1;
    // The lookup depends on the object name given to the combo box. Renaming it still compiles,
    // but the result then becomes -1 without notice.
    const auto* c = Piattaforma::TrovaFiglio<QComboBox*>(IstanzaFRM_ZEBCommutazione, QStringLiteral("CmbConfSistema"));
    // A missing page, a missing list and a list with nothing selected all give -1.
    return c ? c->currentIndex() : -1;
}

} // namespace MDIFrm

namespace MDIFrm {

// ---- Direct-injection acquisition wizard

void ServiziShell::FrmCompensa_CalcoloAutomaticoCmpPressBenz() {
    if (IstanzaFrmCompensa) IstanzaFrmCompensa->CalcoloAutomaticoCmpPressBenz();
}

void ServiziShell::FrmCompensa_AggiornaTabelledaVettori() {
    if (IstanzaFrmCompensa) IstanzaFrmCompensa->AggiornaTabelledaVettori();
}

std::string ServiziShell::FrmCompensa_TestoAssePressioneGas(int colonna) {
    auto* f = IstanzaFrmCompensa;
    // Guards the grid and the column range. With 5 columns the valid values are 0 to 4; both -1
    // and 5 give an empty string.
    if (!f || !f->Grd[2] || colonna < 0 || colonna >= f->Grd[2]->Cols()) return {};
    // Row 0 supplies the text. It leaves as UTF-8, not in the current charset used for text coming
    // the other way.
    return f->Grd[2]->TextMatrix(0, colonna).toStdString();
}
// The MDIFrm qualifier in this group reaches the free functions of the same name; without it each
// of these methods would call itself.
void ServiziShell::EseguiTaratura() { MDIFrm::EseguiTaratura(); }
void ServiziShell::RipristinaDatiTaratura() { MDIFrm::RipristinaDatiTaratura(); }
void ServiziShell::CaricamentoNonFinito() { ModMain::CaricamentoNonFinito(); }
void ServiziShell::AggiornamentoFirmwareNonFinito() { FirmwareProgrammazione::FinisciAggiornamentoInterrotto(); }
void ServiziShell::GiornaliDellAggiornamentoNonFinito() {
    FirmwareProgrammazione::GiornaliDellAggiornamentoInterrotto();
}
void ServiziShell::TaraturaNonAvviata() { MDIFrm::TaraturaNonAvviata(); }
// A change of generation is answered by renewing the windows, not by refreshing single pages.
void ServiziShell::GenerazioneCambiata() { MDIFrm::RinnovaFinestre(); }

} // namespace MDIFrm
