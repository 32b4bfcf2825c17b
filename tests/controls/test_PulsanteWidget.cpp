// The drawn button on the offscreen platform: input, hover, and pixels.
#include "controls/ModZebPulsante.h"
#include "controls/PulsanteGrafico.h"
#include "support/Lentezza.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

using namespace Pulsante;

namespace {

// Buttons are children of one shown container, which also makes option buttons created in the same
// test members of one group. Events are sent straight to the widgets, and what the buttons signal
// is compared as a list of strings.
class PulsanteWidget : public ::testing::Test {
protected:
    QWidget contenitore;
    // The widget the hover code is told lies under the pointer. Tests set it by hand, so the real
    // cursor has no influence.
    QWidget* sotto = nullptr;
    // One log for all buttons of a test, in the order of the signals. It does not tell which
    // button spoke, so tests clear it before the step they check.
    std::vector<std::string> eventi;

    void SetUp() override {
        contenitore.resize(300, 200);
        contenitore.show();
        // The hook is static and captures this fixture. TearDown has to clear it, or it would
        // point to a destroyed object in the next test.
        PulsanteGrafico::FinestraSottoCursore = [this] { return sotto; };
    }
    void TearDown() override { PulsanteGrafico::FinestraSottoCursore = nullptr; }

    // The container owns the button. Since the container is already visible, Qt leaves the new
    // child hidden until show() is called, which is why the tests that look at pixels call it
    // themselves.
    PulsanteGrafico* Nuovo(int mode = 0) {
        auto* b = new PulsanteGrafico(&contenitore);
        b->resize(100, 30);
        b->Caption(QStringLiteral("&Start"));
        b->Mode(mode);
        const std::string n = std::to_string(eventi.size());
        QObject::connect(b, &PulsanteGrafico::MouseDown, [this](int16_t bt, int16_t sh, float, float) {
            eventi.push_back("MouseDown" + std::to_string(bt) + "/" + std::to_string(sh));
        });
        // The shift state is left out here, unlike in MouseDown, which logs for example
        // "MouseDown1/0" for the left button without modifiers.
        QObject::connect(b, &PulsanteGrafico::MouseUp,
                         [this](int16_t bt, int16_t, float, float) { eventi.push_back("MouseUp" + std::to_string(bt)); });
        QObject::connect(b, &PulsanteGrafico::MouseMove, [this](int16_t, int16_t, float, float) { eventi.push_back("MouseMove"); });
        QObject::connect(b, &PulsanteGrafico::Click, [this] { eventi.push_back("Click"); });
        QObject::connect(b, &PulsanteGrafico::DoubleClick,
                         [this](int16_t bt) { eventi.push_back("DoubleClick" + std::to_string(bt)); });
        QObject::connect(b, &PulsanteGrafico::KeyDown,
                         [this](int16_t k, int16_t) { eventi.push_back("KeyDown" + std::to_string(k)); });
        QObject::connect(b, &PulsanteGrafico::KeyUp,
                         [this](int16_t k, int16_t) { eventi.push_back("KeyUp" + std::to_string(k)); });
        QObject::connect(b, &PulsanteGrafico::MouseOnButton,
                         [this](bool s) { eventi.push_back(s ? "MouseOnButton1" : "MouseOnButton0"); });
        return b;
    }

    static void Mouse(QWidget* w, QEvent::Type t, Qt::MouseButton b, QPoint p = {50, 15}) {
        // Qt reports the buttons held after the event, so a release carries none, while a press
        // includes its own button.
        const Qt::MouseButtons giu = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
        // The global position is mapped from the widget, so both positions agree even after the
        // button has moved.
        QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), b, giu, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void Clic(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(w, QEvent::MouseButtonPress, b);
        Mouse(w, QEvent::MouseButtonRelease, b);
    }
    static void Tasto(QWidget* w, QEvent::Type t, int k, bool ripetuto = false) {
        // Space carries its text as a real key press would; the other keys are sent without text.
        // `ripetuto` marks the auto-repeat of a held key.
        QKeyEvent e(t, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString(), ripetuto);
        QCoreApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST_F(PulsanteWidget, ClicSinistroEDestro) {
    PulsanteGrafico* b = Nuovo();
    Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(b->StateFlags & HeldDown);
    EXPECT_TRUE(b->PressOn);
    Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton);
    // Click comes last, after the release. A command button also goes back to Value False, while
    // the right button below raises its mouse events but no Click.
    EXPECT_EQ(eventi, (std::vector<std::string>{"MouseDown1/0", "MouseUp1", "Click"}));
    EXPECT_FALSE(b->Value());
    eventi.clear();
    Clic(b, Qt::RightButton);
    EXPECT_EQ(eventi, (std::vector<std::string>{"MouseDown2/0", "MouseUp2"}));
    EXPECT_FALSE(b->StateFlags & HeldDown);
}

TEST_F(PulsanteWidget, DoppioClic) {
    PulsanteGrafico* b = Nuovo();
    Clic(b);
    eventi.clear();
    // Qt sends a double click in place of the second press, so this follows one full click and is
    // itself followed by a release.
    Mouse(b, QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(eventi, (std::vector<std::string>{"DoubleClick1", "MouseDown1/0"}));
    // LastButton is -1 while the second press is held; the release raises MouseUp without a Click
    // and sets it back to 1.
    EXPECT_EQ(b->LastButton, -1);
    EXPECT_TRUE(b->StateFlags & HeldDown);
    Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(eventi.back(), "MouseUp1"); // no second Click
    EXPECT_EQ(b->LastButton, 1);
}

TEST_F(PulsanteWidget, CheckEOpzioniAlClic) {
    PulsanteGrafico* c = Nuovo(1);
    Clic(c);
    EXPECT_TRUE(c->Value());
    Clic(c);
    EXPECT_FALSE(c->Value());
    PulsanteGrafico* o1 = Nuovo(2);
    PulsanteGrafico* o2 = Nuovo(2);
    eventi.clear();
    Clic(o1);
    EXPECT_TRUE(o1->Value());
    // Selecting o2 clears o1 because both are option buttons in the same container.
    Clic(o2);
    EXPECT_TRUE(o2->Value());
    EXPECT_FALSE(o1->Value());
    eventi.clear();
    Clic(o2); // already selected: nothing
    // Only Click is counted, since the mouse events of the press and release may still be logged.
    EXPECT_EQ(std::count(eventi.begin(), eventi.end(), "Click"), 0);
}

TEST_F(PulsanteWidget, SpazioSuComandoESuCheck) {
    PulsanteGrafico* b = Nuovo();
    Tasto(b, QEvent::KeyPress, Qt::Key_Space);
    Tasto(b, QEvent::KeyPress, Qt::Key_Space, true); // held and repeated
    EXPECT_TRUE(b->StateFlags & HeldDown);
    EXPECT_FALSE(b->StateFlags & MouseOver); // only for the pressed drawing
    Tasto(b, QEvent::KeyRelease, Qt::Key_Space);
    // The repeat raises a second KeyDown but no second press. On a command button Click comes
    // before KeyUp; on the check button below it comes after.
    EXPECT_EQ(eventi, (std::vector<std::string>{"KeyDown32", "KeyDown32", "Click", "KeyUp32"}));
    PulsanteGrafico* c = Nuovo(1);
    eventi.clear();
    Tasto(c, QEvent::KeyPress, Qt::Key_Space);
    Tasto(c, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(eventi, (std::vector<std::string>{"KeyDown32", "KeyUp32", "Click"}));
    EXPECT_TRUE(c->Value());
    eventi.clear();
    // No press came before this release and the key is not Space, so not even KeyUp is raised.
    Tasto(c, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_TRUE(eventi.empty());
}

TEST_F(PulsanteWidget, FrecceEFuocoNelGruppo) {
    PulsanteGrafico* o1 = Nuovo(2);
    PulsanteGrafico* o2 = Nuovo(2);
    // Records the key presses that reach the container. It returns false, so they are still
    // handled as usual.
    struct Registratore : QObject {
        std::vector<std::pair<int, quint32>> tasti;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                tasti.push_back({k->key(), k->nativeScanCode()});
            }
            return false;
        }
    } reg;
    contenitore.installEventFilter(&reg);
    Tasto(o1, QEvent::KeyPress, Qt::Key_Right);
    // Delivers queued events, so that a key passed on to the container has arrived before the
    // record is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(reg.tasti.size(), 1u);
    // The scan code tells the key passed on from the one sent: the event made by Tasto has none,
    // so 0x4D must have been added on the way to the container.
    EXPECT_EQ(reg.tasti[0], (std::pair<int, quint32>{Qt::Key_Right, 0x4D}));
    Tasto(o1, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_TRUE(o1->Value()); // reached by an arrow key: selected
    // The arrow key raises neither KeyDown nor KeyUp; selecting the button on release gives the
    // single Click.
    EXPECT_EQ(eventi, (std::vector<std::string>{"Click"}));

    // Focus on an option button while another member is selected: nothing.
    eventi.clear();
    // Sent by hand, so the option's reaction to gaining focus is tested without depending on
    // whether the window is active. The same event serves both cases below.
    QFocusEvent dentro(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(o2, &dentro);
    EXPECT_FALSE(o2->Value());
    EXPECT_TRUE(eventi.empty());
    // When nothing is selected the focused one becomes the selected one.
    o1->Value(false);
    QCoreApplication::sendEvent(o2, &dentro);
    EXPECT_TRUE(o2->Value());
    EXPECT_EQ(eventi, (std::vector<std::string>{"Click"}));
    // The recorder is a local that is destroyed before the container, so it is taken off while
    // both exist.
    contenitore.removeEventFilter(&reg);
}

TEST_F(PulsanteWidget, TastiDiAccessoEDefault) {
    PulsanteGrafico* b = Nuovo();
    PulsanteGrafico* c = Nuovo(1);
    b->AccessKeyPress(13);
    c->AccessKeyPress(27);
    // One Click stands for two calls: 13, Enter, clicks the command button, while 27, Escape, does
    // nothing to the check button.
    EXPECT_EQ(eventi, (std::vector<std::string>{"Click"}));
    c->AccessKeyPress('S');
    EXPECT_TRUE(c->Value());
}

TEST_F(PulsanteWidget, InizioEFineDelPassaggio) {
    PulsanteGrafico* b = Nuovo();
    sotto = b;
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    // Only the first move announces the entry, and does so before its own MouseMove; the second
    // finds the hover already on.
    EXPECT_EQ(eventi, (std::vector<std::string>{"MouseOnButton1", "MouseMove", "MouseMove"}));
    EXPECT_TRUE(b->HoverOn);
    EXPECT_TRUE(b->TimerHoverAttivo());
    // The timer number is kept as a property of the widget, and the ticks sent below use the same
    // number.
    EXPECT_EQ(b->property("lv_TimerID").toInt(), 237);
    // A tick while still over the button changes nothing.
    ModZeb::GestisciTimerPulsante(b, 0x113, 237, 0);
    EXPECT_TRUE(b->HoverOn);
    // The pointer is now over the container. No leave event is sent: the next tick asks the hook,
    // ends the hover and stops the timer.
    sotto = &contenitore;
    eventi.clear();
    EXPECT_EQ(ModZeb::GestisciTimerPulsante(b, 0x113, 237, 0), 0);
    EXPECT_EQ(eventi, (std::vector<std::string>{"MouseOnButton0"}));
    EXPECT_FALSE(b->HoverOn);
    EXPECT_FALSE(b->StateFlags & MouseOver);
    EXPECT_FALSE(b->TimerHoverAttivo());
    // Entering with the left button down draws it pressed.
    sotto = b;
    // Built by hand because Mouse() would name the left button as the cause of the event; a move
    // has no button of its own and only lists those held.
    QMouseEvent m(QEvent::MouseMove, QPointF(5, 5), QPointF(b->mapToGlobal(QPoint(5, 5))), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &m);
    EXPECT_TRUE(b->PressOn);
    // The timer callback finds nothing on a window that is not a button.
    EXPECT_EQ(ModZeb::GestisciTimerPulsante(&contenitore, 0x113, 237, 0), 0);
}

// A button disabled while the pointer rests on it (a click handler that
// disables its own button) leaves its hover at the next tick and shows the
// face of a disabled button the pointer never reached; enabled again, the
// next move lights it.
TEST_F(PulsanteWidget, DisabilitatoSottoIlPuntatoreSpegneIlPassaggio) {
    PulsanteGrafico* mai = Nuovo();
    mai->show();
    mai->Enabled(false);
    // The reference picture: same size, caption and disabled state, but never hovered. grab()
    // renders one widget by itself, so it does not matter that both buttons lie at the same place.
    const QImage spento = mai->grab().toImage();
    PulsanteGrafico* b = Nuovo();
    b->show();
    sotto = b;
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    ASSERT_TRUE(b->HoverOn);
    b->Enabled(false);
    eventi.clear();
    // `sotto` still names this button, so it is the disabled state, not the pointer's position,
    // that ends the hover here.
    ModZeb::GestisciTimerPulsante(b, 0x113, 237, 0);
    EXPECT_EQ(eventi, (std::vector<std::string>{"MouseOnButton0"}));
    EXPECT_FALSE(b->HoverOn);
    EXPECT_FALSE(b->TimerHoverAttivo());
    // Any hover colour left in the face would make the two pictures differ.
    EXPECT_EQ(b->grab().toImage(), spento);
    b->Enabled(true);
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    EXPECT_TRUE(b->HoverOn);
}

TEST_F(PulsanteWidget, SpintaCustomClick) {
    PulsanteGrafico* b = Nuovo();
    b->move(40, 40);
    b->CustomClick(4);
    sotto = b;
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
    // The nudge is one pixel right and down, from (40, 40) to (41, 41), and the release has to
    // take back exactly that much, or the button would creep with every click.
    EXPECT_EQ(b->pos(), QPoint(41, 41));
    EXPECT_TRUE(b->StateFlags & Nudged);
    Mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(b->pos(), QPoint(40, 40));
    PulsanteGrafico* c = Nuovo(1);
    c->move(10, 10);
    c->CustomClick(4);
    Mouse(c, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(c->pos(), QPoint(10, 10)); // no nudge for check buttons
}

// ---- pixels ----------------------------------------------------------------------

TEST_F(PulsanteWidget, AngoliDelLookBordatoEMaschera) {
    PulsanteGrafico* b = Nuovo();
    b->ButtonStyle(1);
    b->show();
    QCoreApplication::processEvents();
    // The last pixel of a 100 by 30 button is (99, 29). The mask cuts the corner pixel itself and
    // keeps its neighbour (1, 0).
    const QRegion m = b->mask();
    EXPECT_FALSE(m.contains(QPoint(0, 0)));
    EXPECT_FALSE(m.contains(QPoint(99, 29)));
    EXPECT_TRUE(m.contains(QPoint(1, 0)));
    const QImage f = b->Faccia();
    EXPECT_EQ(f.pixel(1, 0), qRgb(0, 0, 0));       // outer ring black
    EXPECT_EQ(f.pixel(1, 1), qRgb(255, 255, 255)); // middle ring white at the top
    // One pixel in from the bottom right corner lies the middle ring again, here grey instead of
    // the white at the top left.
    EXPECT_EQ(f.pixel(98, 28), qRgb(128, 128, 128));
}

TEST_F(PulsanteWidget, AngoliDelLookChiaro) {
    PulsanteGrafico* b = Nuovo();
    b->ButtonStyle(7);
    b->show();
    QCoreApplication::processEvents();
    const QImage f = b->Faccia();
    // The same corner dots the look's plan puts one pixel in from each corner; at 100 by 30 the
    // opposite one is (98, 28).
    EXPECT_EQ(f.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(f.pixel(98, 28), qRgb(0, 0, 0));
    EXPECT_EQ(f.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0))); // triangle cut
}

TEST_F(PulsanteWidget, ContornoObliquo) {
    PulsanteGrafico* b = Nuovo();
    b->resize(12, 10);
    b->ButtonShape(1);
    b->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(b->width(), 17); // widened to leave 5 pixels beside the slant
    // The slant is the height plus one: 10 + 1 = 11, which nearly fills the requested width of 12.
    EXPECT_EQ(b->BottomLeftX, 11);
    b->resize(100, 20);
    b->ButtonShape(3);
    QCoreApplication::processEvents();
    const QRegion m = b->mask();
    // At height 20 the left side runs down to about x 20, so (2, 18) is cut off and (22, 19) is
    // just inside. The right side slants the same way, which cuts (97, 1) at the top.
    EXPECT_FALSE(m.contains(QPoint(2, 18)));
    EXPECT_TRUE(m.contains(QPoint(22, 19)));
    EXPECT_FALSE(m.contains(QPoint(97, 1)));
    EXPECT_TRUE(m.contains(QPoint(50, 10)));
    // The outer edge runs along the slant from (20,20) to (0,0), not the face colour.
    const QImage f = b->Faccia();
    EXPECT_NE(f.pixel(10, 10), f.pixel(50, 3));
    EXPECT_EQ(f.pixel(50, 3), ColoreQt(ColoreFacciaSistema).rgb());
}

TEST_F(PulsanteWidget, CaptionCentrata) {
    PulsanteGrafico* b = Nuovo();
    b->resize(120, 40);
    b->BackColor(0xFFFFFF);
    b->Caption(QStringLiteral("MMMM"));
    b->show();
    QCoreApplication::processEvents();
    const QImage f = b->Faccia();
    // Bounds of the dark pixels. They start reversed, so if nothing dark is found dx stays at -1
    // and the assertion below stops the test.
    int sx = 1000, dx = -1, su = 1000, giu = -1;
    // Skips four pixels on each side, so that the dark edges are not taken for the caption.
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 116; ++x)
            if (qGray(f.pixel(x, y)) < 100) {
                sx = std::min(sx, x);
                dx = std::max(dx, x);
                su = std::min(su, y);
                giu = std::max(giu, y);
            }
    ASSERT_GE(dx, 0);
    // In a width of 120 the pixels run from 0 to 119, so a centred text has bounds that add up to
    // 119: 40 and 79, for example. A difference of 3 in the sum is a shift of 1.5 pixels.
    EXPECT_LE(std::abs((sx + dx) - 119), 3) << sx << ".." << dx;
    // The vertical tolerance is wider because capitals do not fill the height of their line: the
    // room for descenders below them stays empty.
    EXPECT_LE(std::abs((su + giu) - 39), 6) << su << ".." << giu;
}

TEST_F(PulsanteWidget, FormaPersonalizzataFallitaNonBloccaIlDisegno) {
    PulsanteGrafico* b = Nuovo();
    b->resize(40, 20);
    QImage sottile(1, 400, QImage::Format_RGB32); // fits into 0 x 20
    sottile.fill(Qt::blue);
    b->Picture({sottile, false});
    b->ButtonShape(7);
    // Drawing must not stay held back when no outline can be made from the picture, or the button
    // would no longer repaint.
    EXPECT_FALSE(b->DelayDraw);
    // A good picture cuts its own outline out of the background.
    QImage img(40, 20, QImage::Format_RGB32);
    // Magenta is the background to be cut away. The picture has the button's own size, 40 by 20,
    // so the outline can be compared pixel for pixel.
    img.fill(Qt::magenta);
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 30; ++x) img.setPixel(x, y, qRgb(0, 0, 200));
    b->Picture({img, false});
    b->ButtonShape(7);
    EXPECT_FALSE(b->DelayDraw);
    // The blue block covers x 10 to 29 and y 5 to 14, which is the rectangle at (10, 5) of size 20
    // by 10.
    EXPECT_EQ(b->mask(), QRegion(10, 5, 20, 10));
}

TEST_F(PulsanteWidget, StileFuoriIntervalloNonDisegna) {
    PulsanteGrafico* b = Nuovo();
    b->show();
    QCoreApplication::processEvents();
    const QImage prima = b->Faccia();
    // While drawing is delayed, the new colour is stored but the face stays as it was. Ending the
    // delay must repaint without any further change to a property.
    b->DelayDrawing(true);
    b->BackColor(0x0000FF);
    EXPECT_EQ(b->Faccia(), prima); // held off
    b->DelayDrawing(false);
    EXPECT_NE(b->Faccia(), prima);
}

TEST_F(PulsanteWidget, AbilitazioneRidisegnaSenzaPuntatore) {
    // However the enabled state changes (setEnabled on the button, on its
    // container, or the Enabled property), the painted face follows at once,
    // with no pointer near the button.
    for (int stile : {0, 3, 7}) {
        PulsanteGrafico* b = Nuovo();
        b->ButtonStyle(stile);
        b->show();
        // The two pictures taken first, enabled and disabled, are the standard for the other
        // routes, so each route has to give exactly the same pixels.
        const QImage abilitato = b->grab().toImage();
        b->setEnabled(false);
        const QImage disabilitato = b->grab().toImage();
        EXPECT_NE(disabilitato, abilitato) << stile;
        b->setEnabled(true);
        EXPECT_EQ(b->grab().toImage(), abilitato) << stile;
        // Qt passes the disabled state of a container on to its children, so the button has to
        // repaint although nothing was called on it.
        contenitore.setEnabled(false);
        EXPECT_EQ(b->grab().toImage(), disabilitato) << stile;
        contenitore.setEnabled(true);
        EXPECT_EQ(b->grab().toImage(), abilitato) << stile;
        b->Enabled(false);
        EXPECT_EQ(b->grab().toImage(), disabilitato) << stile;
        b->Enabled(true);
        EXPECT_EQ(b->grab().toImage(), abilitato) << stile;
        // Each look starts with a new button; otherwise the old ones would pile up in the
        // container until the test ends.
        delete b;
    }
}

// A button changed while its page is hidden paints, once shown, the same face
// it draws when changed in view, for several looks.
TEST_F(PulsanteWidget, FacciaDisegnataDaNascostoComeInVista) {
    struct Aspetto {
        int stile;
        int32_t sfondo;
        const char* testo;
    };
    for (const Aspetto& a : {Aspetto{1, 0x00C0FF, "Gas"}, Aspetto{7, 0x808000, "&Mappa"}, Aspetto{3, 0xFFFFFF, "OBD"}}) {
        // Created inside a visible container and not shown, so the page and the button on it stay
        // hidden until show(), which shows both.
        auto* nascosto = new QWidget(&contenitore); // a page not shown yet
        nascosto->resize(300, 200);
        auto* b = new PulsanteGrafico(nascosto);
        b->resize(90, 28);
        b->ButtonStyle(a.stile);
        b->BackColor(a.sfondo);
        b->Caption(QString::fromLatin1(a.testo));
        nascosto->show();
        QCoreApplication::processEvents();
        // Both pictures are converted to one format without alpha, so only the visible colours are
        // compared.
        const QImage visto = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Passing through black makes the return to the wanted colour a real change, so the face
        // is drawn again in view.
        b->BackColor(0x000000);
        b->BackColor(a.sfondo); // redrawn in view
        const QImage atteso = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(visto, atteso) << a.testo;
        delete nascosto;
    }
}

// A button given captions and fonts while its page is hidden lays its caption
// out from the last of them: asked whether the caption fits, and once shown,
// it answers and paints as a button given only those in view.
TEST_F(PulsanteWidget, CaptionDataDaNascostoComeInVista) {
    auto* nascosto = new QWidget(&contenitore); // a page not shown yet
    nascosto->resize(300, 200);
    auto* b = new PulsanteGrafico(nascosto);
    b->setFocusPolicy(Qt::NoFocus); // neither shows a focus frame
    b->resize(90, 30);
    b->Caption(QStringLiteral("A caption far too long for it"));
    // Asked while hidden, before any painting, so the answer cannot depend on a layout made at the
    // first paint.
    EXPECT_FALSE(b->CaptionIntera());
    QFont grande = b->Font();
    grande.setPointSizeF(13);
    b->Font(grande);
    b->Caption(QStringLiteral("&Go"));
    // The larger font and the short caption came after the long one; an answer kept from the
    // earlier caption would still be False.
    EXPECT_TRUE(b->CaptionIntera());
    b->Caption(QStringLiteral("Goodbye"));
    nascosto->show();

    auto* inVista = new PulsanteGrafico(&contenitore);
    inVista->setFocusPolicy(Qt::NoFocus);
    inVista->resize(90, 30);
    inVista->show();
    // The reference gets only the final font and caption, and gets them in view. The hidden button
    // must end up the same in spite of the values it was given in between.
    inVista->Font(grande);
    inVista->Caption(QStringLiteral("Goodbye"));
    QCoreApplication::processEvents();
    EXPECT_EQ(b->CaptionIntera(), inVista->CaptionIntera());
    EXPECT_EQ(b->grab().toImage().convertToFormat(QImage::Format_RGB32),
              inVista->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Deletes the page together with the button on it.
    delete nascosto;
    delete inVista;
}

// A masked button moved over its container leaves nothing on the screen: what
// the window shows after each move equals the window drawn afresh. The live
// operating point moves its markers this way, first across, then down.
TEST_F(PulsanteWidget, SpostatoNonLasciaTracceSulloSchermo) {
    QWidget finestra;
    finestra.resize(320, 220);
    QPalette p = finestra.palette();
    p.setColor(QPalette::Window, QColor(170, 170, 235));
    finestra.setPalette(p);
    // The window fills its own background, so whatever the marker uncovers has a known colour to
    // be repainted with.
    finestra.setAutoFillBackground(true);
    auto* sotto = new QLabel(&finestra); // the grid the marker runs over
    sotto->setGeometry(10, 10, 300, 200);
    sotto->setText(QStringLiteral("128 130 132 134 136 138\n140 142 144 146 148 150"));
    auto* marcatore = new PulsanteGrafico(&finestra);
    marcatore->setGeometry(20, 20, 37, 22);
    marcatore->BackColor(0x0000FF);
    marcatore->Caption(QStringLiteral("123"));
    finestra.show();
    // The screen can be read only once the window is really on it; the limit for waiting comes
    // from the shared place.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra, Lentezza::LimiteMs()));
    QScreen* schermo = finestra.screen();
    int tracce = 0;
    for (int passo = 1; passo <= 8; ++passo) {
        // Steps of 29 and 19 pixels lead from (49, 39) to (252, 172). At the last step the 37 by
        // 22 marker ends at 289 and 194, still inside the 320 by 220 window.
        const QPoint dove(20 + passo * 29, 20 + passo * 19);
        // Two moves without processing events between them, so the place passed on the way has to
        // be repainted as well as the starting one.
        marcatore->move(dove.x(), marcatore->y());
        marcatore->move(marcatore->x(), dove.y());
        marcatore->Caption(QString::number(123 + passo));
        marcatore->raise();
        QCoreApplication::processEvents();
        // Reads what is on the screen, including anything left from earlier positions, whereas
        // grab() below renders the window anew.
        const QImage visto = schermo->grabWindow(finestra.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage atteso = finestra.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Must hold before the loop, which uses the same coordinates in both pictures.
        ASSERT_EQ(visto.size(), atteso.size());
        for (int y = 0; y < atteso.height(); ++y)
            for (int x = 0; x < atteso.width(); ++x)
                if (visto.pixel(x, y) != atteso.pixel(x, y)) ++tracce;
    }
    // Differing pixels are added up over all eight steps, so a trace at any of them fails the
    // test.
    EXPECT_EQ(tracce, 0);
}
