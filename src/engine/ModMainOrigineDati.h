#pragma once
// The origin of the data: which ECU the values in memory came from, as a
// generation number (`link/ModMainGenerazioneDati.h`). A connect that finds
// the ECU memory held (the same identity and the same contents) keeps the
// generation; any other advances it, and every change built on the data of
// the generation before is refused by the writers, told in one box.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PaginaMappa.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMappeDati.h"

namespace ModMain {

// What memory holds of an ECU: its identity (identification and ECU record),
// every block's last reply (the name block's too), the
// maps as the ECU holds them (`PaginaEcuK`), the threshold table and the
// breakpoint vectors, with the parts the download could not read.
struct ImprontaDati {
    // The generation of these data when the print was taken.
    uint32_t Generazione = GenerazioneNessuna;
    IdentitaEcu Identita;
    std::vector<std::string> Risposte;
    std::array<PaginaMappa, 3> Mappe{};
    TabellaSoglie Soglie{};
    ModBlck::VettoreGiri Giri{};
    ModBlck::VettoreTempi Tempi{};
    PartiNonLette NonLette{};
};
ImprontaDati ImprontaMemoria();
// Whether two prints are of one ECU holding the same data: the identity's
// parts equal and read, each block's replies agreeing but for the values the
// ECU keeps up itself (`ModBlck::RisposteConcordi`), maps, table and vectors
// byte for byte, and no part unread on either side.
bool StessiDati(const ImprontaDati& prima, const ImprontaDati& dopo);

// The generation the request in the slot was asked on, set with it by the
// poster; `GenerazioneNessuna` (a slot filled with no context) is no
// generation: a change asked so is refused, never taken as the current one.
inline uint32_t GenerazioneDellaRichiesta() { return RichiestaPendente.Generazione(); }

// Called where a download begins to put an ECU's data into memory (every
// change of memory's ECU data a connect makes passes there): the generation
// moves at once, so that nothing made on the data before is taken as made on
// what memory now holds, even when the download is cut short (STOP, a trace
// opened, an error) and no connect is registered. A connect that then finds
// the ECU memory held, with the same data, gives the generation before back
// (`RegistraConnessione`).
void AvanzaGenerazione();

// After a connect that found an ECU (connected or in its boot loader):
// `prima` is what memory held before it. The generation of `prima` stays, or
// comes back, only when the ECU is connected, its data equal `prima`, and no
// write of unknown outcome (`ModBlck::ScritturaForseInEcu`) may have changed
// it; otherwise it advances, what was staged on the data before (pending
// lists, prepared frames, the settings' edit copy) is dropped. Either way a
// change of another generation waiting in the slot or marked to be posted
// (`MarcaModifica`) is refused, in one box: so is one made while the link was
// offline, which was for memory alone. A saved trace waiting to be shown is
// not opened (it shows only offline, after its configuration went into
// memory), told in a box; a recording started on other data ends there, and
// the logger page says so.
void RegistraConnessione(const ImprontaDati& prima, bool connessa);
// After a connect that ended offline (STOP, a trace opened) once its download
// had begun to change memory (the generation moved): what was staged or
// marked on the data before is dropped, and a change of before waiting in
// the slot refused, in one box of its own; a load of a whole file into
// memory and a save stay for the offline step. A recording started on the
// data before ends.
void RegistraConnessioneInterrotta(const ImprontaDati& prima);

// A change of generation `generazione` refused: memory's edit copies go back
// to what the ECU holds (maps, settings table, working axes, configuration
// name, pending lists and frames), the page shown is refreshed and one box
// says that nothing was written and why (955 when the change was made before
// any ECU was connected, 956 otherwise, a change of no generation too); none
// for a change whose mark a connect dropped, which that connect told. No form
// keeps a mark of it.
void RifiutaModifica(uint32_t generazione);
// What RifiutaModifica does but its box, also for a request not made after a
// restore that wrote (`MDIFrm::RipristinoPrimaDiScrivere`) and for a change of
// which nothing went in: what was staged for a change dropped, every page,
// the maps' in-place pages and the axes as memory holds the ECU (the vectors
// read again while the executor holds the link), the map editors' buttons
// given back. `pagineOra` false: the pages shown are left to the reload the
// caller has asked for once the slot is empty (`MDIFrm::RicaricaQuandoSlotLibero`).
void MostraLaCentralina(bool pagineOra = true);

// The origin as before any connect: generation 1, an empty
// slot's generation, no change marked or staged (every test fixture starts from it).
void AzzeraOrigine();

} // namespace ModMain
