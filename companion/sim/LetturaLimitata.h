#pragma once
// The companion's and the simulated ECU's settings files are read whole, and
// only up to a bound, so that a file blown up never fills the memory.
#include <cstddef>
#include <optional>
#include <string>

#include "core/ModBlckFile.h"
#include "link/ModMainPorte.h"

namespace Simulazione {

// VirUzo.ini: the program's bound for it, so that the program can tell first
// which file the companion refuses.
inline constexpr size_t DimensioneMassimaImpostazioni = static_cast<size_t>(ModMain::DimensioneMassimaVirUzoIni);
// SetCom.ini: the program's bound for the file it reads the same blocks from,
// so that the simulated ECU starts on every file the program takes.
inline constexpr size_t DimensioneMassimaSetCom = static_cast<size_t>(ModBlck::DimensioneMassimaFile);

// The whole file; nothing when it is missing or cannot be read. Over
// `massimo` bytes, nothing as well, and `troppoGrande` (when given) true.
std::optional<std::string> LeggiFileLimitato(const std::string& percorso, size_t massimo = DimensioneMassimaImpostazioni,
                                             bool* troppoGrande = nullptr);

} // namespace Simulazione
