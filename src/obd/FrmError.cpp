/*
 * Shows the ECU error list with two option columns, and the service counters beside it, and turns
 * clicks into ECU requests. Form_Load builds the rows from the dictionary, then the refresh
 * methods copy words of the block table into grid and boxes. A click on an option or on the clear
 * button only leaves a mark, which RichiediAggiornamentoErrori posts on a later call when no
 * request is pending. The service controls instead write block 2 at once, or drop the click while
 * a request is pending.
 */
#include "obd/FrmError.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <cmath>

#include "controls/GrigliaDati.h"
#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModMainCaricatori.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "link/ModBlckModifiche.h"
#include "obd/LayoutPagina.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

namespace {

namespace FE = ErroriConversioni;

// Design size of the page in pixels; every place below is at this size.
const QSize ProgettoErrori(1000, 425);
// Item role holding the object name of the picture shown, so PictureCella can tell a cell's state
// without comparing pixels.
constexpr int RuoloPicture = Qt::UserRole + 40;
constexpr int32_t BiancoErr = 0xFFFFFF, GrigioErr = 0xB5B5B5, LillaErr = 0xC0A0A0; // &HBBGGRR
// Widths in thousandths of the grid width. Columns 4 to 6 have width 0 and hold the three state
// texts out of sight; the 290 of column 1 is a minimum, since LarghezzeColonne gives it the
// remaining width.
constexpr int32_t LarghezzeErr[9] = {110, 290, 210, 210, 0, 0, 0, 55, 55};
// In microseconds: at least two seconds pass between two reads of the errors.
constexpr double RitardoLetturaErrUs = 2'000'000;
// Entry numbers in the dictionary: the message shown when errors cannot be cleared, and the text
// of the first service interval item.
constexpr int16_t VoceNonCancellabili = 42, VoceIntervalloSpento = 19;

// A block or word that is not there reads as 0, so the page can be drawn before anything was read:
// errors then show their state 0 text and options show as off.
int32_t ValoreErr(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size()) return 0;
    const auto& v = TabellaBlocchi[blocco].Valori;
    return k < v.size() ? v[k] : 0;
}

// Draws the cell's picture centred instead of at the left.
class DelegatoPictureErr : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opzione, const QModelIndex& indice) const override {
        QStyleOptionViewItem o = opzione;
        initStyleOption(&o, indice);
        const QPixmap img = indice.data(Qt::DecorationRole).value<QPixmap>();
        // The picture is taken out of the option so that the style draws only background,
        // selection and text; otherwise it would appear a second time at the left.
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        o.icon = QIcon();
        QStyle* stile = o.widget ? o.widget->style() : QApplication::style();
        stile->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        if (img.isNull()) return;
        // Keeps two pixels free on each side. In a 40 x 24 cell the 32 x 32 picture is fitted into
        // 36 x 20 and drawn at 20 x 20.
        const QSize s = img.size().scaled(opzione.rect.size() - QSize(4, 4), Qt::KeepAspectRatio);
        const QRect r(opzione.rect.center() - QPoint(s.width() / 2, s.height() / 2), s);
        p->drawPixmap(r, img);
    }
};

// The pictures of the option columns: a lamp for "error on", a square for the second option.
QPixmap DisegnaPictureErr(bool lampada, bool acceso) {
    QPixmap px(32, 32);
    // A new QPixmap has undefined content, so it is cleared before drawing on it.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    if (lampada) {
        p.setBrush(acceso ? QColor(0, 200, 0) : QColor(200, 200, 200));
        p.drawEllipse(QRectF(5, 5, 22, 22));
    } else {
        p.setBrush(acceso ? QColor(0, 90, 220) : QColor(230, 230, 230));
        p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
        if (acceso) {
            p.setPen(QPen(Qt::white, 3));
            p.drawLine(QPointF(10, 16), QPointF(15, 21));
            p.drawLine(QPointF(15, 21), QPointF(22, 11));
        }
    }
    return px;
}

// The labels stay hidden and serve as a store: Immagine copies their pixmap and object name into
// the grid cells, so the names given here are what PictureCella returns.
QLabel* NuovaPictureErr(QWidget* forma, const char* nome, bool lampada, bool acceso) {
    auto* l = new QLabel(forma);
    l->setObjectName(QString::fromLatin1(nome));
    l->setPixmap(DisegnaPictureErr(lampada, acceso));
    l->hide();
    return l;
}

PulsanteGrafico* NuovoPulsanteErr(QWidget* forma, const char* nome) {
    return ModZebPagina::NuovoPulsante(forma, QString::fromLatin1(nome),
                                       {.forma = 3, .senzaGradiente = true, .senzaFocus = true});
}

QLabel* NuovaEtichettaErr(QWidget* forma, const char* nome) {
    auto* l = new QLabel(forma);
    l->setObjectName(QString::fromLatin1(nome));
    l->setStyleSheet(QStringLiteral("color: #E0E0E0; background: transparent;"));
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

QLineEdit* NuovaCasellaErr(QWidget* forma, const char* nome) {
    auto* t = new QLineEdit(forma);
    t->setObjectName(QString::fromLatin1(nome));
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("color: white; background-color: black; border: 1px solid #606060;"));
    return t;
}

void SfondoCasellaErr(QLineEdit* t, bool blu) {
    // The colour is also kept as a property, because the next refresh reads it to choose the other
    // one.
    t->setProperty("SfondoBlu", blu);
    t->setStyleSheet(blu ? QStringLiteral("color: white; background-color: #0000FF; border: 1px solid #606060;")
                         : QStringLiteral("color: white; background-color: black; border: 1px solid #606060;"));
}

} // namespace

FrmError::FrmError(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmError"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    resize(ProgettoErrori);

    SHP_Contorno = new QFrame(this);
    SHP_Contorno->setObjectName(QStringLiteral("SHP_Contorno"));
    // The frame spans nearly the whole page; with this attribute it never takes a click meant for
    // something else.
    SHP_Contorno->setAttribute(Qt::WA_TransparentForMouseEvents);
    LayoutPagina::Colloca(SHP_Contorno, QRect(2, 2, 996, 421));

    GrdErr = new GrigliaDati(this);
    GrdErr->setObjectName(QStringLiteral("GrdErr"));
    // The view does not take ownership of a delegate, so the grid is given as parent to delete
    // both.
    GrdErr->setItemDelegateForColumn(7, new DelegatoPictureErr(GrdErr));
    GrdErr->setItemDelegateForColumn(8, new DelegatoPictureErr(GrdErr));
    // An item view receives its mouse events on the viewport, so a filter on the grid itself would
    // not see the clicks.
    GrdErr->viewport()->installEventFilter(this);
    LayoutPagina::Colloca(GrdErr, QRect(10, 10, 690, 405));

    PctOn = NuovaPictureErr(this, "PctOn", true, true);
    PctOff = NuovaPictureErr(this, "PctOff", true, false);
    PctBackOn = NuovaPictureErr(this, "PctBackOn", false, true);
    PctBackOff = NuovaPictureErr(this, "PctBackOff", false, false);

    CmdErrInjCanc = NuovoPulsanteErr(this, "CmdErrInjCanc");
    LayoutPagina::Colloca(CmdErrInjCanc, QRect(712, 10, 278, 36), 10, true);

    LblTitolo = new QLineEdit(this);
    LblTitolo->setObjectName(QStringLiteral("LblTitolo"));
    LblTitolo->setReadOnly(true);
    LblTitolo->setFrame(false);
    LblTitolo->setAlignment(Qt::AlignCenter);
    LblTitolo->setStyleSheet(QStringLiteral("color: #FFD000; background: black; border: none;"));
    LayoutPagina::Colloca(LblTitolo, QRect(712, 62, 278, 26), 11, true);

    LblTGas = NuovaEtichettaErr(this, "LblTGas");
    LblTPetrol = NuovaEtichettaErr(this, "LblTPetrol");
    LblService = NuovaEtichettaErr(this, "LblService");
    LblToService = NuovaEtichettaErr(this, "LblToService");
    LayoutPagina::Colloca(LblTGas, QRect(712, 94, 278, 22), 8);
    LayoutPagina::Colloca(LblTPetrol, QRect(712, 174, 278, 22), 8);
    LayoutPagina::Colloca(LblService, QRect(712, 254, 278, 22), 8);
    LayoutPagina::Colloca(LblToService, QRect(712, 334, 278, 22), 8);

    TxtTGas = NuovaCasellaErr(this, "TxtTGas");
    TxtTPetrol = NuovaCasellaErr(this, "TxtTPetrol");
    TxtToService = NuovaCasellaErr(this, "TxtToService");
    TxtToService->installEventFilter(this);
    LayoutPagina::Colloca(TxtTGas, QRect(712, 118, 130, 30), 10);
    LayoutPagina::Colloca(TxtTPetrol, QRect(712, 198, 130, 30), 10);
    LayoutPagina::Colloca(TxtToService, QRect(712, 358, 130, 30), 10);

    CmdTGas = NuovoPulsanteErr(this, "CmdTGas");
    CmdTPetrol = NuovoPulsanteErr(this, "CmdTPetrol");
    CmdToService = NuovoPulsanteErr(this, "CmdToService");
    LayoutPagina::Colloca(CmdTGas, QRect(852, 116, 138, 34), 9, true);
    LayoutPagina::Colloca(CmdTPetrol, QRect(852, 196, 138, 34), 9, true);
    LayoutPagina::Colloca(CmdToService, QRect(852, 356, 138, 34), 9, true);
    ModMain::ImpostaTag(CmdTGas, QStringLiteral("SUP"));
    ModMain::ImpostaTag(CmdTPetrol, QStringLiteral("SUP"));

    CmbService = new QComboBox(this);
    CmbService->setObjectName(QStringLiteral("CmbService"));
    ModMain::ImpostaTag(CmbService, QStringLiteral("SUP"));
    LayoutPagina::Colloca(CmbService, QRect(712, 278, 278, 28), 9);
    // This list takes the same rectangle as CmbService, and SelezionaIntervalli keeps both on the
    // same interval. Unlike CmbService it has no SUP tag.
    CmbServiceLOW = new QComboBox(this);
    CmbServiceLOW->setObjectName(QStringLiteral("CmbServiceLOW"));
    LayoutPagina::Colloca(CmbServiceLOW, QRect(712, 278, 278, 28), 9);

    connect(CmdErrInjCanc, &PulsanteGrafico::Click, this, &FrmError::CmdErrInjCanc_Click);
    connect(CmdTGas, &PulsanteGrafico::Click, this, &FrmError::CmdTGas_Click);
    connect(CmdTPetrol, &PulsanteGrafico::Click, this, &FrmError::CmdTPetrol_Click);
    connect(CmdToService, &PulsanteGrafico::Click, this, &FrmError::CmdToService_Click);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // selecting the interval in code does not write it to the ECU.
    connect(CmbService, &QComboBox::activated, this, &FrmError::CmbService_Click);
    connect(CmbServiceLOW, &QComboBox::activated, this, &FrmError::CmbServiceLOW_Click);
    // After a refused change, an offline edit or a read that checked a change
    // the page shows memory's values again, the error list included.
    MDIFrm::RegistraRicarica(this, [this] {
        AggiornaAbilitazioni();
        AggiornaVisualizzazioni(true);
        VisualizzaErrori();
    });
}

// The order matters: the grid needs its nine columns before CaricaLingua fills them, and caricata_
// is set last, so that resize events do no layout on a half-built page. The closing Form_Resize
// makes up for those that were ignored.
void FrmError::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    SHP_Contorno->setStyleSheet(QStringLiteral("border: 2px solid rgb(0, 0, 64); background: transparent;"));
    puntiGriglia_ = 11;
    GrdErr->FontSize(puntiGriglia_);
    GrdErr->Cols(9);
    GrdErr->FixedRows(1);
    GrdErr->FixedCols(1);
    // Marks left from an earlier showing are dropped so that an old click is not posted now, and a
    // next read time of 0 lets the first poll read at once.
    cancellaRichiesta_.Togli();
    opzioneInSospeso_.Togli();
    ultimaRisposta_.clear();
    prossimaLettura_ = 0;
    CaricaLingua();
    RiempiCmbSwtch(ModMain::RigheConfigScale);
    caricata_ = true;
    Form_Resize();
}

// From here on resize events no longer lay out the page, until Form_Load runs again.
void FrmError::Form_Unload() { caricata_ = false; }

void FrmError::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmError::CaricaLingua() {
    // Texts are addressed by their distance from the section heading, so the order of the lines
    // inside [FrmService] and [FrmErrEcu] is part of the contract with the dictionary.
    const int16_t sezioneServizio = ModMain::CercaSezione("[FrmService]");
    LblTitolo->setText(ModMain::VoceLingua(sezioneServizio + 1));
    LblTGas->setText(ModMain::VoceLingua(sezioneServizio + 2));
    LblTPetrol->setText(ModMain::VoceLingua(sezioneServizio + 3));
    LblService->setText(ModMain::VoceLingua(sezioneServizio + 4));
    LblToService->setText(ModMain::VoceLingua(sezioneServizio + 5));
    const QString suggerimento = ModMain::VoceLingua(sezioneServizio + 6);
    for (PulsanteGrafico* b : {CmdTGas, CmdTPetrol, CmdToService}) b->setToolTip(suggerimento);

    // Without a dictionary, or without a valid error section, the grid keeps its present rows and
    // only the service texts set above have changed.
    if (!ModMain::Dizionario) return;
    const auto voci = FE::VociErrori(*ModMain::Dizionario, ModMain::Dizionario->IdLingua());
    if (!voci) return;

    GrdErr->Redraw(false);
    // Row 0 is the heading, so entry k lands in row k and needs k + 1 rows. Starting from 2 drops
    // the rows of the previous language.
    GrdErr->Rows(2);
    voci_.clear();
    for (size_t k = 1; k <= voci->size(); ++k) {
        if (k >= 2) GrdErr->Rows(static_cast<int32_t>(k) + 1);
        // voci_ runs parallel to the grid: the entry of row r is voci_[r - 1], which
        // VisualizzaErrori relies on. Entries without a description are stored too, so that the
        // positions do not shift.
        voci_.push_back(FE::ScomponiVoceErrore((*voci)[k - 1]));
        const auto& v = voci_.back();
        const int32_t r = static_cast<int32_t>(k);
        GrdErr->TextMatrix(r, 1, ModMain::TestoLingua(v.Descrizione));
        // ClearErrori reads the state 0 text back from column 4.
        GrdErr->TextMatrix(r, 4, ModMain::TestoLingua(v.Stato0));
        GrdErr->TextMatrix(r, 5, ModMain::TestoLingua(v.Stato1));
        GrdErr->TextMatrix(r, 6, ModMain::TestoLingua(v.Stato2));
    }
    // With no entries the single empty row goes as well and only the heading is left.
    if (voci->empty()) GrdErr->Rows(1);
    for (int32_t r = 1; r < GrdErr->Rows(); ++r) {
        for (const int32_t c : {1, 0, 7, 8}) GrdErr->CellBackColor(r, c, BiancoErr);
        GrdErr->CellBackColor(r, 2, GrigioErr);
        GrdErr->CellBackColor(r, 3, LillaErr);
        GrdErr->TextMatrix(r, 0, QString::fromStdString(FE::EtichettaErrore(r)));
        // A row without a description is hidden; its number stays its own.
        GrdErr->setRowHidden(r, GrdErr->TextMatrix(r, 1).isEmpty());
    }
    const int16_t s = ModMain::CercaSezione("[FrmErrEcu]");
    GrdErr->TextMatrix(0, 0, QStringLiteral("#"));
    GrdErr->TextMatrix(0, 1, ModMain::VoceLingua(s + 1));
    GrdErr->TextMatrix(0, 2, ModMain::VoceLingua(s + 2));
    GrdErr->TextMatrix(0, 3, ModMain::VoceLingua(s + 3));
    GrdErr->TextMatrix(0, 8, ModMain::VoceLingua(s + 7));
    GrdErr->TextMatrix(0, 7, ModMain::VoceLingua(s + 8));
    CmdErrInjCanc->Caption(ModMain::VoceLingua(s + 4));
    for (PulsanteGrafico* b : {CmdTGas, CmdTPetrol, CmdToService}) b->Caption(ModMain::VoceLingua(s + 9));
    LarghezzeColonne();
    GrdErr->Redraw(true);
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
    // The rebuilt rows have empty state columns: the next refresh draws them
    // whether or not block 4 has changed since.
    ridisegna_ = true;
}

void FrmError::LarghezzeColonne() {
    // One thousandth of the grid width in twips, at 15 twips per pixel. A grid 690 pixels wide
    // gives 10.35, rounded to 10, so column 0 gets 1100 twips.
    const int32_t u = static_cast<int32_t>(Conv::ArrotondaPari(GrdErr->width() * 15.0 / 1000.0));
    for (int32_t c = 0; c < 9 && c < GrdErr->Cols(); ++c) GrdErr->ColWidth(c, LarghezzeErr[c] * u);
    // The description takes the width the other columns leave, less the
    // vertical scroll bar the error list needs.
    if (GrdErr->Cols() < 9) return;
    // Counted in pixels from the widths the columns really got in the loop above, so their
    // rounding is included.
    int32_t libera = GrdErr->width() - 2 * GrdErr->frameWidth() - GrdErr->verticalScrollBar()->sizeHint().width();
    for (int32_t c = 0; c < 9; ++c)
        if (c != 1) libera -= GrdErr->columnWidth(c);
    // Back from pixels to twips; when too little is left, the description keeps 290 u and the grid
    // becomes wider than its view.
    GrdErr->ColWidth(1, ErroriConversioni::LarghezzaDescrizione(libera * 15, u));
}

void FrmError::VisualizzaErrori() {
    const std::string risposta = TabellaBlocchi.size() > 4 ? TabellaBlocchi[4].UltimaRisposta : std::string();
    // The raw answer of block 4 is compared with the one drawn last, so an unchanged answer costs
    // no redraw. ridisegna_ overrides this after the rows were rebuilt.
    if (risposta == ultimaRisposta_ && !ridisegna_) return;
    ridisegna_ = false;
    GrdErr->Redraw(false);
    ultimaRisposta_ = risposta;
    for (int32_t n = 1; n < GrdErr->Rows(); ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        // A row beyond the dictionary entries gets an empty entry, and so mostly empty state
        // texts, instead of an index out of range.
        const FE::VoceErrore voce = i < voci_.size() ? voci_[i] : FE::VoceErrore{};
        GrdErr->TextMatrix(n, 2, ModMain::TestoLingua(FE::TestoStato(n, ValoreErr(4, i), voce)));
        // The second state of a row is 32 words after the first: row 1 uses words 0 and 32, row 21
        // words 20 and 52.
        GrdErr->TextMatrix(n, 3, ModMain::TestoLingua(FE::TestoStato(n, ValoreErr(4, 31 + static_cast<size_t>(n)), voce)));
    }
    GrdErr->Redraw(true);
}

// Changes the display only, by copying each row's state 0 text into both state columns.
// ultimaRisposta_ stays as it is, so VisualizzaErrori draws over this when the answer of block 4
// differs or ridisegna_ is set.
void FrmError::ClearErrori() {
    for (int32_t n = 1; n < GrdErr->Rows(); ++n) {
        GrdErr->TextMatrix(n, 2, GrdErr->TextMatrix(n, 4));
        GrdErr->TextMatrix(n, 3, GrdErr->TextMatrix(n, 4));
    }
}

// Puts the picture and its name into the cell together so that they always agree; a null source
// clears both. A cell without an item is left alone.
void FrmError::Immagine(int32_t riga, int32_t colonna, const QLabel* fonte) {
    QTableWidgetItem* it = GrdErr->item(riga, colonna);
    if (!it) return;
    it->setData(Qt::DecorationRole, fonte ? fonte->pixmap() : QPixmap());
    it->setData(RuoloPicture, fonte ? fonte->objectName() : QString());
}

// Empty when the cell has no item or no picture, as in a hidden row.
QString FrmError::PictureCella(int32_t riga, int32_t colonna) const {
    const QTableWidgetItem* it = GrdErr->item(riga, colonna);
    return it ? it->data(RuoloPicture).toString() : QString();
}

void FrmError::AggiornaAbilitazioni() {
    GrdErr->Redraw(false);
    for (int32_t i = 1; i < GrdErr->Rows(); ++i) {
        // Row i has its option word at 14 + i of block 15, so row 1 reads word 15 and row 21 word
        // 35. Bit 0 selects the lamp and bit 1 the square.
        const int32_t w = ValoreErr(15, static_cast<size_t>(14 + i));
        const bool nascosta = GrdErr->isRowHidden(i);
        Immagine(i, 8, nascosta ? nullptr : (w & 0x01) ? PctOn : PctOff);
        Immagine(i, 7, nascosta ? nullptr : (w & 0x02) ? PctBackOn : PctBackOff);
    }
    GrdErr->Redraw(true);
}

// Only marked here; the request goes out from RichiediAggiornamentoErrori, so a click during
// another request is not lost.
void FrmError::CmdErrInjCanc_Click() { cancellaRichiesta_.Segna(); }

void FrmError::GrdErr_Click(int32_t r, int32_t c) {
    // A click anywhere but on an option cell of a visible row also withdraws an option change that
    // was not posted yet.
    if ((c != 7 && c != 8) || r <= 0 || r >= GrdErr->Rows() || GrdErr->isRowHidden(r)) {
        opzioneInSospeso_.Togli();
        valoreOpzione_ = 0;
        indiceOpzione_ = 0;
        return;
    }
    opzioneInSospeso_.Segna();
    indiceOpzione_ = 14 + r;
    // The new word is computed from the one in memory, not from an earlier click still waiting, so
    // a second click replaces the first. Row 3, column 7, with word 17 equal to 1 stages the value
    // 3.
    valoreOpzione_ = FE::CommutaOpzione(ValoreErr(15, static_cast<size_t>(indiceOpzione_)), c);
}


void FrmError::RichiediAggiornamentoErrori() {
    const double adesso = ModGlobFunct::LeggiMicrosecondi();
    // RichiestaPendente is tested again before each later step, since the read asked for here may
    // have set it; a click then waits for another call.
    if (adesso > prossimaLettura_ && ModMain::RichiestaPendente == 0) {
        ModMain::RichiediOperazione(REQ_READ_ERRORS, false);
        prossimaLettura_ = adesso + RitardoLetturaErrUs;
    }
    // Clearing goes first: while it is marked, a waiting option change is not looked at.
    if (!cancellaRichiesta_.Segnata()) {
        if (opzioneInSospeso_.Segnata() && ModMain::RichiestaPendente == 0)
            opzioneInSospeso_.Posta([&] {
                // The list is replaced, not extended, so this request carries exactly one changed
                // word. The same holds for block 2 in ScriviBlocco2.
                ModBlck::ModificheBlocco15 = {ModificaPendente{valoreOpzione_, indiceOpzione_, 0}};
                ModMain::RichiediOperazione(REQ_WRITE_BLK15, true);
            });
    } else if (ModMain::RichiestaPendente == 0) {
        cancellaRichiesta_.Posta([&] {
            // The clear request needs bit 0 of block 1 word 37, which PuntoMatrice.h gives as
            // MotoreAcceso. Without it the user gets a message and nothing is sent.
            if (ValoreErr(1, 37) & 0x01) {
                ModMain::RichiediOperazione(REQ_CLEAR_ECU_ERRORS, true);
            } else {
                Piattaforma::MostraMessaggio(ModMain::VoceLingua(VoceNonCancellabili),
                                             {},
                                             Piattaforma::IconaMessaggio::Critica, Piattaforma::PulsantiMessaggio::Ok);
            }
        });
    }
}

// ---- Service counters ----

void FrmError::AggiornaVisualizzazioni(bool tutto) {
    // Hours and minutes come from separate words, 3 and 10 for gas, 4 and 11 for petrol. Since
    // minutes carry, 12 hours and 75 minutes show as " 13.15". The box is set only when its text
    // changes.
    const std::string gas = FE::TestoOre(ValoreErr(2, 3), ValoreErr(2, 10));
    if (gas != ultimoGas_) {
        TxtTGas->setText(QString::fromStdString(gas));
        ultimoGas_ = gas;
    }
    const std::string benzina = FE::TestoOre(ValoreErr(2, 4), ValoreErr(2, 11));
    if (benzina != ultimoBenzina_) {
        TxtTPetrol->setText(QString::fromStdString(benzina));
        ultimoBenzina_ = benzina;
    }
    const auto servizio = FE::CalcolaTempoServizio(ValoreErr(2, 9), ValoreErr(2, 7), ValoreErr(2, 10));
    TxtToService->setText(QString::fromStdString(servizio.Testo));
    // Overdue: black and blue in turn on every refresh; otherwise black (a box
    // caught blue when the reminder is switched off does not stay blue).
    SfondoCasellaErr(TxtToService, servizio.Scaduto && !TxtToService->property("SfondoBlu").toBool());
    // A plain refresh leaves the interval lists alone, so it does not undo a selection while the
    // user is working in them.
    if (tutto) {
        SelezionaIntervalli();
        LblTitolo->setFocus();
    }
}

// Items are matched by their exact text, so an item "0500" would not be found for interval 500.
void FrmError::SelezionaIntervallo(QComboBox* lista, int32_t intervallo) {
    std::vector<std::string> voci;
    for (int i = 0; i < lista->count(); ++i) voci.push_back(lista->itemText(i).toStdString());
    // An interval the list does not offer shows no item rather than a wrong one.
    const auto p = FE::PosizioneIntervallo(voci, intervallo);
    lista->setCurrentIndex(p ? *p : -1);
}

void FrmError::SelezionaIntervalli() {
    // While muto_ is set, SceltaIntervallo returns at once, so filling or selecting in code cannot
    // be taken for a choice by the user.
    muto_ = true;
    SelezionaIntervallo(CmbService, ValoreErr(2, 9));
    SelezionaIntervallo(CmbServiceLOW, ValoreErr(2, 9));
    muto_ = false;
}

// Does not check for a running request itself: each caller tests RichiestaPendente first, because
// the list of changes is overwritten here.
void FrmError::ScriviBlocco2(int32_t valore, int32_t indice) {
    ModBlck::ModificheBlocco2 = {ModificaPendente{valore, indice, 0}};
    ModMain::RichiediOperazione(REQ_WRITE_BLK2, true);
}

void FrmError::SceltaIntervallo(QComboBox* lista) {
    if (muto_) return;
    // A pending request is treated like an invalid item, so both end in the branch that selects
    // the stored interval again. Otherwise an item "500" becomes 500 + 32768 = 33268 for word 9.
    const auto valore = ModMain::RichiestaPendente == 0
                            ? FE::ValoreIntervallo(lista->currentIndex(), lista->currentText().toStdString())
                            : std::nullopt;
    // A choice that cannot be written does not stay shown as if it had been.
    if (!valore) {
        SelezionaIntervalli();
        return;
    }
    ScriviBlocco2(*valore, 9);
}

void FrmError::CmbService_Click() { SceltaIntervallo(CmbService); }
void FrmError::CmbServiceLOW_Click() { SceltaIntervallo(CmbServiceLOW); }

// The written word 3 is the one whose hours TxtTGas shows. Unlike the clear button, a click during
// a pending request is dropped and not remembered.
void FrmError::CmdTGas_Click() {
    if (ModMain::RichiestaPendente == 0) ScriviBlocco2(65535, 3);
}
void FrmError::CmdTPetrol_Click() {
    if (ModMain::RichiestaPendente == 0) ScriviBlocco2(65535, 4);
}
void FrmError::CmdToService_Click() {
    // Sends the interval held in memory, not the item selected in the lists, in the form
    // ValoreIntervallo uses: 500 goes out as 33268, and 0 as 32768, the same as reminder off.
    if (ModMain::RichiestaPendente == 0) ScriviBlocco2(ValoreErr(2, 9) + 32768, 9);
}

// Each list is described by two lines, its name in brackets and then its items separated by "|".
// Other lines are skipped, and a name on the last line leaves the list without intervals.
void FrmError::RiempiCmbSwtch(const std::vector<std::string>& righe) {
    const std::string spento = ModMain::TestoVoce(VoceIntervalloSpento);
    for (size_t i = 0; i < righe.size(); ++i) {
        QComboBox* lista = righe[i] == "[CmbService]" ? CmbService : righe[i] == "[CmbServiceLOW]" ? CmbServiceLOW : nullptr;
        if (!lista) continue;
        const std::string seguente = i + 1 < righe.size() ? righe[i + 1] : std::string();
        muto_ = true;
        // The off text is put in front so that it becomes item 0, the position ValoreIntervallo
        // and PosizioneIntervallo reserve for it.
        ModGlobFunct::RiempiComboDaLista(spento + "|" + seguente, lista, 0, ModMain::CharsetCorrente());
        muto_ = false;
    }
}

// ---- Frame ----

void FrmError::Form_Resize() {
    LayoutPagina::Disponi(this, ProgettoErrori);
    const double wr = LayoutPagina::FattoreLarghezza(this, ProgettoErrori);
    // The font grows with the page width but never falls below 11: a factor of 2 gives 22, a
    // factor of 0.8 stays at 11.
    GrdErr->FontSize(std::max(11.0, Conv::ArrotondaPari(puntiGriglia_ * wr)));
    // Comes last because the column widths are computed from the width the grid has just been
    // given.
    LarghezzeColonne();
}

void FrmError::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The constructor already resizes the page, before the grid has its columns; until Form_Load
    // has finished, such events are passed to the base class only.
    if (caricata_) Form_Resize();
}

void FrmError::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

bool FrmError::eventFilter(QObject* oggetto, QEvent* evento) {
    // The position in the event is relative to the viewport, as indexAt expects. A release outside
    // the cells gives an invalid index and is ignored, so it does not withdraw a waiting option
    // change.
    if (oggetto == GrdErr->viewport() && evento->type() == QEvent::MouseButtonRelease) {
        const auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() == Qt::LeftButton) {
            const QModelIndex i = GrdErr->indexAt(m->position().toPoint());
            if (i.isValid()) GrdErr_Click(i.row(), i.column());
        }
    } else if (oggetto == TxtToService && evento->type() == QEvent::FocusIn) {
        // The box is display only, so focus that reaches it is handed to the button beside it.
        CmdToService->setFocus();
    }
    // The events are only observed: the base result lets the grid and the box handle them as
    // usual.
    return QWidget::eventFilter(oggetto, evento);
}
