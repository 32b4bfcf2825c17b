/*
 * A black menu bar whose buttons behave as a radio group and open tabs of the main window. The
 * constructor builds the controls and a stopped timer; Form_Load records the reference size, loads
 * the texts and starts the blinking, and Form_Unload stops it. A click updates the pressed states
 * and then asks the main window for the matching tab. Resizing scales the bar from the recorded
 * size and afterwards picks one font size at which the captions fit.
 */
#include "shell/BarraMenuTop.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QResizeEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>

#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "engine/ModMainTasti.h"
#include "shell/CasaControlli.h"
#include "shell/CasaConversioni.h"
#include "shell/MDIFrm.h"

BarraMenuTop::BarraMenuTop(QWidget* contenitore, const QString& nome, const std::vector<Bottone>& bottoni, double alto,
                           double larghezza, double altezza, double punti, int selezionato)
    : QWidget(contenitore) {
    setObjectName(nome);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    resize(800, 50); // design client area 12000 x 750 twips

    auto* contorno = new Casa::FormaGrafica(this, Casa::FormaGrafica::Tipo::Rettangolo, 3, false);
    ModMain::ImpostaMembro(contorno, QStringLiteral("SHP_Contorno"), 0);
    Casa::Colloca(contorno, 0, 0, 11985, 750);
    SHP_Contorno.push_back(contorno);

    int massimo = -1;
    for (const Bottone& b : bottoni) massimo = std::max(massimo, b.indice);
    // Slots are addressed by button index, not by list position. Indices 0, 1 and 3 give four
    // slots with slot 2 null, which is why the loops over BUT_Menu test for null.
    BUT_Menu.assign(static_cast<size_t>(massimo + 1), nullptr);
    for (const Bottone& q : bottoni) {
        auto* b = ModZebPagina::NuovoPulsante(
            this, QStringLiteral("BUT_Menu"),
            {.modo = 1,
             .forma = 0,
             .senzaGradiente = true,
             .senzaFocus = true,
             .valore = q.indice == selezionato,
             .font = [punti](QWidget* w) { Casa::ImpostaFont(w, QStringLiteral("Tahoma"), punti, true); }},
            q.indice);
        Casa::Colloca(b, q.sinistra, alto, larghezza, altezza);
        const auto indice = static_cast<int16_t>(q.indice);
        connect(b, &PulsanteGrafico::Click, this, [this, indice] { BUT_Menu_Click(indice); });
        BUT_Menu[static_cast<size_t>(q.indice)] = b;
    }

    TMR = new QTimer(this);
    TMR->setInterval(100);
    connect(TMR, &QTimer::timeout, this, &BarraMenuTop::TMR_Timer);
}

void BarraMenuTop::Form_Load() {
    ModMain::CaricaListeLivelli(this, ListeLivelli_);
    ColoreLampeggio = 0;
    TMR->start();
    FattoreFont = 1.0f;
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    SHP_Contorno[0]->ColoreBordo(0x400000);
    // These two sizes are the base that Form_Resize scales from, so they must be recorded before
    // caricata_ lets resize events through.
    LarghezzaPrecedente = Casa::LarghezzaTwips(this);
    AltezzaPrecedente = Casa::AltezzaTwips(this);
    CaricaLingua();
    caricata_ = true;
}

void BarraMenuTop::Form_Unload() {
    TMR->stop();
    caricata_ = false;
}

void BarraMenuTop::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, ListeLivelli_); }

void BarraMenuTop::BUT_Menu_Click(int16_t Index) {
    for (size_t i = 0; i < BUT_Menu.size(); ++i) {
        PulsanteGrafico* b = BUT_Menu[i];
        if (!b) continue;
        if (static_cast<int16_t>(i) == Index) {
            // Value is written only where it changes, here and for the buttons being released.
            if (!b->Value()) b->Value(true);
        } else if (b->Value()) {
            b->Value(false);
        }
    }
    // Without a tab for this button, or without a main window, the click changes only the pressed
    // states.
    if (const auto scheda = SchedaBottone(Index); scheda && MDIFrm::Finestra) MDIFrm::Finestra->SelezioneScheda(*scheda);
}

void BarraMenuTop::TMR_Timer() {
    ColoreLampeggio = Casa::ProssimoColoreLampeggio(ColoreLampeggio);
    for (PulsanteGrafico* b : BUT_Menu) {
        if (!b) continue;
        // The pressed button follows the blink colour; a released one is set back to 0 once and
        // then left alone.
        if (b->Value()) b->ForeColor(ColoreLampeggio);
        else if (b->ForeColor() != 0) b->ForeColor(0);
    }
    DopoLampeggio();
}

void BarraMenuTop::Form_Resize() {
    // A minimized window has no useful size to scale from.
    if (isMinimized()) return;
    // Scaling has to come first, since AdattaCaratteri starts from the scaled fonts and checks
    // captions against the new button sizes.
    Casa::RidimensionaForma(this, LarghezzaPrecedente, AltezzaPrecedente, FattoreFont);
    AdattaCaratteri();
}

void BarraMenuTop::AdattaCaratteri() {
    double punti = 0;
    // The largest font in use is the starting point, so a bar shrunk earlier to uneven sizes
    // becomes uniform again.
    for (PulsanteGrafico* b : BUT_Menu)
        if (b) punti = std::max(punti, Casa::PuntiFont(b));
    if (punti <= 0) return;
    // A button of a hidden bar gets its resize only when shown; its caption
    // layout must see its present size now.
    for (PulsanteGrafico* b : BUT_Menu) {
        if (!b || !b->testAttribute(Qt::WA_PendingResizeEvent)) continue;
        // Clearing the flag keeps Qt from delivering this pending resize a second time when the
        // button is shown.
        b->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent e(b->size(), b->size());
        QCoreApplication::sendEvent(b, &e);
    }
    // One size for the whole bar, so that its buttons stay alike; 5 points is the floor.
    for (double p = punti;; p -= 1) {
        bool tutte = true;
        for (PulsanteGrafico* b : BUT_Menu) {
            if (!b) continue;
            if (b->Font().pointSizeF() != p) Casa::MostraFontA(b, p);
            // Once one caption fails, the others are no longer measured, but the loop goes on so
            // that each button still receives size p.
            tutte = tutte && b->CaptionIntera();
        }
        if (tutte || p - 1 < 5) break;
    }
}

void BarraMenuTop::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Resize events can arrive before Form_Load has recorded the base sizes, or after Form_Unload;
    // those must not scale anything.
    if (caricata_) Form_Resize();
}

void BarraMenuTop::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    // The first key release after load only arms the handler.
    if (PrimoTastoRicevuto == 0) {
        PrimoTastoRicevuto = 1;
        return;
    }
    ModMain::GestisciTasto(KeyCode, Shift);
}
