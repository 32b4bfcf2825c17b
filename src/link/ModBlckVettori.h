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

// `scrivi` -1 writes both vectors, any other value reads them. The write's
// four frames belong to the change being made (`CambioInTrame`), if any: when
// a frame fails, the halves written before it are written back from
// `VettoreRpmEcu`/`VettoreTinjEcu` and both vectors read again into
// `VettoreRpm`/`VettoreTinj` (counted unread when that read fails). Fatta, or
// what the first transaction that failed ended with (the initial link-mode
// change included): RifiutataDallaCentralina or RispostaCorta for a half the
// ECU refused or sent short, RifiutataNonInviata for one refused unsent
// (nothing more was sent; a write may have sent the halves before it). A read
// fills the vectors only when all four halves came back whole; the saved mode
// is sent back on every path.
EsitoTransazione LeggiScriviVettori(VettoreGiri& rpm, VettoreTempi& tinj, int16_t scrivi);

// Reads the four tables; the outputs change only when every transaction
// worked. Fatta or what the failing one ended with; after a failure the link
// mode stays 2.
// `tieniRifiutate` (the initial download): a table the ECU refuses keeps its
// previous copy and the others are still read and taken; `lette`, when given,
// tells on success which tables were read. A read that brings no reply to its
// request is a failure, never a refusal.
EsitoTransazione LeggiTabelleMappetta(std::string& benzina, std::string& gas, std::string& risultato,
                                      std::string& isto, bool tieniRifiutate = false,
                                      std::array<bool, 4>* lette = nullptr);

// One reset each; on success the matching raw copy becomes empty.
EsitoTransazione AzzeraTIsto();
EsitoTransazione AzzeraTBenz();
EsitoTransazione AzzeraTGas();
EsitoTransazione AzzeraTRisult();

} // namespace ModBlck
