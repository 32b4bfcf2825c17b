/*
 * Declares the link by which engine code can drive the user interface without knowing any window
 * class: it calls the abstract ServiziInterfaccia, and the overrides here reach the real forms.
 * The prefix of a method names the form it acts on, and methods without one concern the main
 * window or other modules. Calls may arrive before a page is built, so requests to pages have to
 * tolerate its absence. The main window is borrowed, while the OBD start dialog is created and
 * released through this class.
 */
#pragma once
// What the engine asks of the main window and the pages, carried out on the
// main window and the page-form instances. Registered by the main window's load.
#include "engine/ServiziInterfaccia.h"

// Declared at global scope because the class lives there. Moved inside the namespace below, this
// line would declare a different, undefined type.
class FrmInitObd;

namespace MDIFrm {

// A forward declaration is enough for the reference member, which keeps the main window's header
// out of everything that includes this one.
class MDIForm;

// Works directly on Qt widgets, so its methods belong on the GUI thread. It has no locking of its
// own.
class ServiziShell final : public ServiziInterfaccia {
public:
    // Only binds the reference and calls nothing on the window, so the object can be created while
    // the window is still loading.
    explicit ServiziShell(MDIForm& finestra) : finestra_(finestra) {}
    ~ServiziShell() override;

    void ImpostaTitolo(const std::string& testo) override;
    // Requests are not counted: the first false ends the wait, even if several callers asked for
    // it.
    void ImpostaPuntatoreAttesa(bool attesa) override;
    void AbilitaTimerVisualizzazione(bool abilitato) override;
    void ScaricaFinestraPrincipale() override;
    void SelezioneScheda(int32_t idScheda) override;
    // True unlocks the main pages and false locks them.
    void AbilitaDisabilitaForm(bool stato) override;
    void MDIForm_Resize() override;
    void FrmUpdate_AvviaTimer() override;

    void FrmFirmware_ImpostaPulsanti(bool cmdCancelCmdOk, bool cmdUpdate) override;
    void FrmFirmware_MostraMessaggio(const std::string& testo) override;
    // Gives 0 when the firmware page does not exist.
    int16_t FrmFirmware_OffsetLingua() override;
    void FRM_ZEBMenuTop_Abilita(bool abilitato) override;
    void FRM_ZEBMenuTop2_Abilita(bool abilitato) override;
    void FRM_ZEBMenuTop3_Abilita(bool abilitato) override;
    void FrmCommutatore_Abilita(bool abilitato) override;
    void FrmLogger_ApriFileLogger() override;
    void FRM_ZEBMenu_VisualizzaDatiCentralina(const std::string& rispostaBlocco0,
                                              const std::string& infoFirmware) override;

    void FRM_ZEBCommutazione_AggiornaSelezioni() override;
    void FRM_ZEBSensori_AggiornaSelezioni() override;
    void FRM_ZEBGestione_AggiornaSelezioni() override;
    void FRM_ZEBinjDir_AggiornaSelezioni() override;
    void FRM_ZEBLambda_AggiornaSelezioni() override;
    void FrmInjSetPopUp_AggiornaSelezioni(bool tutto) override;
    void FrmSeqInj_AggiornaSelezioni(bool tutto) override;
    std::string FrmSeqInj_STR_IMPOSSIBILE() override;
    // Falls back to the interface's default answer when the page does not exist.
    bool FrmSeqInj_SonoAnticipato() override;

    void FrmError_VisualizzaErrori() override;
    void FrmError_AggiornaVisualizzazioni(bool tutto) override;
    void FrmError_AggiornaAbilitazioni() override;

    void FrmObd_AggiornaSelezioniObd() override;
    void FrmObd_AggiornaParametriObd() override;
    void FrmObd_AggiornaVisualizzazioneNew() override;
    void FrmObd_AzzeraRiferimenti() override;
    void FrmObd_AggiornaVisualizzazioni() override;
    void FrmObd_AggiornaVisualizzazione() override;
    void FrmObd_Form_Resize() override;

    // In this group k selects one of several forms of the same kind. An index without a form is
    // ignored.
    void FrmMatrix_ColoraMatriceGradiente(int k) override;
    void FrmMatrix_CaricaMatriceInGriglia(int k) override;
    void FrmMatrix_AbilitaTasti(int k) override;
    void FrmMatrix_CambiaTipoGriglia(int k, int32_t idScheda) override;
    void FrmMatrix_CaricaAssiInMatrice(int k) override;

    // Map editing.
    bool CalcolaVettoriAssi(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTinj,
                            std::array<uint8_t, 24>& asseRpm, std::array<uint8_t, 23>& asseTinj,
                            bool daVettori) override;

    void FRM_ZEBCarburazione_ColoraMatriceGradiente2(int k) override;
    void FRM_ZEBCarburazione_CaricaMatriceInGriglia(int k) override;
    void FRM_ZEBCarburazione_AbilitaTasti(int k) override;
    void FRM_ZEBCarburazione_CambiaTipoGriglia(int k, int32_t idScheda) override;
    void FRM_ZEBCarburazione_CaricaAssiInMatrice(int k) override;

    // Connect procedure and OBD start.
    void FRM_ZEBPortSearch_Mostra(bool visibile) override;
    // Controls the timer only; showing or hiding the page is a separate request.
    void FRM_ZEBPortSearch_AbilitaTMR(bool abilitato) override;
    void FRM_ZEBPortSearch_ImpostaMessaggio(const std::string& testo) override;
    // Fills the bar but does not show it. Visibility is set through the next method.
    void FRM_ZEBPortSearch_BarraPiena() override;
    void FRM_ZEBPortSearch_BarraVisibile(bool visibile) override;

    // Calibration page: the runner and the deferred restore of src/calibration.
    void EseguiTaratura() override;
    void RipristinaDatiTaratura() override;
    void CaricamentoNonFinito() override;
    void AggiornamentoFirmwareNonFinito() override;
    void GiornaliDellAggiornamentoNonFinito() override;
    void TaraturaNonAvviata() override;
    void GenerazioneCambiata() override;
    // May return null, so test it before use.
    QComboBox* FRM_ZEBConnected_CMB_Seriali() override;
    void FRM_ZEBConnected_ImpostaIndicePorta(int32_t indice) override;
    void FrmCommutatore_Mostra(bool visibile) override;
    void FRM_ZEBCommutazione_RiempiCmbSwtch() override;
    void FRM_ZEBDashBoard_Mostra(bool visibile) override;
    // Can be called repeatedly to update a dialog already open. Pair it with FrmInitObd_Scarica,
    // which discards the dialog.
    bool FrmInitObd_Mostra(const FinestraInitObd& stato) override;
    void FrmInitObd_Scarica() override;

    // Configuration files.
    void LeggiNomeConfigurazione(std::string& nome, std::string& nota) override;
    void CaricaConfigurazioneInMemoria(int32_t codice, const std::string& percorso) override;
    // The callback is supplied by the caller and must stay callable for the length of the call.
    bool SalvaConfigurazioneDaEcu(const std::string& percorso, const std::function<bool()>& scriviNome) override;
    bool CaricaConfigurazioneInEcu(const std::string& percorso) override;
    bool ScriviComPGasX() override;
    bool ScriviComPBenX() override;
    void PreparaScritturaComPGasX(int32_t v) override;
    bool LeggiBloccoBlk8() override;
    bool LeggiErroriEcu() override;

    // Archive page and fuel-type dialog.
    int32_t FRM_ZEBCommutazione_IndiceConfSistema() override;

    // Direct-injection acquisition wizard.
    void FrmCompensa_CalcoloAutomaticoCmpPressBenz() override;
    void FrmCompensa_AggiornaTabelledaVettori() override;
    // An empty string can mean a missing page, a column out of range or an empty cell.
    std::string FrmCompensa_TestoAssePressioneGas(int colonna) override;

private:
    // Not owned. As a reference it cannot be rebound, so one object serves one window for its
    // whole life.
    MDIForm& finestra_;
    // True exactly while this object has one override cursor pushed. Changing the cursor stack
    // elsewhere on its behalf would break that match.
    bool puntatoreAttesa_ = false;
    // Null while no dialog is open. Once set, the dialog has been through Form_Load and can take
    // new states.
    FrmInitObd* initObd_ = nullptr;
};

} // namespace MDIFrm
