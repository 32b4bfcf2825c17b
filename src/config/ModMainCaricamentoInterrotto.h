#pragma once
// The record of a configuration load into the ECU under way
// (<base>/Tune/Caricamento_<identity>.txt): written before the load's first
// write and removed when a load into that ECU ends, so that a load the
// program's end cut off is named at the next connect to that ECU.
#include <cstdint>
#include <string>

namespace ModMain {

// Entries: a load cut short, and the last load into this ECU not finished.
inline constexpr int16_t VoceCaricamentoInterrotto = 985;
inline constexpr int16_t VoceCaricamentoNonFinito = 986;

// The record of the ECU connected naming `percorso`; false when it cannot be written.
bool RegistraCaricamento(const std::string& percorso);
// The record of the ECU connected removed.
void RimuoviRegistroCaricamento();
// At a connect: when a load into this ECU did not finish, one box names its
// file (once per program run and record).
void CaricamentoNonFinito();

} // namespace ModMain
