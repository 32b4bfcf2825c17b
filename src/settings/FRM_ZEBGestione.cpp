/*
 * Builds a settings page whose combos and option buttons mirror values in memory: the threshold
 * table MatSoglie and the value lists of several blocks. Form_Load fills the lists from
 * configuration lines and language texts; AggiornaSelezioni then selects the items that match
 * memory. A user's choice travels the other way: its handler turns the item into a value, puts it
 * in a copy or a change list and posts a write request. InCaricamento keeps a refresh from being
 * taken for an edit. The live update drives the lamps and, after certain edits, a check that may
 * correct one hysteresis value.
 */
#include "settings/FRM_ZEBGestione.h"

#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/Domande.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModBlckSequenza.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMappeDati.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "settings/FrmSeqInj.h"
#include "settings/GestioneRegole.h"

using namespace ModZebPagina;
namespace R = GestioneRegole;

namespace {

// Design size of the page in twips: the page area of the main window at its
// minimum size (1024 x 640 pixels).
constexpr double GestioneLarghezza = 15000, GestioneAltezza = 6375;
constexpr double GestionePunti = 8.25;
// These colours hold blue in the high byte and red in the low one: 0xFFFF80 is red 128, green 255,
// blue 255, a light cyan, and 0x806040 is red 64, green 96, blue 128.
constexpr int32_t GestioneTesto = 0xFFFFFF;
constexpr int32_t GestioneTitolo = 0xFFFF80;
constexpr int32_t GestioneBordo = 0x400000;   // (0, 0, 64)
constexpr int32_t GestioneRiquadro = 0x806040;

// Design places in pixels at the design size (15 twips each).
void GestionePosto(QWidget* w, double x, double y, double l, double a) { Colloca(w, x * 15, y * 15, l * 15, a * 15); }

// Both bounds are checked, so a block that doesn't exist or whose list is still short gives
// nullopt instead of a read past the end. Callers take that as "not known": a combo is left
// without a selection, and the hysteresis check does nothing.
std::optional<int32_t> GestioneValore(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size()) return std::nullopt;
    const auto& v = TabellaBlocchi[blocco].Valori;
    if (k >= v.size()) return std::nullopt;
    return v[k];
}

// The combo belongs to `padre`, which deletes it. Its list is filled later, by CaricaLingua or
// RiempiCmbSwtch, so until Form_Load has run it is empty.
QComboBox* GestioneCombo(QWidget* padre, const char* nome) {
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nome));
    c->setMaxVisibleItems(16);
    ImpostaFont(c, GestionePunti);
    return c;
}

QLabel* GestioneEtichetta(QWidget* padre, const char* nome, int32_t colore = GestioneTesto, bool grassetto = false) {
    return NuovaEtichetta(padre, QString::fromLatin1(nome), colore, GestionePunti, grassetto);
}

// Plain buttons (mode 0) or, for the option groups, two-state buttons (mode 1)
// whose Value the load sets.
PulsanteGrafico* GestionePulsante(QWidget* padre, const QString& nome, int indice, const QString& caption) {
    return NuovoPulsante(padre, nome, {.modo = indice >= 0 ? 1 : 0, .forma = 0, .punti = GestionePunti, .testo = caption},
                         indice);
}

// The selected item's text, or nullopt when there is none.
std::optional<QString> GestioneScelta(const QComboBox* c) {
    // Qt gives index -1 when nothing is selected. Without this test the handlers would get an
    // empty text and could not tell it from a real item.
    if (!c || c->currentIndex() < 0) return std::nullopt;
    return c->currentText();
}

} // namespace

// Only the controls are made here; texts and lists wait for Form_Load. The page registers itself
// in Istanza and gives MDIFrm a reload call bound to this object.
FRM_ZEBGestione::FRM_ZEBGestione(QWidget* contenitore)
    : QWidget(contenitore), proporzioni_(GestioneLarghezza, GestioneAltezza) {
    setObjectName(QStringLiteral("FRM_ZEBGestione"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // Twips back to pixels: 15000 / 15 = 1000 by 6375 / 15 = 425, the same scale in which
    // GestionePosto takes its places.
    resize(static_cast<int>(GestioneLarghezza / 15), static_cast<int>(GestioneAltezza / 15));
    CostruisciControlli();
    Istanza = this;
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaSelezioni(); });
}

FRM_ZEBGestione::~FRM_ZEBGestione() {
    // A page built later has already put itself in Istanza, so the pointer is cleared only while
    // it is still this one; otherwise the end of the older page would lose the newer.
    if (Istanza == this) Istanza = nullptr;
}

// Creates the controls group by group, then places and lowers the frames, sets the display-level
// tags and connects the handlers. The order matters for the frames: they are made first but placed
// near the end, once one of them has changed parent.
void FRM_ZEBGestione::CostruisciControlli() {
    SHP_Contorno = new FormaPagina(this, QStringLiteral("SHP_Contorno"), 1, false);
    GestionePosto(SHP_Contorno, 0, 0, 1000, 425);
    // Each row is x, y, width and height of one frame in design pixels, in the order of SHP. Row 4
    // starts at (0, 0) because that frame lives inside FRM_ADV; the others count from the page's
    // corner.
    const double riquadri[7][4] = {{8, 8, 320, 222},   {336, 8, 320, 222}, {664, 8, 328, 86}, {664, 100, 328, 84},
                                   {0, 0, 984, 180},   {664, 190, 328, 40}, {204, 32, 120, 40}};
    for (int i = 0; i < 7; ++i) {
        SHP[static_cast<size_t>(i)] = new FormaPagina(this, {}, 1, false);
        ModMain::ImpostaMembro(SHP[static_cast<size_t>(i)], QStringLiteral("SHP"), i);
        SHP[static_cast<size_t>(i)]->ColoreBordo(GestioneRiquadro);
    }

    // High-rpm group.
    FrmAltiRPM = GestioneEtichetta(this, "FrmAltiRPM", GestioneTitolo, true);
    GestionePosto(FrmAltiRPM, 16, 12, 300, 20);
    // Three options a row, the last one's two-line caption clear of the panel's edge.
    for (int i = 0; i < 3; ++i) {
        optionHigh[static_cast<size_t>(i)] = GestionePulsante(this, QStringLiteral("optionHigh"), i, {});
        GestionePosto(optionHigh[static_cast<size_t>(i)], 16 + i * 88, 40, 22, 22);
        laboptionHigh[static_cast<size_t>(i)] = GestioneEtichetta(this, "");
        ModMain::ImpostaMembro(laboptionHigh[static_cast<size_t>(i)], QStringLiteral("laboptionHigh"), i);
        // Options stand 88 pixels apart: labels at 42, 130 and 218. A 60 wide label ends at 102,
        // before the next button at 104, and the third, 104 wide, ends at 322, inside the frame's
        // edge at 328.
        GestionePosto(laboptionHigh[static_cast<size_t>(i)], 42 + i * 88, 34, i == 2 ? 104 : 60, 36);
    }
    lblGiriDaA = GestioneEtichetta(this, "lblGiriDaA");
    lblGiriDaFine = GestioneEtichetta(this, "lblGiriDaFine");
    lblTempoInjBen = GestioneEtichetta(this, "lblTempoInjBen");
    cmbGiriDa = GestioneCombo(this, "cmbGiriDa");
    cmbGiriFine = GestioneCombo(this, "cmbGiriFine");
    cmbTempoInjBen = GestioneCombo(this, "cmbTempoInjBen");
    cmbGiriDaQDL = GestioneCombo(this, "cmbGiriDaQDL");
    cmbGiriFineQDL = GestioneCombo(this, "cmbGiriFineQDL");
    cmbTempoInjBenQDL = GestioneCombo(this, "cmbTempoInjBenQDL");
    {
        // The three arrays are paired by position: row r holds a label and two combos at the very
        // same place. AggiornaSelezioni shows the QDL one and hides its twin, so both must keep
        // equal geometry.
        QLabel* l[3] = {lblGiriDaA, lblGiriDaFine, lblTempoInjBen};
        QComboBox* c[3] = {cmbGiriDaQDL, cmbGiriFineQDL, cmbTempoInjBenQDL};
        QComboBox* gemelli[3] = {cmbGiriDa, cmbGiriFine, cmbTempoInjBen};
        for (int r = 0; r < 3; ++r) {
            GestionePosto(l[r], 16, 88 + r * 32, 180, 26);
            GestionePosto(c[r], 200, 90 + r * 32, 118, 22);
            GestionePosto(gemelli[r], 200, 90 + r * 32, 118, 22);
        }
    }

    // Low-rpm group.
    FrmBassiRPM = GestioneEtichetta(this, "FrmBassiRPM", GestioneTitolo, true);
    GestionePosto(FrmBassiRPM, 344, 12, 300, 20);
    // The same grid as the high group, moved right by 328 pixels (344 - 16). The third label ends
    // at 370 + 176 + 104 = 650, inside the frame's edge at 656.
    for (int i = 0; i < 3; ++i) {
        optionLow[static_cast<size_t>(i)] = GestionePulsante(this, QStringLiteral("optionLow"), i, {});
        GestionePosto(optionLow[static_cast<size_t>(i)], 344 + i * 88, 40, 22, 22);
        laboptionLow[static_cast<size_t>(i)] = GestioneEtichetta(this, "");
        ModMain::ImpostaMembro(laboptionLow[static_cast<size_t>(i)], QStringLiteral("laboptionLow"), i);
        GestionePosto(laboptionLow[static_cast<size_t>(i)], 370 + i * 88, 34, i == 2 ? 104 : 60, 36);
    }
    lblGiriMinimo = GestioneEtichetta(this, "lblGiriMinimo");
    lblGiriA = GestioneEtichetta(this, "lblGiriA");
    LblNumIniettateRientro = GestioneEtichetta(this, "LblNumIniettateRientro");
    lblsogliauscitapress = GestioneEtichetta(this, "lblsogliauscitapress");
    cmbGiriMinimo = GestioneCombo(this, "cmbGiriMinimo");
    cmbGiriA = GestioneCombo(this, "cmbGiriA");
    CmbNumIniettateRientro = GestioneCombo(this, "CmbNumIniettateRientro");
    cmbsogliauscitapress = GestioneCombo(this, "cmbsogliauscitapress");
    {
        // Label and combo are paired by their position in the two arrays, so a new row needs an
        // entry in both and a larger bound in the loop.
        QLabel* l[4] = {lblGiriMinimo, lblGiriA, LblNumIniettateRientro, lblsogliauscitapress};
        QComboBox* c[4] = {cmbGiriMinimo, cmbGiriA, CmbNumIniettateRientro, cmbsogliauscitapress};
        for (int r = 0; r < 4; ++r) {
            GestionePosto(l[r], 344, 88 + r * 32, 180, 26);
            GestionePosto(c[r], 528, 90 + r * 32, 118, 22);
        }
    }

    // Sequence state.
    lblAnticipo = new QLineEdit(this);
    lblAnticipo->setObjectName(QStringLiteral("lblAnticipo"));
    // A read-only line edit without a frame serves as the title here. Unlike the labels it is the
    // place where AggiornaSelezioni puts the keyboard focus, so changing it to a plain label would
    // change where that focus goes.
    lblAnticipo->setReadOnly(true);
    lblAnticipo->setFrame(false);
    {
        QPalette p = lblAnticipo->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Colore(GestioneTitolo));
        lblAnticipo->setPalette(p);
    }
    ImpostaFont(lblAnticipo, GestionePunti, true);
    GestionePosto(lblAnticipo, 672, 14, 312, 20);
    LblStatoAnticipoVal = GestioneEtichetta(this, "LblStatoAnticipoVal");
    GestionePosto(LblStatoAnticipoVal, 672, 38, 250, 50);
    CmdSeqInj = GestionePulsante(this, QStringLiteral("CmdSeqInj"), -1, QStringLiteral(">>>"));
    GestionePosto(CmdSeqInj, 930, 50, 54, 26);

    // Function lamps.
    for (int i = 0; i < 4; ++i) {
        auto* s = new FormaPagina(this, {}, 1, true);
        ModMain::ImpostaMembro(s, QStringLiteral("ImgMaxMinCon"), i);
        s->ColoreBordo(0x808080);
        s->ColoreRiempimento(ColoreSpento);
        // Lamps and their labels go down in steps of 18 pixels: the fourth lamp is at 108 + 3 * 18
        // = 162 and ends at 174, inside the frame that closes at 184.
        GestionePosto(s, 676, 108 + i * 18, 14, 12);
        ImgMaxMinCon[static_cast<size_t>(i)] = s;
        s->hide(); // the live update shows the lamps whose function is in use
        auto* l = GestioneEtichetta(this, "");
        ModMain::ImpostaMembro(l, QStringLiteral("LblMaxMinCon"), i);
        GestionePosto(l, 698, 104 + i * 18, 286, 18);
        LblMaxMinCon[static_cast<size_t>(i)] = l;
        l->hide();
    }

    // Advanced group: its button, title and frame.
    CMDAdvanced = GestionePulsante(this, QStringLiteral("CMDAdvanced"), -1, QStringLiteral(">>>"));
    GestionePosto(CMDAdvanced, 930, 197, 54, 26);
    LAB_ADVPAR = GestioneEtichetta(this, "LAB_ADVPAR", GestioneTitolo, true);
    GestionePosto(LAB_ADVPAR, 676, 198, 250, 24);

    FRM_ADV = new QWidget(this);
    FRM_ADV->setObjectName(QStringLiteral("FRM_ADV"));
    GestionePosto(FRM_ADV, 8, 238, 984, 180);
    // The advanced group's frame moves into FRM_ADV, so it is shown and hidden with that panel and
    // its coordinates now count from the panel's corner. It has to happen before the frames are
    // placed.
    SHP[4]->setParent(FRM_ADV);
    lblContrIDCicli = GestioneEtichetta(FRM_ADV, "lblContrIDCicli");
    LblTempoMortoBenz = GestioneEtichetta(FRM_ADV, "LblTempoMortoBenz");
    LblTempoMortoGas = GestioneEtichetta(FRM_ADV, "LblTempoMortoGas");
    LblMinOn = GestioneEtichetta(FRM_ADV, "LblMinOn");
    lblValoreContr = GestioneEtichetta(FRM_ADV, "lblValoreContr");
    LblMonoFuel = GestioneEtichetta(FRM_ADV, "LblMonoFuel");
    lbl_maxduty_enter = GestioneEtichetta(FRM_ADV, "lbl_maxduty_enter");
    lbl_maxduty_time = GestioneEtichetta(FRM_ADV, "lbl_maxduty_time");
    lbl_maxduty_isteresi = GestioneEtichetta(FRM_ADV, "lbl_maxduty_isteresi");
    lbl_maxp_isteresi_rpm = GestioneEtichetta(FRM_ADV, "lbl_maxp_isteresi_rpm");
    lbl_maxp_isteresi_tinj = GestioneEtichetta(FRM_ADV, "lbl_maxp_isteresi_tinj");
    CmbTempoMortoBenz = GestioneCombo(FRM_ADV, "CmbTempoMortoBenz");
    CmbTempoMortoGas = GestioneCombo(FRM_ADV, "CmbTempoMortoGas");
    CmbMinOn = GestioneCombo(FRM_ADV, "CmbMinOn");
    cmbContrIDCicli = GestioneCombo(FRM_ADV, "cmbContrIDCicli");
    cmbValoreContr = GestioneCombo(FRM_ADV, "cmbValoreContr");
    CmbMonoFuel = GestioneCombo(FRM_ADV, "CmbMonoFuel");
    cmb_maxduty_enter = GestioneCombo(FRM_ADV, "cmb_maxduty_enter");
    cmb_maxduty_time = GestioneCombo(FRM_ADV, "cmb_maxduty_time");
    cmb_maxduty_isteresi = GestioneCombo(FRM_ADV, "cmb_maxduty_isteresi");
    cmb_maxp_isteresi_rpm = GestioneCombo(FRM_ADV, "cmb_maxp_isteresi_rpm");
    cmb_maxp_isteresi_tinj = GestioneCombo(FRM_ADV, "cmb_maxp_isteresi_tinj");
    {
        // The left column has six rows and the right one five, again paired by position. The last
        // row on the left starts at 9 + 5 * 28 = 149 and ends at 171, within the panel's height of
        // 180.
        QLabel* la[6] = {LblTempoMortoBenz, LblTempoMortoGas, LblMinOn, lblContrIDCicli, lblValoreContr, LblMonoFuel};
        QComboBox* ca[6] = {CmbTempoMortoBenz, CmbTempoMortoGas, CmbMinOn, cmbContrIDCicli, cmbValoreContr, CmbMonoFuel};
        QLabel* lb[5] = {lbl_maxduty_enter, lbl_maxduty_time, lbl_maxduty_isteresi, lbl_maxp_isteresi_rpm,
                         lbl_maxp_isteresi_tinj};
        QComboBox* cb[5] = {cmb_maxduty_enter, cmb_maxduty_time, cmb_maxduty_isteresi, cmb_maxp_isteresi_rpm,
                            cmb_maxp_isteresi_tinj};
        for (int r = 0; r < 6; ++r) {
            GestionePosto(la[r], 10, 8 + r * 28, 300, 24);
            GestionePosto(ca[r], 315, 9 + r * 28, 150, 22);
        }
        for (int r = 0; r < 5; ++r) {
            GestionePosto(lb[r], 500, 8 + r * 28, 300, 24);
            GestionePosto(cb[r], 805, 9 + r * 28, 150, 22);
        }
    }
    // The panel starts hidden with its controls already built; AggiornaSelezioni keeps their
    // selections up to date whether it is open or not.
    FRM_ADV->hide();
    for (int i = 0; i < 7; ++i) GestionePosto(SHP[static_cast<size_t>(i)], riquadri[i][0], riquadri[i][1], riquadri[i][2], riquadri[i][3]);
    SHP[4]->lower();
    // lower() sends a widget beneath its siblings, so what is lowered last ends lowest: the frames
    // go under the labels and combos made after and before them, and the outer contour, lowered
    // after the loop, under the frames.
    for (auto* s : SHP) s->lower();
    SHP_Contorno->lower();

    // Display-level tags of the design.
    ModMain::ImpostaTag(CmdSeqInj, QStringLiteral("EXP"));
    for (QWidget* w : {static_cast<QWidget*>(CMDAdvanced), static_cast<QWidget*>(cmbsogliauscitapress),
                       static_cast<QWidget*>(lblsogliauscitapress), static_cast<QWidget*>(LAB_ADVPAR),
                       static_cast<QWidget*>(SHP[5])})
        ModMain::ImpostaTag(w, QStringLiteral("SUP"));
    // Each combo is tagged along with its label, and the third high option with its label and its
    // own frame SHP[6]. A control added to such a pair needs the same tag, or one half could show
    // without the other.
    for (QWidget* w : {static_cast<QWidget*>(CmbMonoFuel), static_cast<QWidget*>(LblMonoFuel),
                       static_cast<QWidget*>(cmbValoreContr), static_cast<QWidget*>(lblValoreContr),
                       static_cast<QWidget*>(cmb_maxduty_enter), static_cast<QWidget*>(lbl_maxduty_enter),
                       static_cast<QWidget*>(cmb_maxduty_time), static_cast<QWidget*>(lbl_maxduty_time),
                       static_cast<QWidget*>(cmb_maxduty_isteresi), static_cast<QWidget*>(lbl_maxduty_isteresi),
                       static_cast<QWidget*>(cmb_maxp_isteresi_rpm), static_cast<QWidget*>(lbl_maxp_isteresi_rpm),
                       static_cast<QWidget*>(cmb_maxp_isteresi_tinj), static_cast<QWidget*>(lbl_maxp_isteresi_tinj),
                       static_cast<QWidget*>(optionHigh[2]), static_cast<QWidget*>(laboptionHigh[2]),
                       static_cast<QWidget*>(SHP[6])})
        ModMain::ImpostaTag(w, QStringLiteral("AUT"));

    // Handlers: the user's choice only (a selection set by program raises none).
    auto combo = [this](QComboBox* c, void (FRM_ZEBGestione::*gestore)()) {
        // Qt sends `activated` also when the user picks the item that was already selected, so
        // choosing the same value again runs the handler and posts its write once more.
        connect(c, &QComboBox::activated, this, [this, gestore](int) { (this->*gestore)(); });
    };
    // Only the visible QDL combos of the high group are connected. Their hidden twins cmbGiriDa,
    // cmbGiriFine and cmbTempoInjBen are filled and selected but have no handler, so no edit
    // starts from them.
    combo(cmbGiriFineQDL, &FRM_ZEBGestione::cmbGiriFineQDL_Click);
    combo(cmbGiriDaQDL, &FRM_ZEBGestione::cmbGiriDaQDL_Click);
    combo(cmbGiriMinimo, &FRM_ZEBGestione::cmbGiriMinimo_Click);
    combo(cmbGiriA, &FRM_ZEBGestione::cmbGiriA_Click);
    combo(cmbTempoInjBenQDL, &FRM_ZEBGestione::cmbTempoInjBenQDL_Click);
    combo(CmbTempoMortoBenz, &FRM_ZEBGestione::CmbTempoMortoBenz_Click);
    combo(cmbValoreContr, &FRM_ZEBGestione::cmbValoreContr_Click);
    combo(CmbMonoFuel, &FRM_ZEBGestione::CmbMonoFuel_Click);
    combo(CmbMinOn, &FRM_ZEBGestione::CmbMinOn_Click);
    combo(CmbTempoMortoGas, &FRM_ZEBGestione::CmbTempoMortoGas_Click);
    combo(cmb_maxduty_time, &FRM_ZEBGestione::cmb_maxduty_time_Click);
    combo(cmb_maxduty_isteresi, &FRM_ZEBGestione::cmb_maxduty_isteresi_Click);
    combo(cmb_maxduty_enter, &FRM_ZEBGestione::cmb_maxduty_enter_Click);
    combo(cmb_maxp_isteresi_rpm, &FRM_ZEBGestione::cmb_maxp_isteresi_rpm_Click);
    combo(cmb_maxp_isteresi_tinj, &FRM_ZEBGestione::cmb_maxp_isteresi_tinj_Click);
    combo(CmbNumIniettateRientro, &FRM_ZEBGestione::CmbNumIniettateRientro_Click);
    combo(cmbsogliauscitapress, &FRM_ZEBGestione::cmbsogliauscitapress_Click);
    combo(cmbContrIDCicli, &FRM_ZEBGestione::cmbContrIDCicli_Click);
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, as the loop variable is gone by the time a button is
        // clicked; it tells the shared handler which of the three options was pressed.
        connect(optionHigh[static_cast<size_t>(i)], &PulsanteGrafico::Click, this, [this, i] { optionHigh_Click(i); });
        connect(optionLow[static_cast<size_t>(i)], &PulsanteGrafico::Click, this, [this, i] { optionLow_Click(i); });
    }
    connect(CMDAdvanced, &PulsanteGrafico::Click, this, &FRM_ZEBGestione::CMDAdvanced_Click);
    connect(CmdSeqInj, &PulsanteGrafico::Click, this, &FRM_ZEBGestione::CmdSeqInj_Click);
}

// ---- Frame

void FRM_ZEBGestione::Form_Load() {
    // Texts and lists are loaded before caricata_ lets resize events scale the page. No value is
    // selected here: that is the work of AggiornaSelezioni, which needs the lists filled so that
    // there are items to match.
    ModMain::CaricaListeLivelli(this, liste_);
    FattoreScala = 1.0f;
    SHP_Contorno->ColoreBordo(GestioneBordo);
    CaricaLingua();
    RiempiCmbSwtch(ModMain::RigheConfigScale);
    // A mark left by an edit before this load is dropped; otherwise the next live update could
    // start a correction the user's present edits never asked for.
    VerificaIsteresiPendente.Togli();
    caricata_ = true;
    // Resize events that came before caricata_ was set did no scaling, so the size the page has by
    // now is applied once here.
    Form_Resize();
}

// From here resizeEvent leaves the controls as they are, until a new Form_Load. The controls
// themselves stay alive.
void FRM_ZEBGestione::Form_Unload() { caricata_ = false; }

void FRM_ZEBGestione::Form_Resize() {
    // FattoreScala changes only when Applica reports true; otherwise it keeps its last value,
    // which is 1 right after Form_Load has set it.
    if (proporzioni_.Applica(this)) FattoreScala = proporzioni_.FattoreScala();
}

void FRM_ZEBGestione::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}

void FRM_ZEBGestione::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FRM_ZEBGestione::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// Finds the section marks in the language texts, then takes each caption by its distance from a
// mark. The numbers are therefore positions in those sections: a line inserted in the texts shifts
// every caption after it.
void FRM_ZEBGestione::CaricaLingua() {
    const ClsLingue* d = ModMain::Dizionario;
    // With no dictionary loaded the language is passed on as -1, so the pointer is never followed
    // when null.
    const int16_t lingua = d ? d->IdLingua() : int16_t(-1);
    const auto injDir = CercaMarcatore("[Start_InjDir]");
    const auto seqInj = CercaMarcatore("[FrmSeqInj]");
    const auto config = CercaMarcatore("[Frm_Config]");
    const auto param = CercaMarcatore("[Frm_Param]", lingua);
    const auto mapObd = CercaMarcatore("[Frm_MapObd]");
    // Kept for later: CmbTempoMortoGas_Click builds its question from the entries 26 and 27 after
    // this place. When the mark isn't found the earlier position stays.
    if (param) PosizioneFrmParam = *param;

    lblsogliauscitapress->setText(VoceSchermo(injDir, 1));
    // These two are stored as Voce gives them, not through VoceSchermo, because AggiornaSelezioni
    // joins them with the sequence text and passes the whole through TestoLingua once.
    STR_ANTICIPATA = Voce(seqInj, 20);
    STR_NORMALE = Voce(seqInj, 21);
    lblContrIDCicli->setText(VoceSchermo(config, 65));
    LblMinOn->setText(VoceSchermo(config, 22));
    lblAnticipo->setText(VoceSchermo(config, 47));
    LblMonoFuel->setText(VoceSchermo(config, 48));
    FrmAltiRPM->setText(VoceSchermo(param, 1));
    FrmBassiRPM->setText(VoceSchermo(param, 2));
    laboptionHigh[0]->setText(VoceSchermo(param, 3));
    laboptionLow[0]->setText(VoceSchermo(param, 3));
    laboptionHigh[1]->setText(VoceSchermo(param, 4));
    laboptionLow[1]->setText(VoceSchermo(param, 4));
    laboptionHigh[2]->setText(VoceSchermo(param, 5));
    lblGiriDaA->setText(VoceSchermo(param, 6));
    lblTempoInjBen->setText(VoceSchermo(param, 7));
    lblValoreContr->setText(VoceSchermo(param, 8));
    lblGiriMinimo->setText(VoceSchermo(param, 9));
    lblGiriA->setText(VoceSchermo(param, 10));
    lblGiriDaFine->setText(VoceSchermo(param, 11));
    laboptionLow[2]->setText(VoceSchermo(param, 12));
    LblTempoMortoGas->setText(VoceSchermo(param, 13));
    LblTempoMortoBenz->setText(VoceSchermo(param, 14));
    LblNumIniettateRientro->setText(VoceSchermo(param, 15));
    lbl_maxduty_enter->setText(VoceSchermo(param, 17));
    lbl_maxduty_time->setText(VoceSchermo(param, 18));
    lbl_maxduty_isteresi->setText(VoceSchermo(param, 19));
    lbl_maxp_isteresi_rpm->setText(VoceSchermo(param, 20));
    lbl_maxp_isteresi_tinj->setText(VoceSchermo(param, 21));
    // The four lamp captions are consecutive entries, 22 to 25, in the order of LblMaxMinCon.
    for (int i = 0; i < 4; ++i) LblMaxMinCon[static_cast<size_t>(i)]->setText(VoceSchermo(param, 22 + i));
    LAB_ADVPAR->setText(VoceSchermo(mapObd, 42));

    // The order of the two texts carries meaning: item 0 stands for a clear bit and item 1 for a
    // set one, both in the `bit` selection of AggiornaSelezioni and in the handlers. Swapping them
    // would invert what is shown and written.
    const std::string onOff = ModMain::TestoVoce(19) + "|" + ModMain::TestoVoce(18);
    RiempiCombo(CmbMonoFuel, onOff);
    RiempiCombo(cmb_maxduty_enter, onOff);
    // These four lists are generated here and owe nothing to the configuration lines, so
    // RiempiCmbSwtch has no section for them.
    RiempiCombo(cmb_maxduty_time, ListaMultipli(96, 75));
    RiempiCombo(cmb_maxduty_isteresi, ListaMultipli(96, 50));
    RiempiCombo(cmb_maxp_isteresi_tinj, ListaMultipli(96, 50));
    RiempiCombo(cmb_maxp_isteresi_rpm, ListaMultipli(50, 15));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// ---- Lists and loading

void FRM_ZEBGestione::RiempiCmbSwtch(const std::vector<std::string>& righe) {
    // A fault is told to the user and the scan goes on, so one bad section doesn't keep the
    // following ones from being filled. A section whose heading is absent raises no message.
    auto errore = [] { ModGlobFunct::MostraErrore("RiempiCmbSwtch_Err", "Config error", false); };
    // One list line after the section line, filled as is or in thousandths.
    auto riempi = [&](size_t i, size_t k, QComboBox* c, bool millesimi) {
        const auto riga = RigaDopo(righe, i, k);
        if (!riga) return errore();
        if (millesimi) {
            if (!RiempiComboMillesimi(c, *riga)) errore();
        } else {
            RiempiCombo(c, *riga);
        }
    };
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::string& r = righe[i];
        if (r == "[RPMperMaxPower]") {
            // The first line after the heading feeds the hidden pair of combos and the second the
            // visible QDL pair. Each line is checked on its own, so one that is missing leaves the
            // other pair filled. [cmbTempoInjBen] follows the same layout.
            if (const auto l = RigaDopo(righe, i, 1)) {
                RiempiCombo(cmbGiriDa, *l);
                RiempiCombo(cmbGiriFine, *l);
            } else {
                errore();
            }
            if (const auto l = RigaDopo(righe, i, 2)) {
                RiempiCombo(cmbGiriDaQDL, *l);
                RiempiCombo(cmbGiriFineQDL, *l);
            } else {
                errore();
            }
        } else if (r == "[RPMperMinPowerUPTH]") {
            riempi(i, 1, cmbGiriA, false);
        } else if (r == "[RPMperMinPower]") {
            riempi(i, 1, cmbGiriMinimo, false);
        } else if (r == "[cmbTempoInjBen]") {
            riempi(i, 1, cmbTempoInjBen, true);
            riempi(i, 2, cmbTempoInjBenQDL, true);
        } else if (r == "[CmbNumIniettateRientro]") {
            riempi(i, 1, CmbNumIniettateRientro, false);
        } else if (r == "[CONTRIBUTO]") {
            riempi(i, 1, cmbValoreContr, true);
        } else if (r == "[TMORTOINJ]") {
            // Both dead-time combos share one list, but their choices are stored differently: the
            // Benz one goes through ByteMillesimi into threshold byte 1, the Gas one as plain
            // thousandths into value 0 of block 15.
            riempi(i, 1, CmbTempoMortoBenz, true);
            riempi(i, 1, CmbTempoMortoGas, true);
        } else if (r == "[Piedistallo Tempo Inj minimo us]") {
            riempi(i, 1, CmbMinOn, true);
        } else if (r == "[DECONTRIBUTOFACTOR]") {
            // Two parallel lines: the first holds the values to write, the second the texts to
            // show. Item i of the combo stands for ValoriContrIDCicli[i], so the two lines must
            // keep the same order.
            if (const auto l = RigaDopo(righe, i, 1)) ModGlobFunct::DividiLista(*l, ValoriContrIDCicli);
            else errore();
            riempi(i, 2, cmbContrIDCicli, false);
        }
    }
    // This list comes from a rule, not from a section, and is emptied first because addItem
    // appends. The choice handler writes item i as i * 20, so the rule's order must not change.
    // The texts take the first character of the program's decimal separator, or a point when that
    // is empty.
    cmbsogliauscitapress->clear();
    for (const auto& t : R::ListaSogliaUscita(ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0]))
        cmbsogliauscitapress->addItem(QString::fromStdString(t));
}

// `bits` comes in already masked to the group's two bits, and the other three arguments say which
// pattern belongs to which option. The rule also decides whether captions and pictures are
// touched: when it says no, the buttons keep those they had.
void FRM_ZEBGestione::CaricaOpzioni(std::array<PulsanteGrafico*, 3>& pulsanti, uint8_t bits, uint8_t nessuna,
                                    uint8_t op1, uint8_t op2) {
    const R::StatoOpzioni s = R::Opzioni(bits, nessuna, op1, op2);
    for (size_t i = 0; i < 3; ++i) {
        pulsanti[i]->Value(s.premuto[i]);
        if (s.didascalie) pulsanti[i]->Caption(s.premuto[i] ? QStringLiteral("X") : QString());
        if (s.immaginiVuote) pulsanti[i]->Picture(ImmaginePulsante{});
    }
}

// The captions go too, not just the pressed state: an "X" left on a button would still show an
// option as chosen.
void FRM_ZEBGestione::NessunaOpzione(std::array<PulsanteGrafico*, 3>& pulsanti) {
    for (PulsanteGrafico* p : pulsanti) {
        p->Value(false);
        p->Caption(QString());
    }
}

// Copies memory to the page and posts nothing. It selects by comparing each item with the value in
// memory, so it may be run again at will, after a connect as after a refused change.
void FRM_ZEBGestione::AggiornaSelezioni() {
    // Taken before the first control is touched and released at each way out: GuardieComuni
    // refuses edits as long as the flag is set.
    GuardiaCaricamento guardia(InCaricamento);
    // Bytes of a threshold table this connection did not read are no values:
    // their combos show " - - ", no option is pressed, and nothing is
    // disabled by options nobody knows (a choice goes to the table's writer,
    // which reads the table first).
    const bool nonLetta = ModMain::NonLette.Soglie;
    auto s = [](size_t k) -> std::optional<int32_t> { return ModMain::SogliaLetta(k); };
    // Taken straight from the table, without the check SogliaLetta makes, so it means something
    // only when the table was read; that is why each use below tests nonLetta first.
    const uint8_t b15 = ModMain::MatSoglie[15];

    for (QComboBox* c : {cmbGiriDaQDL, cmbGiriFineQDL, cmbTempoInjBenQDL}) c->setVisible(true);
    for (QComboBox* c : {cmbGiriDa, cmbGiriFine, cmbTempoInjBen}) c->setVisible(false);

    // One byte serves both groups: bits 0xC0 for the high options and 0x30 for the low ones. With
    // 0x90, for instance, this call gets 0x80 and the low group's call 0x10.
    if (nonLetta) NessunaOpzione(optionHigh);
    else CaricaOpzioni(optionHigh, b15 & 0xC0, 0xC0, 0x40, 0x80);
    const R::AbilitaAlte alte = nonLetta ? R::AbilitaAlte{true, true, true} : R::AbilitazioniAlte(b15);
    for (QComboBox* c : {cmbGiriDa, cmbGiriDaQDL, cmbGiriFine, cmbGiriFineQDL, cmbTempoInjBen, cmbTempoInjBenQDL})
        c->setEnabled(alte.combo);
    cmbValoreContr->setEnabled(alte.contributo);
    // This answer is optional: when the rule has none, the combo keeps the enabled state it had.
    if (alte.tempoMortoBenz) CmbTempoMortoBenz->setEnabled(*alte.tempoMortoBenz);

    // A value that is missing leaves its combo without a selection.
    auto perMillesimi = [](QComboBox* c, std::optional<int32_t> valore, auto regola) {
        // The item's text is turned into thousandths and handed to the rule first, the value in
        // memory second. An item that isn't a number never matches, and neither does anything when
        // the value is missing.
        SelezionaVoce(c, [&](int, const QString& t) {
            const auto m = MillesimiVoce(t);
            return valore && m && regola(*m, *valore);
        });
    };
    auto perNumero = [](QComboBox* c, std::optional<int32_t> valore, auto regola) {
        SelezionaNumero(c, [&](double v) { return valore && regola(v, *valore); });
    };
    auto bit = [](QComboBox* c, std::optional<int32_t> valore, int32_t maschera) {
        // A missing value gives no selection (-1), a set bit item 1, a clear one item 0. With mask
        // 0x80, 0x85 selects item 1 and 0x05 item 0. The counts are checked so that a list not yet
        // filled gets -1.
        c->setCurrentIndex(!valore ? -1 : (*valore & maschera) != 0 ? (c->count() > 1 ? 1 : -1) : (c->count() > 0 ? 0 : -1));
    };

    // The block and index pairs read from here on are the ones the handlers write: (15, 0), (2,
    // 2), (3, 36) and so on, as the threshold numbers are those of the threshold handlers. Change
    // a place here and its handler has to follow.
    perMillesimi(CmbTempoMortoGas, GestioneValore(15, 0), R::TempoMortoGas);
    bit(CmbMonoFuel, GestioneValore(2, 2), 0x80);
    perMillesimi(CmbMinOn, GestioneValore(3, 36), R::MinOn);
    perNumero(cmbGiriDa, s(8), R::GiriDa);
    perNumero(cmbGiriFine, s(0), R::GiriFine);
    perNumero(cmbGiriDaQDL, s(8), R::GiriDa);
    perNumero(cmbGiriFineQDL, s(0), R::GiriFine);
    perMillesimi(cmbTempoInjBen, s(9), R::TempoInjBen);
    perMillesimi(cmbTempoInjBenQDL, s(9), R::TempoInjBen);
    perMillesimi(cmbValoreContr, s(10), R::Passi32);
    perMillesimi(CmbTempoMortoBenz, s(1), R::Passi32);

    if (nonLetta) NessunaOpzione(optionLow);
    else CaricaOpzioni(optionLow, b15 & 0x30, 0x30, 0x10, 0x20);
    // Both rpm combos follow one answer of the rule, and the other two low controls the second.
    // For an unread table both answers are true, so the user can still choose.
    const R::AbilitaBasse basse = nonLetta ? R::AbilitaBasse{true, true} : R::AbilitazioniBasse(b15);
    cmbGiriMinimo->setEnabled(basse.giri);
    cmbGiriA->setEnabled(basse.giri);
    CmbNumIniettateRientro->setEnabled(basse.rientro);
    cmbsogliauscitapress->setEnabled(basse.rientro);

    perNumero(cmbGiriMinimo, s(6), R::GiriMinimo);
    perNumero(cmbGiriA, s(7), R::GiriA);
    // Just the combos fed by the threshold table are marked. The others take their values from the
    // blocks, where a missing value already leaves them without a selection.
    for (QComboBox* c : {cmbGiriDa, cmbGiriFine, cmbGiriDaQDL, cmbGiriFineQDL, cmbTempoInjBen, cmbTempoInjBenQDL,
                         cmbValoreContr, CmbTempoMortoBenz, cmbGiriMinimo, cmbGiriA})
        SegnaNonLetto(c, nonLetta);
    perNumero(CmbNumIniettateRientro, GestioneValore(15, 77), R::Intero);
    {
        const auto v = GestioneValore(16, 12);
        // The match is by position, not by text: the rule turns the stored value into an item's
        // index, the reverse of what the handler does.
        SelezionaVoce(cmbsogliauscitapress, [&](int i, const QString&) { return v && i == R::IndiceSogliaUscita(*v); });
    }

    // The sequence text.
    {
        const auto p = std::optional<int16_t>(static_cast<int16_t>(FrmSeqInj::SeqOffsetLingua));
        // The state's text is found by its offset from the start of the sequence page's texts. It
        // is then joined with the assignment, as in "state (normal)", and converted for the screen
        // in one go.
        const std::string stato = Voce(p, ModBlck::OffsetStatoSequenza());
        const bool normale = ModBlck::AssegnazioneNormale();
        LblStatoAnticipoVal->setText(
            ModMain::TestoLingua(stato + " (" + (normale ? STR_NORMALE : STR_ANTICIPATA) + ")"));
    }

    bit(cmb_maxduty_enter, GestioneValore(15, 5), 0x01);
    perNumero(cmb_maxduty_time, GestioneValore(15, 1), R::Intero);
    perNumero(cmb_maxduty_isteresi, GestioneValore(15, 2), R::Intero);
    perNumero(cmb_maxp_isteresi_rpm, GestioneValore(15, 75), R::Intero);
    perNumero(cmb_maxp_isteresi_tinj, GestioneValore(15, 76), R::Intero);
    {
        const auto v = GestioneValore(16, 7);
        SelezionaVoce(cmbContrIDCicli, [&](int i, const QString&) {
            // The index is tested against the values' own length because texts and values come
            // from two separate configuration lines, which may differ in length.
            return v && static_cast<size_t>(i) < ValoriContrIDCicli.size() && ValoriContrIDCicli[static_cast<size_t>(i)] == *v;
        });
    }
    // Takes the focus away from the combos and buttons, so that a key pressed after a refresh
    // doesn't change a setting.
    lblAnticipo->setFocus();
}

// ---- Edits

bool FRM_ZEBGestione::GuardieComuni() const { return !InCaricamento && SlotLiberoPerModifica(); }

// The common end of the single-byte threshold edits. It changes the copy, leaves MatSoglie alone
// and posts the write of the options; nullopt gets a beep and no request. `armaVerifica` is true
// for bytes 0, 8 and 9, whose change asks for the hysteresis check, and false for 1 and 10.
void FRM_ZEBGestione::ModificaSoglia(int byte, std::optional<uint8_t> valore, bool armaVerifica) {
    // A value that does not fit its byte is refused: never wrapped.
    if (!valore) return Bip();
    CopiaSoglie()[static_cast<size_t>(byte)] = *valore;
    Posta(REQ_WRITE_OPTIONS);
    if (armaVerifica) VerificaIsteresiPendente.Segna();
}

// Puts one change in the block's list and then posts its request. Callers pass mask 0 to write a
// whole value, and a bit mask with 0 or 1 for a flag. A block number other than 2, 3 or 15 lands
// in block 16's list, so a new block needs a branch of its own, and `richiesta` must name the same
// block.
void FRM_ZEBGestione::ModificaBlocco(int blocco, int32_t valore, int32_t indice, int32_t maschera, int32_t richiesta) {
    ListaModifiche* lista = blocco == 2    ? &ModBlck::ModificheBlocco2
                            : blocco == 3  ? &ModBlck::ModificheBlocco3
                            : blocco == 15 ? &ModBlck::ModificheBlocco15
                                           : &ModBlck::ModificheBlocco16;
    ModificaSingola(*lista, valore, indice, maschera);
    Posta(richiesta);
}

// The pattern of the threshold handlers: stop during a refresh or with no slot for an edit, then
// text, number, byte. Each step may yield nullopt, which travels down to ModificaSoglia and ends
// there in a beep.
void FRM_ZEBGestione::cmbGiriFineQDL_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(cmbGiriFineQDL);
    const auto v = t ? NumeroVoce(*t) : std::nullopt;
    ModificaSoglia(0, v ? R::ByteCentinaia(*v) : std::nullopt, true);
}

void FRM_ZEBGestione::cmbGiriDaQDL_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(cmbGiriDaQDL);
    const auto v = t ? NumeroVoce(*t) : std::nullopt;
    ModificaSoglia(8, v ? R::ByteCentinaia(*v) : std::nullopt, true);
}

// One choice sets two bytes, 6 and 7, which the page shows in cmbGiriMinimo and cmbGiriA. Both go
// into the copy before the single request, so they are never posted one without the other.
void FRM_ZEBGestione::cmbGiriMinimo_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(cmbGiriMinimo);
    const auto v = t ? NumeroVoce(*t) : std::nullopt;
    const auto b = v ? R::ByteGiriMinimo(*v) : std::nullopt;
    if (!b) return Bip();
    auto& copia = CopiaSoglie();
    copia[6] = b->first;
    copia[7] = b->second;
    Posta(REQ_WRITE_OPTIONS);
}

void FRM_ZEBGestione::cmbGiriA_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(cmbGiriA);
    const auto v = t ? NumeroVoce(*t) : std::nullopt;
    // Byte 7 depends on byte 6, so the rule is given the one in memory and may adjust the choice.
    // An adjusted value is still written, with a beep to tell the user it isn't quite what was
    // picked.
    const auto e = v ? R::ByteGiriA(*v, ModMain::MatSoglie[6]) : std::nullopt;
    if (!e) return Bip();
    if (e->corretto) Bip();
    CopiaSoglie()[7] = e->byte7;
    Posta(REQ_WRITE_OPTIONS);
}

void FRM_ZEBGestione::cmbTempoInjBenQDL_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(cmbTempoInjBenQDL);
    const auto m = t ? MillesimiVoce(*t) : std::nullopt;
    // The scale must suit the byte: 256 for byte 9 here, 32 for bytes 1 and 10. AggiornaSelezioni
    // matches them with TempoInjBen and Passi32, so scale and rule change together.
    ModificaSoglia(9, m ? R::ByteMillesimi(*m, 256) : std::nullopt, true);
}

void FRM_ZEBGestione::CmbTempoMortoBenz_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(CmbTempoMortoBenz);
    const auto m = t ? MillesimiVoce(*t) : std::nullopt;
    ModificaSoglia(1, m ? R::ByteMillesimi(*m, 32) : std::nullopt, false);
}

void FRM_ZEBGestione::cmbValoreContr_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(cmbValoreContr);
    const auto m = t ? MillesimiVoce(*t) : std::nullopt;
    ModificaSoglia(10, m ? R::ByteMillesimi(*m, 32) : std::nullopt, false);
}

void FRM_ZEBGestione::optionHigh_Click(int Index) {
    if (!GuardieComuni() || Index < 0 || Index > 2) return;
    // The rule starts from byte 15 in memory and gets the mask of this group's two bits, since the
    // low options keep theirs in the same byte.
    CopiaSoglie()[15] = R::ByteOpzione(ModMain::MatSoglie[15], 0xC0, Index);
    Posta(REQ_WRITE_OPTIONS);
    // The "X" moves at once, before the write has been answered. If the change is refused, the
    // reload registered in the constructor brings back what memory holds.
    for (int i = 0; i < 3; ++i) optionHigh[static_cast<size_t>(i)]->Caption(i == Index ? QStringLiteral("X") : QString());
    VerificaIsteresiPendente.Segna();
}

void FRM_ZEBGestione::optionLow_Click(int Index) {
    if (!GuardieComuni() || Index < 0 || Index > 2) return;
    // Same byte as the high options with the other mask, 0x30. No hysteresis check is marked here,
    // unlike in optionHigh_Click.
    CopiaSoglie()[15] = R::ByteOpzione(ModMain::MatSoglie[15], 0x30, Index);
    Posta(REQ_WRITE_OPTIONS);
    for (int i = 0; i < 3; ++i) optionLow[static_cast<size_t>(i)]->Caption(i == Index ? QStringLiteral("X") : QString());
}

void FRM_ZEBGestione::CmbMonoFuel_Click() {
    if (!GuardieComuni() || CmbMonoFuel->currentIndex() < 0) return;
    // Writes the flag 0x80 of value 2 in block 2; the index serves as the flag because
    // CaricaLingua lists the clear state first.
    ModificaBlocco(2, CmbMonoFuel->currentIndex() == 0 ? 0 : 1, 2, 0x80, REQ_WRITE_BLK2);
}

void FRM_ZEBGestione::CmbMinOn_Click() {
    if (!GuardieComuni()) return;
    const auto t = GestioneScelta(CmbMinOn);
    const auto m = t ? MillesimiVoce(*t) : std::nullopt;
    // A text that isn't a number ends the edit without a beep or a request, unlike the threshold
    // handlers.
    if (!m) return;
    ModificaBlocco(3, R::MinOnMicrosecondi(*m), 36, 0, REQ_WRITE_BLK3);
}

// The one edit that asks first. The slot is tested after the answer, not before, because the link
// goes on working while the question stands and what was free then may be taken now.
void FRM_ZEBGestione::CmbTempoMortoGas_Click() {
    if (InCaricamento) return;
    // The item picked, taken before the question: while it stands the link
    // runs, and a connect meanwhile loads the page again with the ECU's values.
    const int scelta = CmbTempoMortoGas->currentIndex();
    const auto t = GestioneScelta(CmbTempoMortoGas);
    const auto m = t ? MillesimiVoce(*t) : std::nullopt;
    const std::string domanda = ModMain::TestoVoce(static_cast<int16_t>(PosizioneFrmParam + 26)) + "\r\n\r\n" +
                                ModMain::TestoVoce(static_cast<int16_t>(PosizioneFrmParam + 27));
    const auto risposta = Piattaforma::MostraMessaggio(ModMain::TestoLingua(domanda),
                                                       {},
                                                       Piattaforma::IconaMessaggio::Domanda,
                                                       Domande::TempoMortoGas);
    if (risposta != Piattaforma::RispostaMessaggio::Si) {
        // The combo already shows the refused pick, so the page is set again from memory.
        AggiornaSelezioni();
        return;
    }
    if (!SlotLiberoPerModifica()) return;
    if (!m) return;
    // The thousandths go out as they are, with no scale: 2.5 in the list is written as 2500.
    ModificaBlocco(15, static_cast<int32_t>(*m), 0, 0, REQ_WRITE_BLK15);
    // The list shows the value being written, as it did when it was picked.
    GuardiaCaricamento guardia(InCaricamento);
    CmbTempoMortoGas->setCurrentIndex(scelta);
}

namespace {
std::optional<int32_t> GestioneIntero(const QComboBox* c) {
    const auto t = GestioneScelta(c);
    const auto v = t ? NumeroVoce(*t) : std::nullopt;
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    // The bound of 2,000,000,000 lies under the int32_t limit of 2,147,483,647, so the cast below
    // can't overflow.
    if (!v || !(std::fabs(*v) < 2.0e9)) return std::nullopt;
    return static_cast<int32_t>(Conv::Fix(*v));
}
} // namespace

void FRM_ZEBGestione::cmb_maxduty_time_Click() {
    if (!GuardieComuni()) return;
    // The block handlers that use GestioneIntero write the item's number without scaling, and
    // AggiornaSelezioni compares it through R::Intero. An unreadable item posts nothing.
    if (const auto v = GestioneIntero(cmb_maxduty_time)) ModificaBlocco(15, *v, 1, 0, REQ_WRITE_BLK15);
}

void FRM_ZEBGestione::cmb_maxduty_isteresi_Click() {
    if (!GuardieComuni()) return;
    if (const auto v = GestioneIntero(cmb_maxduty_isteresi)) ModificaBlocco(15, *v, 2, 0, REQ_WRITE_BLK15);
}

void FRM_ZEBGestione::cmb_maxduty_enter_Click() {
    if (!GuardieComuni() || cmb_maxduty_enter->currentIndex() < 0) return;
    // A single flag, bit 0x01 of value 5 in block 15. The live update passes the same value to the
    // lamps' rule.
    ModificaBlocco(15, cmb_maxduty_enter->currentIndex() == 0 ? 0 : 1, 5, 0x01, REQ_WRITE_BLK15);
}

void FRM_ZEBGestione::cmb_maxp_isteresi_rpm_Click() {
    if (!GuardieComuni()) return;
    if (const auto v = GestioneIntero(cmb_maxp_isteresi_rpm)) ModificaBlocco(15, *v, 75, 0, REQ_WRITE_BLK15);
}

void FRM_ZEBGestione::cmb_maxp_isteresi_tinj_Click() {
    if (!GuardieComuni()) return;
    if (const auto v = GestioneIntero(cmb_maxp_isteresi_tinj)) {
        ModificaBlocco(15, *v, 76, 0, REQ_WRITE_BLK15);
        // Value 76 is the very one the check may limit, so the user's pick is examined at a later
        // live update, once a slot is free.
        VerificaIsteresiPendente.Segna();
    }
}

void FRM_ZEBGestione::CmbNumIniettateRientro_Click() {
    if (!GuardieComuni()) return;
    if (const auto v = GestioneIntero(CmbNumIniettateRientro)) ModificaBlocco(15, *v, 77, 0, REQ_WRITE_BLK15);
}

void FRM_ZEBGestione::cmbsogliauscitapress_Click() {
    if (!GuardieComuni() || cmbsogliauscitapress->currentIndex() < 0) return;
    // The item's position gives the value in steps of 20: item 0 writes 0, item 3 writes 60.
    // R::IndiceSogliaUscita makes the way back.
    ModificaBlocco(16, cmbsogliauscitapress->currentIndex() * 20, 12, 0, REQ_WRITE_BLK16);
}

void FRM_ZEBGestione::cmbContrIDCicli_Click() {
    if (!GuardieComuni()) return;
    const int i = cmbContrIDCicli->currentIndex();
    // The value is looked up by position, so an item beyond the end of the values' line posts
    // nothing.
    if (i < 0 || static_cast<size_t>(i) >= ValoriContrIDCicli.size()) return;
    ModificaBlocco(16, ValoriContrIDCicli[static_cast<size_t>(i)], 7, 0, REQ_WRITE_BLK16);
}

void FRM_ZEBGestione::CMDAdvanced_Click() {
    // isHidden looks at the panel's own flag, so the toggle works the same even when the page
    // around it isn't on the screen; !isVisible() would not.
    const bool visibile = FRM_ADV->isHidden();
    FRM_ADV->setVisible(visibile);
    CMDAdvanced->Caption(visibile ? QStringLiteral(">>>") : QStringLiteral("<<<"));
}

void FRM_ZEBGestione::CmdSeqInj_Click() { MDIFrm::Interfaccia().SelezioneScheda(SCHEDA_SEQINJ); }

// ---- Live state

void FRM_ZEBGestione::AggiornaStatoEcu_FrmParam() {
    // An unread table enables no function: its three lamps stay hidden.
    const auto lampade = R::Lampade(ModMain::SogliaLetta(15).value_or(0), GestioneValore(1, 37), GestioneValore(1, 44),
                                    GestioneValore(15, 5));
    for (size_t i = 0; i < 4; ++i) {
        // No answer from the rule leaves this lamp as it stands, neither shown nor hidden; an
        // answer with `mostra` false is what hides it.
        if (!lampade[i]) continue;
        FormaPagina* forma = ImgMaxMinCon[i];
        QLabel* etichetta = LblMaxMinCon[i];
        if (lampade[i]->mostra) {
            // This runs at every live update, so visibility is set just when it changes. The
            // colour is set each time the lamp is in use.
            if (forma->isHidden()) forma->setVisible(true);
            if (etichetta->isHidden()) etichetta->setVisible(true);
            forma->ColoreRiempimento(lampade[i]->accesa ? ColoreAcceso : ColoreSpento);
        } else {
            if (!forma->isHidden()) forma->setVisible(false);
            if (!etichetta->isHidden()) etichetta->setVisible(false);
        }
    }
    // A marked check waits for a free slot: while the link is busy the mark stays, and the next
    // live update tries again.
    if (VerificaIsteresiPendente.Segnata() && SlotLibero()) LimitaIsteresiPotenzaTinj();
}

// Hands the check to the pending mark's Posta. The values are read inside the call, so they are
// those of the moment it runs, not of the moment it was asked for.
void FRM_ZEBGestione::LimitaIsteresiPotenzaTinj() {
    VerificaIsteresiPendente.Posta([this] {
        const auto isteresi = GestioneValore(15, 76);
        if (!isteresi) return;
        std::vector<int32_t> voci;
        for (int i = 0; i < cmb_maxp_isteresi_tinj->count(); ++i) {
            const auto v = NumeroVoce(cmb_maxp_isteresi_tinj->itemText(i));
            // An unreadable item counts as 0 instead of being skipped, so `voci` keeps one entry
            // per item, in the order of the combo.
            voci.push_back(v ? static_cast<int32_t>(Conv::Fix(*v)) : 0);
        }
        const auto nuovo = R::IsteresiLimitata(ModMain::MatSoglie[9], *isteresi, voci);
        // Nothing is written when the rule has no new value. The slot is tested again, as it may
        // have been taken since the live update looked.
        if (!nuovo || !SlotLibero()) return;
        // The beep tells the user that the program is changing a value by itself. The write goes
        // straight to ModificaBlocco, not through the combo's handler, so it doesn't mark another
        // check.
        Bip();
        ModificaBlocco(15, *nuovo, 76, 0, REQ_WRITE_BLK15);
    });
}
