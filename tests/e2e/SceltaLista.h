#pragma once
// A pick in a drop-down list as the user makes one: with the keyboard in the
// open list (opened with F4, an arrow, Return), with an arrow on the closed
// list, or with the mouse wheel over it. The events go through the program's
// application object and its filters with no test context around them, so
// each carries only what the program gives it.
#include <QtGui/QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <string>

#include "link/ModMainGenerazioneDati.h"
#include "support/TastiProva.h"

namespace SceltaLista {

enum class Modo { ListaAperta, Freccia, Rotella };

inline const char* Nome(Modo m) {
    return m == Modo::ListaAperta ? "open list" : m == Modo::Freccia ? "arrow" : "wheel";
}

// The list opened from the keyboard on `finestra`'s window: the list takes
// the focus first, as a click or Tab would give it.
inline bool Apri(QWidget* finestra, QComboBox* c) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    if (!SupportoTest::Attiva(finestra->window())) return false;
    c->setFocus(Qt::TabFocusReason);
    SupportoTest::BattiSu(finestra, Qt::Key_F4);
    return QApplication::activePopupWidget() != nullptr;
}

// In the open list: `passo` items down (up when negative), then Return.
inline void ScegliNellaLista(int passo) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    for (int i = 0; i < (passo < 0 ? -passo : passo); ++i)
        SupportoTest::BattiDoveVaLaTastiera(passo > 0 ? Qt::Key_Down : Qt::Key_Up);
    SupportoTest::BattiDoveVaLaTastiera(Qt::Key_Return);
}

// One item down (`passo` 1) or up (-1) in the way `modo` says.
inline bool Scegli(QWidget* finestra, QComboBox* c, Modo modo, int passo) {
    switch (modo) {
    case Modo::ListaAperta:
        if (!Apri(finestra, c)) return false;
        ScegliNellaLista(passo);
        return QApplication::activePopupWidget() == nullptr;
    case Modo::Freccia: {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        if (!SupportoTest::Attiva(finestra->window())) return false;
        c->setFocus(Qt::TabFocusReason);
        SupportoTest::BattiSu(finestra, passo > 0 ? Qt::Key_Down : Qt::Key_Up);
        return true;
    }
    case Modo::Rotella: {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        const QPointF p(c->width() / 2.0, c->height() / 2.0);
        // One notch towards the user moves to the next item.
        QWheelEvent e(p, c->mapToGlobal(p), QPoint(), QPoint(0, passo > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QCoreApplication::instance()->notify(c, &e);
        return true;
    }
    }
    return false;
}

// The step that leads from item `da` to another valid item, not `evita`:
// down when it can, else up.
inline int PassoVerso(const QComboBox* c, int da, int evita = -2) {
    for (int passo : {1, -1, 2, -2})
        if (da + passo >= 0 && da + passo < c->count() && da + passo != evita) return passo;
    return 0;
}

} // namespace SceltaLista
