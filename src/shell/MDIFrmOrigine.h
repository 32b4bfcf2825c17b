#pragma once
// The stamp of the data a page or a window holds: the generation of memory's
// data (`link/ModMainGenerazioneDati.h`) when it was loaded. Each input a
// control receives, whatever its kind, runs with the stamp of what the control
// lies in, so that a change made there carries the data it was made on; no
// page needs to do anything for it. Code posted to a control (a queued call)
// runs with none.
#include <QtCore/QObject>
#include <cstdint>

class QWidget;

namespace MDIFrm {

// A page form or a window just loaded with memory's values: it takes the
// current generation.
void TimbraCaricamento(QWidget* forma);
// After a connect that advanced the generation: the windows open beside the
// pages are loaded again from memory and take the new stamp (the OBD map
// window, the expert window) or are closed (the map-cell learning wizard,
// whose cell was measured on the ECU before). Dialogs keep the stamp they
// were shown with: an edit confirmed in one is refused, told in a box.
void RinnovaFinestre();
// The stamp of the stamped form or window `o` lies in; 0 when none.
uint32_t TimbroDi(const QObject* o);

// Installed on the application by the main window's load: a window the
// program shows is stamped (a pop-up with its control's stamp), and each event
// a control receives runs with the stamp of the form or window it lies in,
// put back at the event's end; a queued call or a deferred delete to a
// control, and an event to any other object, runs with none.
class FiltroOrigine : public QObject {
public:
    explicit FiltroOrigine(QObject* genitore);
    ~FiltroOrigine() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace MDIFrm
