#pragma once
// A slider or scroll bar moved as the user moves it: the wheel, a key tapped
// or held, a drag of the thumb, a click in the groove, a held arrow. Each
// event goes through the application (its filters, then the control) as the
// window system delivers it; a hold lasts until the control has moved as far
// as asked, however slowly the machine runs its repeat.
#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include "AttesaEventi.h"
#include "support/Lentezza.h"

namespace SupportoTest {

// One event delivered to `w` as the window system delivers it.
inline void ConsegnaEvento(QWidget* w, QEvent& e) {
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(w, &e);
}

// The wheel turned `scatti` notches (positive away from the user) over the control.
inline void Ruota(QAbstractSlider* c, int scatti) {
    const QPointF p(c->width() / 2.0, c->height() / 2.0);
    QWheelEvent e(p, c->mapToGlobal(p), QPoint(), QPoint(0, 120 * scatti), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    ConsegnaEvento(c, e);
}

// A key pressed on the control and, after `ripetizioni` turns of its repeat
// (a release and a press, both marked as repeats), let go. Repeats that come
// at once step the control by nothing past the first press.
inline void TieniTasto(QAbstractSlider* c, Qt::Key tasto, int ripetizioni = 0) {
    QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier);
    ConsegnaEvento(c, giu);
    for (int i = 0; i < ripetizioni; ++i) {
        QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier, QString(), true);
        ConsegnaEvento(c, su);
        QKeyEvent ancora(QEvent::KeyPress, tasto, Qt::NoModifier, QString(), true);
        ConsegnaEvento(c, ancora);
    }
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier);
    ConsegnaEvento(c, su);
}

// The control's parts as its style draws them.
inline QRect ParteCursore(QAbstractSlider* c, QStyle::SubControl parte) {
    QStyleOptionSlider o;
    o.initFrom(c);
    o.orientation = c->orientation();
    o.minimum = c->minimum();
    o.maximum = c->maximum();
    o.sliderPosition = c->sliderPosition();
    o.sliderValue = c->value();
    o.singleStep = c->singleStep();
    o.pageStep = c->pageStep();
    if (c->orientation() == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
    if (auto* s = qobject_cast<QSlider*>(c)) {
        o.subControls = QStyle::SC_All;
        o.tickPosition = s->tickPosition();
        o.tickInterval = s->tickInterval();
        o.upsideDown = c->orientation() == Qt::Horizontal
                           ? c->invertedAppearance() != (c->layoutDirection() == Qt::RightToLeft)
                           : !c->invertedAppearance();
        o.direction = Qt::LeftToRight;
        return c->style()->subControlRect(QStyle::CC_Slider, &o, parte, c);
    }
    o.upsideDown = c->invertedAppearance();
    return c->style()->subControlRect(QStyle::CC_ScrollBar, &o, parte, c);
}

inline QStyle::SubControl Maniglia(QAbstractSlider* c) {
    return qobject_cast<QSlider*>(c) ? QStyle::SC_SliderHandle : QStyle::SC_ScrollBarSlider;
}

inline void Mouse(QAbstractSlider* c, QEvent::Type tipo, QPointF p, Qt::MouseButtons tenuti) {
    QMouseEvent e(tipo, p, c->mapToGlobal(p), tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, tenuti,
                  Qt::NoModifier);
    ConsegnaEvento(c, e);
}

// The thumb taken with the left button, dragged a pixel at a time until it
// stands at `valore` (or the end it goes towards), and let go there.
inline void Trascina(QAbstractSlider* c, int valore) {
    QPointF p = ParteCursore(c, Maniglia(c)).center();
    Mouse(c, QEvent::MouseButtonPress, p, Qt::LeftButton);
    const bool orizzontale = c->orientation() == Qt::Horizontal;
    const int lunghezza = orizzontale ? c->width() : c->height();
    for (int passi = 0; c->sliderPosition() != valore && passi < 4 * lunghezza; ++passi) {
        const double d = (c->sliderPosition() < valore) == !c->invertedAppearance() ? 1 : -1;
        (orizzontale ? p.rx() : p.ry()) += d;
        Mouse(c, QEvent::MouseMove, p, Qt::LeftButton);
    }
    Mouse(c, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// The left button pressed on a part of the control (the groove past the
// thumb, an arrow) and held until `fatto` holds (or the shared bound has
// passed), then let go. The wait is `dove`'s, for the hang watch.
template <class F>
void TieniPremuto(QAbstractSlider* c, QPointF p, F fatto, AttesaEventi::Dove dove = {}) {
    Mouse(c, QEvent::MouseButtonPress, p, Qt::LeftButton);
    AttesaEventi::AttendiFinche(fatto, Lentezza::LimiteMs(), dove);
    Mouse(c, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// A click in the groove past the thumb, towards larger values (`avanti`) or smaller.
inline void ClicSolco(QAbstractSlider* c, bool avanti) {
    const QRect m = ParteCursore(c, Maniglia(c));
    QPointF p;
    if (qobject_cast<QSlider*>(c)) {
        const QRect s = ParteCursore(c, QStyle::SC_SliderGroove);
        p = avanti ? QPointF(s.right() - 1, m.center().y()) : QPointF(s.left() + 1, m.center().y());
    } else {
        p = ParteCursore(c, avanti ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage).center();
    }
    Mouse(c, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(c, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// A scroll bar's arrow towards larger values held until the value has moved `passi` single steps.
inline void TieniFreccia(QScrollBar* c, int passi, AttesaEventi::Dove dove = {}) {
    const int da = c->value();
    TieniPremuto(
        c, ParteCursore(c, QStyle::SC_ScrollBarAddLine).center(),
        [&] { return c->value() >= std::min(c->maximum(), da + passi * c->singleStep()); }, dove);
}

// The control brought to `valore` by an arrow key pressed once for each
// step and let go once at the end: a single move of the user's. (A control
// steps its key's repeats by how fast they come: repeats sent at once would
// not move it.)
inline void PortaConTasti(QAbstractSlider* c, int valore) {
    if (c->value() == valore) return;
    const Qt::Key tasto = (c->value() < valore) != c->invertedControls() ? Qt::Key_Right : Qt::Key_Left;
    for (int i = 0; c->value() != valore && i <= c->maximum() - c->minimum(); ++i) {
        QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier);
        ConsegnaEvento(c, giu);
    }
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier);
    ConsegnaEvento(c, su);
}

} // namespace SupportoTest
