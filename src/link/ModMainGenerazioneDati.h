#pragma once
// The generation of the data memory holds: one number for "the values read
// from one ECU" (or, before any connect, from none). The engine's
// `ModMainOrigineDati` advances it when a connect finds another ECU than the
// one memory held; every change carries the generation it was built on, and
// the writers refuse one whose generation is not the current one, so that
// nothing made on one ECU's values is written into another.
#include <cstdint>
#include <set>

#include "platform/PilaSeparata.h"

namespace ModMain {

// The current generation; 1 before any connect (memory holds no ECU's data).
inline uint32_t GenerazioneDati = 1;
// The generation of the data the code now running acts on: set around each
// input event (the stamp of the page or window it lands in) and put back at
// its end, around the request being carried out, and around the posting of a
// change made earlier (its own generation); 0 = the current one.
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

// A change the user's input made that is posted later (a pending flag, an
// armed button, a deferred check): it keeps the generation of that input, and
// whatever posts it does so inside `Contesto()`, so that the staged lists and
// the slot carry that generation, never the one of the code that posts.
// A connect that advances the generation drops every mark of an older one
// (`ScartaMarcheDiAltreGenerazioni`): the change is refused with the slot's.
class MarcaModifica {
public:
    MarcaModifica() { Marche().insert(this); }
    ~MarcaModifica() { Marche().erase(this); }
    MarcaModifica(const MarcaModifica&) = delete;
    MarcaModifica& operator=(const MarcaModifica&) = delete;

    // Called by the input that makes the change.
    void Segna() { generazione_ = GenerazioneInCorso(); }
    void Togli() { generazione_ = 0; }
    bool Segnata() const { return generazione_ != 0; }
    uint32_t Generazione() const { return generazione_; }
    // The scope in which the change is staged and posted.
    ContestoDati Contesto() const { return ContestoDati(generazione_); }

    // Clears every mark not of the current generation; the oldest generation
    // cleared, 0 when none was.
    static uint32_t ScartaDiAltreGenerazioni() {
        uint32_t scartata = 0;
        for (MarcaModifica* m : Marche())
            if (m->generazione_ != 0 && m->generazione_ != GenerazioneDati) {
                if (scartata == 0 || m->generazione_ < scartata) scartata = m->generazione_;
                m->generazione_ = 0;
            }
        return scartata;
    }

private:
    static std::set<MarcaModifica*>& Marche() {
        static std::set<MarcaModifica*> marche;
        return marche;
    }
    uint32_t generazione_ = 0;
};

// The state of a program that has read no ECU: generation 1, no context, no refusal.
inline void AzzeraGenerazione() {
    GenerazioneDati = 1;
    GenerazioneContesto = 0;
    ModificaFuoriOrigine = false;
}

} // namespace ModMain
