/*
 * Shows a table from the ECU with its live cell in yellow and two threshold bars, plus editable
 * block 14 values and fuel status and trim labels. Clicks that need the ECU or a file raise a tag
 * of "1" and a mark, and a later call turns them into a request. Timer1_Timer does this for open,
 * reset and save, AggiornamentoMappetta for the row boxes and the list. Both wait until the shared
 * slot RichiestaPendente is free, and a mark dropped meanwhile disarms the command. Form_Load must
 * run before any layout, because Form_Resize returns until caricata_ is set.
 */
#include "obd/FrmMappetta.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <utility>

#include "config/ModMainSalvataggio.h"
#include "controls/GrigliaDati.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "obd/LayoutPagina.h"
#include "obd/ObdConversioni.h"
#include "obd/ObdMappa.h"
#include "platform/Dialoghi.h"

namespace {

namespace OM = ObdMappa;

// Design size in pixels: the rectangles given to Colloca are drawn for this size, and Form_Resize
// passes it to Disponi as the reference. It is also the minimum window size.
const QSize ProgettoMappetta(520, 476);
const QString NessunValoreMappetta = QStringLiteral(" - - ");
// Red is in the low byte, as in the decoding of the bar colour further down: 0x00FFFF is red 255,
// green 255, blue 0.
constexpr int32_t GialloMappetta = 0x00FFFF;
constexpr int16_t VoceMappaNonValida = 68; // after "[Frm_MapObd]"

// A block or index outside the table reads as 0, so callers need no range check. Tests such as
// "value < 1" therefore also treat a block without values as not available.
int32_t ValoreMappetta(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size()) return 0;
    const auto& v = TabellaBlocchi[blocco].Valori;
    return k < v.size() ? v[k] : 0;
}

QLabel* EtichettaMappetta(QWidget* padre, const QString& nome, const QRect& posto) {
    auto* l = new QLabel(padre);
    l->setObjectName(nome);
    LayoutPagina::Colloca(l, posto, 8);
    return l;
}

QPushButton* PulsanteMappetta(QWidget* padre, const char* nome, const QRect& posto) {
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nome));
    LayoutPagina::Colloca(b, posto, 8);
    return b;
}

QString FiltroMappe() {
    return QStringLiteral("Map Files (*.tun *.%1)").arg(QString::fromStdString(ModMain::EstensioneArchivio));
}

} // namespace

// Qt::Window makes this a window of its own even with a parent, which still owns and deletes it.
FrmMappetta::FrmMappetta(QWidget* contenitore) : QWidget(contenitore, Qt::Window) {
    setObjectName(QStringLiteral("FrmMappetta"));
    resize(ProgettoMappetta);
    setMinimumSize(ProgettoMappetta);

    GrdMappetta = new GrigliaDati(this);
    GrdMappetta->setObjectName(QStringLiteral("GrdMappetta"));
    // No scroll bars are needed, as Form_Resize gives the grid exactly the size of its cells.
    GrdMappetta->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdMappetta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The live cell is the grid's current cell: yellow, not the selection colour.
    GrdMappetta->ColoriSelezione(GialloMappetta, 0);
    GrdMappetta->Cols(9);
    GrdMappetta->Rows(16);
    LayoutPagina::Colloca(GrdMappetta, QRect(8, 8, 350, 288), 8);
    PIC_BarraOriz = new QFrame(this);
    PIC_BarraOriz->setObjectName(QStringLiteral("PIC_BarraOriz"));
    PIC_BarraVert = new QFrame(this);
    PIC_BarraVert->setObjectName(QStringLiteral("PIC_BarraVert"));
    for (QFrame* b : {PIC_BarraOriz, PIC_BarraVert}) {
        // The bars lie over the grid, so they must let mouse clicks through to the cells. Their
        // fill comes from the palette's Window colour, set in
        // AggiornaParametriObdMappettaSatellite.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setAutoFillBackground(true);
    }

    // One label and one box for each table row. The grid starts at y 8 and is 288 high for 16
    // rows, 18 each, so the first row under the heading starts at 26. Form_Resize later aligns
    // them to the real row height.
    for (int i = 0; i < OM::Righe; ++i) {
        auto* l = EtichettaMappetta(this, QStringLiteral("LAB_Jumper%1").arg(i), QRect(366, 26 + 18 * i, 58, 18));
        ModMain::ImpostaMembro(l, QStringLiteral("LAB_Jumper"), i);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* t = new QLineEdit(QStringLiteral("1"), this);
        ModMain::ImpostaMembro(t, QStringLiteral("TXT_Jumper"), i);
        LayoutPagina::Colloca(t, QRect(428, 26 + 18 * i, 44, 18), 8);
        ModMain::ImpostaTag(l, QStringLiteral("AUT"));
        ModMain::ImpostaTag(t, QStringLiteral("AUT"));
        LAB_Jumper.push_back(l);
        TXT_Jumper.push_back(t);
    }
    CHK_Jumper = new QCheckBox(QStringLiteral(">"), this);
    CHK_Jumper->setObjectName(QStringLiteral("CHK_Jumper"));
    LayoutPagina::Colloca(CHK_Jumper, QRect(476, 150, 40, 24), 9);
    ModMain::ImpostaTag(CHK_Jumper, QStringLiteral("AUT"));

    LAB_AgenteCorrExp = EtichettaMappetta(this, QStringLiteral("LAB_AgenteCorrExp"), QRect(8, 304, 180, 22));
    CMB_AgenteCorrExp = new QComboBox(this);
    CMB_AgenteCorrExp->setObjectName(QStringLiteral("CMB_AgenteCorrExp"));
    LayoutPagina::Colloca(CMB_AgenteCorrExp, QRect(192, 302, 70, 26), 8);
    ModMain::ImpostaTag(LAB_AgenteCorrExp, QStringLiteral("AUT"));
    ModMain::ImpostaTag(CMB_AgenteCorrExp, QStringLiteral("AUT"));

    CmdMappaOpen = PulsanteMappetta(this, "CmdMappaOpen", QRect(8, 336, 122, 30));
    CmdMappaReset = PulsanteMappetta(this, "CmdMappaReset", QRect(136, 336, 122, 30));
    CmdMappaSave = PulsanteMappetta(this, "CmdMappaSave", QRect(264, 336, 122, 30));
    CmdClipMatrix = PulsanteMappetta(this, "CmdClipMatrix", QRect(392, 336, 120, 30));

    LblStatusB1 = EtichettaMappetta(this, QStringLiteral("LblStatusB1"), QRect(8, 376, 120, 20));
    LblPidVal03_B1 = EtichettaMappetta(this, QStringLiteral("LblPidVal03_B1"), QRect(132, 376, 380, 20));
    LblStatusB2 = EtichettaMappetta(this, QStringLiteral("LblStatusB2"), QRect(8, 398, 120, 20));
    LblPidVal03_B2 = EtichettaMappetta(this, QStringLiteral("LblPidVal03_B2"), QRect(132, 398, 380, 20));
    LblShortTerm = EtichettaMappetta(this, QStringLiteral("LblShortTerm"), QRect(8, 424, 120, 20));
    LblPidVal06 = EtichettaMappetta(this, QStringLiteral("LblPidVal06"), QRect(132, 424, 80, 20));
    LblPidVal08 = EtichettaMappetta(this, QStringLiteral("LblPidVal08"), QRect(220, 424, 80, 20));
    LblLongTerm = EtichettaMappetta(this, QStringLiteral("LblLongTerm"), QRect(8, 446, 120, 20));
    LblPidVal07 = EtichettaMappetta(this, QStringLiteral("LblPidVal07"), QRect(132, 446, 80, 20));
    LblPidVal09 = EtichettaMappetta(this, QStringLiteral("LblPidVal09"), QRect(220, 446, 80, 20));
    LblPidVal03_B1->setText(QStringLiteral("OPEN LOOP/NO CONDITIONS FOR CLOSED-LOOP"));
    LblPidVal03_B2->setText(QStringLiteral("OPEN LOOP/NO CONDITIONS FOR CLOSED-LOOP"));
    LblShortTerm->setText(QStringLiteral("*** Short term trim:"));
    LblLongTerm->setText(QStringLiteral("*** Long term trim:"));
    for (QLabel* l : {LblStatusB1, LblStatusB2, LblPidVal03_B1, LblPidVal03_B2, LblShortTerm, LblLongTerm, LblPidVal06,
                      LblPidVal07, LblPidVal08, LblPidVal09})
        ModMain::ImpostaTag(l, QStringLiteral("SUP"));

    // The timer is created stopped; Form_Load starts it and Form_Unload stops it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &FrmMappetta::Timer1_Timer);
    connect(CHK_Jumper, &QCheckBox::clicked, this, &FrmMappetta::CHK_Jumper_Click);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so filling the
    // list from block 14 does not look like a change.
    connect(CMB_AgenteCorrExp, &QComboBox::activated, this, &FrmMappetta::CMB_AgenteCorrExp_Click);
    connect(CmdClipMatrix, &QPushButton::clicked, this, &FrmMappetta::CmdClipMatrix_Click);
    connect(CmdMappaOpen, &QPushButton::clicked, this, &FrmMappetta::CmdMappaOpen_Click);
    connect(CmdMappaSave, &QPushButton::clicked, this, &FrmMappetta::CmdMappaSave_Click);
    connect(CmdMappaReset, &QPushButton::clicked, this, &FrmMappetta::CmdMappaReset_Click);
}

// The QPointer turns null when the window is deleted, for example along with its parent, and the
// next call then creates a new one instead of returning a dangling pointer.
FrmMappetta* FrmMappetta::Istanza() {
    static QPointer<FrmMappetta> istanza;
    if (!istanza) istanza = new FrmMappetta(ModMain::FinestraPrincipale);
    return istanza;
}

// ---- Lifecycle ----

void FrmMappetta::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    AggiornaLivelliVisualizzazione();
    if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());
    // From here on the tag of these controls is the flag of a waiting click: "1" means to be sent,
    // "0" nothing to do. This must follow CaricaListeLivelli, since it overwrites the "AUT" set by
    // the constructor.
    ModMain::ImpostaTag(CHK_Jumper, QStringLiteral("0"));
    ModMain::ImpostaTag(CMB_AgenteCorrExp, QStringLiteral("0"));
    // Makes the next AggiornamentoMappetta that finds the slot free fill the boxes and the list
    // from block 14.
    AggiornoParametriLenti = true;
    CaricamentoSelezioni = false;
    CaricaLingua();
    for (QWidget* b : std::initializer_list<QWidget*>{CmdMappaOpen, CmdMappaSave, CmdMappaReset})
        ModMain::ImpostaTag(b, QStringLiteral("0"));
    salvataggioInAttesa_.clear();
    fileInAttesa_.clear();
    // Marks left from an earlier showing of the window are withdrawn, so that no old click is
    // posted after a reload.
    for (ModMain::MarcaModifica* m : {&marcaApri_, &marcaAzzera_, &marcaSalva_, &marcaJumper_, &marcaAgente_}) m->Togli();
    // Bit 0x40 of value 33 in block 3 selects the step between rows: the third row is headed 384
    // with the bit set and 192 without. It must be known before Form_Resize writes the headings.
    ModMain::UnitaRpm = (ValoreMappetta(3, 33) & 0x40) ? 128 : 64;
    ColonnaCursore = RigaCursore = 1;
    rigaMarcata_ = colonnaMarcata_ = -1;
    if (ModMain::FinestraPrincipale) setWindowTitle(ModMain::FinestraPrincipale->windowTitle());
    ModMain::MappettaAperta = 1;
    // Zero makes the table read due at once, on the first refresh that finds the slot free.
    ProssimaLetturaTabelle = 0;
    TabellaMostrata.clear();
    for (int r = 0; r < GrdMappetta->Rows(); ++r)
        for (int c = 0; c < GrdMappetta->Cols(); ++c) GrdMappetta->CellAlignment(r, c, 4);
    // While this is true CMB_AgenteCorrExp_Click returns without marking a change.
    CaricamentoSelezioni = true;
    CMB_AgenteCorrExp->clear();
    for (int i = 0; i <= 10; ++i) CMB_AgenteCorrExp->addItem(QString::number(i));
    CaricamentoSelezioni = false;
    if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
    // Must be set before Form_Resize, which otherwise returns without laying out anything.
    caricata_ = true;
    Form_Resize();
    Timer1->start();
}

// Clearing caricata_ also stops the layout for resize events that reach the window after it was
// closed.
void FrmMappetta::Form_Unload() {
    ModMain::MappettaAperta = 0;
    Timer1->stop();
    caricata_ = false;
}

// A lone space differs from the raw table text, an empty one included, so the next refresh writes
// the whole grid again.
void FrmMappetta::Form_Activate() { TabellaMostrata = " "; }

void FrmMappetta::showEvent(QShowEvent* e) {
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. It keeps waiting commands and marks and just has the table redrawn.
    QWidget::showEvent(e);
    // Shown again (the display level hot key hides and shows it): a fresh load.
    if (!e->spontaneous()) Form_Load();
    Form_Activate();
}

void FrmMappetta::closeEvent(QCloseEvent* e) {
    // A file chosen to load, or a name chosen to save under, still waiting
    // for the request slot goes with the window: the technician is told, not
    // left to believe it was done (no box while the program ends).
    const std::string carica = std::exchange(fileInAttesa_, std::string());
    // Both names are moved out of the members, so a second close does not report them again.
    const std::string salva = std::exchange(salvataggioInAttesa_, std::string());
    Form_Unload();
    QWidget::closeEvent(e);
    // The timer is already stopped here, so no tick of this page can post a command while the
    // notices are open.
    if (ModMain::ProgrammaInChiusura()) return;
    if (!carica.empty()) ModMain::MostraVoceEDettagli(VoceCaricamentoNonFatto, QString::fromLocal8Bit(carica.c_str()));
    if (!salva.empty()) ModMain::MostraVoceEDettagli(VoceSalvataggioNonFatto, QString::fromLocal8Bit(salva.c_str()));
}

void FrmMappetta::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FrmMappetta::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FrmMappetta::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmMappetta::CaricaLingua() {
    // m is the position of the section heading and entry n stands at m + n. The member holds m +
    // 1, so other methods subtract 1 first: with m = 100 it holds 101, and entry 68 is found at
    // 101 - 1 + 68 = 168.
    const int16_t m = ModMain::CercaSezione("[Frm_MapObd]");
    PosizioneDizionario = m + 1;
    auto t = [m](int n) { return ModMain::VoceLingua(static_cast<int16_t>(m + n)); };
    LblShortTerm->setText(t(17));
    LblLongTerm->setText(t(18));
    LblStatusB1->setText(t(30));
    LblStatusB2->setText(t(31));
    LAB_AgenteCorrExp->setText(t(50));
    CmdMappaOpen->setText(t(69));
    CmdMappaReset->setText(t(70));
    CmdMappaSave->setText(t(71));
    CmdClipMatrix->setText(t(72));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// Columns are headed 512, 1024, 1536 and so on, rows with multiples of UnitaRpm. The label beside
// each row repeats its heading, so both must be rewritten together when the unit changes.
void FrmMappetta::Intestazioni() {
    GrdMappetta->TextMatrix(0, 0, QStringLiteral("0"));
    for (int k = 1; k <= OM::Colonne; ++k) GrdMappetta->TextMatrix(0, k, QString::number(k * 512));
    for (int k = 1; k <= OM::Righe; ++k) {
        const QString t = QString::number(k * ModMain::UnitaRpm);
        GrdMappetta->TextMatrix(k, 0, t);
        LAB_Jumper[static_cast<size_t>(k - 1)]->setText(t);
    }
}

void FrmMappetta::Form_Resize() {
    // Resize events can arrive before Form_Load has prepared the page.
    if (!caricata_) return;
    // Laid out only from 6600 x 7140 twips on; fonts step with the width.
    const int32_t W = width() * 15;
    // One pixel counts as 15 twips. The minimum window of 520 x 476 gives 7800 x 7140, which just
    // passes this test, so a window of the smallest allowed size is still laid out.
    if (W < 6600 || height() * 15 < 7140) return;
    // For example, 520 pixels are 7800 twips and give 8 points, while 1100 pixels are 16500 and
    // give 10.
    const double punti = W > 19000 ? 12 : W > 17625 ? 11 : W > 15765 ? 10 : 8;
    LayoutPagina::Disponi(this, ProgettoMappetta, punti);
    // Equal rows and columns, the grid exactly their size.
    const int bordo = GrdMappetta->frameWidth();
    // The division drops the remainder, which is why the grid is resized afterwards. With a width
    // of 350 and a frame of 1, each column gets 348 / 9 = 38 pixels and the grid shrinks to 344.
    // The lower limit keeps a column from reaching zero width.
    const int larghezza = std::max(9, (GrdMappetta->width() - 2 * bordo) / 9);
    const int altezza = std::max(16, (GrdMappetta->height() - 2 * bordo) / 16);
    for (int c = 0; c < 9; ++c) GrdMappetta->ColWidth(c, larghezza * 15);
    for (int r = 0; r < 16; ++r) GrdMappetta->RowHeight(r, altezza * 15);
    GrdMappetta->resize(9 * larghezza + 2 * bordo, 16 * altezza + 2 * bordo);
    // Each per-row box beside its grid row.
    for (int i = 0; i < OM::Righe; ++i) {
        // i + 1 skips the heading row. With a frame of 1 and rows of 17 pixels, the first box
        // starts 18 pixels below the top of the grid.
        const int y = GrdMappetta->y() + bordo + altezza * (i + 1);
        LAB_Jumper[static_cast<size_t>(i)]->setGeometry(LAB_Jumper[static_cast<size_t>(i)]->x(), y,
                                                        LAB_Jumper[static_cast<size_t>(i)]->width(), altezza);
        TXT_Jumper[static_cast<size_t>(i)]->setGeometry(TXT_Jumper[static_cast<size_t>(i)]->x(), y,
                                                        TXT_Jumper[static_cast<size_t>(i)]->width(), altezza);
    }
    // Form_Load relies on this call to show the headings for the unit it has just chosen.
    Intestazioni();
    // The old bar geometry belongs to the former cell size; the call below computes it again from
    // the new rows and columns.
    PIC_BarraOriz->resize(0, 0);
    PIC_BarraVert->resize(0, 0);
    AggiornaParametriObdMappettaSatellite();
}

// ---- Table, cursor and labels ----

void FrmMappetta::AggiornaGrigliaMappetta(const std::string& grezzi) {
    // The texts come as one flat list, row after row, and the grid is shifted by one for its
    // headings. With 8 columns, i = 2 and j = 3 take entry 19 and fill grid row 3, column 4.
    const auto testi = OM::TestiTabella(grezzi);
    for (int i = 0; i < OM::Righe; ++i)
        for (int j = 0; j < OM::Colonne; ++j)
            GrdMappetta->TextMatrix(i + 1, j + 1, QString::fromStdString(testi[static_cast<size_t>(i * OM::Colonne + j)]));
}

void FrmMappetta::AggiornaVariabiliMappettaSatellite() {
    const double adesso = ModGlobFunct::LeggiMicrosecondi();
    // Asks for the tables at most every 2 seconds. If the slot is taken the due time is left as it
    // is, so the request is tried again on the next call instead of being skipped for a whole
    // period.
    if (adesso > ProssimaLetturaTabelle && ModMain::RichiestaPendente == 0) {
        ModMain::RichiediOperazione(REQ_READ_ACQ_TABLES, false);
        ProssimaLetturaTabelle = adesso + 2'000'000;
    }
    const auto colonna = ObdConversioni::IndiceRpmMappaObd(ValoreMappetta(1, 37), ValoreMappetta(1, 32),
                                                           ValoreMappetta(1, 50), ModMain::AsseRpmLetto());
    RigaCursore = ObdConversioni::IndiceCaricoMappaObd(ValoreMappetta(1, 48), ModMain::UnitaRpm);
    // The yellow is removed once, on the change to hidden. When the column is known again, the
    // other branch repaints even if the position is the same, because the cell has lost its
    // colour.
    if (!colonna) {
        // The live column stands on an rpm axis this connection did not read: no live cell.
        if (!CursoreNascosto) GrdMappetta->CellBackColor(0);
        CursoreNascosto = true;
    } else if (const bool nascosto = std::exchange(CursoreNascosto, false); nascosto ||
               GrdMappetta->Row() != RigaCursore + 1 || GrdMappetta->Col() != *colonna + 1) {
        ColonnaCursore = *colonna;
        // The old cell must be cleared before Row and Col move, since until then they still point
        // to it. Cursor indexes start at 0 and grid cells at 1, after the headings.
        GrdMappetta->CellBackColor(GrdMappetta->Row(), GrdMappetta->Col(), 0);
        GrdMappetta->Row(RigaCursore + 1);
        GrdMappetta->Col(ColonnaCursore + 1);
        GrdMappetta->CellBackColor(RigaCursore + 1, ColonnaCursore + 1, GialloMappetta);
    }
    // The cells are rewritten just when the raw text has changed, not on each refresh.
    if (ModBlck::DatiGrezzi20 != TabellaMostrata) {
        TabellaMostrata = ModBlck::DatiGrezzi20;
        AggiornaGrigliaMappetta(TabellaMostrata);
    }
    AggiornaParametriObdMappettaSatellite();
}

void FrmMappetta::AggiornaParametriObdMappettaSatellite() {
    // Entry 11 gives the row of the horizontal bar, entry 5 the column of the vertical one. This
    // method runs on each refresh and after each layout, so colour, geometry and visibility are
    // set just when they differ.
    const uint8_t r = ModMain::MatSoglieModificata[11], c = ModMain::MatSoglieModificata[5];
    const int32_t colore = OM::ColoreBarre(r, c);
    // Converts a colour with red in the low byte: 0x0000FF gives pure red.
    const QColor qc(colore & 0xFF, (colore >> 8) & 0xFF, (colore >> 16) & 0xFF);
    if (PIC_BarraOriz->palette().color(QPalette::Window) != qc) {
        for (QFrame* b : {PIC_BarraOriz, PIC_BarraVert}) {
            QPalette p = b->palette();
            p.setColor(QPalette::Window, qc);
            b->setPalette(p);
        }
    }
    const int bordo = GrdMappetta->frameWidth();
    const int sinistra = GrdMappetta->x() + bordo, alto = GrdMappetta->y() + bordo;
    // Thresholds beyond the table are held at its last row and column, so that the bars stay on
    // the grid.
    const int righe = std::min<int>(r, OM::Righe), colonne = std::min<int>(c, OM::Colonne);
    // The bar lies on the lower edge of the threshold row. With rows of 17 pixels and threshold 4
    // it is at 17 * 5 - 1 = 84 below the top; threshold 0 puts it under the heading. Using row 0
    // as the measure relies on Form_Resize making all rows equal.
    const int y = alto + GrdMappetta->rowHeight(0) * (righe + 1) - 1;
    const int x = sinistra + GrdMappetta->columnWidth(0) * (colonne + 1) - 1;
    // The horizontal bar runs from the left edge to x and the vertical one from the top to y, so
    // they meet in a corner and enclose the cells up to both thresholds.
    const QRect oriz(sinistra, y, x - sinistra, 3), vert(x, alto, 3, y - alto);
    if (PIC_BarraOriz->geometry() != oriz) PIC_BarraOriz->setGeometry(oriz);
    if (PIC_BarraVert->geometry() != vert) PIC_BarraVert->setGeometry(vert);
    // The bars stand on the thresholds of the table: none while it is not read.
    const bool letta = !ModMain::NonLette.Soglie;
    // isHidden tells whether the bar itself was hidden, even while the window is not on screen;
    // isVisible would then be false in both cases.
    for (QFrame* b : {PIC_BarraOriz, PIC_BarraVert})
        if (b->isHidden() == letta) b->setVisible(letta);
    PIC_BarraOriz->raise();
    PIC_BarraVert->raise();

    QLabel* const valori[] = {LblPidVal03_B1, LblPidVal03_B2, LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09};
    // With the first value of block 12 below 1, none of the six labels has data and all show the
    // dashes.
    if (ValoreMappetta(12, 0) < 1) {
        for (QLabel* l : valori) l->setText(NessunValoreMappetta);
        return;
    }
    // With bit 0x04 of value 2 in block 2 clear, status and trims show dashes even if block 12 has
    // values.
    const bool spento = (ValoreMappetta(2, 2) & 0x04) == 0;
    const int16_t m = static_cast<int16_t>(PosizioneDizionario - 1);
    // Both status labels depend on the same availability value, 18; their contents come from
    // values 26 and 27.
    for (auto [l, v] : {std::pair{LblPidVal03_B1, ValoreMappetta(12, 26)}, std::pair{LblPidVal03_B2, ValoreMappetta(12, 27)}}) {
        if (ValoreMappetta(12, 18) < 1 || spento) {
            l->setText(NessunValoreMappetta);
            l->setToolTip({});
            continue;
        }
        const auto off = ObdConversioni::OffsetStatoCarburante(0, v);
        const QString t = ModMain::VoceLingua(static_cast<int16_t>(m + *off));
        l->setText(t);
        l->setToolTip(t);
    }
    // Just the first character of the setting is used, and a point stands in when it is empty.
    const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
    // pid is the index of the availability value in block 12, valore that of the number to show:
    // LblPidVal07 is filled from value 34 when value 20 is at least 1.
    struct Trim {
        QLabel* l;
        size_t pid, valore;
    } const trim[] = {{LblPidVal06, 19, 30}, {LblPidVal07, 20, 34}, {LblPidVal08, 21, 38}, {LblPidVal09, 22, 42}};
    for (const auto& x2 : trim) {
        if (ValoreMappetta(12, x2.pid) < 1 || spento) {
            x2.l->setText(NessunValoreMappetta);
            x2.l->setToolTip({});
        } else {
            x2.l->setText(QString::fromStdString(ObdConversioni::TestoTrim(ValoreMappetta(12, x2.valore), sep)));
        }
    }
}

// ---- Block 14 ----

void FrmMappetta::AggiornamentoMappetta() {
    if (ModMain::RichiestaPendente != 0) return;
    // Runs after a load and after each write posted below, once the slot is free again, so the
    // controls show what block 14 holds and not what was typed. It returns without sending; a
    // waiting click is served by a later call.
    if (AggiornoParametriLenti) {
        AggiornoParametriLenti = false;
        CaricamentoSelezioni = true;
        for (int i = 0; i < OM::Righe; ++i)
            TXT_Jumper[static_cast<size_t>(i)]->setText(QString::number(ValoreMappetta(14, static_cast<size_t>(30 + i))));
        // The items rise from 0 to 10 and the first one not below the value is chosen: 7 selects
        // "7". A value of 12 matches none and leaves the list without a selection.
        CMB_AgenteCorrExp->setCurrentIndex(-1);
        const int32_t agente = ValoreMappetta(14, 1);
        for (int i = 0; i < CMB_AgenteCorrExp->count(); ++i)
            if (CMB_AgenteCorrExp->itemText(i).toInt() >= agente) {
                CMB_AgenteCorrExp->setCurrentIndex(i);
                break;
            }
        CaricamentoSelezioni = false;
        return;
    }
    // A control whose mark a connect to other data dropped is disarmed.
    if (ModMain::LeggiTag(CHK_Jumper) == QStringLiteral("1") && !marcaJumper_.Segnata()) {
        ModMain::ImpostaTag(CHK_Jumper, QStringLiteral("0"));
        CHK_Jumper->setChecked(false);
        CHK_Jumper->setEnabled(true);
    }
    if (!marcaAgente_.Segnata()) ModMain::ImpostaTag(CMB_AgenteCorrExp, QStringLiteral("0"));
    // One of the two changes is posted per call; if both wait, the list keeps its tag until the
    // slot is free again. The tag is lowered first, so each click is served once.
    if (ModMain::LeggiTag(CHK_Jumper) == QStringLiteral("1")) {
        ModMain::ImpostaTag(CHK_Jumper, QStringLiteral("0"));
        std::vector<std::string> testi;
        for (auto* t : TXT_Jumper) testi.push_back(t->text().toStdString());
        // A box that is not a whole number refuses the whole send.
        if (const auto valori = OM::ValoriJumper(testi)) {
            // The function captures valori by reference, so Posta has to run it before this block
            // ends.
            marcaJumper_.Posta([&] {
                // Emptied first, so the write carries just this set. The box of row i goes to
                // index 30 + i, the same place it is loaded from.
                ModBlck::ModificheBlocco14.clear();
                for (int i = 0; i < OM::Righe; ++i)
                    ModBlck::ModificheBlocco14.push_back({(*valori)[static_cast<size_t>(i)], 30 + i, 0});
                ModMain::RichiediOperazione(REQ_WRITE_BLK14, true);
            });
        } else {
            // Nothing was posted, so the mark is withdrawn; a new click is needed after the text
            // has been corrected.
            marcaJumper_.Togli();
            ModMain::MostraVoce(2);
        }
        // The check box works as a send button: it is released and enabled again whether the
        // values were posted or refused.
        CHK_Jumper->setChecked(false);
        CHK_Jumper->setEnabled(true);
    } else if (ModMain::LeggiTag(CMB_AgenteCorrExp) == QStringLiteral("1")) {
        ModMain::ImpostaTag(CMB_AgenteCorrExp, QStringLiteral("0"));
        if (CMB_AgenteCorrExp->currentIndex() >= 0)
            marcaAgente_.Posta([&] {
                // Replaces the whole list of changes with a single one, for index 1.
                ModBlck::ModificheBlocco14 = {{CMB_AgenteCorrExp->currentText().toInt(), 1, 0}};
                ModMain::RichiediOperazione(REQ_WRITE_BLK14, true);
            });
        else
            marcaAgente_.Togli();
    }
    // A posted write makes the controls reload from block 14 once the slot is free.
    if (ModMain::RichiestaPendente != 0) AggiornoParametriLenti = true;
}

// Disabling the box prevents a second click until AggiornamentoMappetta has dealt with this one.
void FrmMappetta::CHK_Jumper_Click() {
    if (!CHK_Jumper->isEnabled()) return;
    ModMain::ImpostaTag(CHK_Jumper, QStringLiteral("1"));
    marcaJumper_.Segna();
    CHK_Jumper->setEnabled(false);
}

void FrmMappetta::CMB_AgenteCorrExp_Click() {
    if (CaricamentoSelezioni) return;
    ModMain::ImpostaTag(CMB_AgenteCorrExp, QStringLiteral("1"));
    marcaAgente_.Segna();
}

// Takes the texts from the grid, headings included, so the clipboard matches what is on screen
// even if newer data has arrived.
void FrmMappetta::CmdClipMatrix_Click() {
    std::vector<std::string> colonne, righe, celle;
    for (int j = 1; j <= OM::Colonne; ++j) colonne.push_back(GrdMappetta->TextMatrix(0, j).toStdString());
    for (int i = 1; i <= OM::Righe; ++i) {
        righe.push_back(GrdMappetta->TextMatrix(i, 0).toStdString());
        for (int j = 1; j <= OM::Colonne; ++j) celle.push_back(GrdMappetta->TextMatrix(i, j).toStdString());
    }
    // The starting cell is set before the opposite corner, so the selection covers the table body
    // without its headings.
    GrdMappetta->Row(1);
    GrdMappetta->Col(1);
    GrdMappetta->RowSel(OM::Righe);
    GrdMappetta->ColSel(OM::Colonne);
    Piattaforma::ImpostaAppunti(QString::fromStdString(OM::TestoAppunti(colonne, righe, celle)));
}

// ---- File commands ----

void FrmMappetta::CmdMappaOpen_Click() {
    // The dialog is not opened here: Timer1_Timer finds the tag when the slot is free and calls
    // ApriFile. Save and reset work the same way.
    ModMain::ImpostaTag(CmdMappaOpen, QStringLiteral("1"));
    marcaApri_.Segna();
}
void FrmMappetta::CmdMappaSave_Click() {
    ModMain::ImpostaTag(CmdMappaSave, QStringLiteral("1"));
    marcaSalva_.Segna();
}
void FrmMappetta::CmdMappaReset_Click() {
    ModMain::ImpostaTag(CmdMappaReset, QStringLiteral("1"));
    marcaAzzera_.Segna();
}


// The slot also counts as free when it holds this page's own placeholder, which Timer1_Timer sets
// before it calls the command methods.
bool FrmMappetta::SlotLibero() const {
    return ModMain::RichiestaPendente == 0 || ModMain::RichiestaPendente == REQ_MAP_DIALOG_BUSY;
}

void FrmMappetta::Timer1_Timer() {
    // The dialog's own press is still being answered: nothing to ask again.
    if (dialogoAperto_) return;
    // A command whose mark a connect to other data dropped is disarmed.
    if (!marcaApri_.Segnata()) {
        ModMain::ImpostaTag(CmdMappaOpen, QStringLiteral("0"));
        fileInAttesa_.clear();
    }
    if (!marcaAzzera_.Segnata()) ModMain::ImpostaTag(CmdMappaReset, QStringLiteral("0"));
    if (!marcaSalva_.Segnata()) {
        ModMain::ImpostaTag(CmdMappaSave, QStringLiteral("0"));
        salvataggioInAttesa_.clear();
    }
    // A placeholder still in the slot is removed and the work waits for the next tick, 250 ms
    // later. Any other request is left alone and the commands stay armed.
    auto& slot = ModMain::RichiestaPendente;
    if (slot != 0) {
        if (slot == REQ_MAP_DIALOG_BUSY) slot.Svuota();
        return;
    }
    // Taken for this page's own steps: a mark that carries no change.
    slot.Imposta(REQ_MAP_DIALOG_BUSY, ModMain::GenerazioneNessuna);
    auto pendente = [](const QWidget* b) { return ModMain::LeggiTag(b) == QStringLiteral("1"); };
    // One command is served per tick, in the order open, reset, save; the others keep their tags.
    // Save is also tested by its waiting name, because SalvaFile lowers the tag before it shows
    // the dialog.
    if (pendente(CmdMappaOpen)) ApriFile();
    else if (pendente(CmdMappaReset)) AzzeraTabelle();
    else if (pendente(CmdMappaSave) || !salvataggioInAttesa_.empty()) SalvaFile();
    // If a command posted its request, the slot now holds that and must be kept; just the unused
    // placeholder is removed.
    if (slot == REQ_MAP_DIALOG_BUSY) slot.Svuota();
}

void FrmMappetta::ApriFile() {
    // A file chosen on an earlier tick whose request found the slot taken is not asked again.
    if (fileInAttesa_.empty()) {
        ModMain::PercorsoCaricamento.clear();
        // The dialog runs its own event loop, in which Timer1 goes on firing. The flag makes those
        // ticks return, so they neither open a second dialog nor remove the placeholder.
        dialogoAperto_ = true;
        const auto nome = Piattaforma::ScegliFileDaAprire(QString(), QString::fromStdString(ModMain::CartellaArchivio),
                                                          FiltroMappe());
        dialogoAperto_ = false;
        if (DopoDialogo) DopoDialogo();
        // A cancelled dialog gives an empty path, which disarms the command in the test below.
        const std::string percorso = nome ? nome->toStdString() : std::string();
        // A connect to other data while the dialog stood dropped the mark and
        // told it (or reloaded the window): the file chosen is loaded nowhere.
        if (percorso.empty() || !ModGlobFunct::EsisteFile(percorso) || !marcaApri_.Segnata()) {
            ModMain::ImpostaTag(CmdMappaOpen, QStringLiteral("0"));
            marcaApri_.Togli();
            return;
        }
        // A "[TRisult]" line that is not a whole result table sends nothing.
        const auto righe = ModBlck::LeggiFileTesto(percorso);
        // A file that cannot be read is checked as an empty list of lines. A file without the
        // "[TRisult]" line is not refused here; the refusal needs the line to be present and not
        // valid.
        const auto verifica = OM::VerificaFileMappa(righe ? *righe : std::vector<std::string>{});
        if (verifica.Trovata && !verifica.Valida) {
            ModMain::ImpostaTag(CmdMappaOpen, QStringLiteral("0"));
            marcaApri_.Togli();
            Piattaforma::MostraMessaggio(ModMain::VoceLingua(static_cast<int16_t>(PosizioneDizionario - 1 + VoceMappaNonValida)), {});
            return;
        }
        // Kept in a member so that a later tick can go on from here without a new dialog; the tag
        // stays "1" until the request is posted.
        fileInAttesa_ = percorso;
    }
    // The dialog let timers run: post only into the slot this timer holds.
    if (!SlotLibero()) return;
    ModMain::ImpostaTag(CmdMappaOpen, QStringLiteral("0"));
    // The posted request carries no path, so the path must be in place before it.
    ModMain::PercorsoCaricamento = fileInAttesa_;
    fileInAttesa_.clear();
    marcaApri_.Posta([] { ModMain::ImpostaRichiesta(REQ_LOAD_RESULT_TABLE); });
    MDIFrm::Interfaccia().FrmUpdate_AvviaTimer();
}

void FrmMappetta::AzzeraTabelle() {
    // With the slot taken the tag stays "1", and a later tick tries again.
    if (!SlotLibero()) return;
    ModMain::ImpostaTag(CmdMappaReset, QStringLiteral("0"));
    marcaAzzera_.Posta([] { ModMain::ImpostaRichiesta(REQ_RESET_GAS_ACQ); });
    MDIFrm::Interfaccia().FrmUpdate_AvviaTimer();
}

void FrmMappetta::SalvaFile() {
    if (salvataggioInAttesa_.empty()) {
        // Lowered before the dialog, unlike in ApriFile: from here on the name in
        // salvataggioInAttesa_ is what keeps the save pending, and a cancelled dialog leaves
        // nothing armed.
        ModMain::ImpostaTag(CmdMappaSave, QStringLiteral("0"));
        dialogoAperto_ = true;
        const auto nome = Piattaforma::ScegliFileDaSalvare(QString(), QString::fromStdString(ModMain::CartellaArchivio),
                                                           FiltroMappe());
        dialogoAperto_ = false;
        if (DopoDialogo) DopoDialogo();
        // A connect to other data while the dialog stood dropped the mark and
        // told it (or reloaded the window): nothing is saved under the name.
        if (!nome || nome->isEmpty() || !marcaSalva_.Segnata()) {
            marcaSalva_.Togli();
            return;
        }
        salvataggioInAttesa_ = nome->toStdString();
    }
    // A request posted while the dialog was open keeps the save waiting.
    if (!SlotLibero()) return;
    // The placeholder is removed first, so that RichiediSalvataggio starts from an empty slot.
    if (ModMain::RichiestaPendente == REQ_MAP_DIALOG_BUSY) ModMain::RichiestaPendente.Svuota();
    // Emptying the member ends the wait; otherwise the next free tick would save again under the
    // same name.
    const std::string percorso = std::exchange(salvataggioInAttesa_, std::string());
    marcaSalva_.Posta([&] { ModMain::RichiediSalvataggio(percorso, false); });
    const std::string voce0 = ModMain::TestoVoce(0);
    // The title is built from entry 0, the program version, the bracketed entry 47 when offline,
    // and the configuration name after five spaces.
    std::string titolo = voce0 + ModMain::VersioneProgramma;
    const bool offline = ModMain::StatoConnessione == STATO_OFFLINE;
    if (offline) titolo += " - [" + ModMain::TestoVoce(47) + "] ";
    MDIFrm::Interfaccia().ImpostaTitolo(titolo + "     " + ModMain::NomeConfigurazione);
    // Offline the engine saves nothing for request 8: the configuration in memory is saved here.
    if (offline) ModMain::SalvaConfigurazioneSuFile(percorso);
}
