#pragma once
// The record of a configuration load into the ECU under way
// (<base>/Tune/Caricamento_<identity>.txt): written before the load's first
// write and removed when the load ends, so that a load the program's end cut
// off is named at the next connect to that ECU.
#include <cstdint>
#include <string>

#include "link/ModPipe.h"

namespace ModMain {

// Entries: a load cut short, the last load into this ECU not finished, and
// the record of a load that cannot be read.
inline constexpr int16_t VoceCaricamentoInterrotto = 985;
inline constexpr int16_t VoceCaricamentoNonFinito = 986;
inline constexpr int16_t VoceRegistroCaricamentoDanneggiato = 991;

// The record naming `percorso`, of the ECU connected as it answers now, synced
// to the disk; false when the ECU does not answer or the record cannot be
// written (then a box names its folder, and the load must not write).
bool RegistraCaricamento(const std::string& percorso);
// The record this load wrote removed.
void RimuoviRegistroCaricamento();
// Entry 985 for the load under way, whose record this run then names no more.
void AvvisaCaricamentoInterrotto();
// Whether a write that ended with `r` left the ECU as it was: refused by the
// ECU, or before it was sent.
bool NullaEntrato(ModPipe::EsitoTransazione r);
// The box of a load whose first write ended with `r` (`NullaEntrato`): its
// cause, and that nothing of it was written.
void AvvisaCaricamentoNonEntrato(ModPipe::EsitoTransazione r);
// At a connect: when a load into this ECU did not finish, one box names its
// file (once per program run and record, never after 985 told it); a record
// that cannot be read is set aside and its box says the file is unknown.
void CaricamentoNonFinito();
// The records this run has told about forgotten, as a new process starts
// knowing nothing of them: for tests of the next start.
void DimenticaCaricamentiDetti();
// The records a procedure left whose loads of `file` into the ECU with block-5
// record `ecu` (hex) it has since carried out whole, whatever the firmware the
// ECU ran when each was written.
void RimuoviRegistriCaricamento(const std::string& ecu, const std::string& file);

} // namespace ModMain
