/*
 * Builds the coarse map page, moves map values between ModMain's memory and the grid, and scales
 * the page to its window. The constructor lays the controls out at a fixed design size and records
 * their rectangles; Form_Load then sets the starting state, the grid's size and the texts. Cell
 * values travel as a set of texts read from the grid, changed, and written back whole. MTX picks
 * the map page while ModMain::PaginaCorrente picks the selector on top, so both must be set before
 * CambiaTipoGriglia runs. The two Blocca flags tell the handlers that a change comes from code and
 * not from the user.
 */
#include "maps/FRM_ZEBCarburazione.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>

#include "controls/FontComboRinviato.h"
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
#include "platform/Dialoghi.h"
#include "platform/TrovaFigli.h"

namespace FRM_ZEBCarburazione_ {

// The design size in pixels, at 15 twips each: 12,000 / 15 = 800 and 7,005 / 15 = 467. The
// constructor's rectangles are all given at this size, and Form_Resize divides the window's size
// by it.
constexpr int LarghezzaProgetto = 800; // 12,000 x 7,005 twips
constexpr int AltezzaProgetto = 467;

using ModZebPagina::Colore;

QLabel* NuovaEtichetta(QWidget* padre, const char* nome, const QString& testo = {}) {
    auto* l = new QLabel(testo, padre);
    l->setObjectName(QString::fromLatin1(nome));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

PulsanteGrafico* NuovoPulsanteCarb(QWidget* padre, const char* nome, const QString& testo = {}) {
    auto* b = new PulsanteGrafico(padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->Caption(testo);
    return b;
}

QProgressBar* NuovaBarra(QWidget* padre, const char* nome, int32_t colore) {
    auto* b = new QProgressBar(padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setOrientation(Qt::Vertical);
    // The bar shows a deviation and not a quantity: 128, the middle of 0..256, means none, and
    // VisualizzaPuntoMatrice puts an idle bar back there.
    b->setRange(0, 256);
    b->setValue(128);
    b->setTextVisible(false);
    QPalette p = b->palette();
    p.setColor(QPalette::Highlight, Colore(colore));
    p.setColor(QPalette::Base, Colore(0x800000));
    p.setColor(QPalette::Window, Colore(0x800000));
    b->setPalette(p);
    // The Tag tells whether the bar moves at the current live point; VisualizzaPuntoMatrice sets
    // it again for each point.
    b->setProperty("Tag", QStringLiteral("0"));
    return b;
}

QFrame* Cornice(QWidget* padre, const QString& nome, int32_t colore) {
    auto* f = new QFrame(padre);
    f->setObjectName(nome);
    f->setFrameShape(QFrame::Box);
    f->setLineWidth(1);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, Colore(colore));
    f->setPalette(p);
    // The frames lie around or under other controls, so mouse events must pass through them.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

} // namespace FRM_ZEBCarburazione_

using namespace FRM_ZEBCarburazione_;

FRM_ZEBCarburazione::FRM_ZEBCarburazione(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FRM_ZEBCarburazione"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    SHP_Contorno = Cornice(this, QStringLiteral("SHP_Contorno"), 0x400000);
    SHP_Contorno->setGeometry(0, 0, LarghezzaProgetto, AltezzaProgetto);
    // Five frames are made so that indexes 0 and 4 both exist. Only those two get a rectangle; 1
    // to 3 stay hidden. AggiornaCursMappaSmall shows 0 and 4 with map 0.
    for (int i = 0; i < 5; ++i) {
        QFrame* f = Cornice(this, QStringLiteral("SHP_Carb_%1").arg(i), 0x808080);
        f->hide();
        SHP_Carb.push_back(f);
    }
    SHP_Carb[0]->setGeometry(4, 262, 152, 52);
    SHP_Carb[4]->setGeometry(4, 316, 152, 52);

    CMB_SelPage_0 = new QComboBox(this);
    CMB_SelPage_0->setObjectName(QStringLiteral("CMB_SelPage_0"));
    CMB_SelPage_1 = new QComboBox(this);
    CMB_SelPage_1->setObjectName(QStringLiteral("CMB_SelPage_1"));
    // Both selectors take the same rectangle; CambiaTipoGriglia raises the one to be seen.
    for (QComboBox* c : {CMB_SelPage_0, CMB_SelPage_1}) {
        c->setGeometry(8, 8, 144, 22);
        // This signal also comes when code changes the index, so CambiaTipoGriglia must set
        // BloccaSelPagina around its own changes.
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { CMB_SelPage_Click(c); });
    }
    CmdUp = NuovoPulsanteCarb(this, "CmdUp", QStringLiteral("+"));
    CmdDw = NuovoPulsanteCarb(this, "CmdDw", QStringLiteral("-"));
    CmdResetMap = NuovoPulsanteCarb(this, "CmdResetMap");
    CmdUndo = NuovoPulsanteCarb(this, "CmdUndo");
    int y = 38;
    // Four buttons 30 pixels high at a pitch of 34: their tops are 38, 72, 106 and 140.
    for (PulsanteGrafico* b : {CmdUp, CmdDw, CmdResetMap, CmdUndo}) {
        b->setGeometry(8, y, 84, 30);
        y += 34;
    }
    connect(CmdUp, &PulsanteGrafico::Click, this, &FRM_ZEBCarburazione::CmdUp_Click);
    connect(CmdDw, &PulsanteGrafico::Click, this, &FRM_ZEBCarburazione::CmdDw_Click);
    connect(CmdResetMap, &PulsanteGrafico::Click, this, &FRM_ZEBCarburazione::CmdResetMap_Click);
    connect(CmdUndo, &PulsanteGrafico::Click, this, &FRM_ZEBCarburazione::CmdUndo_Click);

    PROG_GAS = NuovaBarra(this, "PROG_GAS", 0xFFFF00);
    PROG_BEN = NuovaBarra(this, "PROG_BEN", 0x00FF00);
    PROG_GAS->setGeometry(100, 38, 22, 132);
    PROG_BEN->setGeometry(128, 38, 22, 132);
    PIC_Barra = new QFrame(this);
    PIC_Barra->setObjectName(QStringLiteral("PIC_Barra"));
    PIC_Barra->setAutoFillBackground(true);
    QPalette pb = PIC_Barra->palette();
    pb.setColor(QPalette::Window, Qt::white);
    PIC_Barra->setPalette(pb);
    // The white line marks the bars' middle: they run from 38 for 132 pixels, so value 128 lies at
    // 38 + 66 = 104, and the line covers 103 and 104.
    PIC_Barra->setGeometry(96, 103, 58, 2);
    LAB_PLUSMINUS = NuovaEtichetta(this, "LAB_PLUSMINUS", QStringLiteral("+0"));
    LAB_PLUSMINUS->setAlignment(Qt::AlignCenter);
    LAB_PLUSMINUS->setGeometry(96, 172, 58, 18);

    CmdChgAxis = NuovoPulsanteCarb(this, "CmdChgAxis");
    CmdChgAxis->setGeometry(8, 196, 144, 28);
    connect(CmdChgAxis, &PulsanteGrafico::Click, this, &FRM_ZEBCarburazione::CmdChgAxis_Click);
    ChkSIM = NuovoPulsanteCarb(this, "ChkSIM");
    ChkSIM->Mode(1);
    ChkSIM->setGeometry(8, 228, 144, 28);
    connect(ChkSIM, &PulsanteGrafico::Click, this, [this] {
        // A click is only armed here, with the state it left; the write is posted by
        // AggiornaCursMappaSmall on a tick that finds the request slot free. With
        // BloccaEventiOpzioni set the change is the refresh following the ECU, and arming it would
        // write the ECU's own value back.
        if (!BloccaEventiOpzioni) EditorMappa::Arma(ChkSIM, ChkSIM->Value());
    });
    lblpercsec = NuovaEtichetta(this, "lblpercsec");
    lblpercsec->setGeometry(10, 266, 140, 18);
    cmbpercsec = new QComboBox(this);
    cmbpercsec->setObjectName(QStringLiteral("cmbpercsec"));
    cmbpercsec->setGeometry(10, 286, 140, 22);
    labmultiplier = NuovaEtichetta(this, "labmultiplier");
    labmultiplier->setGeometry(10, 320, 140, 18);
    cmbmultiplier = new QComboBox(this);
    cmbmultiplier->setObjectName(QStringLiteral("cmbmultiplier"));
    cmbmultiplier->setGeometry(10, 340, 140, 22);
    for (QComboBox* c : {cmbpercsec, cmbmultiplier})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            // The index is kept with the mark, so the write uses the user's choice even if the
            // combo shows something else by the time it is posted.
            if (!BloccaEventiOpzioni) EditorMappa::Arma(c, c->currentIndex());
        });

    GrdSmall = new GrigliaDati(this);
    GrdSmall->setObjectName(QStringLiteral("GrdSmall"));
    GrdSmall->setGeometry(164, 26, 628, 400);
    GrdSmall->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdSmall->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(GrdSmall, &GrigliaDati::Click, this, &FRM_ZEBCarburazione::GrdSmall_Click);
    connect(GrdSmall, &GrigliaDati::KeyUp, this, &FRM_ZEBCarburazione::GrdSmall_KeyUp);
    Lblrpm = NuovaEtichetta(this, "Lblrpm", QStringLiteral("RPM"));
    Lblrpm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lblrpm->setGeometry(700, 6, 88, 18);
    Lblms = NuovaEtichetta(this, "Lblms", QStringLiteral("TInj Benz (ms)"));
    Lblms->setGeometry(164, 434, 120, 20);
    LAB_Tick = NuovaEtichetta(this, "LAB_Tick");
    LAB_Tick->setGeometry(290, 434, 210, 20);
    ChkSpiana = new QCheckBox(this);
    ChkSpiana->setObjectName(QStringLiteral("ChkSpiana"));
    ChkSpiana->setGeometry(506, 434, 130, 20);
    connect(ChkSpiana, &QCheckBox::stateChanged, this, [this] {
        // As for the combos: the refresh sets this box under BloccaEventiOpzioni, because
        // stateChanged is raised by setChecked too.
        if (!BloccaEventiOpzioni) EditorMappa::Arma(ChkSpiana, ChkSpiana->isChecked());
    });
    ChkGradiente = new QCheckBox(this);
    ChkGradiente->setObjectName(QStringLiteral("ChkGradiente"));
    ChkGradiente->setGeometry(640, 434, 152, 20);
    // Unlike stateChanged, clicked is raised by the user's action and not by setChecked, so
    // ticking the box from Form_Load does not select the tab again.
    connect(ChkGradiente, &QCheckBox::clicked, this, &FRM_ZEBCarburazione::ChkGradiente_Click);
    for (QCheckBox* c : {ChkSpiana, ChkGradiente}) c->setPalette(p);

    TxtMat = NuovoPulsanteCarb(this, "TxtMat");
    TxtMat2 = NuovoPulsanteCarb(this, "TxtMat2");
    for (PulsanteGrafico* m : {TxtMat, TxtMat2}) {
        m->hide(); // until the first live point
        m->setFocusPolicy(Qt::NoFocus);
        // The markers lie over grid cells, which must still receive the clicks made on them.
        m->setAttribute(Qt::WA_TransparentForMouseEvents);
        m->BackColor(0xFF);
    }
    // Design geometry of every control, from which each resize scales.
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(this, QString(), Qt::FindDirectChildrenOnly))
        progetto_[w] = {w->geometry(), w->font().pointSizeF()};
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] {
        CaricaAssiInMatrice(GrdSmall, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro);
        CaricaMatriceInGriglia(GrdSmall, ModMain::PaginaMappaK(MTX), 1.0);
        ColoraMatriceGradiente2(GrdSmall);
    });
}

// Can run again on the same form: it puts back the selection state, the option marks and the
// averages before filling the grid.
void FRM_ZEBCarburazione::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    MTX = 0;
    UltimaOperazione = 0;
    BloccaSelPagina = 0;
    BloccaEventiOpzioni = 0;
    // 65535 stands for no ECU value brought in yet. The next refresh tick then finds a difference
    // and selects the combo's entry.
    UltimoMoltiplicatore = UltimaPercSec = 65535;
    Medie = {};
    for (QProgressBar* b : {PROG_BEN, PROG_GAS}) {
        b->setProperty("Tag", QStringLiteral("0"));
        b->setValue(128);
    }
    // The side counts the heading row and column too: 13 cells for the 12 points shown.
    GrdSmall->Cols(CarburazioneMappatura::LatoGrigliaRidotta);
    GrdSmall->Rows(CarburazioneMappatura::LatoGrigliaRidotta);
    QFont f = GrdSmall->font();
    f.setBold(true);
    GrdSmall->setFont(f);
    for (int r = 0; r < GrdSmall->Rows(); ++r)
        for (int c = 0; c < GrdSmall->Cols(); ++c) GrdSmall->CellAlignment(r, c, 4);
    // With 0 the Enter key edits nothing; GrdSmall_KeyUp wants 8, which CambiaTipoGriglia or a
    // click on the grid sets.
    TipoGriglia = 0;
    Ricarica();
    // No undo copy here: a page has nothing to undo until it is edited.
    {
        const QSignalBlocker muto(ChkGradiente);
        ChkGradiente->setChecked(true);
    }
    CaricaLingua();
    // After CaricaLingua, because filling the combos there may change their index and arm them;
    // without this the first tick could post a write nobody chose.
    for (QWidget* c : {static_cast<QWidget*>(cmbpercsec), static_cast<QWidget*>(cmbmultiplier),
                       static_cast<QWidget*>(ChkSIM), static_cast<QWidget*>(ChkSpiana)})
        EditorMappa::ImpostaTag(c, false);
    // Last, since it sizes the columns and rows created above and puts the scaled point sizes back
    // on fonts that CaricaLingua may have changed.
    Form_Resize();
}

void FRM_ZEBCarburazione::Form_Unload() {}

void FRM_ZEBCarburazione::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// Texts are found by their distance from the section's heading line, so voce(12) is the entry 12
// places after "[Frm_Matrix]". The order of the entries in the language list must therefore stay
// as it is.
void FRM_ZEBCarburazione::CaricaLingua() {
    const int16_t i = ModMain::CercaSezione("[Frm_Matrix]");
    auto voce = [i](int n) { return ModMain::VoceLingua(static_cast<int16_t>(i + n)); };
    ChkSIM->Caption(voce(2));
    CmdChgAxis->Caption(voce(6));
    ChkSIM->setToolTip(voce(9));
    CmdResetMap->Caption(voce(12));
    CmdUndo->Caption(voce(13));
    EditorMappa::RiempiSelettori(CMB_SelPage_0, CMB_SelPage_1, i);
    lblpercsec->setText(voce(17));
    labmultiplier->setText(voce(20));
    LAB_Tick->setText(voce(21));
    {
        const QSignalBlocker muto(ChkSpiana);
        ChkSpiana->setText(voce(18));
    }
    ChkGradiente->setText(voce(19));
    // The option lists are rebuilt with the language, which loses the combos' selection;
    // RiempiCmbSwtch arranges for the next tick to restore it.
    RiempiCmbSwtch(ModMain::RigheConfigScale);
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

void FRM_ZEBCarburazione::RiempiCmbSwtch(const std::vector<std::string>& FileArr) {
    EditorMappa::RiempiCmbSwtch(FileArr, {cmbpercsec}, cmbmultiplier, ValoriMoltiplicatore);
    // The new items have no valid selection yet. Forgetting the last ECU values makes the next
    // tick select them again even though the ECU's values did not change.
    UltimoMoltiplicatore = UltimaPercSec = 65535;
}

// The argument is not used: the tab comes from ModMain::PaginaCorrente and the map from MTX, which
// this method does not set. The caller must have brought both up to date.
void FRM_ZEBCarburazione::CambiaTipoGriglia(int32_t) {
    // Each setCurrentIndex below raises CMB_SelPage_Click, which would ask for a tab selection in
    // the middle of this one.
    BloccaSelPagina = -1;
    // The two selectors share one place: the third map shows the one that
    // lists it, the others the two-map selector, so the shown one is never blank.
    if (ModMain::PaginaCorrente == SCHEDA_CARBURAZIONE_2) {
        CMB_SelPage_0->setCurrentIndex(2);
        CMB_SelPage_0->raise();
    } else {
        const int indice = ModMain::PaginaCorrente == SCHEDA_CARBURAZIONE_1 ? 1 : 0;
        // Both selectors get the index, so the hidden one agrees when it is raised later.
        CMB_SelPage_0->setCurrentIndex(indice);
        CMB_SelPage_1->setCurrentIndex(indice);
        CMB_SelPage_1->raise();
    }
    BloccaSelPagina = 0;
    // Editing by Enter is off (0) while the heading row and column are set, and on again (8)
    // before the values are loaded.
    TipoGriglia = 0;
    GrdSmall->FixedRows(1);
    GrdSmall->FixedCols(1);
    TipoGriglia = 8;
    Ricarica();
    // Turns back on what Passo or ReplaceUndo turned off and takes the pressed marks off the
    // buttons.
    AbilitaTasti();
}

void FRM_ZEBCarburazione::CaricaAssiInMatrice(GrigliaDati* griglia, const std::array<uint8_t, ColonnePaginaMappa>&,
                                              const std::array<uint8_t, RighePaginaMappa>&) {
    // The captions always come from the working axes.
    TestiGriglia t = ColoriMappa::LeggiTesti(griglia);
    CarburazioneMappatura::CaricaAssiInMatrice(t, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro);
    // After the captions are written, because it replaces them with no value while the breakpoint
    // vectors are not read.
    EditorMappa::AssiNonLetti(t);
    ColoriMappa::ScriviTesti(griglia, t);
}

void FRM_ZEBCarburazione::ColoraMatriceGradiente2(GrigliaDati* griglia) {
    ColoriMappa::ColoraGradiente(griglia, true, ChkGradiente->isChecked());
}

// Fills a copy of the grid's texts from the page and writes it back in one go. The page itself is
// never changed here.
void FRM_ZEBCarburazione::CaricaMatriceInGriglia(GrigliaDati* griglia, const PaginaMappa& pagina, double fattore) {
    TestiGriglia t = ColoriMappa::LeggiTesti(griglia);
    CarburazioneMappatura::CaricaMatriceInGriglia(t, pagina, fattore);
    // The addresses are compared, not the contents: only ModMain's own page for MTX can be marked
    // as not read. Another page passed in, even one with equal values, is shown as it is.
    if (&pagina == &ModMain::PaginaMappaK(MTX) && MDIFrm::MappaNonLetta(MTX)) EditorMappa::CelleNonLette(t);
    ColoriMappa::ScriviTesti(griglia, t);
}

// The way back from grid to page, used after every edit of the cells. The points that the coarse
// grid does not show are rebuilt here, so the page must not be written to the ECU before this has
// run.
bool FRM_ZEBCarburazione::CaricaGrigliaInMatrice(GrigliaDati* griglia, PaginaMappa& pagina, double fattore) {
    // Bit 0x40 of value 5 in block 15, the same one ChkSpiana shows. It is taken from memory and
    // not from the box, so a tick still waiting to be posted has no effect yet. A value of 0x41
    // gives true and 0x3F false; a missing block reads as 0, so false.
    const bool spiana = (EditorMappa::ValoreBlocco(15, 5) & 0x40) != 0;
    if (CarburazioneMappatura::CaricaGrigliaInMatrice(ColoriMappa::LeggiTesti(griglia), pagina, fattore, spiana))
        return true;
    Piattaforma::MostraMessaggio(QStringLiteral("Error on CaricaGrigliaInMatrice Procedure"), QString());
    return false;
}

void FRM_ZEBCarburazione::SpianaInterpolazionedellaMappa(MatriceInteri& Mat) {
    CarburazioneMappatura::SpianaInterpolazionedellaMappa(Mat);
}

// Changes the selected cells in the grid only. The page keeps its old values until
// CaricaGrigliaInMatrice runs, and a Ricarica before that discards the edit.
void FRM_ZEBCarburazione::ModificaValoriGrigliaLibera(GrigliaDati* Grd, int32_t TpyO, float Value, uint8_t Fact) {
    TestiGriglia t = ColoriMappa::LeggiTesti(Grd);
    MappeOperazioni::ModificaValoriGrigliaLibera(t, ColoriMappa::LeggiSelezione(Grd), TpyO, Value, Fact);
    ColoriMappa::ScriviTesti(Grd, t);
}

void FRM_ZEBCarburazione::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FRM_ZEBCarburazione::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FRM_ZEBCarburazione::Form_Resize() {
    // The flag stops a second entry while sizes are being set, and the size tests keep the ratios
    // below above zero.
    if (inResize_ || isMinimized() || width() <= 0 || height() <= 0) return;
    inResize_ = true;
    // At 1200 x 934 pixels rl is 1.5 and ra is 2.0. Widths and heights scale apart, so the page
    // fills the window without keeping its proportions.
    const double rl = static_cast<double>(width()) / LarghezzaProgetto;
    const double ra = static_cast<double>(height()) / AltezzaProgetto;
    // Fonts follow the width ratio.
    const double rf = rl;
    // Every pass starts from the recorded design rectangle and not from the current one, so
    // rounding does not build up over many resizes.
    for (const auto& [w, progetto] : progetto_) {
        if (w == TxtMat || w == TxtMat2) continue; // placed by the live point
        const QRect& g = progetto.first;
        // The font first: a combo takes the height of the font it will show,
        // not of the one it had at the previous size.
        if (w != GrdSmall) {
            QFont f = w->font();
            // Under 6 points the font is left as it is. A font sized in pixels reports -1 points,
            // which also fails the test and keeps its size.
            const double punti = Conv::ArrotondaPari(progetto.second * rf);
            if (punti >= 6 && f.pointSizeF() != punti) {
                f.setPointSizeF(punti);
                w->setFont(f);
                // The drawn buttons paint with a font of their own.
                if (auto* b = qobject_cast<PulsanteGrafico*>(w)) b->Font(f);
            }
        }
        const bool combo = qobject_cast<QComboBox*>(w) != nullptr;
        // A combo's height follows its font and not the height ratio; the other controls take the
        // scaled height.
        const int altezza = combo ? FontComboRinviato::AltezzaSuggerita(w)
                                  : static_cast<int>(std::lround(g.height() * ra));
        w->setGeometry(static_cast<int>(std::lround(g.x() * rl)), static_cast<int>(std::lround(g.y() * ra)),
                       static_cast<int>(std::lround(g.width() * rl)), altezza);
    }
    SHP_Contorno->setGeometry(0, 0, width(), height());
    // The grid: 13 equal columns and rows filling it.
    GrdSmall->Redraw(false);
    QFont fg = GrdSmall->font();
    // 9 points at the design width, never under 8: a ratio of 2 gives 18, and a ratio of 0.5 still
    // gives 8.
    fg.setPointSizeF(std::max(8.0, Conv::ArrotondaPari(9 * rf)));
    GrdSmall->setFont(fg);
    // ColWidth and RowHeight take twips, hence the factor 15. At the design width of 628 pixels
    // this is (9420 - 180) / 13 = 710.8, so 711 twips a column; 400 pixels of height give 5820 /
    // 13 = 447.7, so 448 a row.
    const int32_t larghezzaCella = static_cast<int32_t>(std::lround((GrdSmall->width() * 15 - 180) / 13.0));
    const int32_t altezzaCella = static_cast<int32_t>(std::lround((GrdSmall->height() * 15 - 180) / 13.0));
    for (int c = 0; c < GrdSmall->Cols(); ++c) GrdSmall->ColWidth(c, larghezzaCella);
    for (int r = 0; r < GrdSmall->Rows(); ++r) GrdSmall->RowHeight(r, altezzaCella);
    // The cells take the width and height less 180 twips: the grid ends at its
    // last column and row instead of showing an empty strip after them.
    {
        // Summed from the pixel sizes the grid really took, since the step from twips to pixels
        // rounds each cell. The shrunken size does not carry over: the next pass sets the grid
        // from its design rectangle first.
        int larghezza = 2 * GrdSmall->frameWidth(), altezza = 2 * GrdSmall->frameWidth();
        for (int c = 0; c < GrdSmall->Cols(); ++c) larghezza += GrdSmall->columnWidth(c);
        for (int r = 0; r < GrdSmall->Rows(); ++r) altezza += GrdSmall->rowHeight(r);
        GrdSmall->resize(larghezza, altezza);
    }
    GrdSmall->Redraw(true);
    // Markers: half a header cell, plus 150 twips.
    const QSize mezzo(GrdSmall->columnWidth(0) / 2 + 10, GrdSmall->rowHeight(0) / 2 + 10);
    for (PulsanteGrafico* m : {TxtMat, TxtMat2}) {
        m->Font(GrdSmall->font());
        m->resize(mezzo);
        // Raised above the grid, which would otherwise cover them. Their position is left to the
        // next live point.
        m->raise();
    }
    inResize_ = false;
}
