/*
 * Builds and lays out the editor page for one map and moves values between the map pages in memory
 * and the grid's texts. The constructor creates the controls at design positions and records those
 * of the left column; Form_Load then sizes the grid, loads page MTX, sets the texts and lays the
 * page out. Later resizes go through Form_Resize, which scales from the recorded positions. Grid
 * changes follow one path: read the texts into a TestiGriglia, let MappeOperazioni work on them,
 * write them back. BloccaSelPagina, BloccaEventiOpzioni and inResize_ mark the times when the
 * program itself is changing controls.
 */
#include "maps/FrmMatrix.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>

#include "controls/FontComboRinviato.h"
#include "controls/MDIFrmGriglie.h"
#include "controls/ModZebPagina.h"
#include "core/Conversioni.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/MDIFrmLetture.h"
#include "engine/ModMainTasti.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/ColoriMappa.h"
#include "maps/EditorMappa.h"
#include "maps/MappeOperazioni.h"
#include "maps/OpzioniMappa.h"

namespace FrmMatrix_ {

// Left column of the page, pixels.
constexpr int Margine = 6;
// The widths chain from left to right: the options start at 6 + 56 + 6 = 68 and the grid at 68 +
// 124 + 8 = 200. Widening the buttons or the options therefore moves the grid too.
constexpr int LarghezzaPulsante = 56;
constexpr int AltezzaPulsante = 30;
constexpr int XOpzioni = Margine + LarghezzaPulsante + 6;
constexpr int LarghezzaOpzioni = 124;
constexpr int XGriglia = XOpzioni + LarghezzaOpzioni + 8;
constexpr int YGriglia = 22;
constexpr int YColonna = 38; // top of the buttons and option lists under the selector

// The parent widget owns the label. White text is the default because the page background is
// black.
QLabel* Etichetta(QWidget* padre, const QString& nome, bool chiara = true) {
    auto* l = new QLabel(padre);
    l->setObjectName(nome);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, chiara ? Qt::white : Qt::black);
    l->setPalette(p);
    return l;
}

// An empty `testo` suits buttons whose caption depends on the language: CaricaLingua fills in
// those of CmdUndo and CmdChgAxis.
PulsanteGrafico* NuovoPulsante(QWidget* padre, const QString& nome, const QString& testo) {
    auto* b = new PulsanteGrafico(padre);
    b->setObjectName(nome);
    b->Caption(testo);
    return b;
}

} // namespace FrmMatrix_

using namespace FrmMatrix_;

// Every control is created here at scale 1, but the grid gets its rows, columns and values in
// Form_Load, which has to run before the page is used.
FrmMatrix::FrmMatrix(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmMatrix"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    // Both selectors take the same rectangle, 186 pixels wide, so that they end where the option
    // column ends (x = 192). CambiaTipoGriglia decides which one lies on top.
    for (int i = 0; i < 2; ++i) {
        auto* w = new QComboBox(this);
        ModMain::ImpostaMembro(w, QStringLiteral("CMB_SelPage"), i);
        w->setGeometry(Margine, Margine, LarghezzaPulsante + 6 + LarghezzaOpzioni, 22);
        // currentIndexChanged also fires when code sets the index, not just on a user's choice.
        // Code that moves a selector raises BloccaSelPagina around the change.
        connect(w, &QComboBox::currentIndexChanged, this, [this, i] { CMB_SelPage_Click(i); });
        CMB_SelPage.push_back(w);
    }
    CmdUp = NuovoPulsante(this, QStringLiteral("CmdUp"), QStringLiteral("+"));
    CmdDw = NuovoPulsante(this, QStringLiteral("CmdDw"), QStringLiteral("-"));
    CmdUndo = NuovoPulsante(this, QStringLiteral("CmdUndo"), {});
    CmdChgAxis = NuovoPulsante(this, QStringLiteral("CmdChgAxis"), {});
    // The column starts well clear of the map selector above it, whose height
    // follows its font.
    int y = YColonna;
    // With a step of 34 pixels the four buttons stand at y = 38, 72, 106 and 140. Their order in
    // this list is their order on the page.
    for (PulsanteGrafico* b : {CmdUp, CmdDw, CmdUndo, CmdChgAxis}) {
        b->setGeometry(Margine, y, LarghezzaPulsante, AltezzaPulsante);
        y += AltezzaPulsante + 4;
    }
    connect(CmdUp, &PulsanteGrafico::Click, this, &FrmMatrix::CmdUp_Click);
    connect(CmdDw, &PulsanteGrafico::Click, this, &FrmMatrix::CmdDw_Click);
    connect(CmdUndo, &PulsanteGrafico::Click, this, &FrmMatrix::CmdUndo_Click);
    connect(CmdChgAxis, &PulsanteGrafico::Click, this, &FrmMatrix::CmdChgAxis_Click);
    CmdErrInjCanc = NuovoPulsante(this, QStringLiteral("CmdErrInjCanc"), {});
    CmdErrInjCanc->hide();
    connect(CmdErrInjCanc, &PulsanteGrafico::Click, this, [this] { EditorMappa::ImpostaTag(CmdErrInjCanc, true); });

    // Option column beside the buttons.
    lblpercsec = Etichetta(this, QStringLiteral("lblpercsec"));
    lblpercsec->setGeometry(XOpzioni, YColonna, LarghezzaOpzioni, 16);
    cmbpercsec = new QComboBox(this);
    cmbpercsec3 = new QComboBox(this);
    cmbpercsec4 = new QComboBox(this);
    int yc = YColonna + 18;
    // The combos stand at y = 56, 82 and 108 and the last ends at 130, which leaves room for
    // labmultiplier at 136. Changing the step of 26 means moving the controls below as well.
    for (const auto& [combo, nome] : {std::pair{cmbpercsec, "cmbpercsec"}, std::pair{cmbpercsec3, "cmbpercsec3"},
                                      std::pair{cmbpercsec4, "cmbpercsec4"}}) {
        QComboBox* c = combo; // a plain variable: lambdas may not capture a structured binding everywhere
        c->setObjectName(QString::fromLatin1(nome));
        c->setGeometry(XOpzioni, yc, LarghezzaOpzioni, 22);
        yc += 26;
        // The signal also comes when code refreshes the combo, so a nonzero BloccaEventiOpzioni
        // keeps such a refresh from being armed as a user's change.
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            if (!BloccaEventiOpzioni) EditorMappa::Arma(c, c->currentIndex());
        });
    }
    labmultiplier = Etichetta(this, QStringLiteral("labmultiplier"));
    labmultiplier->setGeometry(XOpzioni, YColonna + 98, LarghezzaOpzioni, 16);
    cmbmultiplier = new QComboBox(this);
    cmbmultiplier->setObjectName(QStringLiteral("cmbmultiplier"));
    cmbmultiplier->setGeometry(XOpzioni, YColonna + 116, LarghezzaOpzioni, 22);
    connect(cmbmultiplier, &QComboBox::currentIndexChanged, this, [this] {
        if (!BloccaEventiOpzioni) EditorMappa::Arma(cmbmultiplier, cmbmultiplier->currentIndex());
    });

    ChkSIM = new QCheckBox(this);
    ChkSIM->setObjectName(QStringLiteral("ChkSIM"));
    ChkSIM->setPalette(p);
    ChkSIM->setGeometry(Margine, YColonna + 146, LarghezzaPulsante + 6 + LarghezzaOpzioni, 20);
    // Same guard as the combos: a tick set by code while BloccaEventiOpzioni is nonzero arms
    // nothing.
    connect(ChkSIM, &QCheckBox::stateChanged, this, [this] {
        if (!BloccaEventiOpzioni) EditorMappa::Arma(ChkSIM, ChkSIM->isChecked());
    });
    ChkRefresh = new QCheckBox(this);
    ChkRefresh->setObjectName(QStringLiteral("ChkRefresh"));
    ChkRefresh->hide();

    // Legend of the gradient: high, middle and low values, and the unit note.
    const int32_t legenda[3] = {0xFF6969, 0xFFB4B4, 0xFFFFFF};
    for (int i = 0; i < 3; ++i) {
        auto* s = new QFrame(this);
        ModMain::ImpostaMembro(s, QStringLiteral("SHP"), i);
        s->setFrameShape(QFrame::Box);
        s->setAutoFillBackground(true);
        QPalette ps = s->palette();
        const int32_t c = legenda[i];
        // The colour constants hold red in the low byte and blue in the high one. 0xFF6969 thus
        // gives red 0x69, green 0x69 and blue 0xFF, a light blue, and the last entry is white.
        ps.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        s->setPalette(ps);
        s->setGeometry(XOpzioni, YColonna + 176 + 18 * i, 12, 12);
        SHP.push_back(s);
    }
    LAB_Tick = Etichetta(this, QStringLiteral("LAB_Tick"));
    LAB_Tick->setWordWrap(true);
    LAB_Tick->setGeometry(XOpzioni + 22, YColonna + 170, LarghezzaOpzioni - 22, 54);

    GrdInj = new GrigliaDati(this);
    GrdInj->setObjectName(QStringLiteral("GrdInj"));
    GrdInj->move(XGriglia, YGriglia);
    connect(GrdInj, &GrigliaDati::Click, this, &FrmMatrix::GrdInj_Click);
    connect(GrdInj, &GrigliaDati::KeyUp, this, &FrmMatrix::GrdInj_KeyUp);
    Lblms = Etichetta(this, QStringLiteral("Lblms"));
    Lblms->setText(QStringLiteral("(ms)"));
    LblRpm = Etichetta(this, QStringLiteral("LblRpm"));
    LblRpm->setText(QStringLiteral("(x10 rpm)"));
    TxtMsgMappa = new QLineEdit(this);
    TxtMsgMappa->setObjectName(QStringLiteral("TxtMsgMappa"));
    TxtMsgMappa->setReadOnly(true);
    TxtMsgMappa->setFocusPolicy(Qt::NoFocus);
    TxtMsgMappa->hide();

    // Deviation scale of the live point.
    PctCorr = new QWidget(this);
    PctCorr->setObjectName(QStringLiteral("PctCorr"));
    PctCorr->setAutoFillBackground(true);
    QPalette pc = PctCorr->palette();
    pc.setColor(QPalette::Window, QColor(32, 32, 32));
    pc.setColor(QPalette::WindowText, Qt::white);
    PctCorr->setPalette(pc);
    // A child of PctCorr, so its coordinates count from the top of the scale and not from the
    // page.
    ShpCorr = new QFrame(PctCorr);
    ShpCorr->setObjectName(QStringLiteral("ShpCorr"));
    ShpCorr->setAutoFillBackground(true);
    QPalette pb = ShpCorr->palette();
    pb.setColor(QPalette::Window, QColor(0, 200, 255));
    ShpCorr->setPalette(pb);
    for (int i = 0; i < 7; ++i) {
        auto* l = new QFrame(PctCorr);
        ModMain::ImpostaMembro(l, QStringLiteral("LneCorr"), i);
        l->setFrameShape(QFrame::HLine);
        l->setPalette(pc);
        LneCorr.push_back(l);
    }
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(PctCorr);
        ModMain::ImpostaMembro(l, QStringLiteral("LblCorr"), i);
        l->setPalette(pc);
        // The labels run from the top as -20, -10, 0, +10, +20. The plus sign is added by hand
        // because QString::number writes none.
        const int v = i * 10 - 20;
        l->setText(v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v));
        LblCorr.push_back(l);
    }

    // Live markers and recorded-frame markers over the grid.
    TxtMat = NuovoPulsante(this, QStringLiteral("TxtMat"), {});
    TxtMat2 = NuovoPulsante(this, QStringLiteral("TxtMat2"), {});
    // The markers lie over the grid, so mouse events pass through them to the cells below and they
    // take no keyboard focus.
    for (PulsanteGrafico* m : {TxtMat, TxtMat2}) {
        m->hide(); // until the first live point
        m->setFocusPolicy(Qt::NoFocus);
        m->setAttribute(Qt::WA_TransparentForMouseEvents);
        m->BackColor(0xFF);
    }
    for (int i = 0; i < 4; ++i) {
        auto* m = new QLabel(this);
        ModMain::ImpostaMembro(m, QStringLiteral("PIC_Cursed"), i);
        m->setAutoFillBackground(true);
        QPalette pm = m->palette();
        pm.setColor(QPalette::Window, QColor(255, 255, 0));
        m->setPalette(pm);
        m->setFrameShape(QFrame::Box);
        m->setAttribute(Qt::WA_TransparentForMouseEvents);
        m->hide();
        PIC_Cursed.push_back(m);
    }
    // The timer is created stopped. AggiornaLivelliVisualizzazione reads its active state to tell
    // whether a replay is running.
    TimerB10 = new QTimer(this);
    TimerB10->setObjectName(QStringLiteral("TimerB10"));
    connect(TimerB10, &QTimer::timeout, this, &FrmMatrix::TimerB10_Timer);

    // The design geometry and font size are recorded once, before any scaling.
    // DisponiColonnaSinistra starts from these values at every resize, so rounding does not build
    // up. A new control of the left column must be added to this list or it will stay at its
    // unscaled place.
    std::vector<QWidget*> sinistra{CmdUp,      CmdDw,         CmdUndo,       CmdChgAxis,    lblpercsec, cmbpercsec,
                                   cmbpercsec3, cmbpercsec4,  labmultiplier, cmbmultiplier, ChkSIM,     LAB_Tick};
    sinistra.insert(sinistra.end(), CMB_SelPage.begin(), CMB_SelPage.end());
    sinistra.insert(sinistra.end(), SHP.begin(), SHP.end());
    for (QWidget* w : sinistra) {
        // pointSizeF returns -1 for a font whose size was set in pixels; 8.25 points then stands
        // in as the design size.
        const double punti = w->font().pointSizeF() > 0 ? w->font().pointSizeF() : 8.25;
        colonnaSinistra_.push_back({w, w->geometry(), punti});
    }
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] {
        CaricaAssiInMatrice(GrdInj, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro);
        CaricaPagina();
        ColoraMatriceGradiente(GrdInj);
    });
}

// Returns the grid's left edge at the same scale, which Form_Resize uses for everything to the
// right. At scale 1.5 a button 30 pixels high becomes 45 and the edge moves from 200 to 300.
int FrmMatrix::DisponiColonnaSinistra(double scala) {
    auto scalato = [scala](int v) { return static_cast<int>(std::lround(v * scala)); };
    for (const PostoProgetto& p : colonnaSinistra_) {
        QWidget* w = p.controllo;
        const QRect& r = p.posto;
        // The font is set before the height is worked out, because the height suggested for a
        // combo box depends on it.
        ModZebPagina::ImpostaPunti(w, Conv::ArrotondaPari(p.punti * scala));
        // Combo boxes keep the height their font needs.
        const int altezza = qobject_cast<QComboBox*>(w)
                                ? std::max(scalato(r.height()), FontComboRinviato::AltezzaSuggerita(w))
                                : scalato(r.height());
        w->setGeometry(scalato(r.x()), scalato(r.y()), scalato(r.width()), altezza);
    }
    return scalato(XGriglia);
}

// Resets the page to map 0, so a caller that wants another map sets MTX after this call and then
// loads that page, as CambiaTipoGriglia does. CaricaLingua comes before Form_Resize so that the
// layout measures the final texts and fonts.
void FrmMatrix::Form_Load() {
    ModMain::ImpostaTag(PctCorr, QStringLiteral("AUT"));
    for (QLabel* m : PIC_Cursed) ModMain::ImpostaTag(m, QStringLiteral("AUT"));
    ModMain::CaricaListeLivelli(this, liste_);
    BloccaSelPagina = 0;
    UltimaPercSec = UltimaPercSec3 = UltimaPercSec4 = UltimoMoltiplicatore = 65535;
    // The option controls and CmdErrInjCanc start with their tag cleared, so that no mark from
    // earlier use is carried into this load.
    for (QWidget* c : {static_cast<QWidget*>(cmbpercsec), static_cast<QWidget*>(cmbpercsec3),
                       static_cast<QWidget*>(cmbpercsec4), static_cast<QWidget*>(cmbmultiplier),
                       static_cast<QWidget*>(CmdErrInjCanc), static_cast<QWidget*>(ChkSIM)})
        EditorMappa::ImpostaTag(c, false);
    UltimaOperazione = 0;
    MTX = 0;
    Medie = {};
    {
        // The blocker keeps stateChanged silent while the initial tick is set.
        const QSignalBlocker muto(ChkRefresh);
        ChkRefresh->setChecked(true);
    }
    // One extra column and one extra row hold the axis captions; data cells start at row 1, column
    // 1.
    GrdInj->Cols(ColonnePaginaMappa + 1);
    GrdInj->Rows(RighePaginaMappa + 1);
    for (int r = 0; r < GrdInj->Rows(); ++r)
        for (int c = 0; c < GrdInj->Cols(); ++c) GrdInj->CellAlignment(r, c, 4);
    // The threshold table's rpm and time defaults until the ECU or a file supplies it.
    ModMain::MatSoglie[2] = 10;
    ModMain::MatSoglie[3] = 17;
    TipoGriglia = 0;
    // No undo copy here: a page has nothing to undo until it is edited.
    CaricaMatriceInGriglia(GrdInj, ModMain::PaginaMappaK(MTX), 1.0);
    CaricaLingua();
    Form_Resize();
}

void FrmMatrix::Form_Unload() { TimerB10->stop(); }

void FrmMatrix::AggiornaLivelliVisualizzazione() {
    // Works on liste_, which Form_Load fills. The markers are hidden after this call so that the
    // hide has the last word on them.
    ModMain::AggiornaLivelliForma(this, liste_);
    // The recorded-frame markers appear with their first frame, not before.
    if (!TimerB10->isActive())
        for (QLabel* m : PIC_Cursed) m->hide();
}

void FrmMatrix::CaricaLingua() {
    TxtMsgMappa->setText(ModMain::VoceLingua(64));
    const int16_t i = ModMain::CercaSezione("[Frm_Matrix]");
    // Entries are addressed by their distance from the section's own position: with the section at
    // 500, voce(13) reads entry 513. Inserting an entry in the middle of the section would shift
    // the texts after it.
    auto voce = [i](int n) { return ModMain::VoceLingua(static_cast<int16_t>(i + n)); };
    {
        const QSignalBlocker muto(ChkSIM);
        ChkSIM->setText(voce(1));
    }
    CmdChgAxis->setToolTip(voce(6));
    CmdChgAxis->Caption(voce(6));
    CmdUndo->Caption(voce(13));
    ChkSIM->setToolTip(voce(9));
    EditorMappa::RiempiSelettori(CMB_SelPage[0], CMB_SelPage[1], i);
    lblpercsec->setText(voce(17));
    labmultiplier->setText(voce(20));
    LAB_Tick->setText(voce(21));
    // The option lists are refilled along with the texts, which also resets the remembered option
    // values.
    RiempiCmbSwtch(ModMain::RigheConfigScale);
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

void FrmMatrix::RiempiCmbSwtch(const std::vector<std::string>& FileArr) {
    EditorMappa::RiempiCmbSwtch(FileArr, {cmbpercsec, cmbpercsec3, cmbpercsec4}, cmbmultiplier, ValoriMoltiplicatore);
    // The combos show the ECU values again on the next refresh.
    UltimaPercSec = UltimaPercSec3 = UltimaPercSec4 = UltimoMoltiplicatore = 65535;
}

// `ID` chooses just the selector and its index. The page loaded comes from MTX, which the caller
// must have set to match beforehand.
void FrmMatrix::CambiaTipoGriglia(int32_t ID) {
    // The setCurrentIndex calls below can reach CMB_SelPage_Click through the signal; the flag is
    // up for that time and must be lowered again before the user can choose a page.
    BloccaSelPagina = -1;
    // The two selectors share one place: the third map shows the one that
    // lists it, the others the two-map selector, so the shown one is never blank.
    if (ID == SCHEDA_MAPPA_2) {
        CMB_SelPage[0]->setCurrentIndex(2);
        CMB_SelPage[0]->raise();
    } else {
        const int indice = ID == SCHEDA_MAPPA_1 ? 1 : 0;
        CMB_SelPage[0]->setCurrentIndex(indice);
        CMB_SelPage[1]->setCurrentIndex(indice);
        CMB_SelPage[1]->raise();
    }
    BloccaSelPagina = 0;
    // TipoGriglia stays 0 while the grid is cleared and its caption row and column are fixed, and
    // becomes 8 before the page's values go in.
    TipoGriglia = 0;
    ColoraMatriceVuota(GrdInj, 0, 0xC0FFC0);
    GrdInj->FixedRows(1);
    GrdInj->FixedCols(1);
    TipoGriglia = 8;
    CaricaMatriceInGriglia(GrdInj, ModMain::PaginaMappaK(MTX), 1.0);
    AbilitaTasti();
}

void FrmMatrix::ColoraMatriceVuota(GrigliaDati* Grd, int32_t, int32_t) { ColoriMappa::ColoraMatriceVuota(Grd); }

void FrmMatrix::ColoraMatriceGradiente(GrigliaDati* Grd) { ColoriMappa::ColoraGradiente(Grd, false); }

void FrmMatrix::CaricaAssiInMatrice(GrigliaDati* Grd, const std::array<uint8_t, ColonnePaginaMappa>& AxR,
                                    const std::array<uint8_t, RighePaginaMappa>& AxT) {
    // The captions are changed in a copy of the grid's texts, so cells that neither step touches
    // are written back as they were. AssiNonLetti runs second, on captions already filled in.
    TestiGriglia t = ColoriMappa::LeggiTesti(Grd);
    MappeOperazioni::CaricaAssiInMatrice(t, AxR, AxT);
    EditorMappa::AssiNonLetti(t);
    ColoriMappa::ScriviTesti(Grd, t);
}

void FrmMatrix::CaricaMatriceInGriglia(GrigliaDati* Grd, const PaginaMappa& MatX, double Fact) {
    TestiGriglia t = ColoriMappa::LeggiTesti(Grd);
    MappeOperazioni::CaricaMatriceInGriglia(t, MatX, Fact);
    // The test compares addresses, not contents: the unread state matters when MatX is the very
    // page in memory that is on show. A copy of that page passed in here shows its own values.
    if (&MatX == &ModMain::PaginaMappaK(MTX) && MDIFrm::MappaNonLetta(MTX)) EditorMappa::CelleNonLette(t);
    ColoriMappa::ScriviTesti(Grd, t);
}

// The reverse of CaricaMatriceInGriglia: the grid's texts are read into MatX and the grid itself
// is left as it is.
void FrmMatrix::CaricaGrigliaInMatrice(GrigliaDati* Grd, PaginaMappa& MatX, double Fact) {
    MappeOperazioni::CaricaGrigliaInMatrice(ColoriMappa::LeggiTesti(Grd), MatX, Fact);
}

// The selection is read from the grid at the moment of the call, so it must still be the one the
// user meant. The result stays in the grid's texts until CaricaGrigliaInMatrice stores it in a
// page.
void FrmMatrix::ModificaValoriGrigliaLibera(GrigliaDati* Grd, int32_t TpyO, float Value, uint8_t Fact) {
    TestiGriglia t = ColoriMappa::LeggiTesti(Grd);
    MappeOperazioni::ModificaValoriGrigliaLibera(t, ColoriMappa::LeggiSelezione(Grd), TpyO, Value, Fact);
    ColoriMappa::ScriviTesti(Grd, t);
}

void FrmMatrix::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FrmMatrix::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FrmMatrix::Form_Resize() {
    // Layout work can trigger another resize; a nested call is dropped instead of starting the
    // layout again halfway. The flag is cleared at the very end, so an early return added further
    // down would have to clear it too.
    if (inResize_) return;
    inResize_ = true;
    const int xGriglia = DisponiColonnaSinistra(ModZebPagina::ScalaPagina(size()));
    // Measures go to CalcolaMisureMatrice in twips, 15 to the pixel, less a small margin. A page
    // 1000 pixels wide with the grid at 200 gives 800 * 15 - 30 = 11970.
    const int32_t larghezza = (width() - xGriglia) * 15 - 30;
    const int32_t altezza = (height() - YGriglia) * 15 - 45;
    const OpzioniMappa::MisureMatrice m = OpzioniMappa::CalcolaMisureMatrice(larghezza, altezza);
    // Painting is held off while the font and the cell sizes change, and must be switched on again
    // below.
    GrdInj->Redraw(false);
    // The size the column width gives, one step smaller while a value or an
    // injection-time caption ("21.8") would not fit the column in the font
    // the screen really has.
    int32_t punti = m.DimensioneFont;
    const int larghezzaColonna = m.LarghezzaColonna / 15;
    // Sizes above 8 are tried in steps of 2. Starting from 12, the loop measures 12 and 10; if
    // neither fits, it ends with 8 unmeasured. A starting size of 8 or less is taken as it is.
    for (QFont f = GrdInj->font(); punti > 8; punti -= 2) {
        f.setPointSize(punti);
        if (QFontMetrics(f).horizontalAdvance(QStringLiteral("25.5")) + 8 <= larghezzaColonna) break;
    }
    GrdInj->FontSize(punti);
    for (int c = 0; c < GrdInj->Cols(); ++c) GrdInj->ColWidth(c, m.LarghezzaColonna);
    // Whole pixels, to the nearest; one less where the rounding up would push
    // the "(ms)" caption under the grid out of the page.
    int pixelRiga = static_cast<int>(Conv::ArrotondaPari(m.AltezzaRiga / 15.0));
    // A row is shortened only if rounding made it taller than asked. A height of 280 twips rounds
    // to 19 pixels (285), which may drop to 18; 275 rounds to 18 (270) and stays there.
    if (YGriglia + GrdInj->Rows() * pixelRiga + 2 * GrdInj->frameWidth() + Lblms->fontMetrics().height() > height() &&
        pixelRiga * 15 > m.AltezzaRiga)
        --pixelRiga;
    // At least one pixel per row, so that a very low page does not produce rows of zero or
    // negative height.
    for (int r = 0; r < GrdInj->Rows(); ++r) GrdInj->RowHeight(r, std::max(pixelRiga, 1) * 15);
    GrdInj->Redraw(true);
    // The grid shows every cell without scroll bars.
    GrdInj->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdInj->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The size is built from the widths the grid really took, in pixels, plus the frame on both
    // sides. Column 0 can stand for the rest because the loop above gave them one width; the same
    // holds for the rows.
    const int larghezzaGriglia = GrdInj->Cols() * GrdInj->columnWidth(0) + 2 * GrdInj->frameWidth();
    const int altezzaGriglia = GrdInj->Rows() * GrdInj->rowHeight(0) + 2 * GrdInj->frameWidth();
    GrdInj->setGeometry(xGriglia, YGriglia, larghezzaGriglia, altezzaGriglia);
    Lblms->setGeometry(xGriglia, GrdInj->y() + altezzaGriglia, 80, Lblms->fontMetrics().height());
    // Above the last two columns, and no further than the page's edge.
    const int xGiri = xGriglia + GrdInj->columnWidth(0) * (GrdInj->Cols() - 2);
    // With 80 pixels left the caption gets 80, with 200 it gets 120, and with none left it keeps a
    // width of 1.
    LblRpm->setGeometry(xGiri, 3, std::clamp(width() - xGiri, 1, 120), 16);
    if (!SHP.empty()) {
        // Beside the third square, 150 twips from its left, centred on it.
        const QRect s = SHP[2]->geometry();
        LAB_Tick->move(s.x() + 10, s.y() + s.height() / 2 - LAB_Tick->height() / 2);
    }
    // Must follow the placing of Lblms, whose top edge sets the bottom of the scale.
    DisponiScalaCorrezione();
    // Markers: one data cell; the recorded-frame markers a quarter of it.
    const QSize cella(GrdInj->columnWidth(1), GrdInj->rowHeight(1));
    // Top left corner of the first data cell in page coordinates: past the frame, the caption
    // column and the caption row.
    const QPoint origine(GrdInj->x() + GrdInj->frameWidth() + GrdInj->columnWidth(0),
                         GrdInj->y() + GrdInj->frameWidth() + GrdInj->rowHeight(0));
    // The drawn button keeps about 5 pixels above and below its caption: on
    // low rows the markers grow to show their figures and stay centred on the cell.
    const int altezzaMarcatore = std::max(cella.height(), QFontMetrics(GrdInj->font()).height() + 10);
    // Zero or negative. With rows of 18 pixels and a font 16 high the marker is 26 high and starts
    // 4 pixels above its cell; in a tall enough row the shift is 0.
    ScartoMarcatore = -(altezzaMarcatore - cella.height()) / 2;
    for (PulsanteGrafico* t : {TxtMat, TxtMat2}) {
        t->Font(GrdInj->font());
        t->setGeometry(origine.x(), origine.y() + ScartoMarcatore, cella.width(), altezzaMarcatore);
    }
    // The width is a quarter of a cell, the height a full one. The position 0, 0 is provisional,
    // since these markers are placed when a recorded point is shown.
    for (QLabel* p : PIC_Cursed) p->setGeometry(0, 0, std::max(cella.width() / 4, 1), cella.height());
    TxtMat->raise();
    TxtMat2->raise();
    inResize_ = false;
}

// Fills the space between ChkSIM and the "(ms)" caption, so both must already be in place. The
// height has a floor of 40 pixels, which on a low page lets the scale reach past the caption.
void FrmMatrix::DisponiScalaCorrezione() {
    const int alto = ChkSIM->y() + ChkSIM->height() + 5;
    const int altezza = std::max(Lblms->y() - (alto + 4), 40);
    PctCorr->setGeometry(CmdDw->x(), alto, CmdDw->width(), altezza);
    const int passo = altezza / 4;
    std::array<int, 5> mezzo{};
    for (int i = 0; i < 5; ++i) {
        QLabel* l = LblCorr[static_cast<size_t>(i)];
        l->adjustSize();
        // Centres label i on i quarters of the height, kept inside the scale. With a height of 200
        // and labels 16 high, the centres fall at 8, 50, 100, 150 and 192: the two end labels are
        // pushed inwards.
        l->move(0, std::clamp(i * passo - l->height() / 2, 0, std::max(altezza - l->height(), 0)));
        mezzo[static_cast<size_t>(i)] = l->y() + l->height() / 2;
        const int x1 = l->x() + l->width();
        LneCorr[static_cast<size_t>(i)]->setGeometry(x1, mezzo[static_cast<size_t>(i)], std::max(PctCorr->width() - x1, 1), 1);
    }
    // Half the distance between two labels. In the example it is 25, and the lines end up evenly
    // spaced at 25, 50, 75, 100, 125, 150 and 175.
    const int meta = (mezzo[2] - mezzo[1]) / 2;
    auto linea = [this](int i, int y, const QFrame* modello) {
        LneCorr[static_cast<size_t>(i)]->setGeometry(modello->x(), y, modello->width(), 1);
    };
    linea(0, mezzo[1] - meta, LneCorr[1]);
    linea(4, mezzo[2] + meta, LneCorr[4]);
    linea(5, mezzo[1] + meta, LneCorr[1]);
    linea(6, mezzo[3] + meta, LneCorr[1]);
    // The end labels served for measuring; with their lines moved away they no longer mark
    // anything and are hidden.
    LblCorr[0]->hide();
    LblCorr[4]->hide();
    // The bar starts on the zero line with no height, so no deviation shows until a live point
    // sets one.
    ShpCorr->setGeometry(0, LneCorr[2]->y(), PctCorr->width(), 0);
}
