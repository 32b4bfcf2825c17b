#pragma once
// What the connect procedure finds and leaves for the rest of the program:
// the hardware variant, the capability-free values it derives after the
// download, the firmware lamp flag, and the byte-string comparisons it
// recognises ECUs by. The capability flags live with their readers
// (ModMainRichieste.h, MDIFrmMem10.h).
#include <cstdint>
#include <string>
#include <vector>

namespace ModMain {

// The optional blocks (18, 19, 21) whose capability probe the last download
// asked again and again without getting a reply: their capabilities
// (`FunzioneEstesaEcu`, `AbilitaNuovaObd`, `Mem10Disponibile`) are unknown.
// Empty when every probe was answered.
std::vector<int32_t> SondeSenzaRisposta();

// Hardware variant of the recognised ECU: 0 new, 1 old.
inline int32_t VarianteHardware = 0;
// Load step of one row of the OBD correction map: 64 or 128 (0 until the first connect).
inline int32_t UnitaRpm = 0;
// Load step of the gas maps: 64 when block 3 value 49 has bit 0x02, else 128
// (kept by AggiornaPassoCarico, which the OBD page registers).
inline int32_t UnitaRpmBlocco3 = 128;
// The firmware lamp of the home side menu: the ECU's firmware differs from the image's or is unusable.
inline bool FirmwareDaAggiornare = false;
// The box of a SetCom.ini whose request frame for reading a block is not one
// whole read frame (so it could change the ECU), or is the read of another
// block (`VoceLetturaDiUnAltroBlocco`): the sentence, which asks for the file
// to be corrected and the program started again (the file is read once at
// start), then the file and "Frame of block n: <hex>" (`TramaNelBox`).
inline constexpr int16_t VoceLetturaCheCambia = 1100;
inline constexpr int16_t VoceTramaDelBlocco = 1101;
inline constexpr int16_t VoceLetturaDiUnAltroBlocco = 1103;
// Dictionary index of "[Diagnosi_Support_S]"; the reply result texts follow it.
inline int32_t IndiceVoceDizionario = 0;

// Byte-string pieces: the first or last k characters, the whole string when shorter.
std::string PrimiN(const std::string& s, size_t k);
std::string UltimiN(const std::string& s, size_t k);
// Tail key: first 29 of (last 57), then first 14 of (last 15). Short tail key: the first part only.
std::string ChiaveCoda(const std::string& s);
std::string ChiaveCodaCorta(const std::string& s);

// Fields of a firmware information record, positions counted from 1 (1
// version, 2 revision, 3 day, 4 month, 5-6 year, BCD); 0 when the record is
// too short to hold the field.
int16_t LeggiVersioneFw(const std::string& record);
int16_t LeggiRevisioneFw(const std::string& record);
int16_t LeggiGiornoFw(const std::string& record);
int16_t LeggiMeseFw(const std::string& record);
int16_t LeggiAnnoFw(const std::string& record);

// The engine is stopped: link mode 2 set, true. Engine running: the refusal on the firmware page, false.
bool PreparaAggiornamentoEcu();
// Text of an ECU reply's result byte (its fifth character); `ok` set for the
// codes that define it, left alone otherwise.
std::string TestoEsitoRisposta(const std::string& esito, bool& ok);

} // namespace ModMain

namespace MDIFrm {

// The connect procedure: searches the ports until an ECU answers, recognises
// it, downloads it, or ends on STOP, on the exit or on a rejected device.
void ConnettiCentralina();

// Recognition of the ECU by its identification reply packet (the frame behind
// the packet's header) against the SetCom identifier lists. The first list
// tells the boot states and a rejected device; `parziale` is set when only
// the short tail key of an entry matches, `indice` to the entry matched.
enum class EsitoPrimaLista { Nessuno, BootA, BootB, Rifiuto };
EsitoPrimaLista RiconosciPrimaLista(const std::string& pacchetto, bool& parziale, size_t& indice);
// The second list: true when an entry matches, with the hardware variant and
// its firmware file chosen.
bool RiconosciSecondaLista(const std::string& pacchetto);
// Compares the ECU's firmware record with the image's: firmware page, exit or lamp.
void VerificaVersioneFirmware(const std::string& infoFirmwareFile, const std::string& rispostaEcu);

} // namespace MDIFrm
