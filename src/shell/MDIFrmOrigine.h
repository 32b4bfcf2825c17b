#pragma once
// The stamp of the data a page or a dialog holds: the generation of memory's
// data (`link/ModMainGenerazioneDati.h`) when it was loaded. The user's input
// and the display tick run with the stamp of what they act on, so that every
// change posted or staged carries the data it was made on; no page needs to
// do anything for it.
#include <QtCore/QObject>
#include <cstdint>

class QWidget;

namespace MDIFrm {

// A page form or a window just loaded with memory's values. A form loaded
// for the first time takes the current generation; one that holds an older
// stamp keeps it (what it still holds from before, its pending marks and
// checks, was made on the data then) until `RinnovaTimbri`.
void TimbraCaricamento(QWidget* forma);
// At the end of a display tick that left the slot empty: each form on screen
// loaded from the current data has posted what it held from before (pages post
// what they hold whenever the slot is free on their tick), so it takes the
// current generation.
void RinnovaTimbri();
// A change of generation `generazione` was refused: the forms on screen with
// that stamp keep it past `RinnovaTimbri` (a procedure under way may go on
// posting steps of it) until the user's next input on them after a load
// from the current data.
void SegnaRifiutata(uint32_t generazione);
// The stamp of the stamped form or window `o` lies in; 0 when none.
uint32_t TimbroDi(const QObject* o);
// The oldest stamp among the stamped forms on screen; 0 when none: the
// display tick acts on all of them.
uint32_t TimbroSchermo();

// Installed on the application by the main window's load: a window shown is
// stamped, and each input event runs with the stamp of the form or window it
// lands in (the current generation outside any); when the event loop goes
// idle the context goes back to the current generation.
class FiltroOrigine : public QObject {
public:
    explicit FiltroOrigine(QObject* genitore);
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace MDIFrm
