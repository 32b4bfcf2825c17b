// Exploration at the real program: every control of a page driven by real
// keys, clicks and wheel turns with no test context, each change checked
// against the companion's journal (write frames that reached the ECU), the
// boxes shown and what the page shows once the ECU is read again.
// Run one page at a time: ROMPI=sweep:<page id> esplora_rompi
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/GiornaleCompagno.h"
#include "support/SupportoTest.h"
#include "support/TastiProva.h"
#include "compensation/FrmCompensa.h"
#include "injdir/FRM_ZEBinjDir.h"
#include "maps/FrmMatrix.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "obd/FrmObd.h"
#include "obd/FrmError.h"
#include "settings/FRM_ZEBGestione.h"
#include "settings/FRM_ZEBSensori.h"
#include "settings/FrmInjSetPopUp.h"
#include "settings/FrmSeqInj.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "switchover/FRM_ZEBLambda.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"

namespace RompiProva {

using AvvioE2e::AttendiFinche;
using namespace MDIFrm;

// Holds the command bytes the link sends without any input. The Esplora test fills it before
// sweeping and Scrittura consults it. While it is empty, as in the Due test, only the fixed list
// in Scrittura decides what counts as a write.
std::set<uint8_t>& Programma_Letture() {
    static std::set<uint8_t> l;
    return l;
}

// Flushed after each line, so what was reported up to that point is already out if the program
// under test hangs or dies.
void Annota(const std::string& r) {
    std::printf("%s\n", r.c_str());
    std::fflush(stdout);
}

// Finds a window the program has put over the main one. Popups and tooltips are passed over,
// message boxes are left to Box, and widgets carrying the mondaro_nessun_dialogo property do not
// count. Null means the main window has nothing of that kind above it.
QWidget* FinestraSopra() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Finestra && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
            !qobject_cast<QMessageBox*>(w) && !w->property("mondaro_nessun_dialogo").toBool())
            return w;
    return nullptr;
}
// Picks where a real key press would land: an open popup first, then a dialog, then the main
// window. It is asked again for each key, so after F4 opens a combo's list the next arrow goes to
// the list and not to the window beneath. Keys go to the window handle, which leaves Qt to find
// the focused widget.
QWindow* Tastiera() {
    if (QWidget* p = QApplication::activePopupWidget()) return p->windowHandle();
    if (QWidget* d = FinestraSopra()) return d->windowHandle();
    return Finestra->windowHandle();
}
void Batti(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Tastiera(), k, m); }
// Holds a key down: one real press, then every 40 ms a release and press pair marked as
// auto-repeat, and at last a true release. With n = 2 the control sees three presses in all, and
// the final release comes on the third timer tick.
void Tieni(Qt::Key k, int n) {
    int fatti = 0;
    bool rilasciato = false;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (rilasciato) return;
        if (fatti++ < n) {
            QTest::simulateEvent(Tastiera(), false, k, {}, {}, true);
            QTest::simulateEvent(Tastiera(), true, k, {}, {}, true);
            return;
        }
        rilasciato = true;
        QTest::keyRelease(Tastiera(), k);
    });
    // Started before the press, because the press may open a box and stay inside that box's own
    // event loop; the timer still fires there, so the repeats and the release are delivered.
    t.start(40);
    QTest::keyPress(Tastiera(), k);
    AttendiFinche([&] { return rilasciato; }, 60000);
}
// Builds the mouse event by hand so the held buttons can be given: a move with the left button in
// `tenuti` is a drag, one with none is a hover. The spontaneous flag makes Qt treat it as coming
// from the window system.
void Mouse(QWidget* w, QEvent::Type tipo, QPoint p, Qt::MouseButton b, Qt::MouseButtons tenuti) {
    QMouseEvent e(tipo, QPointF(p), QPointF(w->mapToGlobal(p)), b, tenuti, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(w, &e);
}
void Clic(QWidget* w, QPoint p = {}) {
    // A check box or radio button can be wider than its mark and label, and a click on the blank
    // part does nothing, so the aim is the indicator itself. A null point stands for "no position
    // given", which also means that (0,0) cannot be asked for explicitly.
    if (p.isNull() && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
        QStyleOptionButton o;
        o.initFrom(w);
        p = w->style()->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxIndicator
                                                                   : QStyle::SE_RadioButtonIndicator, &o, w).center();
    }
    if (p.isNull()) p = w->rect().center();
    Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
}
// One notch of the wheel is 120 units of angle, positive when turned up. What up means for the
// value depends on the control, so the callers choose the direction.
void Rotella(QWidget* w, bool su) {
    const QPointF p = QPointF(w->rect().center());
    QWheelEvent e(p, QPointF(w->mapToGlobal(p.toPoint())), QPoint(), QPoint(0, su ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(w, &e);
}
// Asks the style where a part of the slider, such as its handle, is drawn now. The option is
// filled by hand because the widget's own initStyleOption is protected. The result follows the
// current value, so it must be taken again once the slider has moved.
QRect Parte(QAbstractSlider* s, QStyle::SubControl parte) {
    QStyleOptionSlider o;
    o.initFrom(s);
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.sliderPosition = s->sliderPosition();
    o.sliderValue = s->value();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    o.upsideDown = s->invertedAppearance();
    const QStyle::ComplexControl cc = qobject_cast<QScrollBar*>(s) ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    return s->style()->subControlRect(cc, &o, parte, s);
}

// Reduces what a control shows to a string, so that the states before, after and reread can be
// compared alike for combos, sliders and buttons. Other kinds of widget give an empty string.
QString Mostrato(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<QAbstractSlider*>(w)) return QString::number(s->value());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? "on" : "off";
    if (auto* p = qobject_cast<PulsanteGrafico*>(w)) return p->Value() ? "on" : "off";
    return {};
}

// All four conditions must hold at once. Because a requested reconnection counts as busy, setting
// RiconnessioneRichiesta to 1 and then waiting on this function waits for the whole reconnection.
bool Inattivo() {
    return ModMain::RichiestaPendente == 0 && ModMain::StatoConnessione == STATO_CONNESSO &&
           ModMain::RiconnessioneRichiesta == 0 && Timer1Attivo == 0;
}

// Says whether a command byte counts as a write. A listed byte does in any case; another one does
// only once the link's own reads have been learned and it is not among them. Without the check for
// an empty set, every plain read would count as a write in tests that learn nothing.
bool Scrittura(uint8_t c) {
    static const std::set<uint8_t> s = {
        CMD_WRITE_BLK2,    CMD_WRITE_BLK3,     CMD_WRITE_MAP,   CMD_WRITE_ADAT,   CMD_STORE_BLK5,  CMD_WRITE_BLK5,
        CMD_WRITE_SOGLIE,  CMD_WRITE_BLK6,     CMD_WRITE_TRISULT, CMD_WRITE_BLK11, CMD_WRITE_BLK12, CMD_WRITE_VET_RPM,
        CMD_WRITE_VET_TINJ, CMD_WRITE_BLK18,   CMD_WRITE_BLK13, CMD_WRITE_BLK14,  CMD_WRITE_BLK15, CMD_WRITE_BLK16,
        CMD_WRITE_MAPE,    CMD_WRITE_BLK7,     CMD_WRITE_BLK8,  CMD_WRITE_BLK9,   CMD_WRITE_BLK17, CMD_WRITE_BLK19};
    // Anything the link does not read by itself counts too.
    return s.count(c) || (!Programma_Letture().empty() && !Programma_Letture().count(c));
}

// The running main window with the waits and journal queries the probes share. The test that owns
// it must connect Timer2 to `tick` before using Lascia, Quiete or Mostra, since these measure time
// by that count.
struct Programma {
    MDIForm* f = nullptr;
    int tick = 0;
    // Lets n ticks of Timer2 go by while events keep running, with a limit of 60 seconds.
    void Lascia(int n) {
        const int i = tick;
        AttendiFinche([&] { return tick - i >= n; }, 60000);
    }
    // Waits for idle, gives the program n ticks in which to start any work it put off, then waits
    // for idle again so that this work is finished too. A single wait could return just before a
    // delayed write goes out.
    void Quiete(int n = 6) {
        AttendiFinche(&Inattivo, 60000);
        Lascia(n);
        AttendiFinche(&Inattivo, 60000);
    }
    // Frames with a command the journal saw since the last call, the reads left out by `scritture`.
    std::vector<std::string> Trame() {
        // Each call takes the frames gathered since the one before, so callers also use it just to
        // empty the journal before an input. A failed pipe command is tried again, up to 50 times,
        // with a wait for idle before each try. The list is empty if no try succeeds.
        std::vector<std::string> s;
        for (int prova = 0; prova < 50; ++prova) {
            std::string r;
            if (!AttendiFinche(&Inattivo, 60000)) break;
            if (ModPipe::InviaComandoPipe(0xE1, "", 2000000, r) != 0) continue;
            for (const auto& p : DividiGiornale(ModPipe::DatiRispostaPipe))
                if (p.codice == PIPE_ECU_FRAME) s.push_back(p.dati);
            return s;
        }
        return s;
    }
    std::vector<std::string> Scritture() {
        std::vector<std::string> w;
        for (const auto& t : Trame()) {
            // The fourth byte of a frame is its command. A frame of three bytes or fewer has none
            // and is taken as command 0, the same rule the learning loops in Esplora use.
            const uint8_t c = t.size() > 3 ? static_cast<uint8_t>(t[3]) : 0;
            if (!Scrittura(c)) continue;
            w.push_back(t);
        }
        return w;
    }
    static std::set<uint8_t>& Letture() { return Programma_Letture(); }
    void Mostra(int32_t scheda) {
        // A page already shown is not selected again. To make a page load afresh, callers go to
        // SCHEDA_HOME first and then come back.
        if (ModMain::PaginaCorrente != scheda) Finestra->SelezioneScheda(scheda);
        Quiete(4);
    }
};

// Records the text of each message box as it appears and answers it with Return, so that no box
// stops a run. The work is done from a timer, which keeps firing inside a modal box's own event
// loop while the code that raised the box is still blocked.
class Box : public QObject {
public:
    std::vector<QString> testi;
    // A box whose text holds this is left standing (answered by the probe).
    QString lascia;
    // A guarded pointer, because the program owns the box and may destroy it at any time; it then
    // reads as null.
    QPointer<QMessageBox> lasciata;
    Box() {
        // The filter sits on the application, so it sees the Show event of every box, including
        // one that opens and closes between two timer ticks.
        qApp->installEventFilter(this);
        QObject::connect(&t_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                    if (!lascia.isEmpty() && b->text().contains(lascia)) {
                        lasciata = b;
                        // Skips only this box: others that are open are still answered in the same
                        // pass. The box left standing has been recorded in `testi` like the rest.
                        continue;
                    }
                    QTest::keyClick(b, Qt::Key_Return);
                }
        });
        t_.start(20);
    }
    std::string Elenco() const {
        std::string s;
        for (const QString& t : testi) s += "[" + t.left(90).toStdString() + "] ";
        return s;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* b = qobject_cast<QMessageBox*>(o)) testi.push_back(b->text());
        // The filter only watches. Returning true would swallow the event and the box would not be
        // shown properly.
        return false;
    }

private:
    QTimer t_;
};

std::string Hex(const std::string& s) {
    std::string h;
    char b[4];
    // Twelve bytes are enough to recognise a frame in a report line. The cast to uint8_t matters
    // where char is signed: a byte E1 would otherwise widen to FFFFFFE1 and not fit the two digits
    // the buffer is made for.
    for (size_t i = 0; i < s.size() && i < 12; ++i) {
        std::snprintf(b, sizeof b, "%02X", static_cast<uint8_t>(s[i]));
        h += b;
    }
    return h;
}

// Maps a page number to its form. The map and carburation pages use their first instance, number
// 0. An unlisted number gives null, which Sweep reports before it stops.
QWidget* Pagina(int32_t s) {
    switch (s) {
    case SCHEDA_COMMUTAZIONE: return IstanzaFRM_ZEBCommutazione;
    case SCHEDA_GESTIONE: return IstanzaFRM_ZEBGestione;
    case SCHEDA_SENSORI: return IstanzaFRM_ZEBSensori;
    case SCHEDA_INJDIR: return IstanzaFRM_ZEBinjDir;
    case SCHEDA_COMPENSAZIONI: return IstanzaFrmCompensa;
    case SCHEDA_LAMBDA: return IstanzaFRM_ZEBLambda;
    case SCHEDA_OBD: return IstanzaFrmObd;
    case SCHEDA_MAPPA: return IstanzaFrmMatrix0;
    case SCHEDA_CARBURAZIONE: return IstanzaFRM_ZEBCarburazione0;
    case SCHEDA_INIETTORI: return IstanzaFrmInjSetPopUp;
    case SCHEDA_SEQINJ: return IstanzaFrmSeqInj;
    case SCHEDA_ERRORI: return IstanzaFrmError;
    default: return nullptr;
    }
}

// A name for a control: its object name, else its class and index among the page's.
std::string Nome(QWidget* w, int i) {
    // The index is added even when there is an object name, so that controls sharing a name or a
    // class can still be told apart in the report.
    std::string n = w->objectName().toStdString();
    if (n.empty()) n = w->metaObject()->className();
    return n + "#" + std::to_string(i);
}

// One way of changing a control by hand. `nome` is printed and is also what the mode filter
// searches, `vale` tells which widgets the gesture suits, and `fai` performs it.
struct Modo {
    const char* nome;
    std::function<bool(QWidget*)> vale;
    std::function<void(QWidget*)> fai;
};

std::vector<Modo> Modi() {
    auto combo = [](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; };
    auto spunta = [](QWidget* w) { return qobject_cast<QCheckBox*>(w) != nullptr; };
    auto barra = [](QWidget* w) { return qobject_cast<QAbstractSlider*>(w) != nullptr; };
    // True when there is room to go forward. The gestures use it to pick a direction that changes
    // something: in a list of five, index 4 gives 5 < 5, false, so the key is Up and not a Down
    // that would do nothing. A list with a single entry cannot change either way.
    auto su = [](QWidget* w) {
        auto* c = qobject_cast<QComboBox*>(w);
        if (c) return c->currentIndex() + 1 < c->count();
        auto* s = qobject_cast<QAbstractSlider*>(w);
        return s && s->value() < s->maximum();
    };
    std::vector<Modo> m;
    // The list is a popup, so after F4 the arrow and Return are sent there by Tastiera. The arrow
    // only moves the highlight; Return makes the choice.
    m.push_back({"combo open F4 Down Return", combo, [su](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     Batti(Qt::Key_F4);
                     Batti(su(w) ? Qt::Key_Down : Qt::Key_Up);
                     Batti(Qt::Key_Return);
                 }});
    m.push_back({"combo closed arrow", combo, [su](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     Batti(su(w) ? Qt::Key_Down : Qt::Key_Up);
                 }});
    // Turning the wheel up moves a combo to an earlier entry, hence the negation: with room ahead
    // the wheel is turned down.
    m.push_back({"combo wheel", combo, [su](QWidget* w) { Rotella(w, !su(w)); }});
    m.push_back({"combo closed held arrow", combo, [su](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     Tieni(su(w) ? Qt::Key_Down : Qt::Key_Up, 2);
                 }});
    // Opens the list with the mouse and confirms with the keypad's Enter, which Qt delivers as a
    // different key from Return.
    m.push_back({"combo open keypad Enter", combo, [su](QWidget* w) {
                     Clic(w);
                     Batti(su(w) ? Qt::Key_Down : Qt::Key_Up);
                     Batti(Qt::Key_Enter, Qt::KeypadModifier);
                 }});
    m.push_back({"combo wheel x3", combo, [su](QWidget* w) {
                     // The direction is fixed before the loop. Asked again after each notch, it
                     // could flip at the end of the list and undo the step just made.
                     const bool verso = !su(w);
                     for (int i = 0; i < 3; ++i) Rotella(w, verso);
                 }});
    m.push_back({"combo arrow x2", combo, [su](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     const Qt::Key k = su(w) ? Qt::Key_Down : Qt::Key_Up;
                     Batti(k);
                     Batti(k);
                 }});
    m.push_back({"check click", spunta, [](QWidget* w) { Clic(w); }});
    m.push_back({"check Space", spunta, [](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     Batti(Qt::Key_Space);
                 }});
    m.push_back({"slider wheel", barra, [su](QWidget* w) {
                     // Wheel up raises a slider but lowers a scroll bar, so the direction is
                     // reversed for the latter. With room to grow, a slider gets true != false,
                     // wheel up, and a scroll bar gets true != true, wheel down; both values rise.
                     Rotella(w, su(w) != (qobject_cast<QScrollBar*>(w) != nullptr));
                 }});
    m.push_back({"slider arrow", barra, [su](QWidget* w) {
                     auto* s = static_cast<QAbstractSlider*>(w);
                     w->setFocus(Qt::OtherFocusReason);
                     const bool u = su(w);
                     Batti(s->orientation() == Qt::Horizontal ? (u ? Qt::Key_Right : Qt::Key_Left)
                                                              : (u ? Qt::Key_Up : Qt::Key_Down));
                 }});
    m.push_back({"slider PageUp/Down key", barra, [su](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     Batti(su(w) ? Qt::Key_PageUp : Qt::Key_PageDown);
                 }});
    m.push_back({"slider held arrow", barra, [su](QWidget* w) {
                     auto* s = static_cast<QAbstractSlider*>(w);
                     w->setFocus(Qt::OtherFocusReason);
                     const bool u = su(w);
                     // Four repeats after the first press, so the key steps up to five times
                     // during one hold.
                     Tieni(s->orientation() == Qt::Horizontal ? (u ? Qt::Key_Right : Qt::Key_Left)
                                                              : (u ? Qt::Key_Up : Qt::Key_Down), 4);
                 }});
    m.push_back({"slider drag", barra, [su](QWidget* w) {
                     auto* s = static_cast<QAbstractSlider*>(w);
                     const bool sb = qobject_cast<QScrollBar*>(s) != nullptr;
                     const QPoint da = Parte(s, sb ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle).center();
                     // The drag covers a quarter of the control's length in four moves. On a
                     // horizontal slider 160 pixels wide this is 40 pixels, reached at 10, 20, 30
                     // and 40. For a vertical one the sign is turned, since screen coordinates
                     // grow downwards.
                     const int passo = (s->orientation() == Qt::Horizontal ? s->width() : s->height()) / 4;
                     const int verso = su(w) ? 1 : -1;
                     const QPoint a = s->orientation() == Qt::Horizontal ? QPoint(da.x() + verso * passo, da.y())
                                                                         : QPoint(da.x(), da.y() - verso * passo);
                     Mouse(s, QEvent::MouseMove, da, Qt::NoButton, Qt::NoButton);
                     QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, da);
                     for (int i = 1; i <= 4; ++i) Mouse(s, QEvent::MouseMove, da + (a - da) * i / 4, Qt::NoButton, Qt::LeftButton);
                     QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, a);
                 }});
    return m;
}

// Brings the page's advanced controls into view, without which the visibility checks in Sweep
// would leave them out. The click on the GESTIONE page is made only while the panel is hidden, so
// calling this again leaves an open panel alone. It is needed after every return to the page.
void Prepara(int32_t scheda) {
    if (scheda == SCHEDA_GESTIONE && IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) Clic(IstanzaFRM_ZEBGestione->CMDAdvanced);
    if (scheda == SCHEDA_OBD && IstanzaFrmObd->CMDAdvanced && IstanzaFrmObd->CMDAdvanced->isVisible())
        Clic(IstanzaFrmObd->CMDAdvanced);
}

// Tries every suitable gesture on every control of one page. Each try empties the journal, makes
// the gesture, notes what is shown and written, then reconnects and reloads the page to see what
// the ECU really holds. A non-empty `soloModo` keeps just the gestures whose name contains it.
void Sweep(Programma& p, Box& box, int32_t scheda, const std::string& soloModo) {
    p.Mostra(scheda);
    Prepara(scheda);
    p.Quiete(2);
    QWidget* pagina = Pagina(scheda);
    if (!pagina) {
        Annota("no page");
        return;
    }
    // Guarded pointers, as a control may be destroyed while the page is worked on or reloaded; a
    // lost one then reads as null and is passed over.
    std::vector<QPointer<QWidget>> controlli;
    // Keeps visible, enabled combos, check boxes and sliders. Left out are children of a scroll
    // bar and the scroll bars of a scroll area, recognised by the area being the grandparent of
    // the bar; those only move the view and set nothing in the ECU.
    for (QWidget* w : pagina->findChildren<QWidget*>())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QAbstractSlider*>(w)) &&
            w->isVisible() && w->isEnabled() && !qobject_cast<QScrollBar*>(w->parentWidget() ? w->parentWidget() : w) &&
            !(qobject_cast<QScrollBar*>(w) && qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget())))
            controlli.push_back(w);
    Annota("page " + std::to_string(scheda) + ": " + std::to_string(controlli.size()) + " controls");
    for (size_t i = 0; i < controlli.size(); ++i) {
        for (const Modo& m : Modi()) {
            if (!soloModo.empty() && std::string(m.nome).find(soloModo) == std::string::npos) continue;
            // The page is set up again for every gesture, because the one before may have left
            // another page or a closed panel behind.
            p.Mostra(scheda);
            Prepara(scheda);
            p.Quiete(2);
            QWidget* w = controlli[i];
            if (!w || !m.vale(w) || !w->isVisible() || !w->isEnabled()) continue;
            const std::string nome = Nome(w, static_cast<int>(i));
            // Empties the journal, so the writes counted below can only come from this gesture and
            // what follows from it.
            p.Trame();
            box.testi.clear();
            const QString prima = Mostrato(w);
            m.fai(w);
            p.Quiete();
            // Closes with Escape whatever windows the gesture opened, one after another. If the
            // same window is still there after Escape the loop ends, since it would otherwise
            // never finish.
            while (QWidget* d = FinestraSopra()) {
                Annota("  window over: " + std::string(d->metaObject()->className()));
                QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
                p.Quiete(2);
                if (FinestraSopra() == d) break;
            }
            if (!w) continue;
            const QString dopo = Mostrato(w);
            // Taken before the reconnection, whose own traffic would mix with the frames caused by
            // the gesture.
            const auto scritte = p.Scritture();
            std::string el;
            for (const auto& s : scritte) el += Hex(s) + " ";
            // The ECU read again.
            ModMain::RiconnessioneRichiesta = 1;
            AttendiFinche(&Inattivo, 60000);
            // Going through the home page forces the page to be entered anew, as Mostra does
            // nothing for one already current.
            p.Mostra(SCHEDA_HOME);
            p.Mostra(scheda);
            Prepara(scheda);
            p.Quiete(2);
            p.Trame();
            const QString letto = w ? Mostrato(w) : QString("gone");
            const bool sospetto = scritte.size() > 1 || !box.testi.empty() || letto != dopo ||
                                  (dopo != prima && scritte.empty());
            Annota(std::string(sospetto ? "?? " : "ok ") + nome + " | " + m.nome + " | " + prima.toStdString() +
                   " -> " + dopo.toStdString() + " | reread " + letto.toStdString() + " | writes " +
                   std::to_string(scritte.size()) + " " + el + "| boxes " + box.Elenco());
            box.testi.clear();
        }
    }
}

// ---- Two ECUs on one line

int Contiene(const Box& b, int16_t voce) {
    const QString t = ModMain::VoceLingua(voce);
    int n = 0;
    // Counts boxes and not occurrences: contains gives 0 or 1 for each text, however often the
    // phrase is in it.
    for (const auto& x : b.testi) n += x.contains(t);
    return n;
}

// How a standing box is answered.
void Rispondi(QMessageBox* b, const std::string& come, MDIForm* f) {
    // "chiudi" closes the box itself, while "fine" closes the main window with the box still
    // standing. Any other word does nothing.
    if (come == "invio") QTest::keyClick(b, Qt::Key_Return);
    else if (come == "esc") QTest::keyClick(b, Qt::Key_Escape);
    else if (come == "chiudi") b->close();
    else if (come == "fine") f->close();
}

// A question raised by an input on A, left standing; `dove`: "B" the line
// switched to B and connected, "A" A connected again, "" no connect; then
// answered `come`.
void DomandaAttraverso(Box& box, const std::string& caso, const std::string& dove, const std::string& come) {
    DueCentraline::Banco banco;
    banco.Prepara(1.0);
    // A fatal failure inside Prepara only leaves that function, so it must be checked here to keep
    // the case from running on a bench that is not ready.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(banco.AvviaSuA());
    Programma p;
    p.f = banco.f;
    QObject::connect(p.f->Timer2, &QTimer::timeout, p.f, [&p] { ++p.tick; });
    ASSERT_TRUE(SupportoTest::Attiva(p.f));
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    QWidget* controllo = nullptr;
    std::function<void()> input;
    std::function<QString()> mostrato;
    if (caso == "tempomorto") {
        p.Mostra(SCHEDA_GESTIONE);
        if (IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) Clic(IstanzaFRM_ZEBGestione->CMDAdvanced);
        p.Quiete(2);
        auto* c = IstanzaFRM_ZEBGestione->CmbTempoMortoGas;
        controllo = c;
        mostrato = [c] { return c->currentText(); };
        input = [c] {
            c->setFocus(Qt::OtherFocusReason);
            Batti(Qt::Key_F4);
            Batti(c->currentIndex() + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
            Batti(Qt::Key_Return);
        };
        // The start of the expected question is enough to recognise it. Set before the input, so
        // that Box leaves the question standing from its first tick instead of pressing Return.
        box.lascia = ModMain::TestoLingua(ModMain::TestoVoce(static_cast<int16_t>(IstanzaFRM_ZEBGestione->PosizioneFrmParam + 26))).left(20);
    } else {
        Annota("unknown case");
        banco.Chiudi();
        return;
    }
    p.Trame();
    box.testi.clear();
    const QString prima = mostrato();
    const auto semeA = ImmagineCentralina::Leggi();
    // The steps `regia` goes through: 0 waits for the question to stand, then switches the line
    // and asks for a reconnection; 1 waits until that is done; 2 gives the answer. With an empty
    // `dove` it goes from 0 straight to 2 and answers on the next tick.
    int fase = 0;
    bool finito = false;
    QTimer regia;
    QObject::connect(&regia, &QTimer::timeout, [&] {
        if (finito || !box.lasciata || !box.lasciata->isVisible()) return;
        if (fase == 0) {
            Annota("  question standing; shown " + mostrato().toStdString());
            if (dove.empty()) fase = 2;
            else {
                banco.relay->CambiaCentralina(dove == "B" ? banco.ecuB->Dispositivo() : banco.ecuA->Dispositivo());
                ModMain::RiconnessioneRichiesta = 1;
                fase = 1;
            }
            return;
        }
        if (fase == 1 && ModMain::RiconnessioneRichiesta == 0 && DueCentraline::Banco::Connesso()) fase = 2;
        if (fase == 2) {
            Annota("  answering " + come + "; shown " + mostrato().toStdString());
            // Set before answering, because the answer can run events of its own and let this
            // timer fire again, which would answer twice.
            finito = true;
            Rispondi(box.lasciata, come, p.f);
        }
    });
    regia.start(20);
    // The timer is already running at this point because the input may not return until its
    // question is answered; from then on only the timer can move the case forward.
    input();
    AttendiFinche([&] { return finito; }, 120000);
    regia.stop();
    // From here on a box with the same text is answered with Return again.
    box.lascia.clear();
    // With the main window closed there is no control left to read, so this branch reports only
    // the frames seen and how many of them were not reads.
    if (come == "fine") {
        AttendiFinche([&] { return !p.f->isVisible(); }, 30000);
        const auto scritte = p.Trame();
        int w = 0;
        for (const auto& t : scritte) w += Scrittura(t.size() > 3 ? static_cast<uint8_t>(t[3]) : 0);
        Annota(std::string("RESULT ") + caso + " " + dove + " " + come + ": window closed; frames after " +
               std::to_string(scritte.size()) + ", non-read " + std::to_string(w) + " | boxes " + box.Elenco());
        banco.Chiudi();
        return;
    }
    p.Quiete();
    const auto scritte = p.Scritture();
    std::string el;
    for (const auto& t : scritte) el += Hex(t) + " ";
    const QString dopo = mostrato();
    const auto boxPrima = box.Elenco();
    banco.Riconnetti();
    p.Mostra(SCHEDA_HOME);
    if (caso == "tempomorto") {
        p.Mostra(SCHEDA_GESTIONE);
        if (IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) Clic(IstanzaFRM_ZEBGestione->CMDAdvanced);
    }
    p.Quiete(2);
    const QString letto = mostrato();
    const auto ora = ImmagineCentralina::Leggi();
    // The ECU is compared with its own starting image: B's seed when the line went to B, otherwise
    // the image of A read before the input.
    const std::string diff = ImmagineCentralina::Differenze(dove == "B" ? banco.semeB : semeA, ora);
    Annota(std::string("RESULT ") + caso + " " + (dove.empty() ? "-" : dove) + " " + come + ": shown " +
           prima.toStdString() + " -> " + dopo.toStdString() + ", reread " + letto.toStdString() + "; writes " +
           std::to_string(scritte.size()) + " " + el + "; 956 boxes " + std::to_string(Contiene(box, 956)) +
           "; boxes " + boxPrima + "; ECU differs: " + diff);
    banco.Chiudi();
}

// A change on A whose write is lost (`guasto` "perso": the reply swallowed
// by the relay) or refused by the ECU ("rifiuto"): what the control shows
// against what the ECU holds, read again.
void GuastoScrittura(Box& box, const std::string& pagina, const std::string& guasto) {
    DueCentraline::Banco banco;
    banco.Prepara(1.0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(banco.AvviaSuA());
    Programma p;
    p.f = banco.f;
    QObject::connect(p.f->Timer2, &QTimer::timeout, p.f, [&p] { ++p.tick; });
    ASSERT_TRUE(SupportoTest::Attiva(p.f));
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    QWidget* w = nullptr;
    int32_t scheda = 0;
    uint8_t comando = 0;
    // Each page name picks the control to change and the command its change is written with, which
    // is the one whose reply the relay drops in the "perso" case.
    if (pagina == "gestione") {
        scheda = SCHEDA_GESTIONE;
        comando = CMD_WRITE_BLK16;
        p.Mostra(scheda);
        if (IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) Clic(IstanzaFRM_ZEBGestione->CMDAdvanced);
        w = IstanzaFRM_ZEBGestione->cmbContrIDCicli;
    } else if (pagina == "commutazione") {
        scheda = SCHEDA_COMMUTAZIONE;
        comando = CMD_WRITE_BLK3;
        p.Mostra(scheda);
        w = IstanzaFRM_ZEBCommutazione->CmbSwtchRpm;
    } else if (pagina == "cursore") {
        scheda = SCHEDA_COMMUTAZIONE;
        comando = CMD_WRITE_BLK3;
        p.Mostra(scheda);
        w = IstanzaFRM_ZEBCommutazione->SldBadBit;
    } else if (pagina == "spunta") {
        scheda = SCHEDA_COMPENSAZIONI;
        comando = CMD_WRITE_BLK8;
        p.Mostra(scheda);
        w = IstanzaFrmCompensa->ChkGrd[0];
    }
    p.Quiete(2);
    const auto semeA = ImmagineCentralina::Leggi();
    p.Trame();
    box.testi.clear();
    // The fault is armed after the page has settled and the starting image has been read, so it
    // meets the write under test and not the traffic before it.
    if (guasto == "perso") banco.relay->MutoUnaVolta(comando);
    if (guasto == "rifiuto") banco.ecuA->RifiutaScritture(1);
    const QString prima = Mostrato(w);
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w)) {
        w->setFocus(Qt::OtherFocusReason);
        // Right moves the slider one step and Down takes the combo's next entry; either way one
        // key should lead to a single change.
        Batti(qobject_cast<QAbstractSlider*>(w) ? Qt::Key_Right : Qt::Key_Down);
    } else {
        Clic(w);
    }
    p.Quiete(10);
    // Read before the reconnection, since loading the page again replaces what the control showed
    // right after the fault.
    const QString dopo = Mostrato(w);
    const auto scritte = p.Scritture();
    // The refusal is lifted before reconnecting, so that the reread finds an ECU behaving
    // normally.
    if (guasto == "rifiuto") banco.ecuA->RifiutaScritture(0);
    const std::string boxPrima = box.Elenco();
    banco.Riconnetti();
    p.Mostra(SCHEDA_HOME);
    p.Mostra(scheda);
    if (pagina == "gestione" && IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) Clic(IstanzaFRM_ZEBGestione->CMDAdvanced);
    p.Quiete(2);
    const QString letto = Mostrato(w);
    Annota("RESULT " + pagina + " " + guasto + ": shown " + prima.toStdString() + " -> " + dopo.toStdString() +
           ", ECU read again " + letto.toStdString() + "; write frames " + std::to_string(scritte.size()) +
           "; boxes " + boxPrima + "; ECU differs: " + ImmagineCentralina::Differenze(semeA, ImmagineCentralina::Leggi()));
    banco.Chiudi();
}

// The switchover page's slider held (the mouse on its handle, or an arrow
// key with its repeats) while the line goes to `dove` ("B" or "A") and the
// program connects to it; then moved on and let go.
void CursoreAttraverso(Box& box, const std::string& come, const std::string& dove) {
    DueCentraline::Banco banco;
    banco.Prepara(1.0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(banco.AvviaSuA());
    Programma p;
    p.f = banco.f;
    QObject::connect(p.f->Timer2, &QTimer::timeout, p.f, [&p] { ++p.tick; });
    ASSERT_TRUE(SupportoTest::Attiva(p.f));
    p.Mostra(SCHEDA_COMMUTAZIONE);
    QSlider* s = IstanzaFRM_ZEBCommutazione->SldBadBit;
    p.Quiete(2);
    p.Trame();
    box.testi.clear();
    const int prima = s->value();
    // Room for more than two steps is wanted, as the slider is moved again after the reconnection.
    // With a maximum of 10, a value of 7 goes up and a value of 8 goes down.
    const bool su = s->value() < s->maximum() - 2;
    const QPoint da = Parte(s, QStyle::SC_SliderHandle).center();
    const int passo = s->width() / 10 * (su ? 1 : -1);
    // Switches the line and waits for the new connection while the button or key is still down;
    // nothing is released in here. Both conditions are needed: the request must have been served
    // and the link must be up.
    auto riconnetti = [&] {
        banco.relay->CambiaCentralina(dove == "B" ? banco.ecuB->Dispositivo() : banco.ecuA->Dispositivo());
        ModMain::RiconnessioneRichiesta = 1;
        AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && DueCentraline::Banco::Connesso(); }, 120000);
    };
    const Qt::Key k = su ? Qt::Key_Right : Qt::Key_Left;
    int aMeta = 0;
    if (come == "mouse") {
        Mouse(s, QEvent::MouseMove, da, Qt::NoButton, Qt::NoButton);
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, da);
        Mouse(s, QEvent::MouseMove, da + QPoint(passo, 0), Qt::NoButton, Qt::LeftButton);
        aMeta = s->value();
        riconnetti();
        Annota("  after connect under the drag: slider " + std::to_string(s->value()) + ", down " + std::to_string(s->isSliderDown()));
        // Carries on the same drag: the distance is counted from the point first pressed, so with
        // a 200 pixel slider the pointer goes from 20 to 40 pixels away, not 40 further on.
        Mouse(s, QEvent::MouseMove, da + QPoint(2 * passo, 0), Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, da + QPoint(2 * passo, 0));
    } else {
        s->setFocus(Qt::OtherFocusReason);
        // Pressed without a true release until the end of this branch, so the repeats before and
        // after the reconnection belong to one hold: two steps before it and one after.
        QTest::keyPress(Tastiera(), k);
        QTest::simulateEvent(Tastiera(), false, k, {}, {}, true);
        QTest::simulateEvent(Tastiera(), true, k, {}, {}, true);
        aMeta = s->value();
        riconnetti();
        Annota("  after connect under the held key: slider " + std::to_string(s->value()));
        QTest::simulateEvent(Tastiera(), false, k, {}, {}, true);
        QTest::simulateEvent(Tastiera(), true, k, {}, {}, true);
        QTest::keyRelease(Tastiera(), k);
    }
    // The value at the moment of letting go, kept apart from the one read after ten quiet ticks,
    // to show whether the program moves the slider by itself afterwards.
    const int lasciato = s->value();
    p.Quiete(10);
    const auto scritte = p.Scritture();
    const int dopo = s->value();
    const std::string boxes = box.Elenco();
    const auto semeB = banco.semeB;
    const auto semeA = ImmagineCentralina::Leggi();
    banco.Riconnetti();
    p.Mostra(SCHEDA_HOME);
    p.Mostra(SCHEDA_COMMUTAZIONE);
    p.Quiete(2);
    Annota("RESULT slider " + come + " across connect to " + dove + ": " + std::to_string(prima) + " -> held " +
           std::to_string(aMeta) + " -> let go " + std::to_string(lasciato) + " -> settled " + std::to_string(dove == "B" ? dopo : dopo) +
           ", ECU read again " + std::to_string(s->value()) + "; writes " + std::to_string(scritte.size()) + " " + (scritte.empty() ? std::string() : Hex(scritte[0])) +
           "; 956 boxes " + std::to_string(Contiene(box, 956)) + "; boxes " + boxes + "; B differs: " +
           (dove == "B" ? ImmagineCentralina::Differenze(semeB, ImmagineCentralina::Leggi()) : std::string("-")));
    banco.Chiudi();
}

// Runs one case with two ECUs, chosen by ROMPI_DUE, and is skipped without it. Examples are
// "cursore:mouse:B", "guasto:gestione:perso" and "tempomorto:B:invio"; a first word other than
// cursore or guasto is taken as the name of a question.
TEST(Rompi, Due) {
    const char* modo = std::getenv("ROMPI_DUE");
    if (!modo) GTEST_SKIP();
    Piattaforma::Copione::Attiva(false);
    Box box;
    ModMain::GenerazioneContesto = ModMain::GenerazioneNessuna;
    // caso:dove:come
    std::string m(modo);
    std::vector<std::string> parti;
    // Splits at each colon and keeps empty parts, so "tempomorto::esc" gives an empty second part,
    // meaning no reconnection.
    for (size_t a = 0;;) {
        const size_t b = m.find(':', a);
        parti.push_back(m.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    // Fills up with empty strings, so that the second and third part can be read even when the
    // variable gave fewer.
    parti.resize(3);
    if (parti[0] == "cursore")
        CursoreAttraverso(box, parti[1], parti[2]);
    else if (parti[0] == "guasto")
        GuastoScrittura(box, parti[1], parti[2]);
    else
        DomandaAttraverso(box, parti[0], parti[1], parti[2]);
    // Reached even when the case stopped at a failed ASSERT, as that only leaves the function
    // called above.
    Piattaforma::Copione::Attiva(true);
}

// Starts the program, learns which commands it sends without input, then sweeps one page. A ROMPI
// value that does not begin with "sweep:" stops after printing the learned reads.
TEST(Rompi, Esplora) {
    const char* modo = std::getenv("ROMPI");
    if (!modo) GTEST_SKIP();
    Piattaforma::Copione::Attiva(false);
    Box box;
    ModMain::GenerazioneContesto = ModMain::GenerazioneNessuna;
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    Programma p;
    p.f = AvvioE2e::Avvia(base);
    ASSERT_NE(p.f, nullptr);
    p.f->resize(1400, 900);
    ASSERT_TRUE(SupportoTest::Attiva(p.f));
    QObject::connect(p.f->Timer2, &QTimer::timeout, p.f, [&p] { ++p.tick; });
    ASSERT_TRUE(AttendiFinche(&Inattivo, 60000));
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    // The reads the link makes by itself: whatever the journal sees with no input.
    p.Quiete(10);
    // Throws away the start-up traffic, so that only what the link repeats while idle is learned
    // from the next twenty ticks.
    p.Trame();
    p.Quiete(20);
    for (const auto& t : p.Trame()) Programma::Letture().insert(t.size() > 3 ? static_cast<uint8_t>(t[3]) : 0);
    // Reconnect reads too.
    ModMain::RiconnessioneRichiesta = 1;
    // Waits for the reconnection to finish. Its frames are learned as reads as well, since Sweep
    // reconnects after each gesture.
    AttendiFinche(&Inattivo, 60000);
    p.Quiete(4);
    for (const auto& t : p.Trame()) Programma::Letture().insert(t.size() > 3 ? static_cast<uint8_t>(t[3]) : 0);
    std::string l;
    for (uint8_t c : Programma::Letture()) l += Hex(std::string(1, static_cast<char>(c))) + " ";
    Annota("reads: " + l);
    const std::string m(modo);
    if (m.rfind("sweep:", 0) == 0) {
        const std::string resto = m.substr(6);
        // The rest is a page number and an optional mode filter. "sweep:4:wheel" sweeps page 4
        // with "combo wheel", "combo wheel x3" and "slider wheel"; "sweep:4" uses every mode. The
        // page must be a number, as stoi throws on anything else.
        const size_t due = resto.find(':');
        Sweep(p, box, std::stoi(resto.substr(0, due)), due == std::string::npos ? "" : resto.substr(due + 1));
    }
    AvvioE2e::Chiudi();
    Piattaforma::Copione::Attiva(true);
}

} // namespace RompiProva
