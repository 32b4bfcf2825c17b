#pragma once
// The generation of the data memory holds: one number for "the values read
// from one ECU" (or, before any connect, from none). The engine's
// `ModMainOrigineDati` advances it when a connect finds another ECU than the
// one memory held; every change carries the generation it was built on, and
// the writers refuse one whose generation is not the current one, so that
// nothing made on one ECU's values is written into another.
#include <cstdint>

#include "platform/PilaSeparata.h"

namespace ModMain {

// The current generation; 1 before any connect (memory holds no ECU's data).
inline uint32_t GenerazioneDati = 1;
// The generation of the data the code now running acts on: set around the
// user's input (the page or dialog it lands in), the display tick and the
// request being carried out; 0 = the current one.
inline uint32_t GenerazioneContesto = 0;
// The link tick's work and the user's events run on two stacks, beside each
// other: each keeps its own context, so neither runs under the other's.
inline const bool ContestoDiOgniPila = (Piattaforma::ValoreDiOgniPila(&GenerazioneContesto), true);
// Raised when a write was refused because its change came from another
// generation; the executor tells it once and clears it.
inline bool ModificaFuoriOrigine = false;

inline uint32_t GenerazioneInCorso() { return GenerazioneContesto != 0 ? GenerazioneContesto : GenerazioneDati; }
// Whether what runs now acts on the data memory holds.
inline bool OrigineAttuale() { return GenerazioneInCorso() == GenerazioneDati; }

// The context for one scope, put back as it was when the scope ends.
class ContestoDati {
public:
    explicit ContestoDati(uint32_t generazione) : prima_(GenerazioneContesto) { GenerazioneContesto = generazione; }
    ~ContestoDati() { GenerazioneContesto = prima_; }
    ContestoDati(const ContestoDati&) = delete;
    ContestoDati& operator=(const ContestoDati&) = delete;

private:
    uint32_t prima_;
};

} // namespace ModMain
