#pragma once
// The change mechanism's observer that keeps the connected ECU's journal
// (`ModMainGiornaleCambi`): every frame of a change entered before it goes
// out, so that a change the program's end cut off (a closed window, SIGTERM,
// a kill, a power cut) is put back at the next connect to that ECU with the
// mechanism's own write back and read back. Also what this run knows of the
// records, which change is put back next, and closing a change. The
// earlier-format records are read in `ModMainRegistroVecchio`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"

namespace ModMain {

// Entries: what heads the box of a change put back at a connect (the change's
// name follows) after the program's end, or after a cut this run kept, the
// box of a record that cannot be read, and what follows the box of a change
// cut while the program ends when its record is kept.
inline constexpr int16_t VoceCambioDopoLaFine = 1054;
inline constexpr int16_t VoceCambioTenutoPrima = 1085;
// A record of another ECU of the same identification waits: nothing written.
inline constexpr int16_t VoceRegistroDiUnaGemella = 1081;
inline constexpr int16_t VoceRegistroCambioDanneggiato = 1055;
inline constexpr int16_t VoceCambioAlProssimoCollegamento = 1056;
// The record of a change that ended, or was put back, could not be removed:
// its folder follows.
inline constexpr int16_t VoceRegistroNonRimosso = 1091;
// The journal of a change waiting on an ECU whose firmware was updated could
// not follow it: its folder follows.
inline constexpr int16_t VoceGiornaleNonSpostato = 1134;

// The entry that names the change request `codice` makes: the axes, a map by
// its own name, the switchover temperature, or the ECU's settings.
int16_t VoceNomeCambio(int32_t codice);

// Heads the parts a restore found changed since by other means.
inline constexpr int16_t VoceCambiateDopo = 1086;
// Heads the parts whose own bytes later writes took (a load, a save, a
// committed change) and that hold other than the change's before-image: left
// as they are, nothing written back there.
inline constexpr int16_t VoceScrittiDopo = 1131;

// The parts a restore found changed since by other means, for its box: a
// head (entry `testa`), then one line each, in words (a map's name and which
// of its five parts, a block by number, the axes and which quarter, the
// threshold table, the result table). Empty for none.
std::string ElencoCambiateDopo(const std::vector<ModBlck::TramaDelCambio>& parti, int16_t testa = VoceCambiateDopo);

// A change as its record keeps it: the request that made it and its frames,
// oldest first.
struct CambioRegistrato {
    int32_t codice = 0;
    std::vector<ModBlck::TramaDelCambio> trame;
    // Kept after the change was cut while the program ran: it is never found
    // whole, whatever its frames so far hold (a later step never went out),
    // and its restore is told as that cut's (1085), whatever ended the
    // program after.
    bool tagliato = false;
    // Committed: its row ended with every frame taken and checked. Its
    // frames' after-images are what the reads that checked them believe the
    // ECU holds.
    bool confermato = false;
    // The order the records of one folder were made in (1 the oldest; 0 a
    // record of an earlier version, older than any): undone newest first.
    uint64_t ordine = 0;
    // The frames (indices into `trame`) whose parts the reads that checked
    // them found holding other values than were written: the ECU keeps its
    // own there. Named at the next start when the change is found whole.
    std::vector<size_t> nonTenute{};
    bool operator==(const CambioRegistrato&) const = default;
};

// What keeps the record of the change being made: before each frame it
// enters in the journal what differs from what the journal holds of the
// change, and it enters the change's end, unless `RegistroTenuto` says it
// is kept for a later try.
// Set as the mechanism's observer while the program runs (`ModMain::Main`).
ModBlck::OsservatoreCambio& RegistroDelCambio();

// Whether a change that ended keeps its record for a later try: what the ECU
// holds is part of it that could not be put back, or not known (the line
// silent), whether the program ends or runs on. The next connect to its ECU
// puts it back, and so does the next change asked of that ECU before
// anything of it is written (`RegistroCambioInAttesa`). Any other end
// removes it: whole, nothing written, put back.
bool RegistroTenuto(const ModBlck::CambioInTrame& cambio);
// The folder of the record that could not be written before a frame of the
// change being made after earlier frames of it went out, for a check reply
// of it, or at its commit (empty otherwise): its box names it once the
// change is put back. Cleared at the change's end.
std::string RegistroNonScrittoIn();
// Whether the record at `percorso` was kept by a change this run cut (not by
// an earlier run's end) and its journal could not take the cut's mark: a
// record that holds it says so itself (`CambioRegistrato::tagliato`), across
// the program's end.
bool TenutoInQuestaEsecuzione(const std::string& percorso);
// A record kept for the connected ECU by an earlier change or restore, not
// the change being made now (nor another ECU's of the same identification):
// it is put back before anything else is written to it. Not one whose
// restore failed at this connect (`RipristinoNonRiuscito`: tried again at the
// next), nor one whose change had ended in this run (`RegistroGiaFinito`:
// removed now if it can be, never put back); an older record of the ECU
// may wait behind those.
bool RegistroCambioInAttesa();
// The record at `percorso` was not put back at this connect: nothing more is
// tried before the next connect, which starts with `RipristiniDelCollegamento`.
void RipristinoNonRiuscito(const std::string& percorso);
void RipristiniDelCollegamento();
// Whether the record at `percorso` is one whose change ended, or was put back
// and told, in this run, and that could not be removed; with `rimuovi` it is
// removed now if it can be (false then: gone).
bool RegistroGiaFinito(const std::string& percorso, bool rimuovi = false);
// The journal of the connected ECU: the one it is as the program's own
// writes left it, or where a new one would go.
std::string GiornaleDellaCentralina();
// A firmware update has ended on the connected ECU, which answered the
// identification `idPrima` (hex) before it: its journals follow it. Each
// journal of that identification the connected ECU is (as the program's own
// writes, the update's included, left it) is moved to the identification the
// ECU answers now, and what this run knows of it with it. Nothing when the
// identification is the same, or either is not known. A journal that
// cannot be written under the new identification (its folder read-only or
// full) stays as it is, named with its folder (`VoceGiornaleNonSpostato`):
// false then, and the connect tries again.
bool GiornaliDopoAggiornamento(const std::string& idPrima);
// What this run knows of the records beyond what the disk holds (kept by
// a cut in this run, failed at this connect, ended and not closed),
// forgotten, as a new process starts knowing nothing of it: for tests.
void DimenticaRegistri();
// Whether the change being made has written its record.
bool RegistroCambioInCorso();
// A run that may write several frames outside a change begins (a request,
// the calibration): a journal entry refused from now on, once a write of
// this run may have gone in, is told as the writing stopped part way
// (`AvvisaScritturaFermata`), never as nothing written.
void ScrittureFuoriDaCapo();

// The change's record or the journal change `percorso` closed: an
// earlier-format record removed, the removal synced; a journal's change
// entered as ended, kept (`tenuto`: its frames stand, a later undo of an
// older change never writes over them) or undone, and the journal gone once
// nothing in it is left to undo. One that cannot be closed is named at once
// with its folder (`VoceRegistroNonRimosso`) and is never put back in this
// run (`RegistroGiaFinito`); false then.
bool RimuoviRegistroCambio(const std::string& percorso, bool tenuto = false);

// The record left for the connected ECU: none; one that cannot be read whole
// or names another identification (`Illeggibile`); one of another ECU of the
// same identification, told apart by the name block or the third map as the
// record holds them and neither memory nor this ECU's journal as it began
// does, the third map outside the chunks the recorded change writes
// (`AltraGemella`: it waits for that ECU, and this ECU's own
// records go beside it, found there whatever contents named them); or the
// change it keeps: of this ECU's records, the newest (by `ordine`) that is
// still to be put back at this connect (not one whose restore failed at
// it, nor one that ended in this run, which goes now if it can).
// A record found waits behind a newer one of the ECU whose restore failed at
// this connect and that writes a byte of its own (`dietroAUnPiuNuovo`): the
// records of one ECU are undone strictly newest first.
struct RegistroCambioTrovato {
    enum class Stato { Nessuno, Illeggibile, AltraGemella, Presente } stato = Stato::Nessuno;
    std::string percorso;
    CambioRegistrato cambio;
    bool dietroAUnPiuNuovo = false;
};
RegistroCambioTrovato TrovaRegistroCambio();

// A change committed (its record's order `ordine`, at `proprio`) wrote
// `scritte`: the bytes it changed are taken out of every older record of
// the connected ECU (not one whose change ended in this run), each
// rewritten and synced, or removed, the removal synced, when nothing of its
// change is left (`ModBlck::TogliScritti`).
void TogliDaiRegistriPiuVecchi(const std::vector<ModBlck::TramaDelCambio>& scritte, uint64_t ordine,
                               const std::string& proprio);
// The record at `percorso` written again with `cambio`, under the identity
// it was written with, synced. False when it cannot be read or written.
bool RiscriviRegistroCambio(const std::string& percorso, const CambioRegistrato& cambio);

} // namespace ModMain
