#pragma once
// The link timer: one tick every 50 ms reacts to the link flags in a fixed
// order (reconnect, link lost, calibration, firmware action, exit), then runs
// the pending request, a polling cycle, the calibration runner or, offline,
// applies the pending request to the in-memory data.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace MDIFrm {

// One tick, returning once it has ended.
void Timer1_Timer();
// One tick, started: it returns once the tick first waits, and the tick goes
// on from the loop that runs the events meanwhile (the main window's Timer1
// calls this and nothing else, so that a dialog opened while the tick waits
// holds neither the tick nor the timer).
void AvviaTimer1();

// Block 1 values 0-32 := 0, so that gauges and the dashboard fall to zero.
void AzzeraDatiTempoReale();
// Block 3 values 16 down to 9 := 1 for the cylinders below the count (value 1), else 0.
void AggiornaCilindriAbilitati();
// MatSoglieModificata over MatSoglie, element by element.
void CopiaMatSoglie();

// The offline handling of the pending request (STATO_OFFLINE).
void GestioneOffline();

// How a page form shows memory's values again (its lists, boxes and grids
// from the blocks and tables): every form whose controls the user edits in
// place registers it when it is built; it is forgotten when the form goes.
void RegistraRicarica(QWidget* forma, std::function<void()> ricarica);
// Whether `forma` has registered how it shows memory's values again.
bool RicaricaRegistrata(const QWidget* forma);

// The page refresh after an offline edit (ModBlck::AggiornaSchedaDopoModifiche,
// which the shell registers at load) and after a refused change: every
// registered form that is shown (the page shown, `idScheda`, and the popup on
// it) shows memory's values again, so that the page's next edit starts from
// them; a page that is not shown loads them when it is shown.
void AggiornaSchedaDopoModifiche(int32_t idScheda);
// The pages shown loaded again from memory once the request slot is empty
// (on the slot's notice, `AvvisoSlot`, posted now when it is empty): after a
// change that was refused (the slot taken, the ECU refusing it) or whose
// write failed, memory holds what the ECU holds, and no control keeps
// showing the value that was not written.
void RicaricaQuandoSlotLibero();

// Main captions: connected or searching, and link lost.
std::string TitoloConnesso();
std::string TitoloLineaPersa();

// The engine's part of the main window's close: tells the companion to quit
// when it runs (`compagnoAttivo`, the shell's ModMain::ProcessoComAttivo) and
// closes the MEM10 log. The shell's unload handler calls it.
void ChiusuraMotore(bool compagnoAttivo);

} // namespace MDIFrm
