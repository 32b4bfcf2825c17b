/*
 * Runs a table whose cell looks, current cell and selection are its own state, with the Qt table
 * underneath as storage and display. Colours and alignments sit in one row-by-row vector that
 * follows the model's insertions and removals, and are copied to the table items when they change.
 * A move by program, mouse or key updates Row_, Col_, RowSel_ and ColSel_ first, and
 * MostraSelezione then copies them to the view. Changes of the row or column count must reach the
 * looks and the size flags before PreparaCelle runs, since it indexes both. Sizes come in and go
 * out in twips, 15 to a pixel.
 */
#include "controls/GrigliaDati.h"

#include <cmath>

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>

#include "controls/PulsanteGraficoColori.h"
#include "engine/ModMainTasti.h"
#include "platform/Caratteri.h"

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int ColoreFisso = 15;                     // system colour: button face
constexpr int32_t ColoreNormale = 0xFFFFFF;

// Codes 0 to 8 are three horizontal positions times three vertical ones: 7 gives 7 / 3 = 2, right,
// and 7 % 3 = 1, centred vertically. Any other code goes by the text: a number to the right, the
// rest, empty text included, to the left. The number test follows the C locale, so "1.5" counts
// and "1,5" does not.
Qt::Alignment AllineamentoQt(int32_t codice, const QString& testo) {
    Qt::Alignment verticale = Qt::AlignVCenter;
    Qt::Alignment orizzontale = Qt::AlignLeft;
    if (codice >= 0 && codice <= 8) {
        const int o = codice / 3, v = codice % 3;
        orizzontale = o == 0 ? Qt::AlignLeft : (o == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        verticale = v == 0 ? Qt::AlignTop : (v == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    } else {
        bool numero = false;
        testo.trimmed().toDouble(&numero);
        orizzontale = numero ? Qt::AlignRight : Qt::AlignLeft;
    }
    return orizzontale | verticale;
}

// Cells drawn without the focus frame: the current cell shows exactly the
// colours its page gives it.
class DelegatoSenzaCornice : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        o->state &= ~QStyle::State_HasFocus;
    }
};

int Pixel(int32_t twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel)); }

} // namespace

GrigliaDati::GrigliaDati(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection is the grid's own (Row, Col to RowSel, ColSel); the view
    // only shows it.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Set while the grid is still empty: the font change runs AggiornaDimensioni, which reads a
    // size flag for each row and column, and those flags do not exist yet.
    setFont(Piattaforma::CreaFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Connected before the first rows and columns are added, so that the looks grow with them;
    // otherwise PreparaCelle would ask for entries that are not there.
    SeguiModello();
    setRowCount(2);
    setColumnCount(2);
    PreparaCelle();
    MostraSelezione();
}

// The cells' looks go before the model, which the base class frees: none of
// its changes may reach them on the way.
GrigliaDati::~GrigliaDati() { disconnect(model(), nullptr, this, nullptr); }

bool GrigliaDati::Valida(int32_t r, int32_t c) const { return r >= 0 && c >= 0 && r < rowCount() && c < columnCount(); }

// The gate for reading and writing cells: outside the grid it gives nullptr, on which the getters
// return a default and the setters do nothing.
QTableWidgetItem* GrigliaDati::Cella(int32_t r, int32_t c) const { return Valida(r, c) ? item(r, c) : nullptr; }

// Can be called again at any time: it fills empty places, restyles cells that changed between
// fixed and movable, and leaves the others alone. The flags are resized first because
// AggiornaDimensioni, at the end, reads them by row and column.
void GrigliaDati::PreparaCelle() {
    LarghezzaFissata_.resize(static_cast<size_t>(columnCount()), false);
    AltezzaFissata_.resize(static_cast<size_t>(rowCount()), false);
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (QTableWidgetItem* it = item(r, c)) {
                // A cell already in the grid is up to date unless it changed
                // between fixed and movable (its flags tell which it shows).
                const bool fissa = CellaFissa(r, c);
                if (fissa == !(it->flags() & Qt::ItemIsSelectable)) continue;
                ApplicaAspetto(*it, fissa, Aspetto(r, c));
                continue;
            }
            // A new cell takes its looks before it joins the grid, so that
            // filling a large grid sends no change per cell.
            auto* it = new QTableWidgetItem;
            ApplicaAspetto(*it, CellaFissa(r, c), Aspetto(r, c));
            setItem(r, c, it);
        }
    }
    AggiornaDimensioni();
}

// With one fixed row and one fixed column, (0, 5) and (5, 0) are fixed and (1, 1) is the first
// movable cell.
bool GrigliaDati::CellaFissa(int32_t r, int32_t c) const { return r < FixedRows_ || c < FixedCols_; }

void GrigliaDati::AggiornaCella(int32_t r, int32_t c) {
    if (QTableWidgetItem* it = Cella(r, c)) ApplicaAspetto(*it, CellaFissa(r, c), Aspetto(r, c));
}

// Listening to the model catches every insertion and removal, also those not made through Rows or
// Cols. The signals give an inclusive range, so 2 to 4 means three rows.
void GrigliaDati::SeguiModello() {
    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int prima, int ultima) { CambiaRighe(prima, ultima - prima + 1, true); });
    connect(m, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int prima, int ultima) { CambiaRighe(prima, ultima - prima + 1, false); });
    connect(m, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int prima, int ultima) { CambiaColonne(prima, ultima - prima + 1, true); });
    connect(m, &QAbstractItemModel::columnsRemoved, this,
            [this](const QModelIndex&, int prima, int ultima) { CambiaColonne(prima, ultima - prima + 1, false); });
}

// Rows lie one after the other, so a change of rows is one block: with 4 columns, inserting 2 rows
// at row 3 puts 8 default entries at index 12. The stored counts are used because the model
// already reports the new ones.
void GrigliaDati::CambiaRighe(int32_t prima, int32_t quante, bool inserite) {
    const auto inizio = aspetti_.begin() + static_cast<ptrdiff_t>(prima) * colonneAspetti_;
    const auto n = static_cast<ptrdiff_t>(quante) * colonneAspetti_;
    if (inserite) aspetti_.insert(inizio, static_cast<size_t>(n), AspettoCella{});
    else aspetti_.erase(inizio, inizio + n);
    righeAspetti_ += inserite ? quante : -quante;
}

// The row length changes, so every entry moves and the vector is rebuilt; inserted columns keep
// default looks. Removing column 1 of 3 takes the entry of row 1, column 2 from index 1 * 3 + 2 =
// 5 to 1 * 2 + 1 = 3.
void GrigliaDati::CambiaColonne(int32_t prima, int32_t quante, bool inserite) {
    const int32_t colonne = colonneAspetti_ + (inserite ? quante : -quante);
    std::vector<AspettoCella> nuovi(static_cast<size_t>(righeAspetti_) * static_cast<size_t>(colonne));
    for (int32_t r = 0; r < righeAspetti_; ++r)
        for (int32_t c = 0; c < colonneAspetti_; ++c) {
            if (!inserite && c >= prima && c < prima + quante) continue;
            const int32_t dove = c < prima ? c : (inserite ? c + quante : c - quante);
            nuovi[static_cast<size_t>(r * colonne + dove)] = aspetti_[static_cast<size_t>(r * colonneAspetti_ + c)];
        }
    aspetti_ = std::move(nuovi);
    colonneAspetti_ = colonne;
}

// A background of 0 means none was set: a fixed cell then gets the button face colour and a
// movable one white. The text must already be in the item, since the alignment may depend on it.
void GrigliaDati::ApplicaAspetto(QTableWidgetItem& it, bool fissa, const AspettoCella& a) {
    const int32_t sfondo = a.sfondo;
    const int32_t testo = a.testo;
    // Only what differs is set: every change of a cell in the grid is a
    // model change that the view handles.
    const QBrush fondo(
        Pulsante::ColoreQt(sfondo != 0 ? sfondo : (fissa ? Pulsante::ColoreSistema(ColoreFisso) : ColoreNormale)));
    if (it.background() != fondo) it.setBackground(fondo);
    const QBrush primoPiano(Pulsante::ColoreQt(testo));
    if (it.foreground() != primoPiano) it.setForeground(primoPiano);
    const Qt::Alignment allineamento = AllineamentoQt(a.allineamento, it.text());
    const QVariant attuale = it.data(Qt::TextAlignmentRole);
    if (!attuale.isValid() || qvariant_cast<Qt::Alignment>(attuale) != allineamento) it.setTextAlignment(allineamento);
    // The missing selectable flag keeps fixed cells out of the highlight, and is also the mark by
    // which PreparaCelle knows how a cell was last styled.
    const Qt::ItemFlags flag = fissa ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (it.flags() != flag) it.setFlags(flag);
}

int GrigliaDati::AltezzaRigaFont() const { return QFontMetrics(font()).height() + 4; }
// Room for eight average characters plus 8 pixels: an average width of 6 gives 56.
int GrigliaDati::LarghezzaColonnaFont() const { return QFontMetrics(font()).averageCharWidth() * 8 + 8; }

// Sizes set through RowHeight or ColWidth are kept; the others follow the font. Both flag vectors
// must already cover the current rows and columns.
void GrigliaDati::AggiornaDimensioni() {
    const int h = AltezzaRigaFont();
    const int w = LarghezzaColonnaFont();
    for (int r = 0; r < rowCount(); ++r)
        if (!AltezzaFissata_[static_cast<size_t>(r)]) setRowHeight(r, h);
    for (int c = 0; c < columnCount(); ++c)
        if (!LarghezzaFissata_[static_cast<size_t>(c)]) setColumnWidth(c, w);
}

// The row count changes first, so that the looks have followed by the time PreparaCelle reads
// them. Going from 10 rows to 4 with Row_ at 8 moves it to 3 and sends the cell events; during
// LeaveCell Row_ is still 8, where reading the text gives an empty string. With no rows left the
// position rests at 0 and nothing is highlighted.
void GrigliaDati::Rows(int32_t n) {
    n = std::max(n, 0);
    setRowCount(n);
    // A row that is dropped loses its fixed height: if it is added again it starts with the height
    // of the font.
    AltezzaFissata_.resize(static_cast<size_t>(n), false);
    if (FixedRows_ > n) FixedRows_ = n;
    PreparaCelle();
    const int32_t ultima = std::max(n - 1, 0);
    RowSel_ = std::min(RowSel_, ultima);
    if (Row_ > ultima) SpostaCorrente(ultima, Col_, false);
    MostraSelezione();
}

// Takes the same steps as Rows, in the same order, for the columns.
void GrigliaDati::Cols(int32_t n) {
    n = std::max(n, 0);
    setColumnCount(n);
    LarghezzaFissata_.resize(static_cast<size_t>(n), false);
    if (FixedCols_ > n) FixedCols_ = n;
    PreparaCelle();
    const int32_t ultima = std::max(n - 1, 0);
    ColSel_ = std::min(ColSel_, ultima);
    if (Col_ > ultima) SpostaCorrente(Row_, ultima, false);
    MostraSelezione();
}

// The number is held between 0 and the row count. The current cell stays where it is, even if its
// row becomes fixed.
void GrigliaDati::FixedRows(int32_t n) {
    FixedRows_ = std::clamp(n, 0, static_cast<int32_t>(rowCount()));
    PreparaCelle();
}

void GrigliaDati::FixedCols(int32_t n) {
    FixedCols_ = std::clamp(n, 0, static_cast<int32_t>(columnCount()));
    PreparaCelle();
}

QString GrigliaDati::TextMatrix(int32_t r, int32_t c) const {
    const QTableWidgetItem* it = Cella(r, c);
    return it ? it->text() : QString();
}

void GrigliaDati::TextMatrix(int32_t r, int32_t c, const QString& testo) {
    QTableWidgetItem* it = Cella(r, c);
    if (!it) return;
    it->setText(testo);
    // With code 9 the side depends on the text: replacing "12" with "abc" moves the cell from
    // right to left.
    if (Aspetto(r, c).allineamento == 9) AggiornaCella(r, c);
}

int32_t GrigliaDati::CellBackColor(int32_t r, int32_t c) const { return Cella(r, c) ? Aspetto(r, c).sfondo : 0; }

// The colour is stored first and then applied, so it outlives later restyling of the item; 0 goes
// back to the default background.
void GrigliaDati::CellBackColor(int32_t r, int32_t c, int32_t colore) {
    if (!Cella(r, c)) return;
    Aspetto(r, c).sfondo = colore;
    AggiornaCella(r, c);
}

int32_t GrigliaDati::CellForeColor(int32_t r, int32_t c) const { return Cella(r, c) ? Aspetto(r, c).testo : 0; }

void GrigliaDati::CellForeColor(int32_t r, int32_t c, int32_t colore) {
    if (!Cella(r, c)) return;
    Aspetto(r, c).testo = colore;
    AggiornaCella(r, c);
}

int32_t GrigliaDati::CellAlignment(int32_t r, int32_t c) const { return Cella(r, c) ? Aspetto(r, c).allineamento : 9; }

void GrigliaDati::CellAlignment(int32_t r, int32_t c, int32_t codice) {
    if (!Cella(r, c)) return;
    Aspetto(r, c).allineamento = codice;
    AggiornaCella(r, c);
}

// LeaveCell goes out while Row_ and Col_ still name the old cell, EnterCell once they name the new
// one. Moving to the same cell sends neither, but can still reduce the selection to it. The view
// is not touched here, so callers follow with MostraSelezione.
void GrigliaDati::SpostaCorrente(int32_t r, int32_t c, bool riduci) {
    const bool cambia = r != Row_ || c != Col_;
    if (cambia) emit LeaveCell();
    Row_ = r;
    Col_ = c;
    // The cell events see the selection the move leaves, not the old far corner.
    if (riduci) {
        RowSel_ = r;
        ColSel_ = c;
    }
    if (cambia) emit EnterCell();
}

// In every mode but Sistema the highlight shows only while the grid has the focus, so this also
// runs on focus changes.
void GrigliaDati::MostraSelezione() {
    QItemSelectionModel* sm = selectionModel();
    if (!sm) return;
    if (!Valida(Row_, Col_)) {
        sm->clearSelection();
        return;
    }
    const QModelIndex corrente = model()->index(Row_, Col_);
    // NoUpdate moves only the view's current cell; the selection is set separately below.
    sm->setCurrentIndex(corrente, QItemSelectionModel::NoUpdate);
    if (Evidenza_ != Evidenza::Sistema && !hasFocus()) {
        sm->clearSelection();
        return;
    }
    if (Valida(RowSel_, ColSel_)) {
        // The far corner may lie above or left of the current cell, so the corners are sorted:
        // Row_ 5 and RowSel_ 2 select rows 2 to 5.
        const QItemSelection rettangolo(model()->index(std::min(Row_, RowSel_), std::min(Col_, ColSel_)),
                                        model()->index(std::max(Row_, RowSel_), std::max(Col_, ColSel_)));
        sm->select(rettangolo, QItemSelectionModel::ClearAndSelect);
    } else {
        sm->select(corrente, QItemSelectionModel::ClearAndSelect);
    }
    if (Evidenza_ == Evidenza::SenzaCorrente) sm->select(corrente, QItemSelectionModel::Deselect);
}

// Setting all three groups keeps the colours the same when the window is inactive or the grid
// disabled. It also switches to the mode that highlights only with the focus.
void GrigliaDati::ColoriSelezione(int32_t sfondo, int32_t testo) {
    QPalette p = palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Highlight, Pulsante::ColoreQt(sfondo));
        p.setColor(g, QPalette::HighlightedText, Pulsante::ColoreQt(testo));
    }
    setPalette(p);
    Evidenza_ = Evidenza::Pagina;
    MostraSelezione();
}

void GrigliaDati::SelezioneSenzaCorrente() {
    Evidenza_ = Evidenza::SenzaCorrente;
    // The view does not own its delegate, so the grid is made its parent and frees it.
    setItemDelegate(new DelegatoSenzaCornice(this));
    MostraSelezione();
}

// An index outside the grid is ignored, not brought to the nearest row. A real move sends the cell
// events but not SelChange, which the mouse and key handlers send.
void GrigliaDati::Row(int32_t r) {
    if (r < 0 || r >= rowCount()) return;
    SpostaCorrente(r, Col_);
    MostraSelezione();
}

void GrigliaDati::Col(int32_t c) {
    if (c < 0 || c >= columnCount()) return;
    SpostaCorrente(Row_, c);
    MostraSelezione();
}

// Moves only the far corner: the current cell stays and no event is sent.
void GrigliaDati::RowSel(int32_t r) {
    if (r < 0 || r >= rowCount()) return;
    RowSel_ = r;
    MostraSelezione();
}

void GrigliaDati::ColSel(int32_t c) {
    if (c < 0 || c >= columnCount()) return;
    ColSel_ = c;
    MostraSelezione();
}

int32_t GrigliaDati::ColWidth(int32_t c) const {
    return c >= 0 && c < columnCount() ? columnWidth(c) * TwipsPerPixel : 0;
}

// From here on the column no longer follows the font. The width is rounded to whole pixels, so 100
// twips become 7 pixels and read back as 105; a negative width becomes 0.
void GrigliaDati::ColWidth(int32_t c, int32_t twips) {
    if (c < 0 || c >= columnCount()) return;
    LarghezzaFissata_[static_cast<size_t>(c)] = true;
    setColumnWidth(c, std::max(Pixel(twips), 0));
}

int32_t GrigliaDati::RowHeight(int32_t r) const { return r >= 0 && r < rowCount() ? rowHeight(r) * TwipsPerPixel : 0; }

void GrigliaDati::RowHeight(int32_t r, int32_t twips) {
    if (r < 0 || r >= rowCount()) return;
    AltezzaFissata_[static_cast<size_t>(r)] = true;
    setRowHeight(r, std::max(Pixel(twips), 0));
}

void GrigliaDati::Redraw(bool attivo) {
    Redraw_ = attivo;
    setUpdatesEnabled(attivo);
    if (attivo) viewport()->update();
}

// Rows and columns without a size of their own follow through changeEvent, which setFont triggers.
void GrigliaDati::FontSize(double punti) {
    QFont f = font();
    f.setPointSizeF(punti);
    setFont(f);
}

void GrigliaDati::changeEvent(QEvent* e) {
    QTableWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) AggiornaDimensioni();
}

void GrigliaDati::focusInEvent(QFocusEvent* e) {
    QTableWidget::focusInEvent(e);
    if (Evidenza_ != Evidenza::Sistema) MostraSelezione();
}

void GrigliaDati::focusOutEvent(QFocusEvent* e) {
    QTableWidget::focusOutEvent(e);
    if (Evidenza_ != Evidenza::Sistema) MostraSelezione();
}

void GrigliaDati::mousePressEvent(QMouseEvent* e) {
    // The focus comes first, because MostraSelezione may highlight only when the grid has it.
    QWidget::setFocus(Qt::MouseFocusReason);
    const QModelIndex i = indexAt(e->position().toPoint());
    // Noted before the returns below, so that a press on a fixed cell or beyond the cells still
    // ends in Click.
    if (e->button() == Qt::LeftButton) Premuto_ = true;
    if (e->button() != Qt::LeftButton || !i.isValid()) {
        QTableWidget::mousePressEvent(e);
        return;
    }
    // A click in the header rows or columns does not move the current cell.
    if (i.row() < FixedRows_ || i.column() < FixedCols_) return;
    // Shift keeps the current cell and moves only the far corner, so no cell events are sent.
    if (e->modifiers() & Qt::ShiftModifier) {
        RowSel_ = i.row();
        ColSel_ = i.column();
    } else {
        SpostaCorrente(i.row(), i.column());
    }
    Trascinamento_ = true;
    MostraSelezione();
    emit SelChange();
}

void GrigliaDati::mouseMoveEvent(QMouseEvent* e) {
    if (!Trascinamento_) return;
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid()) return;
    // Over the fixed cells the selection stops at the first movable one: with one fixed row,
    // pointing at row 0 gives row 1.
    const int32_t r = std::max(i.row(), FixedRows_), c = std::max(i.column(), FixedCols_);
    // Movement within the same cell sends no further SelChange.
    if (r == RowSel_ && c == ColSel_) return;
    RowSel_ = r;
    ColSel_ = c;
    MostraSelezione();
    emit SelChange();
}

// Both flags are cleared before Click goes out, so its handlers find no drag under way. Releasing
// another button while the left is held also clears them, and no Click follows.
void GrigliaDati::mouseReleaseEvent(QMouseEvent* e) {
    Trascinamento_ = false;
    const bool clic = Premuto_ && e->button() == Qt::LeftButton;
    Premuto_ = false;
    QWidget::mouseReleaseEvent(e);
    if (clic) emit Click();
}

int16_t GrigliaDati::CodiceTasto(const QKeyEvent* e) { return ModMain::CodiceTasto(*e); }

void GrigliaDati::keyPressEvent(QKeyEvent* e) {
    emit KeyDown(CodiceTasto(e), ModMain::StatoMaiuscole(*e));
    int dr = 0, dc = 0;
    const int righeDati = std::max(rowCount() - FixedRows_, 1);
    // One row less than fits, so that a page step keeps a row in sight: 200 pixels with rows of 17
    // gives 11 - 1 = 10. The inner minimum of 1 avoids dividing by zero when the row has no
    // height.
    const int pagina = std::max(viewport()->height() / std::max(rowHeight(std::min(FixedRows_, rowCount() - 1)), 1) - 1, 1);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Up: dr = -1; break;
    case Qt::Key_Down: dr = 1; break;
    case Qt::Key_Left: dc = -1; break;
    case Qt::Key_Right: dc = 1; break;
    case Qt::Key_PageUp: dr = -std::min(pagina, righeDati); break;
    case Qt::Key_PageDown: dr = std::min(pagina, righeDati); break;
    case Qt::Key_Home:
        // Farther than any column can be; the clamp below brings it to the first movable one.
        dc = -columnCount();
        if (ctrl) dr = -rowCount();
        break;
    case Qt::Key_End:
        dc = columnCount();
        if (ctrl) dr = rowCount();
        break;
    default: {
        const QString t = e->text();
        // Follows KeyDown for keys that give a character below 256; movement keys never send
        // KeyPress.
        if (!t.isEmpty() && t.at(0).unicode() < 256) emit KeyPress(static_cast<int16_t>(t.at(0).unicode()));
        // Not a movement key: the form sees it too.
        QWidget::keyPressEvent(e);
        return;
    }
    }
    // Without a cell the upper limit of the clamps would be -1, below the lower one, which
    // std::clamp does not allow.
    if (rowCount() == 0 || columnCount() == 0) return;
    // The first movable row, or the last row when all are fixed: 3 fixed rows out of 3 give 2,
    // which keeps the clamp limits in order.
    const int32_t primaR = std::min(FixedRows_, rowCount() - 1);
    const int32_t primaC = std::min(FixedCols_, columnCount() - 1);
    if (e->modifiers() & Qt::ShiftModifier) {
        RowSel_ = std::clamp(RowSel_ + dr, primaR, rowCount() - 1);
        ColSel_ = std::clamp(ColSel_ + dc, primaC, columnCount() - 1);
    } else {
        SpostaCorrente(std::clamp(Row_ + dr, primaR, rowCount() - 1), std::clamp(Col_ + dc, primaC, columnCount() - 1));
    }
    MostraSelezione();
    // Scrolls to the far corner, the end that Shift moves, so a growing selection stays in sight.
    scrollTo(model()->index(RowSel_, ColSel_));
    emit SelChange();
}

void GrigliaDati::keyReleaseEvent(QKeyEvent* e) {
    // A held key repeats its press; its release counts once, when let go.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    emit KeyUp(CodiceTasto(e), ModMain::StatoMaiuscole(*e));
    QWidget::keyReleaseEvent(e);
}
