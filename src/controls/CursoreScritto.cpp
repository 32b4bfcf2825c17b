#include "controls/CursoreScritto.h"

#include <utility>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractSlider>

#include "controls/ModZebPagina.h"
#include "engine/AvvisoSlot.h"
#include "engine/ModMainRichieste.h"
#include "platform/TrovaFigli.h"

CursoreScritto::CursoreScritto(QAbstractSlider* controllo, Regole regole)
    : QObject(controllo), controllo_(controllo), regole_(std::move(regole)), valoreProgramma_(controllo->value()) {
    setObjectName(QStringLiteral("CursoreScritto"));
    controllo_->setContextMenuPolicy(Qt::NoContextMenu);
    controllo_->installEventFilter(this);
    connect(&AvvisoSlot::Di(), &AvvisoSlot::Svuotato, this, &CursoreScritto::SlotSvuotato);
    // An action moves the thumb before the value follows it: one that leaves
    // the value where it is (an arrow at the end of the range) is no move. A
    // drag without tracking moves the thumb alone until it is let go.
    connect(controllo_, &QAbstractSlider::actionTriggered, this, [this](int) {
        if (controllo_->sliderPosition() != controllo_->value()) Muove();
    });
    connect(controllo_, &QAbstractSlider::sliderMoved, this, [this](int) { Muove(); });
    connect(controllo_, &QAbstractSlider::valueChanged, this, [this](int) { ValoreCambiato(); });
}

CursoreScritto* CursoreScritto::Di(const QAbstractSlider* controllo) {
    return controllo ? Piattaforma::TrovaFiglio<CursoreScritto*>(controllo, QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CursoreScritto::eventFilter(QObject* o, QEvent* e) {
    if (o != controllo_) return QObject::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: mouse_ = true; break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) {
            mouse_ = false;
            FineGesto(true);
        }
        break;
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(e)->isAutoRepeat()) tasto_ = true;
        break;
    case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            tasto_ = false;
            FineGesto(true);
        }
        break;
    case QEvent::FocusOut:
        // A key held while the focus went: its release goes elsewhere.
        if (tasto_) {
            tasto_ = false;
            FineGesto(false);
        }
        break;
    case QEvent::Hide:
        if (InGesto()) {
            mouse_ = tasto_ = false;
            FineGesto(false);
        }
        break;
    default: break;
    }
    return QObject::eventFilter(o, e);
}

void CursoreScritto::Muove() {
    if (mosso_) return;
    mosso_ = true;
    // A change starts: it is one of the data the control shows now, and a
    // connect to other data before it settles drops it. A change still
    // waiting whose mark a connect dropped went with that mark.
    cambio_.Segna();
}

void CursoreScritto::ValoreCambiato() {
    if (!mosso_) {
        if (!inScrittura_) valoreProgramma_ = controllo_->value();
        return;
    }
    // One moved under a held button or key is written when it is let go.
    if (!InGesto()) Assesta();
}

void CursoreScritto::FineGesto(bool rilascio) {
    // A drag with the thumb away from the value (no tracking): let go, the
    // value follows the thumb while this release is handled, and is written
    // then; hidden under the drag, nothing of it is written.
    if (controllo_->isSliderDown() && controllo_->sliderPosition() != controllo_->value()) {
        if (rilascio) return;
        mosso_ = false;
        if (!cambio_.InSospeso()) cambio_.Togli();
        return;
    }
    if (mosso_ || (rilascio && regole_.OgniRilascio)) Assesta();
}

void CursoreScritto::Assesta() {
    mosso_ = false;
    // A release that moved nothing is a change of its own input's data; a
    // mark a connect dropped stays dropped, and nothing is staged under it.
    if (!cambio_.Segnata() && !cambio_.Scartata()) cambio_.Segna();
    cambio_.Imposta(controllo_->value());
    Posta();
}

void CursoreScritto::Posta() {
    // A connect to another ECU's data dropped the mark and told it: nothing
    // of it is posted, and the control shows that ECU's value.
    if (cambio_.Scartata()) {
        cambio_.Togli();
        Ripristina();
        return;
    }
    // Posted on the notice that the slot has emptied.
    if (regole_.AttendeSlot && cambio_.InSospeso() && ModMain::RichiestaPendente != 0) return;
    // A page that disables the control while it stages moves the focus on:
    // the keys of the next step come back to the control.
    const bool fuoco = controllo_->hasFocus();
    bool scritto = false;
    cambio_.Posta([&](int valore) {
        const ModZebPagina::GuardiaCaricamento scrittura(inScrittura_);
        scritto = regole_.Scrivi && regole_.Scrivi(valore);
    });
    if (fuoco && !controllo_->hasFocus() && controllo_->isEnabled() && controllo_->isVisible()) controllo_->setFocus();
    if (!scritto) {
        Ripristina();
        return;
    }
    richiesta_ = ModMain::RichiestaPendente.Occupazione();
}

void CursoreScritto::SlotSvuotato() {
    // A change waiting for the slot, or dropped by a connect meanwhile; a
    // move under way settles into a change of its own, which replaces it.
    if (!mosso_ && (cambio_.InSospeso() || cambio_.Scartata())) Posta();
    // The request has left the slot: written, failed or refused, memory
    // holds what the ECU holds.
    if (richiesta_ != 0 && ModMain::RichiestaPendente.Occupazione() != richiesta_) {
        richiesta_ = 0;
        Ripristina();
    }
}

void CursoreScritto::Ripristina() {
    // A move of the user's under way is the user's to settle.
    if (InGesto() || mosso_) return;
    const auto ecu = regole_.ValoreEcu ? regole_.ValoreEcu() : std::nullopt;
    const int v = ecu ? *ecu : valoreProgramma_;
    if (v != controllo_->value()) controllo_->setValue(v);
}
