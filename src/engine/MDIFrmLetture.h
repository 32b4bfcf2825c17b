#pragma once
// The maps and the threshold table this connection could not read from the
// ECU: read again when their map page opens or before a write would carry
// them, and refused, with a message naming them, while they stay unreadable.
#include <cstdint>

namespace MDIFrm {

// Messages of a map that could not be read (main, adaptive, third map, one
// after the other) and of the threshold table.
inline constexpr int16_t VoceMappaNonLetta = 840;
inline constexpr int16_t VoceSoglieNonLette = 843;

// Map page k (0, 1, 2) holds nothing the ECU gave: what memory holds of it
// is no ECU value, and nothing of it may be sent or saved.
bool MappaNonLetta(int k);

// Map page k as the ECU holds it before a write carries it (the main map
// brings the threshold table with it): a page this connection never read is
// read now, and then the page, its undo copy and, for the main map, the table
// and its copies take the ECU's contents (any edit made on what memory held
// before is dropped). False, after the message naming the map (or the table
// when `soglie`), when it still cannot be read.
bool MappaLetta(int k, bool soglie = false);

// The link timer's idle step: a map page just opened on a map this connection
// never read has it read once per opening (the page shows it, or the message
// names the map). True when it used the tick.
bool LeggiMappaPaginaAperta();

// A new connection: every page opening counts as a first one again.
void AzzeraPaginaMappaTentata();

} // namespace MDIFrm
