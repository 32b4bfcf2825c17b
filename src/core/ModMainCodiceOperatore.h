#pragma once
// The operator access-code table and the screen that asks for a code before
// the second display level opens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ModCustom {

// The encoded table as the program carries it: 2,049 texts that, joined,
// hold the marker and the 65,535 values, each encoded, separated by "|".
inline constexpr int32_t NumeroStringheCodici = 2049;
inline std::vector<std::string> StringheCodiciOperatore;

// Reads the texts from <base>/bin/CodiciOp.dat (one per line); a missing
// file leaves them empty.
void CaricaTabellaCustom();

} // namespace ModCustom

namespace ModMain {

inline constexpr int32_t NumeroCodiciOperatore = 65535;

// Reads the encoded texts (ModCustom::CaricaTabellaCustom); the table is
// built from them when it is first asked for.
void CaricaDatiCustom();
// 65,535 entries; an entry not built is empty. The answer to challenge c is
// entry c. Built from the texts the last CaricaDatiCustom read, at the first
// call after it: decoding every entry costs a sixth of the program's start,
// and only the access-code screen needs them. When the first piece is not the
// marker every entry stays empty; so does an entry whose piece is missing or
// not a whole number. Empty before any CaricaDatiCustom.
const std::vector<std::optional<int32_t>>& TabellaCodiciOperatore();
// Shows the access-code screen with a new challenge and returns when it has closed.
void ApriCodiceOperatore();

} // namespace ModMain
