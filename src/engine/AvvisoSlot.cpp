/*
 * Merges repeated announcements into one queued signal: Annuncia marks a notice as owed in daDire_
 * and keeps at most one Consegna posted.
 */
#include "engine/AvvisoSlot.h"

#include <QtCore/QMetaObject>

#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"

AvvisoSlot& AvvisoSlot::Di() {
    static AvvisoSlot avviso;
    return avviso;
}

void AvvisoSlot::AvvisaQuandoLibero() {
    if (ModMain::RichiestaPendente == 0) Di().Annuncia();
}

void AvvisoSlot::Svuotato_() { Di().Annuncia(); }

void AvvisoSlot::Annuncia() {
    daDire_ = true;
    // Nothing is lost by returning: daDire_ stays set for the posted call or the last hold's end.
    if (inCoda_ || trattenuto_ > 0) return;
    inCoda_ = true;
    QMetaObject::invokeMethod(this, &AvvisoSlot::Consegna, Qt::QueuedConnection);
}

void AvvisoSlot::Consegna() {
    inCoda_ = false;
    // A hold taken since it was posted: its end posts it again.
    if (!daDire_ || trattenuto_ > 0) return;
    // Cleared before the emit, so a slot emptied again by a listener posts a fresh notice.
    daDire_ = false;
    if (ModMain::ProgrammaInChiusura()) return;
    emit Svuotato();
}

AvvisoSlot::Trattieni::Trattieni() { ++Di().trattenuto_; }

AvvisoSlot::Trattieni::~Trattieni() {
    AvvisoSlot& a = Di();
    if (--a.trattenuto_ == 0 && a.daDire_) a.Annuncia();
}
