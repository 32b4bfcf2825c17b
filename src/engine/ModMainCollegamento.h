#pragma once
// Link flags and shared values the link timer reads and writes besides those
// of link/ModMainStatoLinea.h (which the pipe transport raises from below).
#include <array>
#include <cstdint>
#include <string>

#include "core/ModBlckBlocchi.h"
#include "engine/ModMainConnessione.h"

namespace ModMain {

// Flags, 1 = raised.
inline uint8_t AvvioTaratura = 0;          // the calibration page starts a run
inline uint8_t AggiornamentoFirmware = 0;  // firmware page: 1 update requested, 2 update done
inline uint8_t PrimoAvvio = 1;             // cleared by the first connect or the first link loss
inline uint8_t ApriLoggerRichiesto = 0;    // offline: open the saved log chosen on the logger page
// Logger page: the configuration saved with the log to open, waiting for an
// empty request slot; the log is shown only after it has been loaded.
inline std::string ConfigurazioneLoggerInAttesa;
// Firmware page: true while the flash programming sequence runs.
inline bool ProgrammazioneFirmwareInCorso = false;
// The identification the ECU's firmware answered before a firmware update
// (never a boot loader's), kept from the update's end until the connect that
// finds the ECU out of its boot loader, where its journals of changes follow
// it. An update begun in the boot loader notes the one its cut attempt's
// record kept.
inline std::string IdentificazionePrimaDellAggiornamento;
// Set at a connect whose ECU runs the release of a firmware update cut off
// past its restart whose finish is still to be done (the finish failed, or
// was tried already in this run), and by an update of this run whose final
// load failed, which is left so: the saved configuration it loads back
// holds what the ECU held before the update, a change then waiting to be
// put back included, so no change of this ECU is put back before it. The
// configuration that finish loads (empty for the default), which loaded by
// hand is the update's own write too.
inline bool AggiornamentoDaFinire = false;
inline std::string CopiaDellAggiornamentoDaFinire;
// -1.0: after the next connect, restore what the calibration changed; 0.0: nothing to do.
inline double RipristinoTaratura = 0.0;
// What a step that failed on a transaction refused unsent (another operation
// held the line) says, in place of a failed exchange's text.
inline constexpr int16_t VoceLineaOccupata = 1036;

// Version text shown after the product title; begins with a blank.
inline std::string VersioneProgramma;
// Firmware information record of the chosen firmware image.
inline std::string FirmwareFile;
// Reference identification replies of the two hardware families.
inline std::array<std::string, 2> FirmaHardware;
// The boot loader's identification reply of the ECU's hardware variant.
inline const std::string& FirmaBootVariante() { return FirmaHardware[VarianteHardware == 1 ? 1 : 0]; }
// Whether block 0's text is the boot loader's reply of either hardware family.
inline bool FirmaBoot(const std::string& testo) { return testo == FirmaHardware[0] || testo == FirmaHardware[1]; }
// Name of the current configuration, shown in the main caption.
inline std::string NomeConfigurazione;
// Note of the current configuration (block 18 values 40-119), written after "[NOTE]" in files.
inline std::string NotaConfigurazione;

} // namespace ModMain

namespace MDIFrm {

// 1 while a tick of the link timer runs.
inline uint8_t Timer1Attivo = 0;
// Copy of block 3 for the cylinder-selection procedures; refreshed on link
// loss and after every offline request.
inline BloccoParametri CopiaBlocco3;

} // namespace MDIFrm
