/*
 * Builds the page, turns its button marks into staged block edits and shows the wizard's progress.
 * GestioneRichieste leaves each tick to PassoRichieste, which does at most one thing: redraw the
 * page or start one button's write. A post schedules a redraw for the first tick with a free slot,
 * so lamps, frames and enabled buttons follow the stored progress word and not the click. The
 * outcome line is updated on ticks that leave the slot free.
 */
#include "injdir/FrmInjDirAcq1.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>

#include "controls/PulsanteGrafico.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "injdir/InjDirAcqRegole.h"
#include "injdir/InjDirAcqTelaio.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"

using namespace InjDirAcqTelaio;
namespace A = InjDirAcqRegole;

// Positions are given in the Larghezza by Altezza design space passed to proporzioni_, which
// Form_Resize applies to the page.
FrmInjDirAcq1::FrmInjDirAcq1(QWidget* contenitore) : QWidget(contenitore), proporzioni_(Larghezza, Altezza) {
    setObjectName(QStringLiteral("FrmInjDirAcq1"));
    SHP_Contorno_1 = Sfondo(this, "SHP_Contorno_1");
    LAB_Sequenza1 = NuovaEtichettaAcq(this, "LAB_Sequenza1", 0xFFFF80, 11, true);
    Posto(LAB_Sequenza1, 40, 24, 420, 24);
    Shp_Semaforo_1 = NuovoSemaforo(this, "Shp_Semaforo_1");
    Posto(Shp_Semaforo_1, 470, 20, 30, 30);
    CMD_Acquisisci = NuovoPulsante(this, "CMD_Acquisisci");
    Posto(CMD_Acquisisci, 40, 60, 220, 36);
    LAB_Sequenza_Val = NuovaEtichettaAcq(this, "LAB_Sequenza_Val", 0xFFFFFF, 11, true);
    Posto(LAB_Sequenza_Val, 280, 60, 240, 60);
    LAB_Sequenza2 = NuovaEtichettaAcq(this, "LAB_Sequenza2", 0xFFFF80, 11, true);
    Posto(LAB_Sequenza2, 40, 150, 420, 24);
    Shp_Semaforo_2 = NuovoSemaforo(this, "Shp_Semaforo_2");
    Posto(Shp_Semaforo_2, 470, 146, 30, 30);
    // Index 0 is the advanced choice and index 1 the not advanced one; PassoRichieste and
    // AggiornaVisualizzazione rely on this order. Each frame extends 6 units beyond its button on
    // every side and stays hidden until the progress word holds that choice.
    for (int i = 0; i < 2; ++i) {
        auto* cornice = new ModZebPagina::FormaPagina(this, QString(), 3, false);
        ModMain::ImpostaMembro(cornice, QStringLiteral("SHP_AnticipataoNo"), i);
        cornice->ColoreBordo(0xFFFF);
        Posto(cornice, 34 + i * 240, 182, 232, 48);
        cornice->hide();
        SHP_AnticipataoNo[static_cast<size_t>(i)] = cornice;
        auto* b = NuovoPulsante(this, "");
        ModMain::ImpostaMembro(b, QStringLiteral("CMD_AnticipataoNo"), i);
        Posto(b, 40 + i * 240, 188, 220, 36);
        CMD_AnticipataoNo[static_cast<size_t>(i)] = b;
        // The index is captured by value because the loop variable no longer exists when the
        // button is clicked.
        connect(b, &PulsanteGrafico::Click, this, [this, i] { CMD_AnticipataoNo_Click(i); });
    }
    CMD_ResetAnticipo = NuovoPulsante(this, "CMD_ResetAnticipo");
    Posto(CMD_ResetAnticipo, 760, 360, 200, 36);
    LAB_AnticipoIstruzioni_1 = NuovaEtichettaAcq(this, "LAB_AnticipoIstruzioni_1", 0xFFFFFF, 10);
    Posto(LAB_AnticipoIstruzioni_1, 540, 24, 420, 200);
    LAB_Esito_1 = NuovaEtichettaAcq(this, "LAB_Esito_1", 0xFF00, 10, true);
    Posto(LAB_Esito_1, 40, 250, 680, 60);
    connect(CMD_Acquisisci, &PulsanteGrafico::Click, this, &FrmInjDirAcq1::CMD_Acquisisci_Click);
    connect(CMD_ResetAnticipo, &PulsanteGrafico::Click, this, &FrmInjDirAcq1::CMD_ResetAnticipo_Click);
    // After a refused change or an offline edit, and under the box of a
    // change the ECU took otherwise, the page shows the progress word and
    // block 15 as memory holds them; a choice waiting for the slot stays.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaVisualizzazione(); });
}

// The positions are reset before CaricaLingua, which passes the old section position to Sezione.
// UltimoEsito is emptied so that the current outcome counts as new for AggiornaEsito.
void FrmInjDirAcq1::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    InAggiornamento = false;
    UltimoEsito.clear();
    PosizioneSezione = PosizioneSeqInj = 0;
    VistaDaAggiornare = false;
    CaricaLingua();
    caricata_ = true;
    Form_Resize();
}

void FrmInjDirAcq1::Form_Unload() { caricata_ = false; }

void FrmInjDirAcq1::Form_Resize() { proporzioni_.Applica(this); }

void FrmInjDirAcq1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Qt can send resize events before Form_Load has run; they are not scaled until the page is
    // loaded.
    if (caricata_) Form_Resize();
}

void FrmInjDirAcq1::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FrmInjDirAcq1::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// A marker that is not found leaves its position as it was, which is 0 just after Form_Load.
void FrmInjDirAcq1::CaricaLingua() {
    if (const auto k = ModZebPagina::CercaMarcatore("[Diagnosi_Support_S]")) ModMain::IndiceVoceDizionario = *k;
    if (const auto k = ModZebPagina::CercaMarcatore("[FrmSeqInj]")) PosizioneSeqInj = *k;
    PosizioneSezione = Sezione(PosizioneSezione);
    const int32_t T = PosizioneSezione;
    LAB_Sequenza1->setText(Testo(T, 4));
    CMD_Acquisisci->Caption(Testo(T, 5));
    LAB_Sequenza2->setText(Testo(T, 6));
    CMD_AnticipataoNo[0]->Caption(Testo(T, 7));
    CMD_AnticipataoNo[1]->Caption(Testo(T, 8));
    CMD_ResetAnticipo->Caption(Testo(T, 13));
    // These three texts depend on the wizard's state, so they are only emptied here.
    // AggiornaVisualizzazione fills the first two and AggiornaEsito the third.
    LAB_Sequenza_Val->clear();
    LAB_AnticipoIstruzioni_1->clear();
    LAB_Esito_1->clear();
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

void FrmInjDirAcq1::CMD_AnticipataoNo_Click(int Index) {
    // Clicks are ignored while AggiornaVisualizzazione is itself setting the buttons.
    if (InAggiornamento || Index < 0 || Index > 1) return;
    // A second choice made before the first is handled is dropped.
    if (TagAnticipataoNo[0] || TagAnticipataoNo[1]) return;
    TagAnticipataoNo[static_cast<size_t>(Index)] = true;
    Clic();
}

// Redraws everything from the progress word and the blocks in memory, without looking at the
// button marks, so it can be called at any time.
void FrmInjDirAcq1::AggiornaVisualizzazione() {
    ModZebPagina::GuardiaCaricamento guardia(InAggiornamento);
    const int32_t W = StatoWizard(), T = PosizioneSezione, S = PosizioneSeqInj;
    const bool acquisita = (W & A::BitSequenza) != 0;
    if (acquisita) {
        LAB_AnticipoIstruzioni_1->setText(Testo(T, 15));
        ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_1, 2);
    } else {
        LAB_AnticipoIstruzioni_1->setText(Testo(T, 14) + QStringLiteral(" ") + Testo(T, 10));
        ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_1, 0);
    }
    CMD_Acquisisci->Enabled(!acquisita);
    // The choice is open only once the sequence is acquired and no choice is stored. With
    // BitSequenza alone both buttons are enabled; with BitAnticipata added they are disabled and
    // frame 0 shows.
    bool sceltaAperta = acquisita;
    if (W & (A::BitNonAnticipata | A::BitAnticipata)) {
        LAB_AnticipoIstruzioni_1->setText(Testo(T, 16) + QStringLiteral(" ") + Testo(T, 13));
        ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_2, 2);
        sceltaAperta = false;
        // If both choice bits were set, the not advanced frame would be the one shown.
        const bool non = (W & A::BitNonAnticipata) != 0;
        SHP_AnticipataoNo[1]->setVisible(non);
        SHP_AnticipataoNo[0]->setVisible(!non);
    } else {
        ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_2, 0);
        for (auto* b : CMD_AnticipataoNo) b->Value(false);
        for (auto* s : SHP_AnticipataoNo) s->hide();
    }
    for (auto* b : CMD_AnticipataoNo) b->Enabled(sceltaAperta);
    CMD_ResetAnticipo->Enabled(true);
    // With too few blocks in the table the sequence text stays empty instead of reading past the
    // end.
    const auto* b15 = TabellaBlocchi.size() > 15 ? &TabellaBlocchi[15].Valori : nullptr;
    std::string testo = b15 ? A::TestoSequenza(*b15, Valore(3, 1).value_or(0)) : std::string();
    // 1 selects text 5 and 2 selects text 6. Any other value, or one that could not be read,
    // selects text 7.
    const int32_t esito = Valore(15, 78).value_or(0);
    LAB_Sequenza_Val->setText(QString::fromStdString(testo) + QStringLiteral("\r\n") +
                              Testo(S, esito == 1 ? 5 : esito == 2 ? 6 : 7));
}

void FrmInjDirAcq1::AggiornaEsito() {
    // Text and colour are touched only when the outcome differs from the last one shown.
    if (ModBlck::EsitoRichiesta == UltimoEsito) return;
    UltimoEsito = ModBlck::EsitoRichiesta;
    bool ok = false;
    const std::string t = ModMain::TestoEsitoRisposta(UltimoEsito, ok);
    LAB_Esito_1->setText(ModMain::TestoLingua(t));
    QPalette p = LAB_Esito_1->palette();
    p.setColor(QPalette::WindowText, ModZebPagina::Colore(ok ? 0xFF00 : 0xFFFF));
    LAB_Esito_1->setPalette(p);
}


void FrmInjDirAcq1::GestioneRichieste() {
    // The marks stay set while a request is pending and are handled on a later tick.
    if (ModMain::RichiestaPendente != 0) return;
    // Buttons pressed on data a connect has replaced since (that connect told
    // it): nothing of them is written.
    if (MarcaClic.Scartata()) {
        TagAcquisisci = TagReset = false;
        TagAnticipataoNo = {};
        MarcaClic.Togli();
        VistaDaAggiornare = true;
    }
    // The buttons' writes follow one another over several ticks: each runs in
    // the generation of the click that started them.
    MarcaClic.Prosegui([&] { PassoRichieste(); });
}

// The order of the branches is the priority: redraw, acquire, choice, reset. Each mark is cleared
// before its post, so one click posts once, and other marks wait for later ticks.
void FrmInjDirAcq1::PassoRichieste() {
    if (VistaDaAggiornare) {
        VistaDaAggiornare = false;
        AggiornaVisualizzazione();
    } else if (TagAcquisisci) {
        TagAcquisisci = false;
        // Value and mask are the same bit, so the edit sets that bit of word 26 and leaves the
        // word's other flags alone.
        ModBlck::ModificheBlocco16 = {ModificaPendente{A::BitSequenza, 26, A::BitSequenza}};
        // Forgetting the last outcome lets AggiornaEsito fill the emptied label even if this
        // acquisition ends the same way as the one before.
        UltimoEsito.clear();
        LAB_Esito_1->clear();
        ModZebPagina::Posta(REQ_ACQUIRE_INJ_SEQUENCE_DI);
    } else if (TagAnticipataoNo[0] || TagAnticipataoNo[1]) {
        const bool anticipata = TagAnticipataoNo[0];
        TagAnticipataoNo = {};
        const int32_t bit = anticipata ? A::BitAnticipata : A::BitNonAnticipata;
        ModBlck::ModificheBlocco16 = {ModificaPendente{bit, 26, bit}};
        // The choice also replaces the whole advance table, with 90 or 0 in each entry, so values
        // set by hand there are overwritten. Both lists must be staged before the single request
        // below.
        ModBlck::ModificheBlocco12 = A::TabellaAnticipoUniforme(anticipata ? 90 : 0);
        LAB_Esito_1->clear();
        ModZebPagina::Posta(anticipata ? REQ_APPLY_SEQUENCE_ANTICIPATED : REQ_APPLY_SEQUENCE_NORMAL);
    } else if (TagReset) {
        TagReset = false;
        // Three edits of the same word, each clearing one bit, so the remaining bits of word 26
        // survive. Nothing is staged for block 12: the advance table stays as the last choice left
        // it.
        ModBlck::ModificheBlocco16 = {ModificaPendente{0, 26, A::BitSequenza}, ModificaPendente{0, 26, A::BitAnticipata},
                                      ModificaPendente{0, 26, A::BitNonAnticipata}};
        LAB_Esito_1->clear();
        ModZebPagina::Posta(REQ_WRITE_BLK16);
    }
    // The slot was free when the tick began, so a pending request here means this step posted one.
    // Its effect is drawn once the slot is free again.
    if (ModMain::RichiestaPendente != 0) VistaDaAggiornare = true;
    else AggiornaEsito();
    // The mark is kept while a button still waits, so that its write runs in the generation of the
    // click. A redraw alone does not need it.
    if (!TagAcquisisci && !TagReset && !TagAnticipataoNo[0] && !TagAnticipataoNo[1]) MarcaClic.Togli();
}
