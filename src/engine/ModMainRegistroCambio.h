#pragma once
// The record of a change of several frames being written to the ECU
// (<base>/Tune/Cambio_<identity>.txt): the request that made it and what each
// frame sent overwrote, written whole and synced before the frame it guards,
// so that a change the program's end cut off (a closed window, SIGTERM, a
// kill, a power cut) is put back at the next connect to that ECU.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ModMain {

// Entries: what heads the box of a change put back at a connect (the change's
// name follows), and the box of a record that cannot be read.
inline constexpr int16_t VoceCambioDopoLaFine = 1054;
inline constexpr int16_t VoceRegistroCambioDanneggiato = 1055;

// A change as its record keeps it: the request that made it and, oldest
// first, one line per frame sent, the mechanism's own text of what the frame
// overwrote and how to write it back.
struct CambioRegistrato {
    int32_t codice = 0;
    std::vector<std::string> trame;
    bool operator==(const CambioRegistrato&) const = default;
};

// The change's record for the connected ECU, named by the identity this
// connection's download read (nothing is asked of the ECU), composed whole,
// written and synced; the first write of a change replaces a record an
// earlier change left. False when it cannot be written: its folder is named
// in a box, and the frame it would guard must not be sent.
bool ScriviRegistroCambio(const CambioRegistrato& cambio);
// The record this run's change wrote (or the one at `percorso`), removed,
// the removal synced: a record that a power cut brought back would put back
// a change that ended whole.
void RimuoviRegistroCambio(const std::string& percorso = {});
// The change this run's record is being kept for ends here: its record is
// left for the next connect to that ECU.
void LasciaRegistroCambio();

// The record left for the connected ECU: none; one that cannot be read whole
// (`Illeggibile`); or the change it keeps.
struct RegistroCambioTrovato {
    enum class Stato { Nessuno, Illeggibile, Presente } stato = Stato::Nessuno;
    std::string percorso;
    CambioRegistrato cambio;
};
RegistroCambioTrovato TrovaRegistroCambio();

// The record's lines of a change ("CODICE", then "TRAMA_1", "TRAMA_2"... in
// hex), and the change from a record's values: nothing unless the code is a
// number and the frames are whole hex and run from 1 without a gap.
std::vector<std::pair<std::string, std::string>> RigheCambio(const CambioRegistrato& cambio);
std::optional<CambioRegistrato> CambioDaValori(const std::map<std::string, std::string>& valori);

} // namespace ModMain
