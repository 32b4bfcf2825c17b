#pragma once
// The breakpoint vectors (rpm 128 bytes, injection time 180 bytes, each moved
// in two halves) and the four raw tables of the OBD correction map, each kept
// as the ECU's whole reply frame.
#include <array>
#include <cstdint>
#include <string>

namespace ModBlck {

using VettoreGiri = std::array<uint8_t, 128>;
using VettoreTempi = std::array<uint8_t, 180>;

inline VettoreGiri VettoreRpm{};
inline VettoreTempi VettoreTinj{};
// What the ECU holds of the vectors: the last read of both, or the last write
// it took whole. A write cut part way writes back from them.
inline VettoreGiri VettoreRpmEcu{};
inline VettoreTempi VettoreTinjEcu{};

// Whole reply frames: petrol acquisition "[TBenz]", gas acquisition "[TGas]",
// result "[TRisult]", histogram "[TIsto]".
inline std::string DatiGrezzi1B;
inline std::string DatiGrezzi1C;
inline std::string DatiGrezzi20;
inline std::string DatiGrezzi1F;

// `scrivi` -1 writes both vectors, any other value reads them. The write's
// four frames belong to the change being made (`CambioInTrame`), if any: when
// a frame fails, the halves written before it are written back from
// `VettoreRpmEcu`/`VettoreTinjEcu` and both vectors read again into
// `VettoreRpm`/`VettoreTinj` (counted unread when that read fails). 0, or 4 for any
// failure (the initial link-mode change included), but a transaction refused
// because another held the pipe, which gives ModPipe::TransazioneRifiutata
// (nothing more was sent; a write may have sent the halves before it). A read
// fills the vectors only when all four halves came back whole; the saved mode
// is sent back on every path. `rifiutata`, when given, tells a read that
// failed because the ECU refused a half or sent it short (every transaction
// worked) from one whose transaction failed or brought no reply to its request.
int32_t LeggiScriviVettori(VettoreGiri& rpm, VettoreTempi& tinj, int16_t scrivi, bool* rifiutata = nullptr);

// Reads the four tables; the outputs change only when every transaction
// worked. 0 or the failing code (ModPipe::TransazioneRifiutata for one
// refused unsent, never taken for the ECU's refusal); after a failure the
// link mode stays 2.
// `tieniRifiutate` (the initial download): a table the ECU refuses keeps its
// previous copy and the others are still read and taken; `lette`, when given,
// tells on success which tables were read. A read that brings no reply to its
// request is a failure, never a refusal.
int32_t LeggiTabelleMappetta(std::string& benzina, std::string& gas, std::string& risultato, std::string& isto,
                             bool tieniRifiutate = false, std::array<bool, 4>* lette = nullptr);

// One reset each; on success the matching raw copy becomes empty.
int32_t AzzeraTIsto();
int32_t AzzeraTBenz();
int32_t AzzeraTGas();
int32_t AzzeraTRisult();

} // namespace ModBlck
