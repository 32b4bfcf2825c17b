#pragma once
// Single-purpose ECU operations: the changeover switch pressed from the PC,
// the guarded injector or cylinder change, error clearing, the prepared
// temperature and compensation frames, the injector-bank mask, command 0x69,
// a command under the long ECU wait and the built-in configuration that
// matches the ECU. Results: what the step ended with (`EsitoPasso`), the
// cause of a failure carried.
#include <cstdint>
#include <string>
#include <vector>

#include "link/ModBlckEsitoPasso.h"

namespace ModBlck {

// Pending injector change, set by the screens before they post request 13.
struct RecordCambioIniettori {
    uint8_t Tipo = 0;   // 0 nothing pending; 1 one injector; 2 the cylinder count
    uint8_t Valore = 0; // the injector number (kind 1) or the new cylinder count (kind 2)
    int16_t Modo = -1;  // 0 or 3 from the screens; -1 after an operation
};
inline RecordCambioIniettori CambioConfigIniettori;
// Kind 2: the block-3 values as the switchover page wants them, by block-3
// value index (0, 1, 3, and 16 - n, 24 - n for injector n are taken).
inline std::vector<int32_t> TabellaCilindri = std::vector<int32_t>(25, 0);

// Prepared write frames (whole ECU frames) built by the pages.
inline std::string FrameTabellaTemp; // block 6
inline std::string FrameComTGasX;    // block 8, selector 0
inline std::string FrameBlocco7;     // block 7, selector 1
inline std::string FrameComPGasX;    // block 9, selector 2
inline std::string FrameComPBenX;    // block 17, selector 3
inline std::string FrameComSMag;     // block 13, selector 4
// Which compensation table to send: 0..4, or 255 for all five.
inline int32_t TabellaCompensazioneSel = 0;

// Reply frame of the last command sent under the long wait.
inline std::string EsitoRichiesta;

EsitoPasso EseguiCommutazione();
EsitoPasso ScriviSelezioneCilindri();
EsitoPasso CancellaErroriEcu();
// Sends a prepared write frame of block `blocco` (a whole ECU frame, the
// pages' or a file's), then reads the block back into the table under the
// one rule for check reads (`RileggiBloccoScritto`). One frame of the change
// being made: what it overwrote is the block as its last reply holds it (the
// page may have changed the values in memory already).
EsitoPasso InviaEdAggiorna(const std::string& trama, size_t blocco);
EsitoPasso ScriviTabellaTemperatura();
EsitoPasso ScriviTabelleCompensazione();
// Masks MatSoglie byte 14 to the cylinder count of block 3 (no ECU exchange).
void ApplicaMascheraCilindri();
// Command 0x69, through the gate (`InviaComandoCheCambia`).
EsitoPasso InviaComando69();
// The injection sequence's acquisition (0x5C with one data byte, through the
// gate: `InviaComandoCheCambia`) under the long ECU wait; the whole reply,
// whose status tells the acquisition's outcome, goes to `risposta`; block 15
// is read again after it.
EsitoPasso AvviaAcquisizione(uint8_t dato, std::string& risposta);
// Path of the built-in configuration whose identifier is block 15 value 47,
// or the default configuration.
std::string CercaConfigurazionePredefinita();

} // namespace ModBlck
