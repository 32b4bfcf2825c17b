#pragma once
// The request executor: carries out the request in the mailbox through the ECU
// link and the block writers, refreshes the pages that show the changed data,
// shows one dictionary text per failed step and empties the slot.
#include <cstdint>
#include <vector>

#include "link/ModBlckEsitoPasso.h"
#include "link/ModBlckTramaDelCambio.h"
#include "platform/Dialoghi.h"

namespace MDIFrm {

// The entries of the box that tells a change of request `codice` cut after
// some of its frames went out (`ModMain::MostraVoci`): what cut it (`causa`;
// nothing for a fault of the program's own), then what the ECU holds
// (`esito`) by what the request writes (axes, a map, settings, the result
// table), and that the tables it cleared stay cleared (`azzerate`). With its
// record kept (`tenuto`: part of the change could not be put back, or what
// the ECU holds not read), what the ECU holds and the advice for now give
// way to one text: the next connect puts it back.
// The OBD start that switched the OBD function off and stopped before
// switching it on again says that it stays off (`obdSpento`).
std::vector<int16_t> VociCambioInterrotto(int32_t codice, ModBlck::EsitoCambio esito, ModBlck::EsitoPasso causa,
                                          bool azzerate, bool tenuto, bool obdSpento = false);
// The entries of the box of a change its record put back at a connect, or
// before a request (`richiesta`): committed and kept; a part changed since
// left as it is (and what still held the change put back, when anything was
// written); not put back now, the record kept for the next connect (before a
// request, which is then made, without the advice that nothing is written
// before then); nothing of it gone in; otherwise as a cut says what the ECU
// holds. The parts changed since are named after them
// (`ModMain::ElencoCambiateDopo`).
std::vector<int16_t> VociRipristinoDaRegistro(int32_t codice, const ModBlck::RipristinoDaRegistro& r, bool azzerate,
                                              bool obdSpento = false, bool richiesta = false);
// What an undo that ran (`r`) did, as both the live cut's box and a
// restore's say it: a part changed since left as it is, and what still held
// the change put back, or what the ECU holds as a cut says it.
std::vector<int16_t> VociAnnullamento(int32_t codice, const ModBlck::RipristinoDaRegistro& r, bool azzerate,
                                      bool obdSpento = false);

// Called by the link timer in STATO_ESECUZIONE; reads the code once at entry.
// Any error escaping a step ends the request: the failure text is shown once
// and the slot emptied, so the user learns the action was not carried out.
void EseguiRichiesta();

// While one lives a change is being written to the ECU (a request's, or what
// a change cut off left, put back at a connect). A close asked meanwhile lets
// it end, its write-back and its box included: the waits for the user are
// closed only once it has ended. Its boxes let the window's close through.
class ScritturaCambio {
public:
    ScritturaCambio();
    ~ScritturaCambio();
    ScritturaCambio(const ScritturaCambio&) = delete;
    ScritturaCambio& operator=(const ScritturaCambio&) = delete;

private:
    Piattaforma::ChiusuraSottoIBox chiusura_;
};
bool CambioInScrittura();

// At a connect, what a change of several frames cut off left for this ECU
// (its records, never another ECU's): every part read first, then only the
// parts that hold what the change wrote written back newest first and read
// back (`ModBlck::RiportaIndietroLetto`), told with one box naming the
// change. The record goes once told, unless a part may still hold the change
// or could not be read (or the line mode could not be set): then it waits
// for the next connect, and nothing more is tried until then
// (`ModMain::RipristinoNonRiuscito`). A record that cannot be read whole is
// set aside and named.
void CambioNonFinito();
// Before the link is given to anything that may write to the ECU (request
// `richiesta`, or 0 for the calibration and a firmware update): every record
// that waits for the connected ECU (`ModMain::RegistroCambioInAttesa`) is put
// back as at a connect, newest first, each in its box. The parts a write back
// was sent to: a request made from the values a page showed is not made
// where it would write one of them (`ModBlck::CambioInTrame::Vieta`). A
// restore that failed leaves the request to run as asked: the next connect
// tries again.
std::vector<ModBlck::TramaDelCambio> RipristinoPrimaDiScrivere(int32_t richiesta);

} // namespace MDIFrm
