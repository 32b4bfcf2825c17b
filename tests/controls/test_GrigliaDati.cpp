/*
 * Checks the grid control, the fitting of its font to the room it has, and the colouring of
 * progress bars. The fitting runs against a fake grid whose sizes are plain arithmetic, then
 * against a real widget. The grid tests drive the control by its property calls and by Qt events,
 * then read back the properties, the table items and the signals it emitted. The event helpers
 * deliver synchronously, so a result can be checked on the next line, and the tests that depend on
 * focus activate their window first. Row and column sizes are in twips, 15 to a pixel, and colours
 * carry red in the low byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>

#include "controls/GrigliaDati.h"
#include "controls/ModZebBarre.h"
#include "controls/ModZebGriglia.h"
#include "core/ModGlobFunct.h"
#include "support/GrigliaProva.h"
#include "support/TastiProva.h"

namespace {

// A grid whose row 0 grows by `altezzaPerPunto` and column 0 by
// `larghezzaPerPunto` per font point; it can fail on a given font size.
class GrigliaFinta : public ModZeb::MisureGriglia {
public:
    double altezza = 0, larghezza = 0;
    double altezzaPerPunto = 20, larghezzaPerPunto = 60;
    int32_t righe = 5, colonne = 5;
    // A double, so that a case can start from a fractional size such as 11.4.
    double font = 12;
    // No size asked for equals -1, so by default nothing fails.
    int32_t fallisceA = -1;
    // Every switch of the redraw in call order, so a test can check that it went off first and
    // came back on last.
    std::vector<bool> ridisegni;

    double Altezza() const override { return altezza; }
    double Larghezza() const override { return larghezza; }
    // Linear in the font: at 12 points row 0 is 20 * 12 = 240 high, and the five rows together
    // need 1200.
    double AltezzaRiga0() const override { return altezzaPerPunto * font; }
    double LarghezzaColonna0() const override { return larghezzaPerPunto * font; }
    int32_t Righe() const override { return righe; }
    int32_t Colonne() const override { return colonne; }
    double DimensioneFont() const override { return font; }
    void ImpostaDimensioneFont(int32_t punti) override {
        // Thrown before the size is stored, so `font` stays at the last size that was accepted.
        if (punti == fallisceA) throw std::runtime_error("font");
        font = punti;
    }
    void ImpostaRidisegno(bool attivo) override { ridisegni.push_back(attivo); }
    // Room for exactly `punti` points in both directions, plus a margin.
    void Spazio(double punti, double margine = 0) {
        // With 15 points and a margin of 5 the height is 20 * 15 * 5 + 5 = 1505: 15 points need
        // 1500 and fit, 16 need 1600 and do not. The width runs out at the same size, so neither
        // direction decides alone.
        altezza = altezzaPerPunto * punti * righe + margine;
        larghezza = larghezzaPerPunto * punti * colonne + margine;
    }
};

// Presses and releases the left button at the centre of a cell. The events go to the viewport,
// where an item view takes its mouse input and whose coordinates visualRect uses.
void Clic(GrigliaDati& g, int r, int c, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    const QPoint p = g.visualRect(g.model()->index(r, c)).center();
    QMouseEvent giu(QEvent::MouseButtonPress, p, g.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mod);
    QCoreApplication::sendEvent(g.viewport(), &giu);
    // The button let go is named as the cause, but is no longer among those held down.
    QMouseEvent su(QEvent::MouseButtonRelease, p, g.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mod);
    QCoreApplication::sendEvent(g.viewport(), &su);
}

// Sends only the move, with the left button held. The caller must have sent a press without a
// release before it, or there is no drag to continue.
void Trascina(GrigliaDati& g, int r, int c) {
    const QPoint p = g.visualRect(g.model()->index(r, c)).center();
    // A move has no button that caused it; the held one goes in the second argument.
    QMouseEvent mossa(QEvent::MouseMove, p, g.viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g.viewport(), &mossa);
}

// Sends a press alone, with no text and no release. It goes straight to the grid, so the grid need
// not have the focus.
void Tasto(GrigliaDati& g, int tasto, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, tasto, mod);
    QCoreApplication::sendEvent(&g, &e);
}

} // namespace

// Growth stops at 20 points and shrinking at 8. A font already above 20 may still shrink to a size
// above it, as 25 does to 22 when there is room for 22.
TEST(ModZebGriglia, AdattaFont) {
    // `spazioPunti` is the font size the room is cut for and `margine` what is left over, too
    // little for one more point.
    struct Caso { const char* nome; double font; double spazioPunti; double margine; int32_t atteso; };
    const Caso casi[] = {
        {"exact fit stays", 12, 12, 0, 12},
        {"room grows to the last size that fits", 12, 15, 5, 15},
        {"room at 20 keeps 20", 12, 30, 0, 20},
        {"20 is never enlarged", 20, 30, 0, 20},
        {"overflow at 8 stays", 8, 5, 0, 8},
        {"overflow at 11 fits at 9", 11, 9, 0, 9},
        {"fits at no size keeps 8", 12, 2, 0, 8},
        {"large font shrinks", 25, 22, 0, 22},
        {"size read rounded", 11.4, 9, 0, 9},
    };
    for (const auto& c : casi) {
        GrigliaFinta g;
        g.Spazio(c.spazioPunti, c.margine);
        g.font = c.font;
        ModZeb::AdattaFontGriglia(g);
        EXPECT_EQ(g.font, c.atteso) << c.nome;
        // Guards front() and back() below, which are undefined on an empty vector.
        ASSERT_FALSE(g.ridisegni.empty());
        // Redraw has to be off before the first trial size and on after the last, so the sizes
        // tried in between are not painted.
        EXPECT_FALSE(g.ridisegni.front()) << c.nome;
        EXPECT_TRUE(g.ridisegni.back()) << c.nome;
    }
}

// An exception in the middle of the fitting must not leave the grid with its redraw switched off.
TEST(ModZebGriglia, RidisegnoRiattivatoDopoUnErrore) {
    GrigliaFinta g;
    g.Spazio(15, 5);
    // Growing from 12 towards the 15 there is room for passes through 14, so the failure comes
    // after a size has already been changed.
    g.fallisceA = 14;
    EXPECT_THROW(ModZeb::AdattaFontGriglia(g), std::runtime_error);
    // Exactly one switch off and one switch on, the second made while the exception leaves the
    // function.
    ASSERT_EQ(g.ridisegni.size(), 2u);
    EXPECT_TRUE(g.ridisegni.back());
}

TEST(ModZebGriglia, SuUnaGrigliaVera) {
    GrigliaDati g;
    g.Rows(3);
    g.Cols(3);
    // Starts from the smallest size the fitting uses, so with this much room the font can only
    // grow.
    g.FontSize(8);
    g.resize(600, 300);
    ModZeb::AdattaFontGriglia(&g);
    const int cresciuto = static_cast<int>(g.FontSize());
    EXPECT_GT(cresciuto, 8);
    // RowHeight is in twips and height() in pixels. The 300 pixels make 4500 twips, so each of the
    // three rows may take at most 1500.
    EXPECT_LE(g.RowHeight(0) * 3, g.height() * 15);
    EXPECT_LE(g.ColWidth(0) * 3, g.width() * 15);
    EXPECT_TRUE(g.Redraw());
    EXPECT_TRUE(g.updatesEnabled());
    // Now only 2250 by 900 twips: the font has to come down again, but not below 8.
    g.resize(150, 60);
    ModZeb::AdattaFontGriglia(&g);
    EXPECT_LT(static_cast<int>(g.FontSize()), cresciuto);
    EXPECT_GE(static_cast<int>(g.FontSize()), 8);
    // A null grid is accepted and nothing happens; the test only has to get past this call.
    ModZeb::AdattaFontGriglia(nullptr);
}

// Colours are given with blue in the high byte: 0xFF00 is green and 0x800000 the dark blue (0, 0,
// 128).
TEST(ModZebBarre, ColoriDellaBarra) {
    QProgressBar b;
    b.setRange(0, 100);
    // Half of 200 pixels is filled, so x = 30 lies in the bar and x = 170 in its background. The
    // text is hidden so that only these two colours are drawn.
    b.setValue(50);
    b.setTextVisible(false);
    b.resize(200, 20);
    ModZeb::ImpostaColoreBarra(&b, 0xFF00);
    ModZeb::ImpostaColoreSfondoBarra(&b, 0x800000);
    QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(30, 10), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(170, 10), QColor(0, 0, 128));
    // Setting one colour keeps the other.
    ModZeb::ImpostaColoreBarra(&b, 0xC0C0C0);
    img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(30, 10), QColor(192, 192, 192));
    EXPECT_EQ(img.pixelColor(170, 10), QColor(0, 0, 128));
    // As with the grid, a null bar is accepted.
    ModZeb::ImpostaColoreBarra(nullptr, 0);
}

TEST(GrigliaDati, StatoInizialeETesti) {
    GrigliaDati g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    g.Rows(24);
    g.Cols(25);
    g.TextMatrix(0, 3, "1200");
    g.TextMatrix(23, 24, "255");
    EXPECT_EQ(g.TextMatrix(0, 3), "1200");
    EXPECT_EQ(g.TextMatrix(23, 24), "255");
    // Rows run from 0 to 23, so 24 is the first one outside: reading it gives an empty text
    // instead of failing.
    EXPECT_EQ(g.TextMatrix(24, 0), "");
    g.TextMatrix(-1, 0, "x"); // ignored
    g.Row(23);
    g.Col(24);
    // Text() without arguments reads the current cell, here (23, 24).
    EXPECT_EQ(g.Text(), "255");
    g.Rows(10); // the current cell stays inside
    // Row 23 no longer exists, so the current row falls back to the last one left, 10 - 1 = 9.
    EXPECT_EQ(g.Row(), 9);
    EXPECT_EQ(g.TextMatrix(0, 3), "1200");
}

TEST(GrigliaDati, ColoriEAllineamento) {
    GrigliaDati g;
    g.Rows(3);
    g.Cols(3);
    // Zero means the cell has no colour of its own; what it shows is then the grid's colour, white
    // for a data cell as (2, 1) shows below.
    EXPECT_EQ(g.CellBackColor(1, 1), 0);
    g.CellBackColor(1, 1, 0xC0FFC0);
    g.CellForeColor(2, 2, 0x6E6E6E);
    EXPECT_EQ(g.CellBackColor(1, 1), 0xC0FFC0);
    EXPECT_EQ(g.CellForeColor(2, 2), 0x6E6E6E);
    EXPECT_EQ(g.item(1, 1)->background().color(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(g.item(2, 2)->foreground().color(), QColor(0x6E, 0x6E, 0x6E));
    // Fixed cells take the button face; a system colour is resolved.
    EXPECT_NE(g.item(0, 1)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(g.item(2, 1)->background().color(), QColor(255, 255, 255));
    // The cast is needed because 0x80000005 is above the largest int32_t; the high bit is what
    // marks a system colour.
    g.CellBackColor(0, 2, static_cast<int32_t>(0x80000005u));
    EXPECT_EQ(g.item(0, 2)->background().color(), QColor(255, 255, 255));
    g.Row(2);
    g.Col(1);
    // This form has no cell arguments and colours the current cell, hence Row and Col just before
    // it.
    g.CellBackColor(0x808080);
    EXPECT_EQ(g.CellBackColor(2, 1), 0x808080);
    g.CellAlignment(2, 1, 4);
    EXPECT_EQ(g.item(2, 1)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    // No alignment was set on this cell, so its content decides: a number goes to the right. The
    // mask leaves the vertical part out of the check.
    g.TextMatrix(1, 2, "12");
    EXPECT_EQ(g.item(1, 2)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
}

// Each cell keeps the colours and alignment its page gave it, and shows them,
// while the grid grows and shrinks around it; a cell that comes back after a
// shrink starts with the grid's own looks.
TEST(GrigliaDati, AspettoDelleCelleSeguiLaCella) {
    GrigliaDati g;
    g.Rows(3);
    g.Cols(3);
    g.CellBackColor(1, 2, 0xC0FFC0);
    g.CellForeColor(2, 1, 0x6E6E6E);
    g.CellAlignment(2, 2, 4);
    g.Cols(6);
    g.Rows(5);
    // This cell is cut off by the shrink to 4 by 4 that follows, and its colour must not return
    // with it.
    g.CellBackColor(4, 5, 0x0000FF);
    g.Cols(4);
    g.Rows(4);
    g.Rows(5);
    g.Cols(6);
    EXPECT_EQ(g.CellBackColor(1, 2), 0xC0FFC0);
    EXPECT_EQ(g.item(1, 2)->background().color(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(g.CellForeColor(2, 1), 0x6E6E6E);
    EXPECT_EQ(g.item(2, 1)->foreground().color(), QColor(0x6E, 0x6E, 0x6E));
    EXPECT_EQ(g.CellAlignment(2, 2), 4);
    EXPECT_EQ(g.item(2, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    // Three ways to have plain looks: (4, 5) was coloured and then cut off, (1, 1) was never given
    // any, and (3, 4) lost only its column in the shrink.
    for (const auto& [r, c] : {std::pair{4, 5}, std::pair{1, 1}, std::pair{3, 4}}) {
        EXPECT_EQ(g.CellBackColor(r, c), 0) << r << "," << c;
        // 9 is the alignment a cell reports while none has been set on it.
        EXPECT_EQ(g.CellAlignment(r, c), 9) << r << "," << c;
        EXPECT_EQ(g.item(r, c)->background().color(), QColor(255, 255, 255)) << r << "," << c;
    }
    EXPECT_EQ(g.CellBackColor(5, 0), 0); // outside the grid
    EXPECT_EQ(g.CellAlignment(5, 0), 9);

    // A row or column inserted or removed in the middle, through the table's
    // own calls, moves the looks with their cells.
    g.insertRow(1);
    // The new row 1 pushes the old one down, so (1, 2) is now (2, 2) and (2, 1) is now (3, 1).
    EXPECT_EQ(g.CellBackColor(2, 2), 0xC0FFC0);
    EXPECT_EQ(g.CellForeColor(3, 1), 0x6E6E6E);
    g.removeColumn(0);
    // Without column 0 everything moves one to the left: the coloured cell is at (2, 1), and the
    // centred one, at (3, 2) since the insertion, is at (3, 1).
    EXPECT_EQ(g.CellBackColor(2, 1), 0xC0FFC0);
    EXPECT_EQ(g.CellAlignment(3, 1), 4);
    g.removeRow(0);
    g.insertColumn(1);
    // Removing row 0 brings the coloured cell to (1, 1), and the new column 1 pushes it to (1, 2).
    // The centred one ends at (2, 2) the same way, so both are back where they began.
    EXPECT_EQ(g.CellBackColor(1, 2), 0xC0FFC0);
    EXPECT_EQ(g.CellAlignment(2, 2), 4);
    EXPECT_EQ(g.item(2, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

TEST(GrigliaDati, SelezioneEAppunti) {
    GrigliaDati g;
    g.Rows(4);
    g.Cols(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.TextMatrix(r, c, QString("%1%2").arg(r).arg(c));
    // Setting Row or Col makes that cell the whole selection; RowSel and ColSel then move only the
    // opposite corner. The current cell therefore has to be set first.
    g.Row(3);
    g.Col(3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 3);
    g.RowSel(1);
    g.ColSel(2);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.currentRow(), 3);
    // The selection is rows 1 to 3 and columns 2 to 3, but the copy adds the fixed row and column
    // as headers. The corner "00" is left blank, rows are parted by CR LF, and the last row ends
    // in a tab instead.
    EXPECT_EQ(ModGlobFunct::CopiaGrigliaInAppunti(&g), "\t02\t03\r\n10\t12\t13\r\n20\t22\t23\r\n30\t32\t33\t");
    g.Col(1); // a new current cell is the whole selection again
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 1);
}

TEST(GrigliaDati, MouseETastiera) {
    GrigliaDati g;
    g.Rows(5);
    g.Cols(5);
    g.resize(600, 300);
    // The helpers find cells by their place on screen, so the grid needs its size and layout
    // first.
    g.show();
    int entrate = 0, uscite = 0;
    QObject::connect(&g, &GrigliaDati::EnterCell, [&] { ++entrate; });
    QObject::connect(&g, &GrigliaDati::LeaveCell, [&] { ++uscite; });
    Clic(g, 2, 3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 3);
    // One step from (1, 1) to (2, 3), although both row and column change: the signals come once
    // per move, not once per coordinate.
    EXPECT_EQ(entrate, 1);
    EXPECT_EQ(uscite, 1);
    Clic(g, 0, 4); // header: nothing moves
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 3);
    // Drag from (2, 3) towards the header: the selection stops at the data.
    Clic(g, 2, 3);
    {
        // A press with no release, which Clic cannot give: the button must stay down for the drags
        // below.
        const QPoint p = g.visualRect(g.model()->index(2, 3)).center();
        QMouseEvent giu(QEvent::MouseButtonPress, p, g.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(g.viewport(), &giu);
    }
    Trascina(g, 0, 0);
    // The pointer is over (0, 0), but the selection stops at (1, 1), the first cell that is not
    // fixed.
    EXPECT_EQ(g.RowSel(), 1);
    EXPECT_EQ(g.ColSel(), 1);
    // The same drag goes on to the other side of its start. The corner follows to (4, 4) while the
    // current cell stays at (2, 3).
    Trascina(g, 4, 4);
    EXPECT_EQ(g.RowSel(), 4);
    EXPECT_EQ(g.ColSel(), 4);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.selectedRanges().size(), 1);
    // Rows 2 to 4, the start included.
    EXPECT_EQ(g.selectedRanges().front().rowCount(), 3);
    // Keys: arrows move within the data, Shift extends.
    g.Row(1);
    g.Col(1);
    // From (1, 1) both of these arrows lead into the fixed cells, so neither may move the current
    // cell.
    Tasto(g, Qt::Key_Up);
    Tasto(g, Qt::Key_Left);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    Tasto(g, Qt::Key_Down);
    Tasto(g, Qt::Key_Right, Qt::ShiftModifier);
    // Down moved the current cell; Right with Shift moved only ColSel, from 1 to 2.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.ColSel(), 2);
}

TEST(GrigliaDati, DimensioniInTwipsERidisegno) {
    GrigliaDati g;
    g.Rows(3);
    g.Cols(3);
    // 900 and 450 twips are exactly 60 and 30 pixels, so they read back without rounding.
    g.ColWidth(1, 900);
    g.RowHeight(2, 450);
    EXPECT_EQ(g.ColWidth(1), 900);
    EXPECT_EQ(g.RowHeight(2), 450);
    // Row 0 has no height of its own, unlike row 2, so it is the one that shows whether the font
    // is followed.
    const int32_t riga0 = g.RowHeight(0);
    g.FontSize(16);
    EXPECT_GT(g.RowHeight(0), riga0);  // follows the font
    EXPECT_EQ(g.RowHeight(2), 450);    // set explicitly
    EXPECT_EQ(g.ColWidth(1), 900);
    g.Redraw(false);
    EXPECT_FALSE(g.Redraw());
    EXPECT_FALSE(g.updatesEnabled());
    g.Redraw(true);
    EXPECT_TRUE(g.updatesEnabled());
    // With no fixed rows, row 0 becomes data: it takes the white background and can be selected.
    // Column 1 is read because column 0 is still fixed.
    g.FixedRows(0);
    EXPECT_EQ(g.item(0, 1)->background().color(), QColor(255, 255, 255));
    EXPECT_TRUE(g.item(0, 1)->flags() & Qt::ItemIsSelectable);
}

TEST(GrigliaDati, EventiDiTastiEClic) {
    GrigliaDati g;
    g.Rows(6);
    g.Cols(5);
    g.resize(600, 300);
    g.show();
    std::vector<std::pair<int, int>> giu, su;
    std::vector<int> caratteri;
    int clic = 0;
    QObject::connect(&g, &GrigliaDati::KeyDown, [&](int16_t k, int16_t s) { giu.emplace_back(k, s); });
    QObject::connect(&g, &GrigliaDati::KeyUp, [&](int16_t k, int16_t s) { su.emplace_back(k, s); });
    QObject::connect(&g, &GrigliaDati::KeyPress, [&](int16_t c) { caratteri.push_back(c); });
    QObject::connect(&g, &GrigliaDati::Click, [&] { ++clic; });
    Clic(g, 2, 2);
    Clic(g, 0, 3); // a header click is a click too, the cell stays
    EXPECT_EQ(clic, 2);
    EXPECT_EQ(g.Col(), 2);

    // Enter and Ctrl+C: one press and one release each, with the codes the pages read.
    for (auto [tasto, mod, testo] : {std::tuple{Qt::Key_Return, Qt::NoModifier, QString("\r")},
                                     std::tuple{Qt::Key_C, Qt::ControlModifier, QString(QChar(3))}}) {
        QKeyEvent p(QEvent::KeyPress, tasto, mod, testo);
        QCoreApplication::sendEvent(&g, &p);
        QKeyEvent r(QEvent::KeyRelease, tasto, mod, testo);
        QCoreApplication::sendEvent(&g, &r);
    }
    // The first number is the key, 13 for Enter and 67 for the letter C; the second holds the
    // modifiers, 2 for Ctrl.
    EXPECT_EQ(su, (std::vector<std::pair<int, int>>{{13, 0}, {67, 2}}));
    // KeyPress reports the character rather than the key, so Ctrl+C arrives as 3.
    EXPECT_EQ(caratteri, (std::vector<int>{13, 3}));

    // A held arrow: every repeat moves, the release comes once.
    su.clear();
    g.Row(1);
    g.Col(1);
    // The first press is a real one and the next two are repeats. The releases sent between them
    // are flagged as repeats too, and must not be reported as KeyUp.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent p(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), i > 0);
        QCoreApplication::sendEvent(&g, &p);
        if (i < 2) {
            QKeyEvent r(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(&g, &r);
        }
    }
    QKeyEvent fine(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &fine);
    // Three presses from row 1 lead to row 4.
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(su, (std::vector<std::pair<int, int>>{{40, 0}}));

    // Home and End move along the row, with Ctrl to the corners; Shift extends.
    Tasto(g, Qt::Key_End);
    EXPECT_EQ(g.Col(), 4);
    Tasto(g, Qt::Key_Home);
    // Home stops at the first data column, not at the fixed column 0.
    EXPECT_EQ(g.Col(), 1);
    Tasto(g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.Col(), 4);
    Tasto(g, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    // With Shift the current cell stays at (5, 4) and only the far corner goes to the first data
    // cell.
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.RowSel(), 1);
    EXPECT_EQ(g.ColSel(), 1);
    Tasto(g, Qt::Key_PageUp);
    // Going up a page ends on the first data row and does not enter the header.
    EXPECT_EQ(g.Row(), 1);
}

TEST(GrigliaDati, TastiPiuEMenoSuOgniTastiera) {
    // The plus and minus keys, shifted or not, on a US and an Italian keyboard
    // and on the keypad, each with the key, text and scan code (xkb key code)
    // the layout gives: every press and release carries the step code the
    // grid pages read. A shifted digit stays its digit.
    using namespace SupportoTest::Tastiera;
    struct Caso {
        const SupportoTest::TastoTastiera& tasto;
        // What both KeyDown and KeyUp must report. A code of 0 is expected for a key that has no
        // step code, the keypad's multiply.
        int codice, shift;
    };
    // The character alone cannot decide: Shift+0 on the Italian keyboard types the equals sign,
    // which on the US one belongs to the key with code 187, yet it must give the digit 0.
    const Caso casi[] = {
        {UsUguale, 187, 0},      {UsShiftUguale, 187, 1},      {UsMeno, 189, 0},        {UsShiftMeno, 189, 1},
        {ItPiu, 187, 0},         {ItShiftPiu, 187, 1},         {ItMeno, 189, 0},        {ItShiftMeno, 189, 1},
        {TastierinoPiu, 107, 0}, {TastierinoMeno, 109, 0},     {ShiftTastierinoPiu, 107, 1},
        {TastierinoPer, 0, 0},   {UsShift8, '8', 1},           {ItShift0, '0', 1},
    };
    GrigliaDati g;
    g.Rows(3);
    g.Cols(3);
    std::vector<std::pair<int, int>> giu, su;
    QObject::connect(&g, &GrigliaDati::KeyDown, [&](int16_t k, int16_t s) { giu.emplace_back(k, s); });
    QObject::connect(&g, &GrigliaDati::KeyUp, [&](int16_t k, int16_t s) { su.emplace_back(k, s); });
    for (const Caso& c : casi) {
        giu.clear();
        su.clear();
        SupportoTest::Batti(&g, c.tasto);
        // Comparing whole vectors also catches a signal emitted twice or not at all.
        const std::vector<std::pair<int, int>> atteso{{c.codice, c.shift}};
        EXPECT_EQ(giu, atteso) << c.tasto.nome;
        EXPECT_EQ(su, atteso) << c.tasto.nome;
    }
}

TEST(GrigliaDati, SelezioneNeiColoriDellaPagina) {
    // A grid whose page highlights in yellow: the selection, extended with
    // Shift+arrow, shows in the page's colours while the grid has the focus,
    // and no longer once the focus has gone elsewhere.
    QWidget finestra;
    finestra.resize(400, 160);
    auto* g = new GrigliaDati(&finestra);
    g->setGeometry(0, 0, 400, 120);
    auto* altro = new QLineEdit(&finestra);
    altro->setGeometry(0, 125, 100, 30);
    g->Rows(3);
    g->Cols(4);
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 4; ++c) g->TextMatrix(r, c, QStringLiteral("88"));
    // With red in the low byte, 0x00FFFF is full red and green, that is yellow.
    g->ColoriSelezione(0x00FFFF, 0);
    // A widget has the focus only in an active window, so without this the hasFocus checks below
    // could not hold.
    ASSERT_TRUE(SupportoTest::Attiva(&finestra));
    SupportoTest::ClicCella(g, 1, 1);
    ASSERT_TRUE(g->hasFocus());
    SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(g->ColSel(), 2);
    for (const int c : {1, 2}) EXPECT_TRUE(SupportoTest::CellaGialla(g, 1, c));
    // Tab must leave the grid for the line edit instead of moving to the next cell.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(g, &tab);
    ASSERT_TRUE(altro->hasFocus());
    for (const int c : {1, 2}) EXPECT_FALSE(SupportoTest::CellaGialla(g, 1, c));
}

TEST(GrigliaDati, EnterCellVedeLaSelezioneRidotta) {
    // After a grown selection, a click, an arrow without Shift or a move by
    // code makes the new current cell the whole selection before EnterCell
    // runs; an arrow with Shift moves only the far corner.
    QWidget finestra;
    finestra.resize(400, 160);
    auto* g = new GrigliaDati(&finestra);
    g->setGeometry(0, 0, 400, 160);
    g->Rows(5);
    g->Cols(6);
    ASSERT_TRUE(SupportoTest::Attiva(&finestra));
    // The current cell and the far corner as they stand while the signal is being handled, not
    // after the move has finished.
    struct Visto {
        int riga, colonna, rigaSel, colonnaSel;
        bool operator==(const Visto&) const = default;
    };
    std::vector<Visto> visti;
    QObject::connect(g, &GrigliaDati::EnterCell, g,
                     [&] { visti.push_back({g->Row(), g->Col(), g->RowSel(), g->ColSel()}); });
    struct Caso {
        const char* nome;
        std::function<void()> mossa;
        Visto atteso;
    };
    // Each move starts with (2, 2) current and the selection grown to (3, 3). Had the selection
    // not shrunk yet, the arrow case would record 2, 1, 3, 3 instead of 2, 1, 2, 1.
    const std::vector<Caso> casi{
        {"click", [&] { SupportoTest::ClicCella(g, 4, 5); }, {4, 5, 4, 5}},
        {"arrow", [&] { SupportoTest::Batti(g, Qt::Key_Left); }, {2, 1, 2, 1}},
        {"Row", [&] { g->Row(4); }, {4, 2, 4, 2}},
        {"Col", [&] { g->Col(1); }, {2, 1, 2, 1}},
    };
    for (const Caso& c : casi) {
        // The click also drops the selection the previous case left, so the cases do not depend on
        // their order.
        SupportoTest::ClicCella(g, 2, 2);
        SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
        SupportoTest::Batti(g, Qt::Key_Down, Qt::ShiftModifier);
        ASSERT_EQ(g->RowSel(), 3) << c.nome;
        ASSERT_EQ(g->ColSel(), 3) << c.nome;
        // The click that set up the case has emitted EnterCell as well; only what the move itself
        // emits may count.
        visti.clear();
        c.mossa();
        ASSERT_EQ(visti.size(), 1u) << c.nome;
        EXPECT_TRUE(visti[0] == c.atteso) << c.nome << ": " << visti[0].riga << "," << visti[0].colonna << " to "
                                          << visti[0].rigaSel << "," << visti[0].colonnaSel;
    }
}
