#pragma once
// ECU frames: the request frame, the reply frame, their XOR check byte, and
// the ECU command codes.
//   request  41 02 L cmd data... xor    L = data + 3
//   reply    42 01 L cmd status data... xor    L = data + 4
// L is the frame length minus 2, so the XOR of a whole good frame is 0.
// Reply positions count from 1 at the 0x42; the data begin at position 6.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "core/ModBlckBlocchi.h"

// The ECU's command codes, one row each: name, code, and what the command
// does to the ECU, which the row must say (a row without it does not
// compile):
//   Legge      reads, and changes nothing the ECU holds or does;
//   Cambia     changes what the ECU holds or does: a block or table written,
//              the ECU information stored, the error list cleared, an
//              acquisition table reset, the injection sequence's acquisition
//              started, command 0x69;
//   Programma  the boot loader's programming (enter, erase, write, restart).
// The gate every frame passes on its way to the ECU is built from this table
// alone (`TramaDiLettura`); a code it does not name may change the ECU, so
// every read the program or SetCom.ini sends is named here: the block reads
// (CMD_READ_BLKn, block n's request frame in the shipped SetCom.ini) too.
#define ELENCO_COMANDI_ECU(X) \
    X(CMD_PROG_ENTER,         0x06, Programma) \
    X(CMD_PROG_ERASE,         0x07, Programma) \
    X(CMD_PROG_WRITE,         0x08, Programma) \
    X(CMD_PROG_RESTART,       0x0A, Programma) \
    X(CMD_OBD_INIT,           0x0B, Legge) \
    X(CMD_READ_LIVE,          0x0C, Legge) \
    X(CMD_READ_BLK2,          0x0D, Legge) \
    X(CMD_READ_BLK3,          0x0E, Legge) \
    X(CMD_READ_BLK4,          0x0F, Legge) \
    X(CMD_WRITE_BLK2,         0x10, Cambia) \
    X(CMD_WRITE_BLK3,         0x11, Cambia) \
    X(CMD_READ_MAP,           0x12, Legge) \
    X(CMD_WRITE_MAP,          0x13, Cambia) \
    X(CMD_CLEAR_ERRORS,       0x14, Cambia) \
    X(CMD_STORE_BLK5,         0x15, Cambia) \
    X(CMD_READ_ADAT,          0x16, Legge) \
    X(CMD_WRITE_ADAT,         0x17, Cambia) \
    X(CMD_READ_TBENZ,         0x1B, Legge) \
    X(CMD_READ_TGAS,          0x1C, Legge) \
    X(CMD_RESET_TBENZ,        0x1D, Cambia) \
    X(CMD_RESET_TGAS,         0x1E, Cambia) \
    X(CMD_READ_TISTO,         0x1F, Legge) \
    X(CMD_READ_TRISULT,       0x20, Legge) \
    X(CMD_READ_MEM1,          0x21, Legge) \
    X(CMD_WRITE_BLK5,         0x2C, Cambia) \
    X(CMD_READ_BLK5,          0x30, Legge) \
    X(CMD_READ_SOGLIE,        0x31, Legge) \
    X(CMD_WRITE_SOGLIE,       0x32, Cambia) \
    X(CMD_READ_BLK6,          0x3C, Legge) \
    X(CMD_WRITE_BLK6,         0x3D, Cambia) \
    X(CMD_RESET_TISTO,        0x3F, Cambia) \
    X(CMD_WRITE_TRISULT,      0x40, Cambia) \
    X(CMD_READ_BLK11,         0x41, Legge) \
    X(CMD_WRITE_BLK11,        0x42, Cambia) \
    X(CMD_READ_OBD_DATA,      0x44, Legge) \
    X(CMD_WRITE_BLK12,        0x45, Cambia) \
    X(CMD_READ_BLK10,         0x46, Legge) \
    X(CMD_READ_VET_RPM,       0x4B, Legge) \
    X(CMD_WRITE_VET_RPM,      0x4C, Cambia) \
    X(CMD_READ_VET_TINJ,      0x4E, Legge) \
    X(CMD_WRITE_VET_TINJ,     0x4F, Cambia) \
    X(CMD_READ_BLK18,         0x51, Legge) \
    X(CMD_WRITE_BLK18,        0x52, Cambia) \
    X(CMD_START_ACQUISITION,  0x5C, Cambia) \
    X(CMD_READ_BLK13,         0x5D, Legge) \
    X(CMD_WRITE_BLK13,        0x5E, Cambia) \
    X(CMD_READ_BLK14,         0x62, Legge) \
    X(CMD_WRITE_BLK14,        0x63, Cambia) \
    X(CMD_69,                 0x69, Cambia) \
    X(CMD_READ_BLK15,         0x6E, Legge) \
    X(CMD_WRITE_BLK15,        0x6F, Cambia) \
    X(CMD_READ_BLK16,         0x74, Legge) \
    X(CMD_WRITE_BLK16,        0x75, Cambia) \
    X(CMD_READ_MAPE,          0x78, Legge) \
    X(CMD_WRITE_MAPE,         0x79, Cambia) \
    X(CMD_READ_BLK7,          0x7A, Legge) \
    X(CMD_WRITE_BLK7,         0x7B, Cambia) \
    X(CMD_READ_BLK8,          0x7C, Legge) \
    X(CMD_WRITE_BLK8,         0x7D, Cambia) \
    X(CMD_READ_BLK9,          0x7E, Legge) \
    X(CMD_WRITE_BLK9,         0x7F, Cambia) \
    X(CMD_READ_BLK17,         0x80, Legge) \
    X(CMD_WRITE_BLK17,        0x81, Cambia) \
    X(CMD_READ_BLK19,         0x9B, Legge) \
    X(CMD_WRITE_BLK19,        0x9C, Cambia) \
    X(CMD_READ_BLK20,         0x9D, Legge) \
    X(CMD_READ_BLK21,         0x9E, Legge)

enum class EffettoComando : uint8_t { Legge, Cambia, Programma };

// Request command codes.
enum TramaEcu : uint8_t {
#define X(nome, codice, effetto) nome = codice,
    ELENCO_COMANDI_ECU(X)
#undef X
};

struct VoceComandoEcu {
    uint8_t codice;
    EffettoComando effetto;
    const char* nome;
};
inline constexpr VoceComandoEcu ComandiEcu[] = {
#define X(nome, codice, effetto) {codice, EffettoComando::effetto, #nome},
    ELENCO_COMANDI_ECU(X)
#undef X
};

// No code twice: each command says once what it does.
constexpr bool CodiciDistinti() {
    for (size_t i = 0; i < std::size(ComandiEcu); ++i)
        for (size_t j = i + 1; j < std::size(ComandiEcu); ++j)
            if (ComandiEcu[i].codice == ComandiEcu[j].codice) return false;
    return true;
}
static_assert(CodiciDistinti(), "a command code named twice in ELENCO_COMANDI_ECU");

// What command `comando` does to the ECU, as the table says; nothing for a
// code it does not name, whose effect nobody knows.
constexpr std::optional<EffettoComando> EffettoDelComando(uint8_t comando) {
    for (const VoceComandoEcu& v : ComandiEcu)
        if (v.codice == comando) return v.effetto;
    return std::nullopt;
}

// Whether a request command may change what the ECU holds or does: every
// code but those the table names as reads. Such a frame goes out only
// through a call that names what it is (`ModBlck::PermessoDiScrittura`); any
// other way refuses it unsent.
constexpr bool ComandoCheCambiaLaCentralina(uint8_t comando) {
    return EffettoDelComando(comando) != EffettoComando::Legge;
}

// Whether `trama` is exactly one whole request frame: 41 02, L = its length
// minus 2, a command, the data, and the check byte that makes the XOR of the
// whole frame 0. Bytes before or after it, a second frame joined to it or a
// frame cut short are not one: the companion would send them all, and the
// ECU would act on every frame it finds in them.
constexpr bool TramaIntera(const std::string& trama) {
    // L counts at least itself, the command and the check byte, and is one byte.
    if (trama.size() < 5 || trama.size() > 0xFF + 2) return false;
    if (static_cast<uint8_t>(trama[0]) != 0x41 || static_cast<uint8_t>(trama[1]) != 0x02) return false;
    if (static_cast<uint8_t>(trama[2]) + 2u != trama.size()) return false;
    uint8_t x = 0;
    for (const char c : trama) x ^= static_cast<uint8_t>(c);
    return x == 0;
}

// The gate every ECU frame passes: a frame may go out as a read only when it
// is one whole request frame whose command the table names as a read. Any
// other bytes are refused unsent, whatever file, window or code they come
// from; a frame that changes the ECU goes only through a call that names it,
// and must be whole there too.
constexpr bool TramaDiLettura(const std::string& trama) {
    return TramaIntera(trama) && !ComandoCheCambiaLaCentralina(static_cast<uint8_t>(trama[3]));
}

// The read of each block, by its place in SetCom.ini: the command its request
// frame must carry and its reply echoes. A block read with another block's
// command would take that block's reply for its own, and its next write
// would carry that block's bytes into it.
inline constexpr uint8_t LettureDeiBlocchi[] = {
    CMD_READ_MEM1,  CMD_READ_LIVE,  CMD_READ_BLK2,     CMD_READ_BLK3,  CMD_READ_BLK4,  CMD_READ_BLK5,  // 0-5
    CMD_READ_BLK6,  CMD_READ_BLK7,  CMD_READ_BLK8,     CMD_READ_BLK9,  CMD_READ_BLK10, CMD_READ_BLK11, // 6-11
    CMD_READ_OBD_DATA, CMD_READ_BLK13, CMD_READ_BLK14, CMD_READ_BLK15, CMD_READ_BLK16, CMD_READ_BLK17, // 12-17
    CMD_READ_BLK18, CMD_READ_BLK19, CMD_READ_BLK20,    CMD_READ_BLK21,                                 // 18-21
};

// Block n's read command; nothing for a block past those the program reads.
constexpr std::optional<uint8_t> ComandoLetturaDelBlocco(size_t n) {
    if (n >= std::size(LettureDeiBlocchi)) return std::nullopt;
    return LettureDeiBlocchi[n];
}

// Whether a frame or a reply carries block n's read command (any command for
// a block the program does not read). Position 3 is the command in both.
constexpr bool ComandoDelBlocco(size_t n, const std::string& trama) {
    const std::optional<uint8_t> c = ComandoLetturaDelBlocco(n);
    return !c || (trama.size() > 3 && static_cast<uint8_t>(trama[3]) == *c);
}

namespace ModBlck {

inline constexpr uint8_t InizioTrama = 0x41;
inline constexpr uint8_t DirezioneTrama = 0x02;
inline constexpr uint8_t InizioRisposta = 0x42;
inline constexpr uint8_t DirezioneRisposta = 0x01;
inline constexpr size_t MassimoDatiTrama = 252;
inline constexpr size_t MassimoDatiRisposta = 251;

// Fixed request texts with which the logger trace labels its samples.
inline constexpr const char* TestoTramaLive = "4102032161";
inline constexpr const char* TestoTramaObd = "4102034404";

// XOR of every byte; 0 for an empty string.
uint8_t CalcolaXor(const std::string& byte);

// start, direction, data + 3, command, data, XOR; empty when the data exceed 252 bytes.
std::string CostruisciTrama(uint8_t inizio, uint8_t direzione, uint8_t comando, const std::string& dati);

// A complete reply frame (status 0x00) rebuilt from the block's values, for the
// offline edits. Each value goes back to the position and in the byte order
// the decoder reads it from, over a copy of the block's last reply, so that
// the rebuilt reply decodes to the same values whatever the offsets; bytes no
// parameter covers keep what the last reply held. L and the XOR are then
// recomputed. Parameters that cannot be placed (an offset inside the header,
// past 251 data bytes, an unknown type code, scale 0) leave their bytes alone.
std::string CostruisciRispostaBlocco(const BloccoParametri& blocco, uint8_t comando);

} // namespace ModBlck
