#pragma once
// The breakpoint vectors (rpm 128 bytes, injection time 180 bytes, each moved
// in two halves) and the four raw tables of the OBD correction map, each kept
// as the ECU's whole reply frame.
#include <array>
#include <cstdint>
#include <string>

#include "link/ModPipe.h"

namespace ModBlck {

using EsitoTransazione = ModPipe::EsitoTransazione;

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

// `scrivi` -1 writes both vectors, any other value reads them, under link
// mode 2 (`ModoLineaDue`). The write's four frames belong to the change being
// made (`ScriviTramaDelCambio`), if any: when a frame fails, the halves
// written before it are written back as `VettoreRpmEcu`/`VettoreTinjEcu` held
// them and read again into `VettoreRpm`/`VettoreTinj` and those (counted
// unread when that read fails). Fatta, or
// what the first transaction that failed ended with (the initial link-mode
// change included): RifiutataDallaCentralina or RispostaCorta for a half the
// ECU refused or sent short, RifiutataNonInviata for one refused unsent
// (nothing more was sent; a write may have sent the halves before it). A read
// fills the vectors only when all four halves came back whole; the saved mode
// is sent back on every path. A write all four frames of which the ECU took
// reads each half back under the one rule for check reads (`VerificaParte`):
// what the ECU answers twice alike is what `rpm`, `tinj` and what the ECU
// holds of them take; a half not checked holds what was written.
EsitoTransazione LeggiScriviVettori(VettoreGiri& rpm, VettoreTempi& tinj, int16_t scrivi);

// Reads the four tables; the outputs change only when every transaction
// worked. Fatta or what the failing one ended with.
// `tieniRifiutate` (the initial download): a table the ECU refuses keeps its
// previous copy and the others are still read and taken; `lette`, when given,
// tells on success which tables were read. A read that brings no reply to its
// request is a failure, never a refusal. Under link mode 2 (`ModoLineaDue`).
EsitoTransazione LeggiTabelleMappetta(std::string& benzina, std::string& gas, std::string& risultato,
                                      std::string& isto, bool tieniRifiutate = false,
                                      std::array<bool, 4>* lette = nullptr);

// One clear each (the result table's is a write of zeros), each a frame of
// the change being made that cannot be written back; on success the
// matching raw copy becomes empty.
EsitoTransazione AzzeraTIsto();
EsitoTransazione AzzeraTBenz();
EsitoTransazione AzzeraTGas();
EsitoTransazione AzzeraTRisult();

// The parts of a change of the vectors and the acquisition tables
// (`TramaDelCambio`): vector v's write command (0 rpm, 1 injection time; 0
// for no such vector), the length of its halves, the frame that writes
// `dati` to half `mezzo`, that half read again into the vector and into
// what the ECU holds of it (both counted unread when the read fails); the
// frame that clears acquisition table t (0 petrol, 1 gas, 2 result, 3
// histogram), the result table's write of `celle`, and table t read again
// into its raw copy, `celle` its 120 cells.
uint8_t ComandoScritturaVettore(int v);
size_t LunghezzaMezzoVettore(int v);
std::string TramaMezzoVettore(int v, size_t mezzo, const std::string& dati);
EsitoTransazione RileggiMezzoVettore(int v, size_t mezzo, std::string& dati);
std::string TramaAzzeramento(size_t t);
std::string TramaTabellaRisultato(const std::string& celle);
EsitoTransazione RileggiTabellaAcquisizione(size_t t, std::string& celle);

} // namespace ModBlck
