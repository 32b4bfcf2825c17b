#pragma once
// The generation of the data memory holds: one number for "the values read
// from one ECU" (or, before any connect, from none). The engine's
// `ModMainOrigineDati` advances it when a connect finds another ECU than the
// one memory held; every change carries the generation it was built on, and
// the writers refuse one whose generation is not the current one, so that
// nothing made on one ECU's values is written into another. A change that
// carries no generation (made by code that runs with no context, or under a
// mark a connect dropped) is refused the same way: an absence is never taken
// for the current data.
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "link/ModMainStatoLinea.h"
#include "platform/PilaSeparata.h"

namespace ModMain {

// No generation: what code with no context, or an unmarked change, carries.
// It may read memory and the ECU; a change made under it is never written.
inline constexpr uint32_t GenerazioneNessuna = 0;
// A change made under a mark a connect dropped: refused like one of no
// generation, but told already (the connect's box), so its refusal is silent.
inline constexpr uint32_t GenerazioneScartata = 0xFFFFFFFEu;
// The context of the link's own work (the connect, its download, what a
// procedure cut short left for the ECU just found): it acts on whatever data
// memory holds at each step, the generation a connect inside it gives too.
inline constexpr uint32_t GenerazioneMemoria = 0xFFFFFFFFu;

// The generation of data that no connected ECU stands behind: memory's before
// any connect, and what a change made while the link is offline is made on
// (memory alone). A connect never keeps it current, so such a change is never
// written into an ECU.
inline constexpr uint32_t GenerazioneSenzaCentralina = 1;
// The current generation; 1 before any connect (memory holds no ECU's data).
inline uint32_t GenerazioneDati = GenerazioneSenzaCentralina;
// The last generation given out: a new one is never one given before, even
// when a connect gives memory's earlier generation back.
inline uint32_t UltimaGenerazione = GenerazioneSenzaCentralina;
inline uint32_t NuovaGenerazione() {
    UltimaGenerazione = (UltimaGenerazione > GenerazioneDati ? UltimaGenerazione : GenerazioneDati) + 1;
    return UltimaGenerazione;
}
// The generation of the data the code now running acts on: set around each
// input a control receives, whatever its kind (the stamp of the page or window
// the control lies in, else the current generation), around the link's own
// work (`GenerazioneMemoria`), around the request being carried out, and
// around the posting of a change made earlier (its own generation); put back
// at the scope's end. `GenerazioneNessuna` (no context: the display tick, a
// timer, a queued call, to a control too, code a test calls directly) writes
// nothing.
inline uint32_t GenerazioneContesto = GenerazioneNessuna;
// The link tick's work and the user's events run on two stacks, beside each
// other: each keeps its own context, so neither runs under the other's.
inline const bool ContestoDiOgniPila = (Piattaforma::ValoreDiOgniPila(&GenerazioneContesto), true);

// The generation of the data the code now running reads: the context's,
// memory's for the link's own work; `GenerazioneNessuna` with no context.
// Offline as online: what is read offline is memory's data as they stand.
inline uint32_t GenerazioneLetta() {
    return GenerazioneContesto == GenerazioneMemoria ? GenerazioneDati : GenerazioneContesto;
}
// The generation a change made now carries: that of the data it is made on.
// While the link is offline, a change the user makes on memory's data is made
// for memory alone: it carries `GenerazioneSenzaCentralina`, and so never
// reaches an ECU a connect finds before the offline step has applied it.
inline uint32_t GenerazioneInCorso() {
    if (GenerazioneContesto == GenerazioneDati && StatoConnessione == STATO_OFFLINE) return GenerazioneSenzaCentralina;
    return GenerazioneLetta();
}
// Whether a change made now may be written: it carries the generation of the
// data memory holds (never true with no context).
inline bool OrigineAttuale() { return GenerazioneInCorso() == GenerazioneDati; }
// Whether a change of generation `g` is refused without a box of its own (its
// mark was dropped by a connect, which told it).
inline bool RifiutoGiaDetto(uint32_t g) { return g == GenerazioneScartata; }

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
// armed button, a deferred check, a choice awaited in a dialog): it keeps the
// generation of that input, and whatever posts it does so through `Posta`
// (or, for a chain of posts over several ticks, `Prosegui`), so that the
// staged lists and the slot carry that generation, never the one of the code
// that posts. A connect that advances the generation drops every mark of an
// older one (`ScartaDiAltreGenerazioni`), told in the connect's box: such a
// mark, or one never set (or taken off), posts nothing.
class MarcaModifica {
public:
    MarcaModifica() { Marche().insert(this); }
    ~MarcaModifica() { Marche().erase(this); }
    MarcaModifica(const MarcaModifica&) = delete;
    MarcaModifica& operator=(const MarcaModifica&) = delete;

    // Called by the input that makes the change: the input's generation.
    void Segna() { generazione_ = GenerazioneInCorso(); }
    // Called by the input that asks for memory's data to be read out later
    // (an export): the generation of the data it reads, offline too.
    void SegnaLettura() { generazione_ = GenerazioneLetta(); }
    void Togli() { generazione_ = GenerazioneNessuna; }
    // Marked and not dropped.
    bool Segnata() const { return generazione_ != GenerazioneNessuna && generazione_ != GenerazioneScartata; }
    // Dropped by a connect since it was marked.
    bool Scartata() const { return generazione_ == GenerazioneScartata; }

    // Posts the change: takes the mark off and runs `posta` under the
    // generation it held, so that a connect while `posta` waits finds no mark
    // of a change already on its way, and the input may mark it again
    // meanwhile. A mark not set, or dropped, runs nothing and is taken off.
    // Whether `posta` ran.
    template <class F>
    bool Posta(F&& posta) {
        const uint32_t generazione = std::exchange(generazione_, GenerazioneNessuna);
        if (generazione == GenerazioneNessuna || generazione == GenerazioneScartata) return false;
        const ContestoDati contesto(generazione);
        std::forward<F>(posta)();
        return true;
    }
    // One step of a chain of posts a single input started (a button whose
    // writes follow one another over several ticks): runs `passo` under the
    // mark's generation, none when it is not set, and keeps the mark; the
    // holder takes it off when nothing of the chain waits any more.
    template <class F>
    decltype(auto) Prosegui(F&& passo) const {
        const ContestoDati contesto(generazione_);
        return std::forward<F>(passo)();
    }

    // Drops every mark not of the current generation; the oldest generation
    // dropped, 0 when none was.
    static uint32_t ScartaDiAltreGenerazioni() {
        uint32_t scartata = 0;
        for (MarcaModifica* m : Marche())
            if (m->Segnata() && m->generazione_ != GenerazioneDati) {
                if (scartata == 0 || m->generazione_ < scartata) scartata = m->generazione_;
                m->generazione_ = GenerazioneScartata;
            }
        return scartata;
    }
    // Every mark taken off, dropped ones too (a fresh start).
    static void TogliTutte() {
        for (MarcaModifica* m : Marche()) m->Togli();
    }

private:
    static std::set<MarcaModifica*>& Marche() {
        static std::set<MarcaModifica*> marche;
        return marche;
    }
    uint32_t generazione_ = GenerazioneNessuna;
};

// A change's value staged with its mark (`MarcaModifica`), posted later as
// one: the value is held only under a set mark, so neither a value without
// its mark nor a mark without its value is ever posted. A connect that drops
// the mark drops the value with it (it is seen no more, and the next input
// starts from none). The input marks the change (`Segna`: at once, or when it
// begins, before its value is known) and stages the value under the mark
// (`Imposta`, or fills it in place through `Prepara`); `Posta` hands the
// value to the poster under the mark's generation and takes both off.
template <class T>
class ModificaInSospeso {
public:
    // Marks the change with the input's generation. A value staged under the
    // mark still set stays (the input goes on with the same change); one
    // whose mark a connect dropped, or that was never marked, goes.
    void Segna() {
        const bool stessa = marca_.Segnata();
        marca_.Segna();
        if (!stessa || !marca_.Segnata()) valore_.reset();
    }
    // Stages `valore` under the mark; false, holding nothing, while the mark
    // is not set.
    bool Imposta(T valore) {
        if (!marca_.Segnata()) {
            valore_.reset();
            return false;
        }
        valore_ = std::move(valore);
        return true;
    }
    // The value to fill in place: the one staged, or a new one; nullptr while
    // the mark is not set.
    T* Prepara() {
        if (!marca_.Segnata()) {
            valore_.reset();
            return nullptr;
        }
        if (!valore_) valore_.emplace();
        return &*valore_;
    }
    // The value staged, while its mark holds; nullptr otherwise.
    const T* Valore() const { return InSospeso() ? &*valore_ : nullptr; }

    // A value staged under a set mark: a change waiting to be posted.
    bool InSospeso() const { return marca_.Segnata() && valore_.has_value(); }
    // The mark set (a value staged or not yet).
    bool Segnata() const { return marca_.Segnata(); }
    // The mark dropped by a connect since it was set.
    bool Scartata() const { return marca_.Scartata(); }
    // Mark and value taken off.
    void Togli() {
        marca_.Togli();
        valore_.reset();
    }

    // Takes mark and value off and, when both were there, runs
    // `posta(value)` under the mark's generation. Whether it ran.
    template <class F>
    bool Posta(F&& posta) {
        std::optional<T> valore = std::exchange(valore_, std::nullopt);
        if (!valore) {
            marca_.Togli();
            return false;
        }
        return marca_.Posta([&] { std::forward<F>(posta)(std::move(*valore)); });
    }

private:
    MarcaModifica marca_;
    std::optional<T> valore_;
};

// The state of a program that has read no ECU: generation 1 (the context is
// its scopes' own).
inline void AzzeraGenerazione() { GenerazioneDati = UltimaGenerazione = GenerazioneSenzaCentralina; }

} // namespace ModMain
