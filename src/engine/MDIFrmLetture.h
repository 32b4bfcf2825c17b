#pragma once
// The maps, the threshold table and the breakpoint vectors this connection
// could not read from the ECU: read again when their map page opens or before
// a write would carry them, and refused, with a message naming them, while
// they stay unreadable.
#include <cstdint>

namespace MDIFrm {

// Messages of a map that could not be read (main, adaptive, third map, one
// after the other), of the threshold table and of the breakpoint vectors.
inline constexpr int16_t VoceMappaNonLetta = 840;
inline constexpr int16_t VoceSoglieNonLette = 843;
inline constexpr int16_t VoceVettoriNonLetti = 870;

// Map page k (0, 1, 2) holds nothing the ECU gave: what memory holds of it
// is no ECU value, and nothing of it may be sent or saved.
bool MappaNonLetta(int k);

// The message that refuses a change of map page k (the main map's write
// carries the threshold table) or, with `soglie`, of the table alone, while
// a part it needs is not the ECU's: the map's while the page is not, else the
// table's; 0 when every part is the ECU's.
int16_t VoceParteNonLetta(int k, bool soglie = false);

// Map page k as the ECU holds it before a write carries it (the main map
// brings the threshold table with it; `soglie`: the table alone): a part this
// connection never read is read now, and then it and its copies (undo copy,
// the table's edit copy) take the ECU's contents; a part read before keeps
// what memory holds. False, after the message naming what still cannot be
// read (VoceParteNonLetta).
bool MappaLetta(int k, bool soglie = false);

// The link timer's idle step: a map page just opened while its map, the
// threshold table it carries (map 0) or the breakpoint vectors are not the
// ECU's has them read once per opening (the page shows them, or the message
// names the map; the axis headings keep "--" while the vectors stay unread).
// True when it used the tick.
bool LeggiMappaPaginaAperta();

// A new connection: every page opening counts as a first one again.
void AzzeraPaginaMappaTentata();

} // namespace MDIFrm
