// Every way a technician gives input, on every kind of control the pages
// use, is written once into the ECU it was made on. Each group of cells (a
// long group, each part of it) runs the real program in a process of its own
// (this executable started again), with its own application object and event
// filter and no test context around the events: the keys, clicks and wheel
// turns go to the real controls of the real pages as the window system
// delivers them. After each input, with the link idle: the ECU got exactly
// the writes the change makes, the control shows what the ECU holds once read
// again, and no box was shown.
// The reconnect group starts the input on ECU A where a wait can stand (an
// open list, a value entry), connects to ECU B, then ends it: nothing reaches
// B and one box says so.
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStyleOptionSlider>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "injdir/FRM_ZEBinjDir.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "maps/AssiModifica.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "platform/Dialoghi.h"
#include "settings/FRM_ZEBGestione.h"
#include "settings/FRM_ZEBSensori.h"
#include "settings/SensoriRegole.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/GiornaleCompagno.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "support/TastiProva.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "e2e/ProcessoFiglio.h"

// A namespace of its own: the test sources are compiled together.
namespace OgniInputProva {

using AvvioE2e::AttendiFinche;
using namespace MDIFrm;

const char* const VarGruppo = "MONDARO_OGNI_INPUT_GRUPPO";
// Which part of the group's cells the process runs: "k/n", the k-th of n.
const char* const VarParte = "MONDARO_OGNI_INPUT_PARTE";

void Annota(const std::string& riga) {
    std::printf("%s\n", riga.c_str());
    std::fflush(stdout);
}

// ---- Input as the window system delivers it

// The window that takes the keyboard now: the open list, else the active window.
QWidget* FinestraSopra() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Finestra && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
            !qobject_cast<QMessageBox*>(w) && !w->property("mondaro_nessun_dialogo").toBool())
            return w;
    return nullptr;
}
QWindow* Tastiera() {
    if (QWidget* p = QApplication::activePopupWidget()) return p->windowHandle();
    if (QWidget* d = FinestraSopra()) return d->windowHandle();
    return Finestra->windowHandle();
}
void Batti(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Tastiera(), k, m); }
void Premi(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyPress(Tastiera(), k, m); }
void Rilascia(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyRelease(Tastiera(), k, m); }
// A key held down: its press, `n` turns of the window system's repeat (each
// a release and a press marked as repeats), then its release.
// The repeats and the release come from the event loop, as a keyboard's do:
// a page may step the value in a loop of its own inside the press.
void Tieni(Qt::Key k, int n, Qt::KeyboardModifiers m = Qt::NoModifier) {
    int fatti = 0;
    bool rilasciato = false;
    QTimer tastiera;
    QObject::connect(&tastiera, &QTimer::timeout, [&] {
        if (rilasciato) return;
        if (fatti++ < n) {
            QTest::simulateEvent(Tastiera(), false, k, m, {}, true);
            QTest::simulateEvent(Tastiera(), true, k, m, {}, true);
            return;
        }
        rilasciato = true;
        Rilascia(k, m);
    });
    tastiera.start(40);
    Premi(k, m);
    EXPECT_TRUE(AttendiFinche([&] { return rilasciato; }, Lentezza::LimiteMs()));
}
// Typed text, one key a character.
void Scrivi(const QString& testo) {
    for (QChar c : testo) {
        const Qt::Key k = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : c == u'-' ? Qt::Key_Minus : Qt::Key_Period;
        QTest::keyClick(Tastiera(), k, Qt::NoModifier);
    }
}

// The focus given to `w` as a technician gives it: Tab from the control
// before it in the focus chain.
bool TabVerso(QWidget* w) {
    // The window the technician works in is the active one (a window that
    // showed and went, the busy overlay among them, may have taken that).
    SupportoTest::Attiva(w->window());
    QWidget* prima = w->previousInFocusChain();
    for (int i = 0; i < 200 && prima && prima != w; ++i, prima = prima->previousInFocusChain()) {
        if (!prima->isVisible() || !prima->isEnabled() || !(prima->focusPolicy() & Qt::TabFocus) ||
            prima->window() != w->window())
            continue;
        prima->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() != prima) continue;
        Batti(Qt::Key_Tab);
        if (QApplication::focusWidget() == w) return true;
    }
    return false;
}

void Mouse(QWidget* w, QEvent::Type tipo, QPoint p, Qt::MouseButton b, Qt::MouseButtons tenuti) {
    QMouseEvent e(tipo, QPointF(p), QPointF(w->mapToGlobal(p)), b, tenuti, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(w, &e);
}
// The pointer moved over `p` of `w`, no button held.
void Sopra(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
void Clic(QWidget* w, QPoint p = {}) {
    // A check box or an option is clicked on its mark.
    if (p.isNull() && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
        QStyleOptionButton o;
        o.initFrom(w);
        p = w->style()
                ->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                                 &o, w)
                .center();
    }
    if (p.isNull()) p = w->rect().center();
    Sopra(w, p);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
}
// One notch of the wheel over `w` (`su`: away from the user).
void Rotella(QWidget* w, bool su) {
    const QPointF p = QPointF(w->rect().center());
    QWheelEvent e(p, QPointF(w->mapToGlobal(p.toPoint())), QPoint(), QPoint(0, su ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(w, &e);
}

// ---- What the program shows

QString Mostrato(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<QAbstractSlider*>(w)) return QString::number(s->value());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto* p = qobject_cast<PulsanteGrafico*>(w)) return p->Value() ? QStringLiteral("on") : QStringLiteral("off");
    return {};
}
QString CellaMostrata(GrigliaDati* g, int r, int c) { return g->TextMatrix(r, c); }

// ---- The open list

QComboBox* ListaAperta() {
    QWidget* p = QApplication::activePopupWidget();
    return p ? qobject_cast<QComboBox*>(p->parentWidget()) : nullptr;
}
bool Aperta(QComboBox* c) { return ListaAperta() == c; }
// An item other than the current one, near it.
int Altra(QComboBox* c) { return c->currentIndex() + 1 < c->count() ? c->currentIndex() + 1 : c->currentIndex() - 1; }
// The pointer onto item `i` of the open list and a click there.
void ClicVoce(QComboBox* c, int i) {
    QAbstractItemView* v = c->view();
    const QPoint p = v->visualRect(v->model()->index(i, c->modelColumn(), c->rootModelIndex())).center();
    Sopra(v->viewport(), p);
    Clic(v->viewport(), p);
}

// ---- The link

bool Inattivo() {
    return ModMain::RichiestaPendente == 0 && ModMain::StatoConnessione == STATO_CONNESSO &&
           ModMain::RiconnessioneRichiesta == 0 && Timer1Attivo == 0;
}

// The frames that write into the ECU.
const std::set<uint8_t>& ComandiScrittura() {
    static const std::set<uint8_t> c = {
        CMD_WRITE_BLK2,    CMD_WRITE_BLK3,     CMD_WRITE_MAP,   CMD_WRITE_ADAT,   CMD_STORE_BLK5,  CMD_WRITE_BLK5,
        CMD_WRITE_SOGLIE,  CMD_WRITE_BLK6,     CMD_WRITE_TRISULT, CMD_WRITE_BLK11, CMD_WRITE_BLK12, CMD_WRITE_VET_RPM,
        CMD_WRITE_VET_TINJ, CMD_WRITE_BLK18,   CMD_WRITE_BLK13, CMD_WRITE_BLK14,  CMD_WRITE_BLK15, CMD_WRITE_BLK16,
        CMD_WRITE_MAPE,    CMD_WRITE_BLK7,     CMD_WRITE_BLK8,  CMD_WRITE_BLK9,   CMD_WRITE_BLK17, CMD_WRITE_BLK19};
    return c;
}

// The program's run: its window, its display ticks, the companion's journal.
struct Programma {
    MDIForm* f = nullptr;
    int tick = 0;

    void Collega() {
        QObject::connect(f->Timer2, &QTimer::timeout, f, [this] { ++tick; });
    }
    // `n` display ticks more (the pages' deferred work runs in them).
    void Lascia(int n) {
        const int inizio = tick;
        EXPECT_TRUE(AttendiFinche([&] { return tick - inizio >= n; }, Lentezza::LimiteMs())) << n << " display ticks";
    }
    // Idle, `n` display ticks, idle again, then one display tick more with the
    // slot free: a control shows what memory holds only on a display tick
    // after the request that wrote it has ended, which on a loaded machine
    // may be the last of the `n`.
    void Quiete(int n = 6) {
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
        Lascia(n);
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
        Lascia(1);
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    }
    // The write frames the companion passed on to the ECU since the last call.
    std::vector<std::string> Scritture() {
        std::vector<std::string> s;
        for (int prova = 0; prova < 50; ++prova) {
            std::string risposta;
            if (!AttendiFinche(&Inattivo, Lentezza::LimiteMs())) break;
            if (ModPipe::InviaComandoPipe(0xE1, "", Lentezza::AttesaPipeUs, risposta) != ModPipe::EsitoTransazione::Fatta)
                continue;
            for (const auto& p : DividiGiornale(ModPipe::DatiRispostaPipe))
                if (p.codice == PIPE_ECU_FRAME && ComandiScrittura().count(p.Comando()))
                    s.push_back(p.dati);
            return s;
        }
        ADD_FAILURE() << "the journal could not be read";
        return s;
    }
    void Mostra(int32_t scheda) {
        if (ModMain::PaginaCorrente != scheda) Finestra->SelezioneScheda(scheda);
        Quiete(4);
    }
};

// ---- The boxes

// Every box the program shows, recorded as it opens and answered with Enter,
// as a technician would.
class Box : public QObject {
public:
    std::vector<QString> testi;
    Box() {
        qApp->installEventFilter(this);
        QObject::connect(&risposta_, &QTimer::timeout, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) QTest::keyClick(b, Qt::Key_Return);
        });
        risposta_.start(20);
    }
    int Quanti(int16_t voce) const {
        const QString t = ModMain::VoceLingua(voce);
        return static_cast<int>(std::count_if(testi.begin(), testi.end(), [&](const QString& x) { return x.contains(t); }));
    }
    std::string Elenco() const {
        std::string s;
        for (const QString& t : testi) s += "[" + t.toStdString() + "] ";
        return s;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* b = qobject_cast<QMessageBox*>(o)) testi.push_back(b->text());
        return false;
    }

private:
    QTimer risposta_;
};

// "...was made on values read before the last connection, and the ECU now
// connected is another one"
constexpr int16_t VoceAltraCentralina = 956;

// ---- The table

// A held key or arrow: one write or more, as the steps and the slot meet.
constexpr int AlmenoUna = -1;
// A map change: one frame for each piece of the page it changed, none twice.
constexpr int UnaPerPezzo = 0;

// One cell: a control kind and a way of input, on a page. `inizia` is the
// whole input; where a wait can stand in it, `inizia` opens it (`aperta`
// tells it stands) and `finisci` ends it from inside the wait.
struct Cella {
    const char* gruppo;
    const char* controllo;
    const char* modo;
    // The Qt mechanism that carries the change.
    const char* meccanismo;
    int32_t scheda;
    std::function<QWidget*()> bersaglio;
    std::function<void(QWidget*)> inizia;
    std::function<bool(QWidget*)> aperta = {};
    std::function<void(QWidget*)> finisci = {};
    // What the control shows; its value by default.
    std::function<QString(QWidget*)> mostrato = &Mostrato;
    // The ECU write frames the change makes: a number, `AlmenoUna`, or
    // `UnaPerPezzo`.
    int scritture = 1;
    // What is done on the page before the input (a panel opened, a cell chosen).
    std::function<void()> prepara = {};
    // The input always changes what the control shows. Not so for a value
    // computed from a live reading: the same reading gives the same values,
    // and the write alone shows the input arrived.
    bool cambia = true;
};

// The input of a cell, whole: where a wait stands, `durante` runs inside it
// until it returns true, then the wait is ended.
void Esegui(const Cella& c, QWidget* w, const std::function<bool()>& durante = {}) {
    if (!c.aperta) {
        c.inizia(w);
        return;
    }
    bool finita = false, dentro = false;
    QTimer regia;
    QObject::connect(&regia, &QTimer::timeout, [&] {
        if (finita || dentro || !c.aperta(w)) return;
        dentro = true;
        if (!durante || durante()) {
            regia.stop();
            c.finisci(w);
            finita = true;
        }
        dentro = false;
    });
    regia.start(10);
    c.inizia(w);
    EXPECT_TRUE(AttendiFinche([&] { return finita; }, Lentezza::LimiteMs())) << "the wait never stood";
}

// ---- The ways of input, by control kind

namespace Combo {
// The list closed: Down on the focused control.
// Towards the list's other end from the current item.
bool Giu(QWidget* w) {
    auto* c = static_cast<QComboBox*>(w);
    return c->currentIndex() + 1 < c->count();
}
void Freccia(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Batti(Giu(w) ? Qt::Key_Down : Qt::Key_Up);
}
void Rotellina(QWidget* w) { Rotella(w, !Giu(w)); }
void ApriClic(QWidget* w) { Clic(w); }
void ApriTastiera(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Batti(Qt::Key_F4);
}
bool Aperto(QWidget* w) { return Aperta(static_cast<QComboBox*>(w)); }
void ScegliClic(QWidget* w) { ClicVoce(static_cast<QComboBox*>(w), Altra(static_cast<QComboBox*>(w))); }
void GiuInvio(QWidget* w) {
    Batti(Giu(w) ? Qt::Key_Down : Qt::Key_Up);
    Batti(Qt::Key_Return);
}
void GiuEnterTastierino(QWidget* w) {
    Batti(Giu(w) ? Qt::Key_Down : Qt::Key_Up);
    Batti(Qt::Key_Enter, Qt::KeypadModifier);
}
} // namespace Combo

// `nome`: the kind of control, with " (closed)" or " (open)" after it.
void CelleCombo(std::vector<Cella>& v, const char* gruppo, int32_t scheda, const std::function<QWidget*()>& combo,
                const std::function<void()>& prepara = {}, const char* nome = "combo box") {
    // The table keeps the names for the process's life.
    static std::vector<std::unique_ptr<std::string>> nomi;
    auto stato = [](const char* n, const char* s) {
        nomi.push_back(std::make_unique<std::string>(std::string(n) + s));
        return nomi.back()->c_str();
    };
    const char* chiuso = stato(nome, " (closed)");
    const char* aperto = stato(nome, " (open)");
    v.push_back({gruppo, chiuso, "arrow Down", "KeyPress to the combo: QComboBox::keyPressEvent, activated", scheda, combo,
                 &Combo::Freccia, {}, {}, &Mostrato, 1, prepara});
    v.push_back({gruppo, chiuso, "wheel", "Wheel to the combo: QComboBox::wheelEvent, activated", scheda, combo,
                 &Combo::Rotellina, {}, {}, &Mostrato, 1, prepara});
    v.push_back({gruppo, aperto, "mouse click on an item",
                 "MouseButtonRelease to the list's viewport, taken by the popup container's event filter: itemSelected",
                 scheda, combo, &Combo::ApriClic, &Combo::Aperto, &Combo::ScegliClic, &Mostrato, 1, prepara});
    v.push_back({gruppo, aperto, "Down then Return",
                 "ShortcutOverride to the list, eaten by the popup container's event filter: hidePopup, itemSelected",
                 scheda, combo, &Combo::ApriTastiera, &Combo::Aperto, &Combo::GiuInvio, &Mostrato, 1, prepara});
    v.push_back({gruppo, aperto, "Down then keypad Enter",
                 "ShortcutOverride (keypad Enter) to the list, eaten by the popup container's event filter", scheda, combo,
                 &Combo::ApriClic, &Combo::Aperto, &Combo::GiuEnterTastierino, &Mostrato, 1, prepara});
}

// A drawn push button whose click writes: what the page shows of the change.
namespace Pulsante {
void ClicMouse(QWidget* w) { Clic(w); }
void TabSpazio(QWidget* w) {
    EXPECT_TRUE(TabVerso(w));
    Batti(Qt::Key_Space);
}
// Where Tab does not walk to it (the map editor keeps Tab for its grid): the
// focus it keeps after a click elsewhere on it, then Space.
void Spazio(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Batti(Qt::Key_Space);
}
} // namespace Pulsante

void CellePulsante(std::vector<Cella>& v, const char* gruppo, int32_t scheda, const std::function<QWidget*()>& pulsante,
                   const std::function<QString(QWidget*)>& mostrato, const std::function<void()>& prepara = {},
                   bool tab = true, bool cambia = true) {
    v.push_back({gruppo, "push button", "mouse click", "MouseButtonPress/Release to the button: PulsanteGrafico, Click",
                 scheda, pulsante, &Pulsante::ClicMouse, {}, {}, mostrato, 1, prepara, cambia});
    v.push_back({gruppo, "push button", tab ? "Tab then Space" : "Space on the focused button",
                 "KeyPress/KeyRelease Space to the button: PulsanteGrafico, Click", scheda, pulsante,
                 tab ? &Pulsante::TabSpazio : &Pulsante::Spazio, {}, {}, mostrato, 1, prepara, cambia});

}

void CelleSpunta(std::vector<Cella>& v, const char* gruppo, int32_t scheda, const std::function<QWidget*()>& spunta,
                 bool tab = true) {
    v.push_back({gruppo, "check box", "mouse click", "MouseButtonPress/Release to the box: QAbstractButton, clicked",
                 scheda, spunta, [](QWidget* w) { Clic(w); }});
    v.push_back({gruppo, "check box", tab ? "Tab then Space" : "Space on the focused box",
                 "KeyPress/KeyRelease Space to the box: QAbstractButton, clicked", scheda, spunta,
                 tab ? &Pulsante::TabSpazio : &Pulsante::Spazio});
}

// A slider or a scroll bar: the rectangle of one of its parts.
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
    if (auto* sl = qobject_cast<QSlider*>(s)) {
        o.tickPosition = sl->tickPosition();
        o.tickInterval = sl->tickInterval();
    }
    const QStyle::ComplexControl cc = qobject_cast<QScrollBar*>(s) ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    return s->style()->subControlRect(cc, &o, parte, s);
}

namespace Barra {
// The value goes up, unless it stands at its top.
bool Aumenta(QAbstractSlider* s) { return s->value() < s->maximum(); }
// The handle pressed, dragged a third of the way along and let go.
void Trascina(QWidget* w) {
    auto* s = static_cast<QAbstractSlider*>(w);
    const bool barra = qobject_cast<QScrollBar*>(s) != nullptr;
    const QPoint da = Parte(s, barra ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle).center();
    const int passo = (s->orientation() == Qt::Horizontal ? s->width() : s->height()) / 3;
    const int verso = Aumenta(s) ? 1 : -1;
    const QPoint a = s->orientation() == Qt::Horizontal ? QPoint(da.x() + verso * passo, da.y())
                                                        : QPoint(da.x(), da.y() - verso * passo);
    Sopra(s, da);
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, da);
    for (int i = 1; i <= 4; ++i) Mouse(s, QEvent::MouseMove, da + (a - da) * i / 4, Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, a);
}
// A scroll bar's wheel runs the other way round from a slider's.
void Rotellina(QWidget* w) {
    auto* s = static_cast<QAbstractSlider*>(w);
    Rotella(w, Aumenta(s) != (qobject_cast<QScrollBar*>(s) != nullptr));
}
Qt::Key Verso(QAbstractSlider* s) {
    const bool su = Aumenta(s);
    return s->orientation() == Qt::Horizontal ? (su ? Qt::Key_Right : Qt::Key_Left) : (su ? Qt::Key_Up : Qt::Key_Down);
}
void Freccia(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Batti(Verso(static_cast<QAbstractSlider*>(w)));
}
void FrecciaTenuta(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Tieni(Verso(static_cast<QAbstractSlider*>(w)), 4);
}
void PaginaClic(QWidget* w) {
    auto* s = static_cast<QAbstractSlider*>(w);
    const bool su = Aumenta(s);
    Clic(s, Parte(s, su ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage).center());
}
// The arrow button of the scroll bar held with the mouse: its repeat timer
// steps on while it is held; let go after four steps.
void FrecciaTenutaMouse(QWidget* w) {
    auto* s = static_cast<QAbstractSlider*>(w);
    const bool su = Aumenta(s);
    const QPoint p = Parte(s, su ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine).center();
    const int da = s->sliderPosition();
    Sopra(s, p);
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_TRUE(AttendiFinche([&] { return std::abs(s->sliderPosition() - da) >= 4; }, Lentezza::LimiteMs()))
        << "the held arrow stepped " << std::abs(s->sliderPosition() - da) << " times";
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, p);
}
} // namespace Barra

void CelleBarra(std::vector<Cella>& v, const char* gruppo, const char* controllo, int32_t scheda,
                const std::function<QWidget*()>& barra, const std::function<void()>& prepara = {}) {
    const bool scorrimento = std::string(controllo) == "scroll bar";
    v.push_back({gruppo, controllo, "mouse drag of the handle",
                 "MouseButtonPress/Move/Release to the control: QAbstractSlider, sliderReleased / valueChanged", scheda,
                 barra, &Barra::Trascina, {}, {}, &Mostrato, 1, prepara});
    v.push_back({gruppo, controllo, "wheel", "Wheel to the control: QAbstractSlider::wheelEvent, valueChanged", scheda,
                 barra, &Barra::Rotellina, {}, {}, &Mostrato, 1, prepara});
    v.push_back({gruppo, controllo, "arrow key", "KeyPress/KeyRelease to the control: QAbstractSlider::keyPressEvent",
                 scheda, barra, &Barra::Freccia, {}, {}, &Mostrato, 1, prepara});
    v.push_back({gruppo, controllo, "arrow key held (auto-repeat)",
                 "KeyPress, repeated KeyRelease/KeyPress marked auto-repeat, KeyRelease", scheda, barra,
                 &Barra::FrecciaTenuta, {}, {}, &Mostrato, AlmenoUna, prepara});
    if (scorrimento) {
        v.push_back({gruppo, controllo, "mouse click on the page area",
                     "MouseButtonPress to the bar: QScrollBar, triggerAction(SliderPageStep*)", scheda, barra,
                     &Barra::PaginaClic, {}, {}, &Mostrato, 1, prepara});
        v.push_back({gruppo, controllo, "arrow button held with the mouse",
                     "MouseButtonPress on the arrow, then Timer events to the bar: QAbstractSlider's repeat timer", scheda,
                     barra, &Barra::FrecciaTenutaMouse, {}, {}, &Mostrato, AlmenoUna, prepara});
    }
}

// A drawn option button: the one of its group that is not pressed.
namespace Opzione {
void ClicMouse(QWidget* w) { Clic(w); }
} // namespace Opzione

void CelleOpzione(std::vector<Cella>& v, const char* gruppo, int32_t scheda, const std::function<QWidget*()>& opzione) {
    v.push_back({gruppo, "drawn option button", "mouse click",
                 "MouseButtonPress/Release to the button: PulsanteGrafico, Click", scheda, opzione, &Opzione::ClicMouse});
    v.push_back({gruppo, "drawn option button", "Space on the focused option",
                 "FocusIn to the button (PulsanteGrafico::focusInEvent may choose it), KeyRelease Space: Click", scheda,
                 opzione, &Pulsante::Spazio});
    v.push_back({gruppo, "drawn option button", "Tab then Space",
                 "KeyPress Tab to the window (focus chain), KeyPress/KeyRelease Space to the button: Click", scheda,
                 opzione, &Pulsante::TabSpazio});

}

// A cell of a grid: the value entry on Return, or a step key held.
namespace Griglia {
GrigliaDati* G(QWidget* w) { return static_cast<GrigliaDati*>(w); }
FrmEnterValue* Dialogo() { return ModMapEditor::IstanzaFrmEnterValue(); }
bool Aperto(QWidget*) { return Dialogo()->isVisible() && Dialogo()->isEnabled(); }
void ApriInvio(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Batti(Qt::Key_Return);
}
// The dialog's operation chosen with a click, a value typed, and Return.
void Conferma(int operazione, const QString& valore, Qt::Key invio, Qt::KeyboardModifiers m = Qt::NoModifier) {
    FrmEnterValue* d = Dialogo();
    SupportoTest::Attiva(d);
    Clic(d->OptTipoOper[static_cast<size_t>(operazione)]);
    d->TxtValue->setFocus(Qt::MouseFocusReason);
    Batti(Qt::Key_End);
    for (int i = 0; i < 8; ++i) Batti(Qt::Key_Backspace);
    Scrivi(valore);
    Batti(invio, m);
}
void PiuTreInvio(QWidget*) { Conferma(0, QStringLiteral("3"), Qt::Key_Return); }
void PiuTreEnter(QWidget*) { Conferma(0, QStringLiteral("3"), Qt::Key_Enter, Qt::KeypadModifier); }
// The operation chosen with the arrows on the options, then Return on the option.
void OpzioneInvio(QWidget*) {
    FrmEnterValue* d = Dialogo();
    SupportoTest::Attiva(d);
    d->TxtValue->setFocus(Qt::MouseFocusReason);
    Batti(Qt::Key_End);
    for (int i = 0; i < 8; ++i) Batti(Qt::Key_Backspace);
    Scrivi(QStringLiteral("2"));
    Clic(d->OptTipoOper[0]);
    Batti(Qt::Key_Return);
}
void PassoTenuto(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    Tieni(Qt::Key_Plus, 3, Qt::KeypadModifier);
}
} // namespace Griglia

void CelleGriglia(std::vector<Cella>& v, const char* gruppo, const char* controllo, int32_t scheda,
                  const std::function<QWidget*()>& griglia, int r, int c, bool passi, int scritture = 1,
                  const std::function<void()>& prepara = {}) {
    auto mostrato = [r, c](QWidget* w) { return CellaMostrata(Griglia::G(w), r, c); };
    auto scegli = [griglia, r, c, prepara] {
        if (prepara) prepara();
        GrigliaDati* g = Griglia::G(griglia());
        g->Row(r);
        g->Col(c);
        g->RowSel(r);
        g->ColSel(c);
    };
    v.push_back({gruppo, controllo, "Return, value dialog: typed value and Return",
                 "KeyRelease Return to the grid, the dialog's own event loop; KeyPress Return to its text box", scheda,
                 griglia, &Griglia::ApriInvio, &Griglia::Aperto, &Griglia::PiuTreInvio, mostrato, scritture, scegli});
    v.push_back({gruppo, controllo, "Return, value dialog: typed value and keypad Enter",
                 "KeyPress keypad Enter to the dialog's text box", scheda, griglia, &Griglia::ApriInvio,
                 &Griglia::Aperto, &Griglia::PiuTreEnter, mostrato, scritture, scegli});
    v.push_back({gruppo, controllo, "Return, value dialog: option clicked, Return on it",
                 "KeyRelease Return to the dialog's option button", scheda, griglia, &Griglia::ApriInvio,
                 &Griglia::Aperto, &Griglia::OpzioneInvio, mostrato, scritture, scegli});
    if (passi)
        v.push_back({gruppo, controllo, "keypad + held (auto-repeat)",
                     "KeyPress to the grid, the page's stepping loop, repeats marked auto-repeat, KeyRelease ends it",
                     scheda, griglia, &Griglia::PassoTenuto, {}, {}, mostrato, scritture, scegli});
}

// The axis editor, opened from the map editor: a point of its grid or one of
// its preset lists changed, then OK. What the technician sees of it: the map
// editor's axis headings.
namespace Assi {
FrmChangeAxis* Editor() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<FrmChangeAxis*>(w); d && d->isVisible()) return d;
    return nullptr;
}
bool Aperto(QWidget*) { return Editor() != nullptr; }
void Apri(QWidget* w) { Clic(w); }
QString Mostrati(QWidget*) {
    GrigliaDati* g = IstanzaFrmMatrix0->GrdInj;
    QString s;
    for (int c = 1; c < g->Cols(); ++c) s += g->TextMatrix(0, c) + u' ';
    for (int r = 1; r < g->Rows(); ++r) s += g->TextMatrix(r, 0) + u' ';
    return s;
}
// An rpm point that can move one step (64) and keep 64 from both neighbours:
// its row and its new value.
std::pair<int, int> PuntoMobile(GrigliaDati* g) {
    auto v = [g](int r) { return g->TextMatrix(r, AssiModifica::ColonnaRpm).toInt(); };
    for (int r = 3; r <= 22; ++r) {
        if (v(r + 1) - v(r) >= 128) return {r, v(r) + 64};
        if (v(r) - v(r - 1) >= 128) return {r, v(r) - 64};
    }
    return {0, 0};
}
// The point chosen, Delete, its value typed and Return; OK clicked.
void ScriviPunto(QWidget*) {
    FrmChangeAxis* d = Editor();
    SupportoTest::Attiva(d);
    GrigliaDati* g = d->MSFGAssi;
    const auto [r, valore] = PuntoMobile(g);
    ASSERT_GT(r, 0) << "no point can move";
    g->setFocus(Qt::MouseFocusReason);
    g->Row(r);
    g->Col(AssiModifica::ColonnaRpm);
    Batti(Qt::Key_Delete);
    Scrivi(QString::number(valore));
    Batti(Qt::Key_Return);
    Clic(d->CmdOk);
}
// A preset list with room on one side stepped with an arrow; Tab to OK and Space.
void PresetTab(QWidget*) {
    FrmChangeAxis* d = Editor();
    SupportoTest::Attiva(d);
    auto& l = d->CmbRPM;
    for (size_t k = 1; k + 1 < l.size(); ++k) {
        const int a = l[k - 1]->currentIndex(), b = l[k]->currentIndex(), c = l[k + 1]->currentIndex();
        if (a < 0 || b < 0 || c < 0 || (c - b < 2 && b - a < 2)) continue;
        l[k]->setFocus(Qt::OtherFocusReason);
        Batti(c - b >= 2 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_TRUE(TabVerso(d->CmdOk));
        Batti(Qt::Key_Space);
        return;
    }
    ADD_FAILURE() << "no preset can step";
}
} // namespace Assi

std::vector<Cella> Celle() {
    std::vector<Cella> v;
    // The switchover page.
    const char* const commutazione = "Commutazione";
    CelleCombo(v, commutazione, SCHEDA_COMMUTAZIONE, [] { return IstanzaFRM_ZEBCommutazione->CmbSwtchIsteresi; });
    CelleBarra(v, commutazione, "slider", SCHEDA_COMMUTAZIONE, [] { return IstanzaFRM_ZEBCommutazione->SldBadBit; });
    auto ritardo = [] {
        if (!IstanzaFRM_ZEBCommutazione->FrmRitardoCommutazione->isVisible()) Clic(IstanzaFRM_ZEBCommutazione->CmdSwtchRitardo);
    };
    CelleGriglia(v, commutazione, "grid cell", SCHEDA_COMMUTAZIONE, [] { return IstanzaFRM_ZEBCommutazione->GrdTemp; }, 0,
                 2, true, 1, ritardo);
    // The settings page.
    const char* const gestione = "Gestione";
    CelleCombo(v, gestione, SCHEDA_GESTIONE, [] { return IstanzaFRM_ZEBGestione->CmbMinOn; }, [] {
        if (IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) Clic(IstanzaFRM_ZEBGestione->CMDAdvanced);
    });
    CelleOpzione(v, gestione, SCHEDA_GESTIONE, [] {
        auto& o = IstanzaFRM_ZEBGestione->optionHigh;
        return o[0]->Value() ? o[1] : o[0];
    });
    // The sensors page: the level panel opened.
    const char* const sensori = "Sensori";
    auto livello = [] {
        if (!IstanzaFRM_ZEBSensori->FrmLevel->isVisible()) Clic(IstanzaFRM_ZEBSensori->CMD_SENSORI[0]);
    };
    // The calibration of the level's top from the live reading. Each press
    // waits for a reading that gives another top than the one the ECU holds
    // (the one before set it from the reading then): on a loaded machine the
    // live values may not have moved between two cells.
    auto topNuovo = [] {
        const auto& soglie = TabellaBlocchi.at(3).Valori;
        std::array<int32_t, 6> valori{};
        for (size_t i = 0; i < valori.size(); ++i) valori[i] = soglie.at(27 + i);
        const ListaModifiche top = SensoriRegole::CalibraMassimo(valori, TabellaBlocchi.at(1).Valori.at(41));
        for (const ModificaPendente& m : top)
            if (m.IndiceValore >= 0 && m.Valore != soglie.at(static_cast<size_t>(m.IndiceValore))) return true;
        return false;
    };
    CellePulsante(
        v, sensori, SCHEDA_SENSORI, [] { return IstanzaFRM_ZEBSensori->CmdMassimo; },
        [](QWidget*) {
            QString s;
            for (QScrollBar* b : IstanzaFRM_ZEBSensori->HScrLevel) s += QString::number(b->value()) + " ";
            return s;
        },
        [livello, topNuovo] {
            livello();
            EXPECT_TRUE(AttendiFinche(topNuovo, Lentezza::LimiteMs())) << "the live level reading never gave another top";
        },
        // The top is taken from the reading at the press, which on a loaded
        // machine can have gone back to the one the top held came from: the
        // press then writes the same top. The write and the read-back show
        // the press took effect.
        /*tab=*/true, /*cambia=*/false);
    CelleBarra(v, sensori, "scroll bar", SCHEDA_SENSORI, [] {
        // The highest threshold: the others keep below it, nothing above it.
        auto& b = IstanzaFRM_ZEBSensori->HScrLevel;
        return *std::max_element(b.begin(), b.end(), [](QScrollBar* x, QScrollBar* y) { return x->value() < y->value(); });
    }, livello);
    CelleCombo(v, sensori, SCHEDA_SENSORI, [] { return IstanzaFRM_ZEBSensori->CmbTurbo; });
    // The direct-injection page.
    const char* const iniezione = "IniezioneDiretta";
    CelleCombo(v, iniezione, SCHEDA_INJDIR, [] { return IstanzaFRM_ZEBinjDir->CMB_max_OutGas; });
    CelleGriglia(v, iniezione, "grid cell", SCHEDA_INJDIR, [] { return IstanzaFRM_ZEBinjDir->GrdQDL; }, 1, 2, true);
    // The full map editor.
    const char* const mappe = "Mappe";
    CelleGriglia(v, mappe, "map cell", SCHEDA_MAPPA, [] { return IstanzaFrmMatrix0->GrdInj; }, 5, 5, false);
    CelleSpunta(v, mappe, SCHEDA_MAPPA, [] { return IstanzaFrmMatrix0->ChkSIM; }, false);
    // One step up on the cell chosen.
    auto cella = [] {
        GrigliaDati* g = IstanzaFrmMatrix0->GrdInj;
        g->Row(6);
        g->Col(6);
        g->RowSel(6);
        g->ColSel(6);
    };
    // The option lists: a pick writes its block once.
    CelleCombo(v, mappe, SCHEDA_MAPPA, [] { return IstanzaFrmMatrix0->cmbmultiplier; }, {}, "option list Multiplier");
    CelleCombo(v, mappe, SCHEDA_MAPPA, [] { return IstanzaFrmMatrix0->cmbpercsec4; }, {},
               "option list 2nd injection %");
    // The axis editor: both vectors written, two frames each.
    auto editore = [] { return static_cast<QWidget*>(IstanzaFrmMatrix0->CmdChgAxis); };
    v.push_back({mappe, "axis editor point", "Delete, typed value and Return; OK clicked",
                 "KeyPress/KeyRelease to the editor's grid inside its modal loop (GrigliaDati KeyUp, KeyPress), "
                 "MouseButtonRelease to OK: clicked",
                 SCHEDA_MAPPA, editore, &Assi::Apri, &Assi::Aperto, &Assi::ScriviPunto, &Assi::Mostrati, 4});
    v.push_back({mappe, "axis editor preset list", "arrow Up or Down on the closed list, Tab to OK and Space",
                 "KeyPress to the preset combo (activated) inside the modal loop, Tab, KeyRelease Space to OK: clicked",
                 SCHEDA_MAPPA, editore, &Assi::Apri, &Assi::Aperto, &Assi::PresetTab, &Assi::Mostrati, 4});
    CellePulsante(
        v, mappe, SCHEDA_MAPPA, [] { return IstanzaFrmMatrix0->CmdUp; },
        [](QWidget*) { return IstanzaFrmMatrix0->GrdInj->TextMatrix(6, 6); }, cella, false);
    // The program's hot key that writes: Ctrl+V pastes the clipboard's value
    // into the cell chosen.
    v.push_back({mappe, "map cell", "hot key Ctrl+V (paste)",
                 "KeyPress/KeyRelease Ctrl+V to the grid: the page's key-up handler", SCHEDA_MAPPA,
                 [] { return IstanzaFrmMatrix0->GrdInj; },
                 [](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     const int valore = IstanzaFrmMatrix0->GrdInj->TextMatrix(6, 6).toInt() + 2;
                     QGuiApplication::clipboard()->setText(QString::number(valore));
                     Batti(Qt::Key_V, Qt::ControlModifier);
                 },
                 {}, {}, [](QWidget*) { return IstanzaFrmMatrix0->GrdInj->TextMatrix(6, 6); }, 1, cella});
    // The coarse map view: its grid's value entry, and the hot key that
    // writes, Ctrl+V.
    const char* const carburazione = "Carburazione";
    auto piccola = [] { return static_cast<QWidget*>(IstanzaFRM_ZEBCarburazione0->GrdSmall); };
    auto cellaPiccola = [] {
        GrigliaDati* g = IstanzaFRM_ZEBCarburazione0->GrdSmall;
        g->Row(4);
        g->Col(4);
        g->RowSel(4);
        g->ColSel(4);
    };
    CelleGriglia(v, carburazione, "coarse map cell", SCHEDA_CARBURAZIONE, piccola, 4, 4, false, UnaPerPezzo,
                 cellaPiccola);
    v.push_back({carburazione, "coarse map cell", "hot key Ctrl+V (paste)",
                 "KeyPress/KeyRelease Ctrl+V to the grid: the page's key-up handler", SCHEDA_CARBURAZIONE, piccola,
                 [](QWidget* w) {
                     w->setFocus(Qt::OtherFocusReason);
                     const int valore = IstanzaFRM_ZEBCarburazione0->GrdSmall->TextMatrix(4, 4).toInt();
                     QGuiApplication::clipboard()->setText(QString::number(valore < 250 ? valore + 2 : valore - 2));
                     Batti(Qt::Key_V, Qt::ControlModifier);
                 },
                 {}, {}, [](QWidget*) { return IstanzaFRM_ZEBCarburazione0->GrdSmall->TextMatrix(4, 4); },
                 UnaPerPezzo, cellaPiccola});
    return v;
}

// The group that carries a wait across a connect to another ECU.
const char* const Riconnessione = "Riconnessione";

// The cells whose input can stand while a connect runs: one way of each
// control kind and page that opens a list or a value entry.
std::vector<Cella> CelleConAttesa() {
    std::vector<Cella> v;
    std::set<std::string> visti;
    for (const Cella& c : Celle())
        if (c.aperta && visti.insert(std::string(c.gruppo) + c.controllo).second) v.push_back(c);
    return v;
}

// The cells of a group, in their order.
std::vector<Cella> CelleDelGruppo(const std::string& gruppo) {
    if (gruppo == Riconnessione) return CelleConAttesa();
    std::vector<Cella> v;
    for (const Cella& c : Celle())
        if (gruppo == c.gruppo) v.push_back(c);
    return v;
}

// Part `k` (from 1) of `n` of the group's cells: a run of neighbours, the
// parts together the whole group once.
std::vector<Cella> CelleDellaParte(const std::string& gruppo, int k, int n) {
    const std::vector<Cella> tutte = CelleDelGruppo(gruppo);
    const size_t da = tutte.size() * static_cast<size_t>(k - 1) / static_cast<size_t>(n);
    const size_t a = tutte.size() * static_cast<size_t>(k) / static_cast<size_t>(n);
    return {tutte.begin() + static_cast<std::ptrdiff_t>(da), tutte.begin() + static_cast<std::ptrdiff_t>(a)};
}

// One process's share of the table: the group, its part and how many parts it has.
struct ParteDellaTabella {
    std::string gruppo;
    int k;
    int n;
};
void PrintTo(const ParteDellaTabella& p, std::ostream* o) { *o << p.gruppo << " " << p.k << "/" << p.n; }

// Each group in parts of about the same time, so that no single case holds
// the long tests' run: the parts a group takes, by its cells' time. A part
// starts on a fresh ECU, so none may start on a cell that needs what the
// cells before it left: the sensors' arrow keys step the level's scroll bar
// down, which only the drag before them leaves room for.
int PartiDelGruppo(const std::string& gruppo) {
    if (gruppo == Riconnessione || gruppo == "Mappe") return 4;
    if (gruppo == "Commutazione") return 3;
    if (gruppo == "Sensori" || gruppo == "IniezioneDiretta" || gruppo == "Gestione") return 2;
    return 1;
}

std::vector<ParteDellaTabella> Parti() {
    std::vector<std::string> g;
    for (const Cella& c : Celle())
        if (std::find(g.begin(), g.end(), c.gruppo) == g.end()) g.push_back(c.gruppo);
    g.push_back(Riconnessione);
    std::vector<ParteDellaTabella> v;
    for (const std::string& gruppo : g)
        for (int k = 1, n = PartiDelGruppo(gruppo); k <= n; ++k) v.push_back({gruppo, k, n});
    return v;
}

// The command bytes of write frames, in hex.
std::string Comandi(const std::vector<std::string>& scritte) {
    std::string t;
    for (const std::string& f : scritte) {
        char c[4];
        std::snprintf(c, sizeof c, "%02X", f.size() > 3 ? static_cast<uint8_t>(f[3]) : 0);
        t += (t.empty() ? "" : " ") + std::string(c);
    }
    return t;
}

// The cell's page shown again from what memory holds, its control ready.
void MostraDiNuovo(Programma& p, const Cella& c) {
    p.Mostra(SCHEDA_HOME);
    p.Mostra(c.scheda);
    if (c.prepara) c.prepara();
    p.Quiete(2);
}

// The cell's page shown, its control visible and enabled in `w`, the write
// frames and boxes so far set aside.
void ApriCella(Programma& p, Box& box, const Cella& c, QWidget*& w) {
    p.Mostra(c.scheda);
    if (c.prepara) c.prepara();
    p.Quiete(2);
    w = c.bersaglio();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << "not shown";
    p.Scritture();
    box.testi.clear();
}

// One cell on the ECU that is connected.
void ProvaCella(Programma& p, Box& box, const Cella& c) {
    const std::string nome = std::string(c.gruppo) + ": " + c.controllo + " / " + c.modo;
    SCOPED_TRACE(nome);
    QWidget* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(ApriCella(p, box, c, w));
    const QPointer<QWidget> controllo(w);
    const QString prima = c.mostrato(w);
    Esegui(c, w);
    p.Quiete();
    // A change that switches the page (a map's view) shows on its control a
    // display tick later on a loaded machine: waited for, not assumed.
    if (c.cambia) AttendiFinche([&] { return !controllo || c.mostrato(controllo.data()) != prima; }, Lentezza::LimiteMs());
    const QString dopo = c.mostrato(w);
    const auto scritte = p.Scritture();
    const int n = static_cast<int>(scritte.size());
    std::set<std::string> pezzi;
    for (const std::string& f : scritte) pezzi.insert(f.substr(0, 8));
    const bool scritto = c.scritture == AlmenoUna     ? n >= 1
                         : c.scritture == UnaPerPezzo ? n >= 1 && pezzi.size() == scritte.size()
                                                      : n == c.scritture;
    const bool cambiato = !c.cambia || dopo != prima;
    EXPECT_TRUE(cambiato) << "the input changed nothing on screen";
    EXPECT_TRUE(scritto) << n << " writes";
    EXPECT_TRUE(box.testi.empty()) << box.Elenco();
    // What the ECU holds, read again: the page loaded from it shows the same.
    ModMain::RiconnessioneRichiesta = 1;
    ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    MostraDiNuovo(p, c);
    const QString letto = c.mostrato(controllo ? controllo.data() : c.bersaglio());
    EXPECT_EQ(letto, dopo) << "the screen showed what the ECU does not hold";
    const bool bene = cambiato && scritto && box.testi.empty() && letto == dopo;
    Annota(std::string("CELLA|") + c.gruppo + "|" + c.controllo + "|" + c.modo + "|" + c.meccanismo + "|" +
           (bene ? "written once (" + prima.toStdString() + " -> " + dopo.toStdString() + ")"
                 : "FAILED: " + std::to_string(n) + " writes (" + Comandi(scritte) + "), " +
                       std::to_string(box.testi.size()) + " boxes, shown " + prima.toStdString() + " -> " +
                       dopo.toStdString() + ", read back " + letto.toStdString()));
}

// One cell with the wait it opens standing while the program connects to B:
// nothing reaches B, one box says so; then A again.
void ProvaCellaRiconnessa(Programma& p, DueCentraline::Banco& banco, Box& box, const Cella& c) {
    const std::string nome = std::string(c.gruppo) + ": " + c.controllo + " / " + c.modo;
    SCOPED_TRACE(nome);
    QWidget* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(ApriCella(p, box, c, w));
    int fase = 0;
    Esegui(c, w, [&] {
        if (fase == 0) {
            // The wait stands on A's values: B comes on the line and is connected.
            banco.relay->CambiaCentralina(banco.ecuB->Dispositivo());
            ModMain::RiconnessioneRichiesta = 1;
            fase = 1;
            return false;
        }
        return ModMain::RiconnessioneRichiesta == 0 && DueCentraline::Banco::Connesso();
    });
    p.Quiete();
    // The refusal may come last, after the display ticks: an option list is
    // brought back to what the ECU holds on the first display tick with the
    // request slot free, and until then shows the item picked.
    p.Lascia(1);
    ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    const auto scritte = p.Scritture();
    const int n = static_cast<int>(scritte.size());
    const int altra = box.Quanti(VoceAltraCentralina);
    EXPECT_EQ(n, 0) << "bytes written into B";
    EXPECT_EQ(altra, 1) << box.Elenco();
    EXPECT_EQ(box.testi.size(), 1u) << box.Elenco();
    // What the page shows after the refusal, which says it shows the ECU's values.
    const QString dopoRifiuto = c.mostrato(c.bersaglio());
    // B read again holds what it held, and the page loaded from it shows the same.
    const int boxPrima = static_cast<int>(box.testi.size());
    banco.Riconnetti();
    const std::string differenze = ImmagineCentralina::Differenze(banco.semeB, banco.SuLinea());
    EXPECT_EQ(differenze, "");
    MostraDiNuovo(p, c);
    const QString diB = c.mostrato(c.bersaglio());
    EXPECT_EQ(dopoRifiuto, diB) << "after the refusal the page showed what B does not hold";
    const bool bene = n == 0 && altra == 1 && boxPrima == 1 && differenze.empty() && dopoRifiuto == diB;
    Annota(std::string("CELLA|") + Riconnessione + "|" + c.gruppo + ": " + c.controllo + "|" + c.modo +
           " (connect to B inside the wait)|" + c.meccanismo + "|" +
           (bene ? "refused with one true box"
                 : "FAILED: " + std::to_string(n) + " writes, " + box.Elenco() + " shown after the refusal " +
                       dopoRifiuto.toStdString() + ", B's " + diB.toStdString()));
    // A again, for the next cell.
    banco.Metti(*banco.ecuA);
    banco.Riconnetti();
    p.Quiete(2);
}

// The two-ECU run: the program on B, then on A, every wait crossed by a
// connect to B.
void ProvaRiconnessioni(Box& box, const std::vector<Cella>& celle) {
    DueCentraline::Banco banco;
    banco.Prepara(1.0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(banco.AvviaSuA());
    Programma p;
    p.f = banco.f;
    p.Collega();
    ASSERT_TRUE(SupportoTest::Attiva(p.f));
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    for (const Cella& c : celle) ProvaCellaRiconnessa(p, banco, box, c);
    banco.Chiudi();
}

// The program, run as a person runs it, in the process the group started:
// real dialogs, the boxes answered as they come.
TEST(OgniInputProgramma, InUnProcessoSuo) {
    const char* gruppo = std::getenv(VarGruppo);
    const char* parte = std::getenv(VarParte);
    if (!gruppo || !parte) GTEST_SKIP() << "the program's own process, started by the OgniInput cases";
    int k = 0, n = 0;
    ASSERT_EQ(std::sscanf(parte, "%d/%d", &k, &n), 2) << parte;
    const std::vector<Cella> celle = CelleDellaParte(gruppo, k, n);
    ASSERT_FALSE(celle.empty()) << gruppo << " " << parte;
    Piattaforma::Copione::Attiva(false);
    // The message boxes `Box` answers (each cell counts them) and the axis
    // editor the cells work in.
    const ProcessoFiglio::BoxAttesi attesi(
        [](QDialog* d) { return qobject_cast<QMessageBox*>(d) || dynamic_cast<FrmChangeAxis*>(d); });
    Box box;
    // No test context: every event runs in the one the program gives it.
    ModMain::GenerazioneContesto = ModMain::GenerazioneNessuna;
    if (std::string(gruppo) == Riconnessione) {
        ProvaRiconnessioni(box, celle);
        Piattaforma::Copione::Attiva(true);
        return;
    }
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    Programma p;
    p.f = AvvioE2e::Avvia(base);
    ASSERT_NE(p.f, nullptr);
    p.f->resize(1400, 900);
    ASSERT_TRUE(SupportoTest::Attiva(p.f));
    p.Collega();
    // The first connect reads every block, long on a loaded machine. However
    // the run goes, the program ends before the process does.
    if (AttendiFinche(&Inattivo, Lentezza::LimiteMs())) {
        // Every control shown: the access code entered.
        ModMain::LivelloSup = -1;
        ModMain::LivelloExp = -1;
        for (const Cella& c : celle) ProvaCella(p, box, c);
    } else {
        ADD_FAILURE() << "the program never came to rest on the connected ECU";
    }
    AvvioE2e::Chiudi();
    Piattaforma::Copione::Attiva(true);
}

class OgniInput : public ::testing::TestWithParam<ParteDellaTabella> {};

TEST_P(OgniInput, ScrittoUnaVoltaSenzaBox) {
    // However long the part takes while the child goes on; a child silent for
    // a hang's bound is ended (it ends itself by then: the same bound).
    const ProcessoFiglio::Esito e = ProcessoFiglio::Esegui(
        "OgniInputProgramma.InUnProcessoSuo",
        {{VarGruppo, QString::fromStdString(GetParam().gruppo)},
         {VarParte, QStringLiteral("%1/%2").arg(GetParam().k).arg(GetParam().n)}});
    const std::string& testo = e.uscita;
    EXPECT_TRUE(e.normale) << testo;
    EXPECT_EQ(e.codice, 0) << testo;
    EXPECT_NE(testo.find("[  PASSED  ] 1 test"), std::string::npos) << testo;
    if (std::getenv("MONDARO_OGNI_INPUT_TABELLA")) std::printf("%s", testo.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tabella, OgniInput, ::testing::ValuesIn(Parti()),
                         [](const ::testing::TestParamInfo<ParteDellaTabella>& i) {
                             return i.param.gruppo + "_" + std::to_string(i.param.k);
                         });

} // namespace OgniInputProva
