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

// A page form or a window just loaded with memory's values: it takes the
// current generation, unless the user acted on it since its last load (what
// it holds for later keeps the stamp it was made under, until the next load
// or the user's next input on the values now shown).
void TimbraCaricamento(QWidget* forma);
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
