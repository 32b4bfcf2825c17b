#pragma once
// The main window's block writers and their relatives, which the request
// executor calls on the link timer's tick. Each family writer reads its block,
// applies its pending list, writes it, reads it back and empties the list
// only on success; the link mode found at the start is sent back on every path.
// Each gives what its step ended with, the cause of a failure carried.
#include "link/ModBlckEsitoPasso.h"
#include "link/ModPipe.h"
#include <cstdint>
#include <functional>
#include <string>

namespace MDIFrm {

ModBlck::EsitoPasso ScriviBlocco2();
ModBlck::EsitoPasso ScriviBlocco3(); // also recomputes TempoBlocco and refreshes the page shown
ModBlck::EsitoPasso ScriviBlocco12();
ModBlck::EsitoPasso ScriviBlocco14();
ModBlck::EsitoPasso ScriviBlocco15();
ModBlck::EsitoPasso ScriviBlocco16();
ModBlck::EsitoPasso ScriviBlocco18();
ModBlck::EsitoPasso ScriviBlocco19();

// Sends the given CMD_WRITE_BLK5 frame, stores it with CMD_STORE_BLK5 under
// the long ECU wait and reads block 5 back.
ModBlck::EsitoPasso ScriviBlocco5(const std::string& trama);
// Fatta or what the read ended with.
ModPipe::EsitoTransazione LeggiBlocco10();
// Reads block 20 and commits it only when its value 0 has bit 3 set.
ModBlck::EsitoPasso LeggiOBDInfoError();
// Writes the "[TRisult]" line of the configuration file at `percorso` into the
// ECU. `tabella` is not read. Done when done or nothing to send; not done
// (`NonRiuscito`) when the file cannot be read or the line is not a valid
// table, or with the failed write's cause.
ModBlck::EsitoPasso LeggiMappeVcmRpmDafileEScarica(const std::string& tabella, const std::string& percorso);

// Reads the ECU's adaptive map into MappaPagina1; a failure leaves it unchanged.
ModBlck::EsitoPasso LeggiAdattativa();
// Sends the hex frame in `testo` as it is; `testo` becomes what came back in
// hex (empty when the ECU ignored the frame), or " ** ERROR ** " when the
// transaction failed. Gives what the transaction ended with. A text that is
// not one whole frame is refused unsent by the pipe's gate, and one box
// names it (`VoceTramaManualeNonIntera`, then the text as `TramaNelBox` shows it).
ModPipe::EsitoTransazione InviaComandoCustom(std::string& testo);
inline constexpr int16_t VoceTramaManualeNonIntera = 1102;

// FRM_ZEBSensori.CaricaSoglieLivello, registered by the settings pages; the
// block-3 writer calls it on the sensors page.
inline std::function<void()> FRM_ZEBSensori_CaricaSoglieLivello;

} // namespace MDIFrm
