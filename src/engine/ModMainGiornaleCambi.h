#pragma once
// The journal of one ECU (<base>/Tune/Giornale_<identification>_<first
// identity>.txt): every write the program makes to that ECU while a change of
// it may have to be undone, in the order the writes went out, appended and
// synced before the frame each guards, rewritten only by a checkpoint (below).
// A change's start, each frame with what it overwrote and what it wrote, each
// check reply's values as they came, the commit, the cut, the frames known
// sent and the change's end (undone, or kept) are entries of their own; a
// write of a procedure (a configuration load, the calibration) is one entry.
// What is left to undo, which bytes a later write took, and what the ECU holds
// of the contents that tell two ECUs apart are derived from the entries when
// the journal is read.
// Once nothing in it is left to undo, the journal goes.
//
// Each line is "<entry>|<16 hex digits of its hash>": a line cut by a kill or
// a full disk in the middle of its append fails its check and, as the last
// line, is taken as never written (its frame was not sent); a line that fails
// before the last makes the journal unreadable.
//
// A journal that holds more than an undo needs is checkpointed: written again
// in its place (`CompattaGiornale`) with only what is still needed, so it
// stays about as small as the changes left in it, however many writes follow
// a change that waits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckTramaDelCambio.h"

namespace ModMain {

// A change or a procedure's write as the journal tells it.
struct CambioNelGiornale {
    // Its number: the order the journal's writes began in (1 the oldest).
    uint64_t numero = 0;
    // A procedure's write, outside any change: never undone; it stands
    // unless it is known not to have gone in (`annullato`).
    bool procedura = false;
    // Undone (or known not gone in): none of its frames stands.
    bool annullato = false;
    // A procedure's own write (a working write, a restore of what it saved
    // before it began): it stands in the ECU, but takes nothing from an
    // older change, which is undone after it.
    bool propria = false;
    // A procedure's write known gone in (the ECU took it); one neither known
    // gone in nor not may not have gone out (the program ended with it).
    bool entrata = false;
    // Ended: nothing of it left to undo (undone, or kept).
    bool chiuso = false;
    // Where its first entry, and the entry that undid it (0: none), stand
    // among the journal's entries (1 the identity): what the ECU holds
    // follows the writes and the undos in the order they went out.
    size_t voce = 0;
    size_t voceAnnullato = 0;
    // The code, the frames (each frame's after-image as the newest check
    // believed it; what was sent and every check reply before it in
    // `viste`), cut, committed, the parts the ECU kept otherwise; `ordine`
    // is `numero`.
    CambioRegistrato cambio;
};

struct Giornale {
    // The ECU as the journal began: the identification, the ECU record's
    // data, and the name block's data and third map as memory held them.
    IdentitaEcu identita;
    std::vector<CambioNelGiornale> cambi;
    // Bytes of the text up to the end of its last whole line: what follows is
    // a torn append, taken as never written.
    size_t lunghezzaValida = 0;
};

// Largest journal read: far above what a checkpointed journal reaches (its
// changes left to undo, a few KiB each), so no journal the program wrote is
// ever refused for its size; a file past it is set aside and named as one
// that cannot be read.
inline constexpr int64_t DimensioneMassimaGiornale = int64_t(256) << 20;
// A journal is checkpointed once it is past this size and twice what its last
// checkpoint in this run left: a checkpoint's cost is then spread over as many
// appends as it took.
inline constexpr int64_t SogliaCompattazione = int64_t(16) << 10;

// The journal's text read; nothing when a line before the last fails its
// check or does not make sense (an entry of a change it never began).
std::optional<Giornale> LeggiGiornale(std::string_view testo);
// One line of the journal, its check appended, with its end of line.
std::string RigaGiornale(const std::string& voce);
// The entries (each without its check).
std::string VoceIdentita(const IdentitaEcu& identita);
std::string VoceInizio(uint64_t numero, int32_t codice);
// A write outside a change: the technician's, or with `propria` a procedure's own.
std::string VoceProcedura(uint64_t numero, const ModBlck::TramaDelCambio& trama, bool propria = false);
std::string VoceTrama(uint64_t numero, size_t k, const ModBlck::TramaDelCambio& trama);
std::string VoceInviate(uint64_t numero, size_t quante);
std::string VoceVista(uint64_t numero, size_t k, const std::string& valori);
std::string VoceNonTenute(uint64_t numero, const std::vector<size_t>& nonTenute);
std::string VoceTagliato(uint64_t numero);
std::string VoceConfermato(uint64_t numero);
std::string VoceAnnullato(uint64_t numero);
std::string VoceEntrata(uint64_t numero);
std::string VoceFinito(uint64_t numero);

// A change left to undo: neither a procedure's write, nor committed, nor ended.
bool DaAnnullare(const CambioNelGiornale& c);
// A change not ended: left to undo, or committed and not yet told at a start.
inline bool Aperto(const CambioNelGiornale& c) { return !c.procedura && !c.chiuso; }
// The bytes the journal's writes from its change `da` on took (each standing
// write: the technician's outside a change, every byte it wrote; a committed
// or kept change's, the bytes it changed; a procedure's own write, none)
// taken out of `trame` (`tolti`): no undo of an older change writes over them.
// `certi`: only writes known gone in count (a procedure's write not known
// gone in stands for the undo, which never writes over it, but ends nothing).
void TogliScrittiDopo(std::vector<ModBlck::TramaDelCambio>& trame, const Giornale& g, size_t da, bool certi = false);
// The ECU as the program's own writes left it: the journal's identity with
// every write of the ECU record, the name block or the third map's chunks
// followed in the order it went out, each undo's write-backs included. Each
// part holds every image the ECU may hold there, '/' between them: a write
// known gone in (a committed change's frame, a procedure's write taken) leaves
// its image alone; one that may have gone in (a change not committed, a
// procedure's write not known gone in) adds its image (and what its checks
// read) to those before it, a third map's chunk with "--" for each byte the
// write changes (the ECU may keep a value of its own there, or it may have
// been written since by other means); one known not gone in changes nothing;
// an undo puts each own byte it wrote back (not those a write entered before
// the undo took) in every image where it holds the change. The third map is
// kept by chunk ("MAPPA2_<chunk>"). An identity that already holds such parts
// (a journal begun from an expected one) is read the same way.
IdentitaEcu IdentitaAttesa(const Giornale& g);
// Whether `attuale` (`IdentitaPerGiornale`) is the ECU the journal expects:
// the same identification, and an ECU record (which holds the serial number)
// among the images expected, both held by both sides; the name block and each
// chunk of the third map among the images expected. Only a part the connected
// ECU gave no reply for (or one the journal began without) tells nothing.
bool CentralinaDelGiornale(const IdentitaEcu& attesa, const IdentitaEcu& attuale);
// `identita` without the parts that tell ECUs of one identification and ECU
// record apart (the name block, the third map).
IdentitaEcu SenzaContenutiDelGiornale(IdentitaEcu identita);
// The connected ECU as memory holds it, in the journal's terms.
IdentitaEcu IdentitaPerGiornale();

// The part a whole write frame writes and the data it writes there (`dopo`;
// `prima` empty), or a `Comando` part for a frame that writes no part.
ModBlck::TramaDelCambio ParteDellaTrama(const std::string& trama);

// Files: the journals of the connected ECU's identification, and the path of
// a new one for `identita`.
std::vector<std::string> GiornaliDellIdentificazione();
std::vector<std::string> GiornaliDellIdentificazione(const IdentitaEcu& identita);
std::string PercorsoNuovoGiornale(const IdentitaEcu& identita);
// The journal at `percorso` (read as `g`) moved to the identification `id`
// (hex): the same entries under a new name of that identification, its
// identity line naming it. Written whole through a temporary file synced and
// renamed, the folder synced, before the old file goes (its removal synced):
// a kill leaves the old journal or the new one, or both whole. The new path;
// nothing when it could not be written (the old journal is left as it was).
std::optional<std::string> RichiavaGiornale(const std::string& percorso, const std::string& testo, const Giornale& g,
                                            const std::string& id);
// The journal at `percorso` read (nothing when it cannot be read or is not
// whole); `testo`, when given, takes the file's bytes.
std::optional<Giornale> LeggiFileGiornale(const std::string& percorso);
// `righe` appended and synced; a torn end left by an earlier append is cut
// off first (the file is read for it only when it is not as this process's
// own last write left it, so an append costs the same however long the
// journal). A journal not there yet is made, its identity first. False when
// the folder cannot be written.
bool AccodaGiornale(const std::string& percorso, const std::string& righe, const IdentitaEcu* nuovo = nullptr);

// The journal's text after a checkpoint: its identity as it began, then of
// its entries only what an undo still needs, in their order and under their
// numbers: every change not ended (each frame with the bytes the writes after
// it known gone in took already marked, `tolti`), a procedure's write that may
// not have gone out, the writes the ECU the journal expects still follows
// from (`IdentitaAttesa` the same after as before), those that take bytes out
// of a waiting earlier-format record's frames `registriVecchi` (each as it
// stands in its file), and the last entry (the next number follows it).
// Nothing when the text made would not read back to the same.
std::optional<std::string>
TestoCompattato(const Giornale& g, const std::vector<std::vector<ModBlck::TramaDelCambio>>& registriVecchi = {});
// Whether the journal at `percorso` holds enough more than its last
// checkpoint left to be checkpointed now (`SogliaCompattazione`).
bool DaCompattare(const std::string& percorso);
// The journal at `percorso`, read as `g`, replaced by `TestoCompattato`
// through a temporary file synced, renamed over it, the folder synced: a kill
// at any point leaves the old journal or the new one, whole. False when it
// was left as it was (nothing to gain, or a write that failed).
bool CompattaGiornale(const std::string& percorso, const Giornale& g,
                      const std::vector<std::vector<ModBlck::TramaDelCambio>>& registriVecchi = {});
// What this run knows of the journals it wrote (an append needs no read of a
// journal whose file is as its own last write left it), forgotten, as a new
// process starts knowing nothing of it: for tests.
void DimenticaGiornaliNoti();

// How the records' flow names a change of a journal: "<journal>#<number>".
std::string RiferimentoCambio(const std::string& giornale, uint64_t numero);
// The journal and number a reference names; nothing for a record's path.
std::optional<std::pair<std::string, uint64_t>> DaRiferimento(const std::string& riferimento);

} // namespace ModMain
