#pragma once
// The lambda-emulation block writer: block 11 read, the staged edits
// (ModBlck::ModificheBlocco11) applied, the whole block written with
// CMD_WRITE_BLK11 and read back, all under link mode 2.
#include "link/ModBlckEsitoPasso.h"

namespace ModEmula {

// Done when the block was written, read back and the link mode restored; the
// list is then emptied. On a failure the list is kept, the link mode is
// restored, and block 11 in memory holds what the ECU holds (the values read
// before the edits, or read again after a write of unknown outcome).
ModBlck::EsitoPasso ScriviEmulazione();

} // namespace ModEmula
