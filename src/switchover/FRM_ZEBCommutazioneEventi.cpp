// The switchover page's edit handlers, the spark box, the bad-bit slider and
// the temperature-sensor grid.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include "config/FrmSelezAlim.h"
#include "controls/GrigliaDati.h"
#include "controls/ModZebGriglia.h"
#include "core/Conversioni.h"
#include "core/Domande.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainSchermo.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckComandi.h"
#include "link/ModMainStatoLinea.h"
#include "maps/FrmEnterValue.h"
#include "platform/Dialoghi.h"
#include "switchover/FRM_ZEBCommutazione.h"

using namespace ModZebPagina;
namespace R = CommutazioneRegole;
using Piattaforma::IconaMessaggio;
using Piattaforma::PulsantiMessaggio;
using Piattaforma::RispostaMessaggio;

namespace {

// Gives 0 for a block or word that is not there, so callers may test bits or copy words before the
// blocks are loaded without checking sizes.
int32_t EventiValore(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size() || k >= TabellaBlocchi[blocco].Valori.size()) return 0;
    return TabellaBlocchi[blocco].Valori[k];
}

// Bit 0 of block 1 word 37. With block 1 not loaded the word reads 0, so the engine counts as off
// and the engine-running questions and refusals are passed over.
bool EventiMotoreAcceso() { return (EventiValore(1, 37) & 0x01) != 0; }

// `titolo`: none but for the boxes titled with the main window's caption.
RispostaMessaggio EventiMessaggio(int16_t voce, IconaMessaggio icona, Piattaforma::Domanda domanda,
                                  const QString& titolo = {}) {
    return Piattaforma::MostraMessaggio(ModMain::VoceLingua(voce), titolo, icona, domanda);
}

int EventiDueStati(const QComboBox* c) { return c->currentIndex() == 0 ? 0 : 1; }

} // namespace

// While the page is being filled the lists change too; the loading flag is tested first so that
// those changes neither ask for the slot nor post anything.
bool FRM_ZEBCommutazione::Guardie() const { return !InCaricamento && SlotLiberoPerModifica(); }

// Replaces the staged list of block 3, so all entries of one edit must come in the same call. An
// entry is value, word and mask: the option bits pass their bit as mask, whole-word values pass 0.
// The list is set before the request is posted, so the request finds it complete.
void FRM_ZEBCommutazione::Posta3(ListaModifiche lista, int32_t codice) {
    ModBlck::ModificheBlocco3 = std::move(lista);
    Posta(codice);
}

// Words 0, 1, 3 and 42 of block 3 as they stand now, for the rules whose result depends on the
// present settings; a missing word goes in as 0.
R::Parole3 FRM_ZEBCommutazione::Parole() const {
    return {EventiValore(3, 0), EventiValore(3, 1), EventiValore(3, 3), EventiValore(3, 42)};
}

// The value comes from the text shown, not from the position in the list. Nothing is returned for
// an empty selection or a text that gives no number; callers then restore the lists instead of
// posting.
std::optional<int32_t> FRM_ZEBCommutazione::VoceScelta(const QComboBox* c) const {
    if (c->currentIndex() < 0) return std::nullopt;
    return R::ValoreVoce(NumeroVoce(c->currentText()));
}

// ---- Plain edits: one entry each. A selection that is no number stages nothing
// and puts the list back.

void FRM_ZEBCommutazione::CMB_cont_cicliRPM_Click() {
    if (!Guardie()) return;
    const auto v = VoceScelta(CMB_cont_cicliRPM);
    if (!v) return AggiornaSelezioni();
    ModificaSingola(ModBlck::ModificheBlocco16, *v, 24, 0);
    Posta(REQ_WRITE_BLK16);
}

void FRM_ZEBCommutazione::CmbConfSistemaId_Click() {
    if (!Guardie()) return;
    auto v = VoceScelta(CmbConfSistemaId);
    if (!v) return AggiornaSelezioni();
    // A negative entry keeps the configuration the block already holds: word 47 is written back
    // with its own value.
    if (*v < 0) v = EventiValore(15, 47);
    ModificaSingola(ModBlck::ModificheBlocco15, *v, 47, 0);
    Posta(REQ_WRITE_BLK15);
}

void FRM_ZEBCommutazione::CmbSogliaTensRpm_Click() {
    if (!Guardie()) return;
    const int i = CmbSogliaTensRpm->currentIndex();
    // The position in the list is used as index into the codes, so the list and `Soglie.codici`
    // must be kept in the same order.
    if (i < 0 || static_cast<size_t>(i) >= Soglie.codici.size()) return AggiornaSelezioni();
    ModificaSingola(ModBlck::ModificheBlocco15, Soglie.codici[static_cast<size_t>(i)], 87, 0);
    Posta(REQ_WRITE_BLK15);
}

void FRM_ZEBCommutazione::CmbswitchDir_Click() {
    if (!Guardie()) return;
    // Word 33 is shared: this list changes bit 0x02, while the rpm wire, services and fuel lists
    // use 0x01, 0x08 and 0x20. The mask confines the edit to its own bit.
    Posta3({{EventiDueStati(CmbswitchDir), 33, 0x02}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbServizi_Click() {
    if (!Guardie()) return;
    Posta3({{EventiDueStati(CmbServizi), 33, 0x08}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbEmergenza_Click() {
    if (!Guardie()) return;
    Posta3({{EventiDueStati(CmbEmergenza), 49, 0x04}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbSwtchIsteresi_Click() {
    if (!Guardie()) return;
    const auto v = VoceScelta(CmbSwtchIsteresi);
    if (!v) return AggiornaSelezioni();
    Posta3({{*v, 34, 0}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbSwitchSovrap_Click() {
    if (!Guardie()) return;
    const auto v = VoceScelta(CmbSwitchSovrap);
    if (!v) return AggiornaSelezioni();
    Posta3({{*v, 5, 0}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbTempoSeqInj_Click() {
    if (!Guardie()) return;
    const auto v = VoceScelta(CmbTempoSeqInj);
    if (!v) return AggiornaSelezioni();
    Posta3({{*v, 41, 0}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbSwtchForce_Click() {
    if (!Guardie()) return;
    // The rule gets both the position and the number, if the text has one, and decides which
    // applies; without a result nothing is staged.
    auto l = R::ModificaForza(CmbSwtchForce->currentIndex(), NumeroVoce(CmbSwtchForce->currentText()));
    if (!l) return AggiornaSelezioni();
    Posta3(std::move(*l), REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbTempoAutoCalda_Click() {
    if (!Guardie()) return;
    int32_t v = 0;
    // The first entry is written as 0 without reading its text, so it need not be a number. Later
    // entries must be numeric.
    if (CmbTempoAutoCalda->currentIndex() > 0) {
        const auto n = VoceScelta(CmbTempoAutoCalda);
        if (!n) return AggiornaSelezioni();
        v = *n;
    }
    Posta3({{v, 43, 0}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::Check2_Click(int Index) {
    if (!Guardie() || Index < 0 || Index > 7) return;
    // The box index is the bit number: box 3 gives mask 1 << 3 = 0x08 in word 33, the same bit
    // that CmbServizi writes.
    Posta3({{Check2[static_cast<size_t>(Index)]->checkState() != Qt::Unchecked ? 1 : 0, 33, 1 << Index}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::Check3_Click(int Index) {
    if (!Guardie() || Index < 0 || Index > 7) return;
    // Unlike the other two groups of boxes, this one edits word 2 of block 2 and so needs that
    // block's own list and request.
    ModificaSingola(ModBlck::ModificheBlocco2, Check3[static_cast<size_t>(Index)]->checkState() != Qt::Unchecked ? 1 : 0, 2,
                    1 << Index);
    Posta(REQ_WRITE_BLK2);
}

void FRM_ZEBCommutazione::Check4_Click(int Index) {
    if (!Guardie() || Index < 0 || Index > 7) return;
    // Same scheme on word 49: box 2 gives mask 0x04, the bit that CmbEmergenza writes.
    Posta3({{Check4[static_cast<size_t>(Index)]->checkState() != Qt::Unchecked ? 1 : 0, 49, 1 << Index}}, REQ_WRITE_BLK3);
}

// ---- Edits with a sequence of their own

void FRM_ZEBCommutazione::CmbSwtchRpm_Click() {
    if (!Guardie()) return;
    const auto r = VoceScelta(CmbSwtchRpm);
    if (!r) return AggiornaSelezioni();
    // The rpm picked is not staged as it is: the rule works out the entries from it together with
    // the present words of block 3.
    Posta3(R::ModificaGiri(*r, Parole()), REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbNumBobine_Click() {
    if (!Guardie()) return;
    const auto b = VoceScelta(CmbNumBobine);
    const auto r = VoceScelta(CmbSwtchRpm);
    // The coil rule also needs the switchover rpm on show, so both lists must hold a number; one
    // without the other stages nothing.
    if (!b || !r) return AggiornaSelezioni();
    Posta3(R::ModificaBobine(*b, *r, Parole()), REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbFattorex1x2_Click() {
    if (!Guardie()) return;
    const auto r = VoceScelta(CmbSwtchRpm);
    if (!r) return AggiornaSelezioni();
    Posta3(R::ModificaMoltiplicatore(CmbFattorex1x2->currentIndex(), *r), REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::cmb_spark_Click() {
    if (!Guardie()) return;
    Posta3(R::ModificaSpark(cmb_spark->currentIndex(), Parole(), ModBlck::SogliaSpark), REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::CmbFiloRpm_Click() {
    if (!Guardie()) return;
    // With the engine running the wire choice is refused if word 0 or word 1 of block 2 is 3.
    // Otherwise the edit goes through even with the engine on.
    if (EventiMotoreAcceso() && (EventiValore(2, 0) == 3 || EventiValore(2, 1) == 3)) {
        EventiMessaggio(16, IconaMessaggio::Critica, PulsantiMessaggio::Ok, ModMain::TitoloFinestraPrincipale());
        // Putting the list back changes its selection; the loading flag held over this scope keeps
        // that change from being taken as a new edit.
        GuardiaCaricamento guardia(InCaricamento);
        RipristinaFiloRpm();
        return;
    }
    // The sense is reversed against the other two-state lists: the first entry sets bit 0x01 and
    // the other clears it, so EventiDueStati cannot be used here.
    Posta3({{CmbFiloRpm->currentIndex() == 0 ? 1 : 0, 33, 0x01}}, REQ_WRITE_BLK3);
}

void FRM_ZEBCommutazione::cmbstartstop_Click() {
    if (!Guardie()) return;
    // Refused only when all four conditions hold, among them the choice of the second entry; going
    // back to the first entry is never stopped here.
    if ((EventiValore(19, 0) & 0x20) && ModMain::AbilitaNuovaObd.Confermata() && cmbstartstop->currentIndex() == 1 &&
        !ModMain::LivelloAut) {
        Piattaforma::MostraMessaggio(ModMain::TestoLingua(TestoAvvisoStartStop), ModMain::TitoloProdotto(true));
        return AggiornaSelezioni();
    }
    ModificaSingola(ModBlck::ModificheBlocco15, EventiDueStati(cmbstartstop), 5, 0x80);
    Posta(REQ_WRITE_BLK15);
}

void FRM_ZEBCommutazione::CmbSwtchTemp_Click() {
    if (!Guardie()) return;
    const auto t = VoceScelta(CmbSwtchTemp);
    if (!t) return AggiornaSelezioni();
    // The temperature in word 2 and bit 0x04 of word 33 travel in one list, so a single request
    // carries both.
    ModBlck::ModificheBlocco3 = {{4, 33, 0x04}, {*t, 2, 0}};
    // This shifts the loaded block 6 itself, not a copy, and must be done before the request is
    // posted. When block 6 is not there, only the block 3 entries are staged.
    if (TabellaBlocchi.size() > 6) TraslaTabellaTemperature(*t, TabellaBlocchi[6]);
    Posta(REQ_WRITE_SWITCH_TEMP);
}

void FRM_ZEBCommutazione::CmbTipoInj_Click() {
    if (!Guardie()) return;
    // The type picked, taken before the question: while it stands the link
    // runs, and a connect meanwhile loads the page again with the ECU's values.
    const std::string tipo = CmbTipoInj->currentText().toStdString();
    // The question is asked only with the engine running, and any answer but yes puts the list
    // back.
    if (EventiMotoreAcceso() &&
        EventiMessaggio(25, IconaMessaggio::Nessuna, Domande::IniettoriMotoreAcceso,
                        ModMain::TitoloFinestraPrincipale()) != RispostaMessaggio::Si)
        return AggiornaSelezioni();
    // The lists are staged only once a definition is found, so nothing half-filled stays behind.
    const auto m = R::CercaIniettore(ModBlck::TipiIniettori, tipo);
    if (!m) return AggiornaSelezioni();
    // One definition supplies entries for two blocks; both lists are filled before the single
    // request that covers them.
    ModBlck::ModificheBlocco3 = m->blocco3;
    ModBlck::ModificheBlocco15 = m->blocco15;
    Posta(REQ_WRITE_BLK3_BLK15);
}

void FRM_ZEBCommutazione::CmbNumCilindri_Click() {
    if (!Guardie()) return;
    if (EventiMotoreAcceso()) {
        EventiMessaggio(17, IconaMessaggio::Critica, PulsantiMessaggio::Ok, ModMain::TitoloFinestraPrincipale());
        return AggiornaSelezioni();
    }
    const auto n = VoceScelta(CmbNumCilindri);
    // Block 3 must be loaded because its words are copied next, and the limit of 1 to 8 also makes
    // the later cast to one byte lossless.
    if (!n || *n < 1 || *n > 8 || TabellaBlocchi.size() <= 3) return AggiornaSelezioni();
    // The new cylinder count is worked into a copy, leaving the loaded block 3 as it was. The copy
    // and `TabellaCilindri` receive the same words, and all of it, with the injector settings, is
    // ready before the request is posted.
    MDIFrm::CopiaBlocco3 = TabellaBlocchi[3];
    MDIFrm::CopiaBlocco3.Valori = R::CopiaCilindri(TabellaBlocchi[3].Valori, *n);
    ModBlck::TabellaCilindri = MDIFrm::CopiaBlocco3.Valori;
    ModBlck::CambioConfigIniettori.Modo = 3;
    ModBlck::CambioConfigIniettori.Valore = static_cast<uint8_t>(*n);
    ModBlck::CambioConfigIniettori.Tipo = 2;
    Posta(REQ_SET_INJECTORS);
}

void FRM_ZEBCommutazione::CmbConfSistema_Click() {
    if (!Guardie()) return;
    // Taken before the question opens, so a reload of the page while it stands cannot change which
    // configuration the answer refers to.
    const int i = CmbConfSistema->currentIndex();
    if (EventiMessaggio(61, IconaMessaggio::Nessuna, Domande::ConfigurazioneSistema) == RispostaMessaggio::Ok &&
        i >= 0 && static_cast<size_t>(i) < ModMain::ConfigurazioniPredefinite.size()) {
        ModMain::PercorsoCaricamento = ModMain::ConfigurazioniPredefinite[static_cast<size_t>(i)].Percorso;
        // A file that does not exist posts no request; control falls through to restoring the
        // lists, as it does when the question is declined.
        if (ModGlobFunct::EsisteFile(ModMain::PercorsoCaricamento)) {
            Posta(REQ_LOAD_CONFIG_FILE);
            ModMain::NomeConfigurazione.clear();
            return;
        }
    }
    AggiornaSelezioni();
}

void FRM_ZEBCommutazione::CmbTipoAlim_Click() {
    if (!Guardie()) return;
    // Three outcomes: no writes just the fuel bit 0x20 of word 33, yes goes on towards loading a
    // whole configuration after a second confirmation, and anything else restores the lists.
    const RispostaMessaggio alimentazione = EventiMessaggio(60, IconaMessaggio::Nessuna, Domande::TipoAlimentazione);
    if (alimentazione == RispostaMessaggio::No)
        return Posta3({{EventiDueStati(CmbTipoAlim), 33, 0x20}}, REQ_WRITE_BLK3);
    if (alimentazione == RispostaMessaggio::Si &&
        EventiMessaggio(61, IconaMessaggio::Nessuna, Domande::ConfigurazioneSistema) == RispostaMessaggio::Ok) {
        // The fuel-system dialog leaves the factory file to load, or nothing.
        ModMain::MostraFrmSelezAlim();
        // An empty path means nothing was chosen in the dialog, so no load is requested and the
        // list goes back.
        if (!ModMain::PercorsoCaricamento.empty()) {
            Posta(REQ_LOAD_CONFIG_FILE);
            ModMain::NomeConfigurazione.clear();
            return;
        }
    }
    AggiornaSelezioni();
}

// ---- Buttons

void FRM_ZEBCommutazione::CmdSwtchRitardo_Click() {
    FrmRitardoCommutazione->setVisible(true);
    FrmRitardoCommutazione->raise();
    Form_Resize();
}

void FRM_ZEBCommutazione::CMD_Close_Click() {
    // Ended before the panel is hidden, since a hidden grid may not get the key release that would
    // stop the loop.
    FermaRipetizione();
    FrmRitardoCommutazione->setVisible(false);
}

void FRM_ZEBCommutazione::CmdTipoInj_Click() { MDIFrm::Interfaccia().SelezioneScheda(SCHEDA_INIETTORI); }

// ---- Spark threshold box

void FRM_ZEBCommutazione::TEXT_SPARK_Change() {
    // Yellow marks a text that was typed but not yet written; texts set while the page loads are
    // left unmarked.
    if (InCaricamento) return;
    QPalette p = TEXT_SPARK->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 0));
    p.setColor(QPalette::Text, Qt::black);
    TEXT_SPARK->setPalette(p);
}

void FRM_ZEBCommutazione::TEXT_SPARK_GotFocus() {
    TestoSparkIngresso = TEXT_SPARK->text().toStdString();
    TestoSparkValido = TestoSparkIngresso;
}

void FRM_ZEBCommutazione::TEXT_SPARK_KeyUp(int16_t KeyCode) {
    const std::string testo = TEXT_SPARK->text().toStdString();
    // Enter writes only when the slot is empty. Otherwise it is handled like any other key: the
    // text stays in the box, unwritten, and Enter can be pressed again.
    if (KeyCode == 13 && SlotLibero()) {
        // A pasted text that is no number is not written: the box shows the value on entry.
        const auto v = R::ValoreSpark(NumeroVoce(TEXT_SPARK->text()));
        if (!v) {
            TestoSparkValido = TestoSparkIngresso;
            TEXT_SPARK->setText(QString::fromStdString(TestoSparkIngresso));
            TEXT_SPARK->setPalette(QPalette());
            return;
        }
        Posta3({{*v, 44, 0}}, REQ_WRITE_BLK3);
        TEXT_SPARK->setPalette(QPalette());
        // The written text becomes the value on entry, so that leaving the box afterwards does not
        // roll it back.
        TestoSparkIngresso = TestoSparkValido = testo;
        return;
    }
    // Each readable text becomes the last good one, and any other is replaced by it on key
    // release. An emptied box counts as unreadable, so the last good number returns.
    if (!testo.empty() && NumeroVoce(TEXT_SPARK->text())) TestoSparkValido = testo;
    if (TEXT_SPARK->text().toStdString() != TestoSparkValido) TEXT_SPARK->setText(QString::fromStdString(TestoSparkValido));
}

void FRM_ZEBCommutazione::TEXT_SPARK_LostFocus() {
    if (TEXT_SPARK->text().toStdString() == TestoSparkIngresso && TestoSparkValido == TestoSparkIngresso) return;
    // Leaving without Enter drops the typed text. The palette is reset after the text is set,
    // because a text change handled by TEXT_SPARK_Change turns the box yellow again.
    TEXT_SPARK->setText(QString::fromStdString(TestoSparkIngresso));
    TestoSparkValido = TestoSparkIngresso;
    TEXT_SPARK->setPalette(QPalette());
}

// ---- Bad-bit slider and the deferred writes

void FRM_ZEBCommutazione::SldBadBit_Change() {
    // The slider counts in tenths: position 25 is shown as 2.5, or with a comma where that is the
    // decimal separator. The point is used when no separator is known.
    const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
    LblBadBit_Val->setText(QString::fromStdString(Conv::NumeroGenerale(SldBadBit->value() / 10.0, sep)));
}

bool FRM_ZEBCommutazione::SldBadBit_Scrivi(int32_t valore) {
    // False tells the caller that nothing was staged, so the change is still to be written. The
    // value goes to word 47 in slider units, without the division by ten used for display.
    if (InCaricamento || !SlotLibero()) return false;
    Posta3({{valore, 47, 0}}, REQ_WRITE_BLK3);
    return true;
}

void FRM_ZEBCommutazione::RealTimeMonitor() {
    // Held back while a key is down, so the steps of one hold go out together in one write instead
    // of one write per step.
    if (TabellaInSospeso.InSospeso() && !TastoInRipetizione) PostaTabella();
}

// ---- Temperature-sensor grid

void FRM_ZEBCommutazione::EvidenziaCellaTemp() {
    if (GrdTemp->Col() <= 0) return;
    GrdTemp->CellBackColor(0x00FFFF);
    GrdTemp->CellForeColor(0x000000);
}

void FRM_ZEBCommutazione::RipristinaCellaTemp() {
    GrdTemp->CellBackColor(static_cast<int32_t>(0x80000005));
    GrdTemp->CellForeColor(0x000000);
}

void FRM_ZEBCommutazione::TraslaTabellaTemperature(int32_t temperatura, BloccoParametri& blocco) {
    R::TraslaTemperature(blocco.Valori, CmbTempZero->currentIndex(), temperatura);
}

void FRM_ZEBCommutazione::GrdTemp_KeyDown(int16_t KeyCode, int16_t Shift) {
    // The first key press starts a loop that does its own repeating; further key-down events
    // during the hold are dropped here, otherwise a second loop would start inside the first.
    if (KeyCode == 16 || TastoInRipetizione || !R::TastoPasso(KeyCode)) return;
    if (GrdTemp->Col() < 1 || GrdTemp->Row() < 0 || GrdTemp->Row() > 1) return;
    MarcaCelle();
    // After a false result the page no longer exists, so no member may be touched.
    if (RegolaCella(KeyCode, Shift)) ScriviTabella();
}

// The cells staged from now on are of the data the input acts on; cells
// still staged under a mark a connect dropped were refused then, and go.
void FRM_ZEBCommutazione::MarcaCelle() { TabellaInSospeso.Segna(); }

// False when the page went during the loop.
bool FRM_ZEBCommutazione::RegolaCella(int16_t KeyCode, int16_t Shift) {
    // Row and column are fixed at the start, so the whole hold acts on one cell even if the
    // selection moves meanwhile.
    const int riga = GrdTemp->Row(), colonna = GrdTemp->Col();
    TastoInRipetizione = true;
    int32_t v = R::ValoreVoce(NumeroVoce(GrdTemp->TextMatrix(riga, colonna))).value_or(0);
    QPointer<FRM_ZEBCommutazione> io(this);
    // The pointer is tested before the flag because the flag belongs to the page and cannot be
    // read once the page is gone.
    while (io && TastoInRipetizione) {
        // A connect to another ECU during the hold: the grid shows that ECU's
        // table now, and the steps made are refused.
        auto* celle = TabellaInSospeso.Prepara();
        if (!celle) {
            TastoInRipetizione = false;
            break;
        }
        // The running value is kept in the units shown in the grid; only the staged copy is
        // converted to the block's form by ValoreCella.
        v = R::Passo(riga, v, KeyCode, Shift);
        GrdTemp->TextMatrix(riga, colonna, QString::number(v));
        (*celle)[R::IndiceCella(riga, colonna)] = R::ValoreCella(riga, v);
        // One step every 150 ms. Key release, focus loss or closing the panel must be handled
        // during this wait, since nothing else in the loop clears the flag.
        ModGlobFunct::AttendiMicrosecondi(150000);
    }
    return io;
}

void FRM_ZEBCommutazione::GrdTemp_KeyUp(int16_t KeyCode, int16_t) {
    // Any key release ends a hold, so this comes before the test for Enter, which alone goes on to
    // open the value entry.
    TastoInRipetizione = false;
    if (KeyCode != 13) return;
    const int riga = GrdTemp->Row(), colonna = GrdTemp->Col();
    if (colonna < 1 || riga < 0 || riga > 1) return;
    LimitiValore limiti{255, -255, 100, -100, 127, -127};
    // The value is asked on the data shown now: a connect to another ECU
    // while the entry stands drops the mark, and the answer changes nothing.
    MarcaValoreCella.Segna();
    QPointer<FRM_ZEBCommutazione> io(this);
    const int32_t operazione = ModMapEditor::ChiediValore(limiti, 0);
    // The page can be destroyed while the entry is open; the mark is a member, so it must not be
    // touched in that case.
    if (!io) return;
    if (operazione == 0) return MarcaValoreCella.Togli();
    MarcaValoreCella.Posta([&] {
        // Read after the answer, not before the entry opened, so a relative operation starts from
        // what the cell shows now; an unreadable cell counts as 0.
        const double cella = NumeroVoce(GrdTemp->TextMatrix(riga, colonna)).value_or(0.0);
        const auto v = R::ValoreDialogo(riga, cella, ModMain::OperazioneInserita, ModMain::ValoreInserito);
        if (!v) return;
        MarcaCelle();
        auto* celle = TabellaInSospeso.Prepara();
        if (!celle) return;
        GrdTemp->TextMatrix(riga, colonna, QString::number(*v));
        (*celle)[R::IndiceCella(riga, colonna)] = R::ValoreCella(riga, *v);
        ScriviTabella();
    });
}

void FRM_ZEBCommutazione::ScriviTabella() {
    // Posted now when the slot is empty, otherwise by the display timer once it is.
    PostaTabella();
}

void FRM_ZEBCommutazione::PostaTabella() {
    // If the slot is taken or block 6 is not loaded, the cells simply stay staged, and
    // RealTimeMonitor tries again on a later tick.
    if (!TabellaInSospeso.InSospeso() || !SlotLibero() || TabellaBlocchi.size() <= 6) return;
    // Block 6 as the ECU holds it, with only the cells the user changed, sent
    // as a change of the data they were changed on.
    TabellaInSospeso.Posta([](const std::map<int32_t, int32_t>& celle) {
        // The frame is built at the moment of sending, from block 6 as it is then, and must be
        // complete before the request is posted.
        ModBlck::FrameTabellaTemp = R::TramaTabella(TabellaBlocchi[6], celle);
        Posta(REQ_WRITE_TEMP_TABLE);
    });
}
