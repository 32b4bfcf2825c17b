#pragma once
// A slider or scroll bar that sets a value the ECU holds. The control shows
// only what is written: every change the user makes, whatever moved it (a
// drag, the wheel, a key, a click in the groove, a held arrow), is written
// once it settles, and when it cannot be written (the slot taken, the ECU
// refusing it, a failed write, another ECU's data found meanwhile) the
// control goes back to what the ECU holds.
//
// A change settles at the end of the gesture that made it: the last mouse
// button or key let go on the control (a held key or arrow, a drag, writes
// once), or at once when nothing is held (a wheel turn). The generation of
// the data the control showed when the change started is kept with the
// value in one `ModificaInSospeso`, so a change posted later (waiting for the
// slot) is posted as one of that data, and one a connect to other data
// overtook is posted nowhere. Once the request it posted has left the slot
// (carried out, failed or refused) the control is set from what memory holds
// of the ECU, which every writer leaves as the ECU's. Both waits end on the
// slot's notice (`AvvisoSlot`), never by looking at the slot. Changes set by
// program (a page loading the control) write nothing.
#include <functional>
#include <optional>

#include <QtCore/QObject>

#include "link/ModMainGenerazioneDati.h"

class QAbstractSlider;

class CursoreScritto : public QObject {
    Q_OBJECT
public:
    struct Regole {
        // Stages `valore` and posts its request; false when it could not (a
        // taken slot, the page loading, a value it does not take).
        std::function<bool(int valore)> Scrivi;
        // What the ECU holds, on the control's scale; nothing when it is not
        // known (not read, or beyond the control's range): the control then
        // goes back to the value the program last set on it.
        std::function<std::optional<int>()> ValoreEcu;
        // A taken request slot keeps the change waiting, posted once the slot
        // is empty, instead of putting the control back.
        bool AttendeSlot = false;
        // Every mouse-button or key release on the control writes its value,
        // whether it moved or not.
        bool OgniRilascio = false;
    };

    // Owned by the control. Its context menu goes: a value set from there
    // would be no move of the user's that this sees.
    CursoreScritto(QAbstractSlider* controllo, Regole regole);

    // The helper a control is built with, or nullptr.
    static CursoreScritto* Di(const QAbstractSlider* controllo);

    // A change settled and not yet posted (waiting for the slot), or one a
    // connect dropped that the control has not yet put back.
    bool InSospeso() const { return cambio_.InSospeso() || (cambio_.Scartata() && !mosso_); }
    // A change posted whose request is still in the slot.
    bool InAttesaEsito() const { return richiesta_ != 0; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool InGesto() const { return mouse_ || tasto_; }
    void Muove();
    void ValoreCambiato();
    void FineGesto(bool rilascio);
    void Assesta();
    void Posta();
    void SlotSvuotato();
    void Ripristina();

    QAbstractSlider* controllo_;
    Regole regole_;
    // The value settled, with the generation of the input that moved it.
    ModMain::ModificaInSospeso<int> cambio_;
    // A move of the user's since the last change settled.
    bool mosso_ = false;
    // A mouse button or a key held on the control.
    bool mouse_ = false, tasto_ = false;
    // While the page stages a change: what it sets on the control is no load.
    bool inScrittura_ = false;
    // The last value the program set (a load, a return).
    int valoreProgramma_ = 0;
    // The slot's filling (`SlotRichiesta::Occupazione`) with the request
    // posted, while it is there.
    uint64_t richiesta_ = 0;
};
