#pragma once
// The notice that the request slot (`ModMain::RichiestaPendente`) has emptied,
// given by the slot's one setter: what waits for the slot (a change kept
// until the slot is free, the pages to show the ECU's values again once a
// refused change has left it) connects to `Svuotato` instead of looking at
// the slot.
//
// The notice never runs inside the code that empties the slot (the executor,
// a connect, a page that takes the slot for a moment and gives it back): it
// is posted as a queued call to this object, a `MetaCall` event that carries
// no generation, and runs from the next round of events. While the link
// tick or the flash programming holds the link (`Trattieni`), it waits for
// the hold's end, so nothing posts or reloads in the middle of their work.
// While the program ends it is not given. A listener finds the slot as it is
// when the notice runs: taken again meanwhile, it waits for the next notice.
#include <cstdint>

#include <QtCore/QObject>

namespace ModMain {
class SlotRichiesta;
}

class AvvisoSlot : public QObject {
    Q_OBJECT

public:
    // The one object the notice comes from.
    static AvvisoSlot& Di();

    // A notice once the slot is empty: when it empties, or now (posted) when
    // it is.
    static void AvvisaQuandoLibero();

    // While one lives the notice waits; the last one's end posts it.
    class Trattieni {
    public:
        Trattieni();
        ~Trattieni();
        Trattieni(const Trattieni&) = delete;
        Trattieni& operator=(const Trattieni&) = delete;
    };

signals:
    // The slot has been empty since the last notice.
    void Svuotato();

private:
    friend class ModMain::SlotRichiesta;
    AvvisoSlot() = default;
    // Called by the slot's setter when it empties.
    static void Svuotato_();
    void Annuncia();
    void Consegna();

    bool daDire_ = false, inCoda_ = false;
    int32_t trattenuto_ = 0;
};
