/*
 * Builds and drives a page of five compensation tables, shown as two-row grids with axis values in
 * row 0 and corrections in row 1. Data comes in from the shared block table through
 * AggiornaTabelledaVettori. An edit takes the opposite path: a handler changes the grid text, then
 * Conferma turns the tables into frame strings and posts one write request. There is a single
 * request slot, so handlers test it before posting and undo or refuse the edit while it is taken.
 * InCaricamento mutes the handlers while code sets the controls. The controls are built in the
 * constructor, but layout starts once Form_Load has set caricata_.
 */
#include "compensation/FrmCompensa.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "controls/CursoreScritto.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "link/ModBlckComandi.h"
#include "link/ModMappeDati.h"
#include "maps/FrmEnterValue.h"
#include "platform/Dialoghi.h"

using namespace ModZebPagina;
namespace C = Compensa;

namespace {

// Design size of the page in pixels (twips / 15).
constexpr double CompensaLarghezza = 1000, CompensaAltezza = 425;
constexpr double CompensaPunti = 8.25;
constexpr int32_t CompensaTesto = 0xFFFFFF;
constexpr int32_t CompensaTitolo = 0xFFFF80;
constexpr int32_t CompensaGiallo = 0xFFFF;
// These literals lie above the int32_t maximum and are therefore unsigned. The cast keeps their
// bits and gives the negative number that the signed colour parameters take.
constexpr int32_t CompensaFondoAsse = static_cast<int32_t>(0x8000000F);
constexpr int32_t CompensaFondoDati = static_cast<int32_t>(0x80000005);
// At 15 twips to the pixel one step is 25 pixels. Form_Resize divides by this value to get the bar
// ranges and the two scroll handlers multiply by it, so both sides must use the same constant.
constexpr int CompensaPassoScorrimento = 375; // twips per scroll step

// Takes design pixels and hands twips to Colloca: a width of 794 becomes 11910. Fractions such as
// 84.5 survive because the conversion stays in double.
void CompensaPosto(QWidget* w, double x, double y, double l, double a) { Colloca(w, x * 15, y * 15, l * 15, a * 15); }

PulsanteGrafico* CompensaPulsante(QWidget* padre, const QString& nome, int indice) {
    return NuovoPulsante(padre, nome, {.punti = 7.5}, indice);
}

// The label only: the tick keeps the palette's text colour on the box's own
// light ground, so that a ticked box reads as ticked.
void CompensaColoreTesto(QWidget* w, int32_t bgr) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Colore(bgr));
    w->setPalette(p);
}

// A negative index means a single control with a plain object name; zero or more registers the box
// as that element of an indexed group.
QLineEdit* CompensaCasella(QWidget* padre, const QString& nome, int indice, const QString& testo) {
    auto* t = new QLineEdit(padre);
    if (indice >= 0) ModMain::ImpostaMembro(t, nome, indice);
    else t->setObjectName(nome);
    t->setText(testo);
    t->setAlignment(Qt::AlignCenter);
    ImpostaFont(t, CompensaPunti);
    return t;
}

// Going through c_str() ends the text at the first NUL byte, so padding after a terminator is not
// shown.
QString CompensaSchermo(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// Lines joined by CR LF as a label shows them (no line after the last).
QString CompensaRighe(const std::string& s) {
    // CR LF has to become LF before the end is tested, and one final break is removed:
    // "a\r\nb\r\n" gives two lines, while a deliberate blank line before the last break stays.
    QString t = QString::fromStdString(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t;
}

// Returns a pointer into the shared table itself, or null when the block number is outside it.
// Callers test for null and use the pointer at once, since resizing the table would leave it
// dangling.
const std::vector<int32_t>* CompensaBlocco(size_t n) {
    return n < TabellaBlocchi.size() ? &TabellaBlocchi[n].Valori : nullptr;
}

} // namespace

FrmCompensa::FrmCompensa(QWidget* contenitore)
    : QWidget(contenitore), proporzioni_(CompensaLarghezza * 15, CompensaAltezza * 15) {
    setObjectName(QStringLiteral("FrmCompensa"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    resize(static_cast<int>(CompensaLarghezza), static_cast<int>(CompensaAltezza));
    // While a plus or minus key is held, PassoTasto runs about six times a second. The first step
    // does not wait for the timer, because Grd_KeyDown takes it directly.
    timerRipetizione_.setInterval(160);
    connect(&timerRipetizione_, &QTimer::timeout, this, &FrmCompensa::PassoTasto);
    CostruisciControlli();
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaTabelledaVettori(); });
}

// ---- Construction

void FrmCompensa::CostruisciControlli() {
    // Picture1 is the viewport and Picture2 the content inside it. A child widget is clipped to
    // its parent, so moving Picture2 to negative coordinates scrolls the page. The bars are
    // children of the page instead, and stay in place.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture2 = new QWidget(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    CompensaPosto(Picture1, 0, 0, CompensaLarghezza, CompensaAltezza);
    CompensaPosto(Picture2, 0, 0, CompensaLarghezza, CompensaAltezza);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    HScroll1->hide();
    VScroll1->hide();
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int) { HScroll1_Change(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int) { VScroll1_Change(); });

    // The tables come first because CostruisciSmagrimento puts its controls inside the frame of
    // table 4.
    for (int t = 0; t < C::NumeroTabelle; ++t) CostruisciTabella(t);
    CostruisciSmagrimento();

    // Side panel: the analogue monitor, folded by its button.
    Frm_NewVal = new QWidget(this);
    Frm_NewVal->setObjectName(QStringLiteral("Frm_NewVal"));
    Frm_NewVal->setAutoFillBackground(true);
    {
        QPalette q = Frm_NewVal->palette();
        q.setColor(QPalette::Window, QColor(0, 0, 64));
        Frm_NewVal->setPalette(q);
    }
    ModMain::ImpostaTag(Frm_NewVal, QStringLiteral("SUP"));
    Cmd_NewVal = CompensaPulsante(Frm_NewVal, QStringLiteral("Cmd_NewVal"), -1);
    Lab_NewVal = NuovaEtichetta(Frm_NewVal, QStringLiteral("Lab_NewVal"), CompensaTesto, 7.5, false,
                                Qt::AlignLeft | Qt::AlignTop);
    // The panel ends at design pixel 998, close to the right edge. Its button fills the leftmost
    // 16 pixels, which are what remains visible when the panel is folded to the button's width.
    CompensaPosto(Frm_NewVal, 800, 2, 198, 140);
    CompensaPosto(Cmd_NewVal, 0, 0, 16, 140);
    CompensaPosto(Lab_NewVal, 22, 4, 174, 132);
    connect(Cmd_NewVal, &PulsanteGrafico::Click, this, &FrmCompensa::Cmd_NewVal_Click);
}

// Builds the frame, title, tick, buttons, grid, marker and monitor of table t. The index is
// captured by value in the connections, so one set of handlers serves the five tables.
void FrmCompensa::CostruisciTabella(int t) {
    static const char* nomiFrame[C::NumeroTabelle] = {"FrmGrdTemp", "FrmGrdTempRid", "FrmGrdPres", "FrmGrdPresBenz",
                                                      "FrmGrdSmag"};
    const auto i = static_cast<size_t>(t);
    auto* f = new QGroupBox(Picture2);
    f->setObjectName(QString::fromLatin1(nomiFrame[t]));
    if (t >= 3) ModMain::ImpostaTag(f, QStringLiteral("SUP"));
    // Frames follow each other every 84.5 pixels: table 0 starts at 2 and table 4 at 340, ending
    // at 422 within the page height of 425.
    CompensaPosto(f, 2, 2 + t * 84.5, 794, 82);
    FrmGrd[i] = f;

    LblGrd[i] = NuovaEtichetta(f, {}, CompensaTitolo, CompensaPunti, true);
    ModMain::ImpostaMembro(LblGrd[i], QStringLiteral("LblGrd"), t);
    CompensaPosto(LblGrd[i], 6, 3, 300, 18);

    ChkGrd[i] = new QCheckBox(f);
    ModMain::ImpostaMembro(ChkGrd[i], QStringLiteral("ChkGrd"), t);
    CompensaColoreTesto(ChkGrd[i], CompensaTesto);
    ImpostaFont(ChkGrd[i], CompensaPunti);
    if (t <= 3) ModMain::ImpostaTag(ChkGrd[i], QStringLiteral("EXP"));
    CompensaPosto(ChkGrd[i], 308, 3, 112, 18);
    // clicked is emitted for the user's action and not for setChecked, so ticking the box from
    // code does not start a write.
    connect(ChkGrd[i], &QCheckBox::clicked, this, [this, t](bool) { ChkGrd_Click(t); });

    CmdMinMaxPressBar[i] = CompensaPulsante(f, QStringLiteral("CmdMinMaxPressBar"), t);
    CmdMinMaxPressBar[i]->Caption(QStringLiteral("Lin.Prs."));
    ModMain::ImpostaTag(CmdMinMaxPressBar[i], QStringLiteral("SUP"));
    CompensaPosto(CmdMinMaxPressBar[i], 424, 2, 82, 20);
    connect(CmdMinMaxPressBar[i], &PulsanteGrafico::Click, this, [this, t] { CmdMinMaxPressBar_Click(t); });
    CmdMinMaxPressPer[i] = CompensaPulsante(f, QStringLiteral("CmdMinMaxPressPer"), t);
    CmdMinMaxPressPer[i]->Caption(QStringLiteral("Lin.%"));
    ModMain::ImpostaTag(CmdMinMaxPressPer[i], QStringLiteral("SUP"));
    CompensaPosto(CmdMinMaxPressPer[i], 510, 2, 82, 20);
    connect(CmdMinMaxPressPer[i], &PulsanteGrafico::Click, this, [this, t] { CmdMinMaxPressPer_Click(t); });
    // Centring exists for tables 0 to 3. The button and factor arrays are filled for these indices
    // alone, and CmdCentraQui_Click refuses others before it indexes them.
    if (t <= 3) {
        CmdCentraQui[i] = CompensaPulsante(f, QStringLiteral("CmdCentraQui"), t);
        CmdCentraQui[i]->Caption(QStringLiteral("Centra"));
        ModMain::ImpostaTag(CmdCentraQui[i], t == 3 ? QStringLiteral("AUT") : QStringLiteral("EXP"));
        CompensaPosto(CmdCentraQui[i], 598, 2, 132, 20);
        connect(CmdCentraQui[i], &PulsanteGrafico::Click, this, [this, t] { CmdCentraQui_Click(t); });
        TXTFactor[i] = CompensaCasella(f, QStringLiteral("TXTFactor"), t, QStringLiteral("100"));
        ModMain::ImpostaTag(TXTFactor[i], QStringLiteral("AUT"));
        CompensaPosto(TXTFactor[i], 736, 2, 50, 20);
    }

    auto* g = new GrigliaDati(f);
    ModMain::ImpostaMembro(g, QStringLiteral("Grd"), t);
    g->Rows(2);
    g->Cols(C::Colonne);
    // Row 0 is not fixed, because the axis values can be edited like the corrections. Column 0 is,
    // since it holds the unit and the percent sign; the editing code therefore ignores columns
    // below 1.
    g->FixedRows(0);
    g->FixedCols(1);
    // The page's own highlight marks the current cell alone (EvidenziaCella).
    g->SelezioneSenzaCorrente();
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImpostaFont(g, CompensaPunti);
    CompensaPosto(g, 6, 24, 590, 54);
    // The filter lets the page see the grid's focus changes, which paint or clear the highlight
    // and end a key repetition.
    g->installEventFilter(this);
    Grd[i] = g;
    connect(g, &GrigliaDati::EnterCell, this, [this, g] { EvidenziaCella(g); });
    connect(g, &GrigliaDati::Click, this, [this, g] { EvidenziaCella(g); });
    connect(g, &GrigliaDati::LeaveCell, this, [this, g] { RipristinaCella(g); });
    connect(g, &GrigliaDati::KeyDown, this, [this, t](int16_t k, int16_t s) { Grd_KeyDown(t, k, s); });
    connect(g, &GrigliaDati::KeyUp, this, [this, t](int16_t k, int16_t s) { Grd_KeyUp(t, k, s); });

    // The marker of the live column. The position given here is provisional: Form_Resize sets its
    // height on the page and VisualizzaPuntoTabella its column and width.
    PctGrd[i] = new FormaPagina(f, {}, 1, true);
    ModMain::ImpostaMembro(PctGrd[i], QStringLiteral("PctGrd"), t);
    PctGrd[i]->ColoreBordo(0x000000);
    PctGrd[i]->ColoreRiempimento(0x00C0FF);
    CompensaPosto(PctGrd[i], 6, 48, 30, 6);

    Shape1[i] = new FormaPagina(f, {}, 1, false);
    ModMain::ImpostaMembro(Shape1[i], QStringLiteral("Shape1"), t);
    Shape1[i]->ColoreBordo(0x806040);
    ModMain::ImpostaTag(Shape1[i], QStringLiteral("SUP"));
    CompensaPosto(Shape1[i], 600, 23, 188, 56);
    LAB_MON[i] = NuovaEtichetta(f, {}, 0x80FF80, 6.5, false, Qt::AlignLeft | Qt::AlignVCenter);
    ModMain::ImpostaMembro(LAB_MON[i], QStringLiteral("LAB_MON"), t);
    LAB_MON[i]->setTextFormat(Qt::PlainText);
    ModMain::ImpostaTag(LAB_MON[i], QStringLiteral("SUP"));
    CompensaPosto(LAB_MON[i], 606, 24, 180, 54);
}

// Adds the enleanment controls to table 4. The combos and PctSlider occupy the same area to the
// right of the grid as that table's monitor label, but carry different level tags.
void FrmCompensa::CostruisciSmagrimento() {
    QWidget* f = FrmGrd[4];
    CmbSmagAccIngresso = new QComboBox(f);
    CmbSmagAccIngresso->setObjectName(QStringLiteral("CmbSmagAccIngresso"));
    CmbSmagAccUscita = new QComboBox(f);
    CmbSmagAccUscita->setObjectName(QStringLiteral("CmbSmagAccUscita"));
    for (QComboBox* c : {CmbSmagAccIngresso, CmbSmagAccUscita}) {
        // The entries run from 1 to 32, so an entry's index is its value less one.
        // HSC_Permanenza_Change depends on this when it picks an entry by index.
        for (int n = 1; n <= 32; ++n) c->addItem(QString::number(n));
        // Qt selects the first item as soon as an empty combo receives one. Going back to -1 keeps
        // "nothing chosen" distinct, and AggiornaVettoridaTabelle passes that state on as an empty
        // optional.
        c->setCurrentIndex(-1);
        c->setMaxVisibleItems(16);
        ImpostaFont(c, CompensaPunti);
        ModMain::ImpostaTag(c, QStringLiteral("AUT"));
    }
    CompensaPosto(CmbSmagAccIngresso, 600, 26, 90, 22);
    CompensaPosto(CmbSmagAccUscita, 696, 26, 90, 22);
    // activated follows a choice by the user and not setCurrentIndex. Loading the combos from
    // memory therefore posts nothing, and code that wants the handler to run must call it.
    connect(CmbSmagAccIngresso, &QComboBox::activated, this, [this](int) { CmbSmagAccIngresso_Click(); });
    connect(CmbSmagAccUscita, &QComboBox::activated, this, [this](int) { CmbSmagAccUscita_Click(); });

    PctSlider = new QWidget(f);
    PctSlider->setObjectName(QStringLiteral("PctSlider"));
    ModMain::ImpostaTag(PctSlider, QStringLiteral("INV"));
    CompensaPosto(PctSlider, 600, 24, 188, 56);
    LBL_Correzione = NuovaEtichetta(PctSlider, QStringLiteral("LBL_Correzione"), CompensaTesto, 7);
    LBL_Permanenza = NuovaEtichetta(PctSlider, QStringLiteral("LBL_Permanenza"), CompensaTesto, 7);
    LBL_SmagMonitor = NuovaEtichetta(PctSlider, QStringLiteral("LBL_SmagMonitor"), CompensaTesto, 7);
    HSC_Correzione = new QScrollBar(Qt::Horizontal, PctSlider);
    HSC_Correzione->setObjectName(QStringLiteral("HSC_Correzione"));
    HSC_Correzione->setRange(-30, 30);
    HSC_Correzione->setValue(0);
    HSC_Permanenza = new QScrollBar(Qt::Horizontal, PctSlider);
    HSC_Permanenza->setObjectName(QStringLiteral("HSC_Permanenza"));
    HSC_Permanenza->setRange(1, 32);
    HSC_Permanenza->setValue(15);
    // Without tracking, a drag reports its value on release instead of at each pixel, so the
    // handlers see settled positions and do not post a stream of writes.
    HSC_Correzione->setTracking(false);
    HSC_Permanenza->setTracking(false);
    // The bars received their starting values before valueChanged was connected, so the matching
    // texts "0" and "15" are written here by hand.
    TXT_Correzione = CompensaCasella(PctSlider, QStringLiteral("TXT_Correzione"), -1, QStringLiteral("0"));
    TXT_Permanenza = CompensaCasella(PctSlider, QStringLiteral("TXT_Permanenza"), -1, QStringLiteral("15"));
    SHP_Contorno = new FormaPagina(PctSlider, QStringLiteral("SHP_Contorno"), 1, false);
    SHP_Interno = new FormaPagina(PctSlider, QStringLiteral("SHP_Interno"), 0, true);
    SHP_Interno->ColoreRiempimento(0x6000);
    CompensaPosto(LBL_Correzione, 2, 0, 60, 16);
    CompensaPosto(HSC_Correzione, 64, 0, 80, 16);
    CompensaPosto(TXT_Correzione, 146, 0, 40, 16);
    CompensaPosto(LBL_Permanenza, 2, 19, 60, 16);
    CompensaPosto(HSC_Permanenza, 64, 19, 80, 16);
    CompensaPosto(TXT_Permanenza, 146, 19, 40, 16);
    CompensaPosto(LBL_SmagMonitor, 2, 38, 60, 16);
    CompensaPosto(SHP_Contorno, 64, 38, 122, 16);
    CompensaPosto(SHP_Interno, 66, 40, 6, 12);
    connect(HSC_Correzione, &QScrollBar::valueChanged, this, [this](int v) {
        TXT_Correzione->setText(QString::fromStdString(C::TestoCorrezione(v)));
    });
    connect(HSC_Permanenza, &QScrollBar::valueChanged, this,
            [this](int v) { TXT_Permanenza->setText(QString::number(v)); });
    // Each settled change posts request 15; the bars show what block 13 holds
    // when it cannot be written.
    auto smagrimento = [](QScrollBar* barra, size_t dallaFine) {
        // Makes a reader for one word counted back from the end of the block: 0 is the last word,
        // 2 the third from last. In a block of 30 words these are indices 29 and 27. A missing or
        // short block gives no value, and an out-of-range word is clamped to the bar's limits.
        return [barra, dallaFine]() -> std::optional<int> {
            const auto* s = CompensaBlocco(C::Tabella(4).blocco);
            if (!s || s->size() < 3) return std::nullopt;
            return std::clamp((*s)[s->size() - 1 - dallaFine], barra->minimum(), barra->maximum());
        };
    };
    // The first callback writes and tells by its result whether the change was taken up; the
    // second reads the value that memory holds.
    new CursoreScritto(HSC_Correzione, {[this](int) { return HSC_Correzione_Change(); }, smagrimento(HSC_Correzione, 2)});
    new CursoreScritto(HSC_Permanenza, {[this](int) { return HSC_Permanenza_Change(); }, smagrimento(HSC_Permanenza, 0)});
}

// ---- Frame

void FrmCompensa::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    // The open width is recorded before anything folds the panel. Cmd_NewVal_Click compares
    // against it to tell open from folded, and returns to it when opening.
    LarghezzaPannello = Frm_NewVal->width() * 15;
    Cmd_NewVal->Caption(QStringLiteral(">\r\n>\r\n>"));
    LarghezzaContenuto = Picture2->width() * 15;
    AltezzaContenuto = Picture2->height() * 15;
    RiempiComboSwitch(ModMain::RigheConfigScale);
    RigaEvidenziata = ColonnaEvidenziata = -1;
    for (int t = 0; t < C::NumeroTabelle; ++t) {
        GrigliaDati* g = Grd[static_cast<size_t>(t)];
        g->TextMatrix(0, 0, CompensaSchermo(C::Tabella(t).unita));
        g->TextMatrix(1, 0, QStringLiteral("%"));
        g->CellAlignment(0, 0, 7);
        g->CellAlignment(1, 0, 4);
        for (int c = 1; c < C::Colonne; ++c) {
            g->CellBackColor(0, c, CompensaFondoAsse);
            g->CellAlignment(0, c, 7);
            // The zeros stand until AggiornaTabelledaVettori brings in block values; a table whose
            // block is absent keeps them.
            g->TextMatrix(0, c, QStringLiteral("0"));
            g->CellBackColor(1, c, CompensaFondoDati);
            g->CellAlignment(1, c, 4);
            g->TextMatrix(1, c, QStringLiteral("0"));
        }
        RipristinaCella(g);
    }
    // Set last, because resizeEvent skips the layout until this flag is up. The resize events that
    // came earlier were ignored, hence the explicit layout call that follows.
    caricata_ = true;
    Form_Resize();
}

// Ends a held key by clearing the flag and the timer directly. FineRipetizione is bypassed, so
// unloading the page posts no write.
void FrmCompensa::Form_Unload() {
    caricata_ = false;
    timerRipetizione_.stop();
    TastoPremuto = false;
}

void FrmCompensa::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}

void FrmCompensa::Form_Resize() {
    // Laying out changes widget sizes and may bring a nested call here. The flag makes such a call
    // return at once instead of scaling again halfway through.
    if (ridimensionamento_ >= 1) return;
    ridimensionamento_ = 1;
    // Read before the scaling, because afterwards the panel's width is taken as its full open
    // width and would no longer tell whether it was folded.
    const int pannello = Frm_NewVal->width();
    proporzioni_.Applica(this);
    // Grid rows share the height; column 0 is 8 % of the width, the data columns 6 % each.
    for (auto* g : Grd) {
        // Works in twips, with 60 set aside before the height is halved. At design size the grid
        // is 54 pixels high: 810 - 60 = 750, so a row gets 375 twips, or 25 pixels.
        const int32_t h = static_cast<int32_t>(Conv::ArrotondaPari((g->height() * 15.0 - 60) / 2));
        g->RowHeight(0, h);
        g->RowHeight(1, h);
    }
    // Read once before the loop, which then shrinks the grids, the first one included; reading it
    // inside would give the later grids narrower columns. At the design width of 590 pixels, 8850
    // twips give 708 for column 0 and 531 for a data column.
    const double w = Grd[0]->width() * 15.0;
    for (auto* g : Grd) {
        g->ColWidth(0, static_cast<int32_t>(Conv::ArrotondaPari(w * 8 / 100)));
        for (int c = 1; c < C::Colonne; ++c) g->ColWidth(c, static_cast<int32_t>(Conv::ArrotondaPari(w * 6 / 100)));
        // The columns take 98 % of the width: the grid ends at its last
        // column instead of showing an empty strip after it.
        int colonne = 2 * g->frameWidth();
        for (int c = 0; c < C::Colonne; ++c) colonne += g->columnWidth(c);
        g->resize(colonne, g->height());
    }
    // Centres the marker on the line between the two rows. At design size that is 24 + 25 - 3 =
    // 46. It is raised so that the grid does not cover it.
    for (size_t t = 0; t < Grd.size(); ++t) {
        const int alto = Grd[t]->y() + Grd[t]->RowHeight(0) / 15 - PctGrd[t]->height() / 2;
        PctGrd[t]->move(PctGrd[t]->x(), alto);
        PctGrd[t]->raise();
    }
    ridimensionamento_ = 0;

    // Scrolled content: the bars only where the content is larger than the window.
    const int larghezzaContenuto = Picture2->width(), altezzaContenuto = Picture2->height();
    LarghezzaContenuto = larghezzaContenuto * 15;
    AltezzaContenuto = altezzaContenuto * 15;
    const bool oriz = larghezzaContenuto > width(), vert = altezzaContenuto > height();
    // A visible bar takes its thickness from the viewport in the other direction, so the vertical
    // bar narrows the view and the horizontal one lowers it.
    const int vista_l = width() - (vert ? VScroll1->sizeHint().width() : 0);
    const int vista_a = height() - (oriz ? HScroll1->sizeHint().height() : 0);
    Picture1->setGeometry(0, 0, vista_l, vista_a);
    Picture2->move(0, 0);
    HScroll1->setGeometry(0, vista_a, vista_l, height() - vista_a);
    VScroll1->setGeometry(vista_l, 0, width() - vista_l, vista_a);
    // The range is the hidden part in scroll steps. With 1000 pixels of content in an 800 pixel
    // view, (15000 - 12000) / 375 gives 8 steps, and 8 steps of 25 pixels uncover the hidden 200.
    // The lower bound of zero covers content that fits.
    HScroll1->setMaximum(std::max(0, static_cast<int>(Conv::ArrotondaPari((LarghezzaContenuto - vista_l * 15.0) / CompensaPassoScorrimento))));
    VScroll1->setMaximum(std::max(0, static_cast<int>(Conv::ArrotondaPari((AltezzaContenuto - vista_a * 15.0) / CompensaPassoScorrimento))));
    HScroll1->setVisible(oriz);
    VScroll1->setVisible(vert);

    // The side panel keeps its folded or open width at the top right corner.
    const bool aperto = pannello * 15 >= LarghezzaPannello || LarghezzaPannello == 0;
    const int piena = Frm_NewVal->width();
    if (caricata_) LarghezzaPannello = piena * 15;
    // A folded panel stays as wide as its scaled button, an open one takes the new full width. The
    // x position is derived from the right edge, so the panel grows and shrinks towards the left.
    const int larghezza = aperto ? piena : Cmd_NewVal->width();
    Frm_NewVal->setGeometry(width() - larghezza, Frm_NewVal->y(), larghezza, Frm_NewVal->height());
    Frm_NewVal->raise();
}

void FrmCompensa::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

// Watches focus changes and passes the event on, so the grid still handles it. On focus loss the
// repetition is closed before the colours are restored.
bool FrmCompensa::eventFilter(QObject* o, QEvent* e) {
    for (size_t t = 0; t < Grd.size(); ++t) {
        GrigliaDati* g = Grd[t];
        if (o != g) continue;
        if (e->type() == QEvent::FocusIn) EvidenziaCella(g);
        if (e->type() == QEvent::FocusOut) {
            // Losing the focus ends a running repetition as a release would.
            if (TastoPremuto) FineRipetizione();
            RipristinaCella(g);
        }
    }
    return QWidget::eventFilter(o, e);
}

void FrmCompensa::AggiornaLivelliVisualizzazione() {
    ModMain::AggiornaLivelliForma(this, liste_);
    // Either of the two levels is enough to edit cells from the keyboard. Grd_KeyDown and
    // Grd_KeyUp test this flag before they change a grid.
    ModificaAbilitata = ModMain::LivelloSup || ModMain::LivelloAut;
}

void FrmCompensa::CaricaLingua() {
    const auto m = CercaMarcatore("[FrmCompensaTbl]");
    LblGrd[0]->setText(VoceSchermo(m, 1));
    LblGrd[1]->setText(VoceSchermo(m, 2));
    LblGrd[2]->setText(VoceSchermo(m, 3));
    LblGrd[4]->setText(VoceSchermo(m, 4));
    for (auto* c : ChkGrd) c->setText(VoceSchermo(m, 5));
    for (auto* b : CmdMinMaxPressBar) b->Caption(VoceSchermo(m, 7));
    for (auto* b : CmdMinMaxPressPer) b->Caption(VoceSchermo(m, 8));
    LBL_Permanenza->setText(VoceSchermo(m, 11));
    LBL_Correzione->setText(VoceSchermo(m, 12));
    LBL_SmagMonitor->setText(VoceSchermo(m, 13));
    for (size_t j = 0; j < CmdCentraQui.size(); ++j) {
        // The base text is kept as well as shown, because VisualizzaPuntoTabella rebuilds the
        // caption from it with the current cell's value added. Appending to the caption itself
        // would pile up values.
        TestoCentraQui[j] = Voce(m, 14);
        CmdCentraQui[j]->Caption(VoceSchermo(m, 14));
    }
    LblGrd[3]->setText(VoceSchermo(m, 15));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

void FrmCompensa::RiempiComboSwitch(const std::vector<std::string>&) {
    // The enleanment lists are fixed at design: nothing on this page comes
    // from the settings lines. A file that gave none has been named where it
    // was read.
}

// ---- Blocks and grids

Compensa::Griglia FrmCompensa::TestiGriglia(int t) const {
    // Takes a snapshot of both rows as text, column 0 included, so that the conversion routines
    // work on plain data without touching the widget.
    C::Griglia g;
    const GrigliaDati* d = Grd[static_cast<size_t>(t)];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < C::Colonne; ++c)
            g[static_cast<size_t>(r)][static_cast<size_t>(c)] = d->TextMatrix(r, c).toStdString();
    return g;
}

void FrmCompensa::ScriviTesto(int t, int r, int c, const std::string& testo) {
    Grd[static_cast<size_t>(t)]->TextMatrix(r, c, QString::fromStdString(testo));
}

// Loads the page from memory in two passes: grid texts first, then ticks, combos and the
// correction bar. A table without a block is skipped and keeps what it shows.
void FrmCompensa::AggiornaTabelledaVettori() {
    for (int t = 0; t < C::NumeroTabelle; ++t) {
        const auto* v = CompensaBlocco(C::Tabella(t).blocco);
        if (!v) continue;
        // The conversion starts from the present texts, so a cell it does not fill is written back
        // unchanged.
        C::Griglia g = TestiGriglia(t);
        C::TestiDaValori(t, *v, g);
        for (int r = 0; r < 2; ++r)
            for (int c = 1; c < C::Colonne; ++c) ScriviTesto(t, r, c, g[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    }
    // From here to the end of the method the handlers that test InCaricamento return early.
    // Without the guard, setting the bar from memory could be taken for a user's change and
    // written back.
    GuardiaCaricamento guardia(InCaricamento);
    for (int t = 0; t < C::NumeroTabelle; ++t) {
        const auto* v = CompensaBlocco(C::Tabella(t).blocco);
        if (!v || v->size() < 2) continue;
        // The word before the last holds the enable state. Tables 0 to 3 treat any nonzero value
        // as on. Table 4 uses bit 15 for it and keeps the entry value in the lower 15 bits: 0x8005
        // means ticked with entry value 5.
        const int32_t abilitazione = (*v)[v->size() - 2];
        ChkGrd[static_cast<size_t>(t)]->setChecked(t == 4 ? (abilitazione & 0x8000) != 0 : abilitazione != 0);
    }
    const auto* s = CompensaBlocco(C::Tabella(4).blocco);
    if (s && s->size() >= 3) {
        const size_t n = s->size() - 1;
        auto voci = [](const QComboBox* c) {
            std::vector<std::string> r;
            for (int i = 0; i < c->count(); ++i) r.push_back(c->itemText(i).toStdString());
            return r;
        };
        CmbSmagAccUscita->setCurrentIndex(-1);
        // The last word selects the exit entry, the one before it the entry value without its flag
        // bit, and the third from last sets the correction bar. These are the words that the bars'
        // readers count from the end.
        CmbSmagAccUscita->setCurrentIndex(C::PrimaVoceAlmeno(voci(CmbSmagAccUscita), (*s)[n]));
        CmbSmagAccIngresso->setCurrentIndex(-1);
        CmbSmagAccIngresso->setCurrentIndex(C::PrimaVoceAlmeno(voci(CmbSmagAccIngresso), (*s)[n - 1] & 0x7FFF));
        HSC_Correzione->setValue(std::clamp((*s)[n - 2], HSC_Correzione->minimum(), HSC_Correzione->maximum()));
    }
    // Remembered so that a choice refused because the slot is taken can be put back.
    indiceIngresso_ = CmbSmagAccIngresso->currentIndex();
    indiceUscita_ = CmbSmagAccUscita->currentIndex();
}

// The reverse of AggiornaTabelledaVettori: turns grids, ticks and combos into one frame string per
// table. All tables whose block exists are rebuilt, not just the one edited, so text left in
// another grid goes into its frame too.
void FrmCompensa::AggiornaVettoridaTabelle() {
    // The order must match the table index, since trame[t] receives the frame of table t.
    std::string* trame[C::NumeroTabelle] = {&ModBlck::FrameComTGasX, &ModBlck::FrameBlocco7, &ModBlck::FrameComPGasX,
                                            &ModBlck::FrameComPBenX, &ModBlck::FrameComSMag};
    for (int t = 0; t < C::NumeroTabelle; ++t) {
        const size_t b = C::Tabella(t).blocco;
        if (b >= TabellaBlocchi.size()) continue;
        // Works on a copy, so the shared block keeps its values while the frame is built. The copy
        // also supplies the words that the grid texts and trailer do not replace.
        std::vector<int32_t> v = TabellaBlocchi[b].Valori;
        C::ValoriDaTesti(t, TestiGriglia(t), v);
        const bool abilitata = ChkGrd[static_cast<size_t>(t)]->isChecked();
        if (t < 4) {
            C::TrailerAbilitazione(v, abilitata);
        } else {
            // With no entry selected the combo yields an empty optional instead of an empty
            // string, so the trailer code can tell "not chosen" from a value.
            auto voce = [](const QComboBox* c) -> std::optional<std::string> {
                if (c->currentIndex() < 0) return std::nullopt;
                return c->currentText().toStdString();
            };
            C::TrailerSmagrimento(v, abilitata, voce(CmbSmagAccIngresso), voce(CmbSmagAccUscita));
        }
        *trame[t] = C::TramaTabella(t, TabellaBlocchi[b], v);
    }
}

// Returns true, after a beep, when a request is already waiting. Callers must then leave without
// posting and undo what the control already shows.
bool FrmCompensa::SlotOccupato() {
    if (SlotLibero()) return false;
    Bip();
    return true;
}

// Common end of an edit. The frames and the table index are set before the request is posted, so
// that they are ready when it is served. Callers test the slot beforehand, because nothing is
// tested here.
void FrmCompensa::Conferma(int t) {
    AggiornaVettoridaTabelle();
    ModBlck::TabellaCompensazioneSel = t;
    Posta(REQ_WRITE_COMP_TABLES);
}

void FrmCompensa::ChkGrd_Click(int Index) {
    if (InCaricamento) return;
    QCheckBox* c = ChkGrd[static_cast<size_t>(Index)];
    if (SlotOccupato()) {
        // The click has already flipped the box, so a refusal flips it back, with the guard held
        // so that this is not taken as a new change.
        GuardiaCaricamento guardia(InCaricamento);
        c->setChecked(!c->isChecked());
        return;
    }
    Conferma(Index);
}

// Takes the curve in RisultatoAcqX and RisultatoAcqY into table 3, X as the axis and Y as the
// corrections. UltimoIndiceAcq is the last valid index, so a value of 4 means five points.
void FrmCompensa::CalcoloAutomaticoCmpPressBenz() {
    const int32_t ultimo = ModMain::UltimoIndiceAcq;
    // A result the grid cannot hold is refused whole: the grid and the ECU keep their curve.
    if (ultimo < 0 || ultimo > C::ColonneDati - 1 || ModMain::RisultatoAcqX.size() <= static_cast<size_t>(ultimo) ||
        ModMain::RisultatoAcqY.size() <= static_cast<size_t>(ultimo)) {
        Piattaforma::Suona(200, 750);
        return;
    }
    if (SlotOccupato()) return;
    // Memory's values are loaded first, so columns beyond the last result point hold the stored
    // curve and not unsent text. The slot was tested before this, and a refusal therefore leaves
    // the grid as it was.
    AggiornaTabelledaVettori();
    const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
    for (int32_t i = 0; i <= ultimo; ++i) {
        // Point i goes to column i + 1 because column 0 is the label. The bound on the last index
        // keeps i + 1 within the data columns.
        ScriviTesto(3, 0, i + 1, Conv::NumeroGenerale(ModMain::RisultatoAcqX[static_cast<size_t>(i)], sep));
        ScriviTesto(3, 1, i + 1, Conv::CStr(ModMain::RisultatoAcqY[static_cast<size_t>(i)]));
    }
    Conferma(3);
}

// ---- Grid editing

void FrmCompensa::EvidenziaCella(GrigliaDati* g) {
    // Column 0 is the label column and keeps its own look. The same test in RipristinaCella keeps
    // the pair symmetrical.
    if (g->ColSel() < 1) return;
    g->CellBackColor(CompensaGiallo);
    g->CellForeColor(0);
    RigaEvidenziata = g->RowSel();
    ColonnaEvidenziata = g->ColSel();
}

void FrmCompensa::RipristinaCella(GrigliaDati* g) {
    if (g->ColSel() < 1) return;
    // The colour depends on the row, as set in Form_Load: axis ground for row 0, data ground for
    // the corrections.
    g->CellBackColor(g->RowSel() > 0 ? CompensaFondoDati : CompensaFondoAsse);
    g->CellForeColor(0);
    RigaEvidenziata = ColonnaEvidenziata = -1;
}

// Starts a held-key edit on a plus or minus key: records the cell and its text, takes one step at
// once and lets the timer do the rest. Nothing is posted until the key is released or the focus
// leaves.
void FrmCompensa::Grd_KeyDown(int Index, int16_t KeyCode, int16_t Shift) {
    if (!ModificaAbilitata || !SlotLibero()) return;
    if (!C::TastoPiu(KeyCode) && !C::TastoMeno(KeyCode)) return;
    if (TastoPremuto) return; // the keyboard's own repeats
    GrigliaDati* g = Grd[static_cast<size_t>(Index)];
    if (g->Col() < 1) return;
    // The cell is fixed here, so the later steps and the final write go to it even if the current
    // cell moves. The old text is what FineRipetizione puts back when the slot is taken.
    ripetizione_ = {Index, g->Row(), g->Col(), KeyCode, Shift, g->Text()};
    marcaRipetizione_.Segna();
    // Must be set before the first step, since PassoTasto does nothing while the flag is down.
    TastoPremuto = true;
    PassoTasto();
    timerRipetizione_.start();
}

void FrmCompensa::PassoTasto() {
    if (!TastoPremuto || ripetizione_.tabella < 0) return;
    GrigliaDati* g = Grd[static_cast<size_t>(ripetizione_.tabella)];
    const auto l = C::LimitiModificaCella(ripetizione_.riga, ripetizione_.tabella);
    // Reads the cell's text again at each step, so every step builds on the previous one. Text
    // that does not convert leaves the cell alone, and the limits of that row and table bound the
    // result.
    const std::string testo = g->TextMatrix(ripetizione_.riga, ripetizione_.colonna).toStdString();
    const auto v = C::Grezzo(testo, l);
    if (!v) return;
    const int32_t nuovo = C::Passo(*v, ripetizione_.keyCode, ripetizione_.shift, l);
    g->TextMatrix(ripetizione_.riga, ripetizione_.colonna, QString::fromStdString(C::TestoGrezzo(nuovo, l)));
}

// Closes a held-key edit with a single write, however many steps were taken.
void FrmCompensa::FineRipetizione() {
    TastoPremuto = false;
    timerRipetizione_.stop();
    // The record is copied and then marked empty before posting, so a late timer tick or a second
    // call finds nothing to continue while the copy still names the cell.
    const auto r = ripetizione_;
    ripetizione_.tabella = -1;
    if (r.tabella < 0) return marcaRipetizione_.Togli();
    const bool postata = marcaRipetizione_.Posta([&] {
        // The request slot may have been taken while the key was held: the cell goes back.
        if (SlotOccupato()) {
            Grd[static_cast<size_t>(r.tabella)]->TextMatrix(r.riga, r.colonna, r.testoIniziale);
            return;
        }
        Conferma(r.tabella);
    });
    // A connect to another ECU while the key was held refused the steps, and
    // told it: the grids show memory's data again.
    if (!postata) AggiornaTabelledaVettori();
}

// Serves two purposes: the release of a key ends a running repetition, and Enter (code 13) opens
// the value dialog for the current cell.
void FrmCompensa::Grd_KeyUp(int Index, int16_t KeyCode, int16_t Shift) {
    (void)Shift;
    if (!ModificaAbilitata) return;
    if (TastoPremuto) FineRipetizione();
    if (KeyCode != 13) return;
    GrigliaDati* g = Grd[static_cast<size_t>(Index)];
    if (g->Col() < 1) return;
    const int riga = g->Row(), colonna = g->Col();
    const auto l = C::LimitiModificaCella(riga, Index);
    // The cell's limits are turned into separate bounds for adding, for a percentage and for an
    // absolute value, so the dialog can bound whichever operation is chosen.
    const auto d = C::LimitiDialogoCella(l);
    const int32_t operazione =
        ModMapEditor::ChiediValore({d.maxAdd, d.minAdd, d.maxPerc, d.minPerc, d.maxAbs, d.minAbs}, 0);
    const auto cella = C::NumeroCella(g->TextMatrix(riga, colonna).toStdString());
    // The slot is tested after the dialog has closed, because it may have been taken while the
    // dialog was open. Operation 0 and a cell that holds no number end here too, with a beep and
    // no change.
    if (operazione == 0 || !SlotLibero() || !cella) {
        Bip();
        return;
    }
    // The dialog returns the kind of operation; the number that goes with it is read from
    // ModMain::ValoreInserito.
    const double v = C::ApplicaOperazione(operazione, *cella, ModMain::ValoreInserito, l);
    g->TextMatrix(riga, colonna, QString::fromStdString(C::TestoGrezzo(v, l)));
    Conferma(Index);
}

// Respaces the axis between its first and last data values, with the table's own number of
// decimals. The results go in from column 2 on, and column 1 is the starting value. If either end
// is not a number, nothing changes and nothing is posted.
void FrmCompensa::CmdMinMaxPressBar_Click(int Index) {
    if (SlotOccupato()) return;
    GrigliaDati* g = Grd[static_cast<size_t>(Index)];
    const auto primo = C::NumeroCella(g->TextMatrix(0, 1).toStdString());
    const auto ultimo = C::NumeroCella(g->TextMatrix(0, g->Cols() - 1).toStdString());
    if (!primo || !ultimo) return;
    const auto testi = C::SpaziaAsse(*primo, *ultimo, C::Tabella(Index).decimali);
    for (size_t i = 0; i < testi.size(); ++i) ScriviTesto(Index, 0, static_cast<int>(i) + 2, testi[i]);
    Conferma(Index);
}

void FrmCompensa::CmdMinMaxPressPer_Click(int Index) {
    if (SlotOccupato()) return;
    GrigliaDati* g = Grd[static_cast<size_t>(Index)];
    const auto primo = C::NumeroCella(g->TextMatrix(1, 1).toStdString());
    const auto ultimo = C::NumeroCella(g->TextMatrix(1, g->Cols() - 1).toStdString());
    if (!primo || !ultimo) return;
    // Painting is held back while the row is filled. The early return comes before this point, so
    // redrawing is always switched on again.
    g->Redraw(false);
    const auto testi = C::SpaziaCorrezioni(*primo, *ultimo);
    for (size_t i = 0; i < testi.size(); ++i) ScriviTesto(Index, 1, static_cast<int>(i) + 2, testi[i]);
    g->Redraw(true);
    Conferma(Index);
}

void FrmCompensa::CmdCentraQui_Click(int Index) {
    if (Index < 0 || Index > 3) {
        Piattaforma::Suona(200, 750);
        return;
    }
    GrigliaDati* g = Grd[static_cast<size_t>(Index)];
    // The axis is passed without the label column, so element 0 is column 1. The selected row and
    // column still count the label.
    std::vector<std::string> asse;
    for (int c = 1; c < g->Cols(); ++c) asse.push_back(g->TextMatrix(0, c).toStdString());
    const auto righe = C::Centra(Index, g->Row(), g->Col(), asse, TXTFactor[static_cast<size_t>(Index)]->text().toStdString());
    // No result means the cell, the axis or the factor could not be used. The grid has not been
    // touched yet, so the refusal needs no undoing.
    if (!righe) {
        Piattaforma::Suona(200, 750);
        return;
    }
    // Refused while the request slot is taken: the long low beep, unlike the acknowledge.
    if (!SlotLibero()) {
        Piattaforma::Suona(200, 750);
        return;
    }
    Piattaforma::Suona(600, 100);
    for (size_t i = 0; i < righe->size(); ++i) ScriviTesto(Index, 1, static_cast<int>(i) + 1, (*righe)[i]);
    Conferma(Index);
}

void FrmCompensa::Cmd_NewVal_Click() {
    // The state is read from the width instead of a separate flag, as Form_Resize does. The arrows
    // point left when folded and right when open, and the right edge stays put.
    const bool aperto = Frm_NewVal->width() * 15 >= LarghezzaPannello;
    const int piena = LarghezzaPannello / 15;
    const int larghezza = aperto ? Cmd_NewVal->width() : piena;
    Cmd_NewVal->Caption(aperto ? QStringLiteral("<\r\n<\r\n<") : QStringLiteral(">\r\n>\r\n>"));
    Frm_NewVal->setGeometry(width() - larghezza, Frm_NewVal->y(), larghezza, Frm_NewVal->height());
}

// ---- Enleanment

void FrmCompensa::CmbSmagAccIngresso_Click() {
    // Changes made under the guard are not the user's. Otherwise the new index is remembered once
    // the slot is known to be free, so indiceIngresso_ never holds a refused choice.
    if (InCaricamento) return;
    if (SlotOccupato()) {
        GuardiaCaricamento guardia(InCaricamento);
        CmbSmagAccIngresso->setCurrentIndex(indiceIngresso_);
        return;
    }
    indiceIngresso_ = CmbSmagAccIngresso->currentIndex();
    Conferma(4);
}

void FrmCompensa::CmbSmagAccUscita_Click() {
    if (InCaricamento) return;
    if (SlotOccupato()) {
        GuardiaCaricamento guardia(InCaricamento);
        CmbSmagAccUscita->setCurrentIndex(indiceUscita_);
        // The dwell bar goes back as well, because it and this combo set the same value.
        HSC_Permanenza->setValue(valorePermanenza_);
        return;
    }
    indiceUscita_ = CmbSmagAccUscita->currentIndex();
    Conferma(4);
}

// Puts the bar's value in the last correction cell, then lets InterpolaCorrezioniSmag fill the
// cells before it and post. With the bar at -12 the last cell reads "-12". A false result means
// nothing was written; the bar is disabled meanwhile so that it cannot move.
bool FrmCompensa::HSC_Correzione_Change() {
    if (InCaricamento || SlotOccupato()) return false;
    HSC_Correzione->setEnabled(false);
    ScriviTesto(4, 1, Grd[4]->Cols() - 1, Conv::CStr(HSC_Correzione->value()));
    InterpolaCorrezioniSmag();
    HSC_Correzione->setEnabled(true);
    return true;
}

// Recomputes the corrections from column 2 on out of the first and last cells of row 1. The write
// is posted even if an end is not a number, since the caller has already changed the last cell.
void FrmCompensa::InterpolaCorrezioniSmag() {
    GrigliaDati* g = Grd[4];
    const auto primo = C::NumeroCella(g->TextMatrix(1, 1).toStdString());
    const auto ultimo = C::NumeroCella(g->TextMatrix(1, g->Cols() - 1).toStdString());
    if (primo && ultimo) {
        const auto testi = C::InterpolaSmag(*primo, *ultimo);
        for (size_t i = 0; i < testi.size(); ++i) ScriviTesto(4, 1, static_cast<int>(i) + 2, testi[i]);
    }
    Conferma(4);
}

bool FrmCompensa::HSC_Permanenza_Change() {
    if (InCaricamento || SlotOccupato()) return false;
    HSC_Permanenza->setEnabled(false);
    valorePermanenza_ = HSC_Permanenza->value();
    // Bar value 15 selects index 14, the entry "15". setCurrentIndex does not emit activated, so
    // the combo's handler is called directly to remember the index and post the write.
    CmbSmagAccUscita->setCurrentIndex(HSC_Permanenza->value() - 1);
    CmbSmagAccUscita_Click();
    HSC_Permanenza->setEnabled(true);
    return true;
}

// The offset is negative because the content moves against the bar: at value 4 it stands 100
// pixels to the left. The other coordinate is kept, so the two bars work independently.
void FrmCompensa::HScroll1_Change() { Picture2->move(-CompensaPassoScorrimento * HScroll1->value() / 15, Picture2->y()); }
void FrmCompensa::VScroll1_Change() { Picture2->move(Picture2->x(), -CompensaPassoScorrimento * VScroll1->value() / 15); }

// ---- Live view

void FrmCompensa::VisualizzaPuntoTabella() {
    // Refreshes the live part of the page: monitor text, column markers, centring buttons and the
    // enleanment indicator. It writes nothing to the tables and posts no request.
    static const std::vector<int32_t> vuoto;
    const auto* b1 = CompensaBlocco(1);
    // Both choices are existing const vectors, so the reference binds without a copy. An absent
    // block 1 is treated as empty and passes through the same helpers.
    const std::vector<int32_t>& vivo = b1 ? *b1 : vuoto;
    const QString monitor = CompensaRighe(C::TestoMonitor(vivo));
    if (Lab_NewVal->text() != monitor) Lab_NewVal->setText(monitor);

    for (int t = 0; t < C::NumeroTabelle; ++t) {
        const auto i = static_cast<size_t>(t);
        const auto p = C::ColonnaViva(t, vivo);
        if (!p) continue; // no live value: the marker stays where it is
        GrigliaDati* g = Grd[i];
        // The live column counts from 0 at the first data column. With the data starting at 53 and
        // columns 35 wide, column 3 puts the marker at 158.
        const int l0 = g->x() + g->ColWidth(0) / 15;
        const int w = std::max(1, g->ColWidth(1) / 15);
        const int massimo = l0 + w * (g->Cols() - 1) - w;
        // The position is held between the first and last data columns. The inner maximum keeps
        // the upper bound from falling below the lower one, which std::clamp requires.
        const int x = std::clamp(l0 + w * *p, l0, std::max(l0, massimo));
        PctGrd[i]->setGeometry(x, PctGrd[i]->y(), w, PctGrd[i]->height());
    }

    for (size_t j = 0; j < CmdCentraQui.size(); ++j) {
        GrigliaDati* g = Grd[j];
        const bool valida = C::CentraturaValida(g->Row(), g->Col());
        QString testo = CompensaSchermo(TestoCentraQui[j]);
        // Shows the value of the selected cell after the button's text, for example "Centra [12]".
        // The caption is compared before it is set, so an unchanged one is left alone.
        if (valida) testo += QStringLiteral(" [") + g->TextMatrix(g->Row(), g->Col()) + QStringLiteral("]");
        CmdCentraQui[j]->setEnabled(valida);
        if (CmdCentraQui[j]->Caption() != testo) CmdCentraQui[j]->Caption(testo);
    }

    // Makes the inner bar about one data column wide on the scale of its outline. At design size
    // with fifteen data columns: (1830 - 60) / 15 = 118, less 15 is 103, which is 6 pixels after
    // integer division.
    const int larghezza = std::max(1, (SHP_Contorno->width() * 15 - 60) / (Grd[4]->Cols() - 1) - 15) / 15;
    SHP_Interno->resize(std::max(1, larghezza), SHP_Interno->height());
    // Bit 0 of word 37 in the live block, together with the tick of table 4, decides whether the
    // indicator shows. A missing word counts as 0 and hides it.
    const bool marcia = (C::Valore(vivo, 37).value_or(0) & 1) != 0;
    if (marcia && ChkGrd[4]->isChecked()) {
        SHP_Interno->show();
        const auto* b2 = CompensaBlocco(2);
        // Word 1 of block 2 picks between the two fill colours; a missing block or word is treated
        // as 0.
        const int32_t stato = b2 ? C::Valore(*b2, 1).value_or(0) : 0;
        SHP_Interno->ColoreRiempimento(stato != 0 ? 0x6000 : 0x60);
    } else {
        SHP_Interno->hide();
    }
}

// Fills the monitor label beside each grid from the table's block and its live index. A missing
// block is passed as an empty vector and a missing index as 0, so the text is still built.
void FrmCompensa::IndiciEsperti() {
    static const std::vector<int32_t> vuoto;
    const auto* b1 = CompensaBlocco(1);
    for (int t = 0; t < C::NumeroTabelle; ++t) {
        const auto* v = CompensaBlocco(C::Tabella(t).blocco);
        const auto indice = C::IndiceVivo(t, b1 ? *b1 : vuoto);
        const QString testo = CompensaRighe(C::TestoEsperto(t, v ? *v : vuoto, indice.value_or(0)));
        if (LAB_MON[static_cast<size_t>(t)]->text() != testo) LAB_MON[static_cast<size_t>(t)]->setText(testo);
    }
}
