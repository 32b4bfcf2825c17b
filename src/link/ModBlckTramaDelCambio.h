#pragma once
// A frame of a change described as data: which part of the ECU it writes,
// the bytes it overwrote there and the bytes it wrote. Everything else is
// derived from that by one function per kind of part: the frame that writes
// the part, the frame that writes it back, and the read that takes the part
// back into memory and says which of the two it holds. The same functions put
// back a change cut while it is made and one found in a record at a later
// connect; none needs a change being made. The text form is one line of
// key=value fields (`genere=pezzo-mappa indice=0 pezzo=2 prima=0A0B...
// dopo=0A0C... segue=1`), numbers in decimal, bytes in hex.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/ModPipe.h"

namespace ModBlck {

enum class GenereParte : uint8_t {
    // Block `indice`, written whole with its write command; `prima`: its data
    // bytes in the order the write lays them (`CodificaBlocco`).
    Blocco,
    // Chunk `pezzo` (0-4) of map page `indice` (0-2).
    PezzoMappa,
    // Half `pezzo` (0-1) of the rpm vector (`indice` 0) or the injection-time
    // vector (1).
    MezzoVettore,
    // The threshold table, 16 bytes.
    Soglie,
    // The result table (120 bytes), written whole.
    TabellaRisultato,
    // A clear of acquisition table `indice` (0 petrol, 1 gas, 2 result, 3
    // histogram): the ECU fills it again as the engine runs, so it is never
    // written back; `prima` is empty.
    Azzeramento,
    // A command that changes what the ECU holds or does and carries no image
    // to put back (`indice`: its command code): the error list cleared, the
    // injection sequence's acquisition started, command 0x69. Never written
    // back nor judged; `prima` and `dopo` are empty.
    Comando,
};

struct TramaDelCambio {
    GenereParte genere = GenereParte::Blocco;
    uint16_t indice = 0;
    uint16_t pezzo = 0;
    // What the frame overwrote. Empty: not known, or a part that cannot be
    // written back (a clear, the data a handshake changed): never taken as
    // put back.
    std::string prima;
    // What the frame wrote (`ScriviTramaDelCambio` fills it from the data it
    // sends). Empty: not known (a clear, a handshake, a record an earlier
    // version of the program wrote).
    std::string dopo = {};
    // More frames of the change may follow this one: true for every frame
    // of a change not yet committed (`CambioInTrame::Compiuto`). A record an
    // earlier version wrote may hold a newest frame without it: that frame
    // was known as the change's last before it went out.
    bool segue = false;
    // The bytes a change committed since wrote over this part while the
    // record waited (one byte per byte of the part, non-zero: taken out;
    // empty: none): they are the technician's now, so the undo neither
    // judges them, nor writes them back, nor names them.
    std::string tolti = {};
    // Other values this change may have left in the part, as long as it:
    // what the frame sent before a check believed otherwise, and what check
    // replies showed before two agreed. An undo takes a byte holding one of
    // them for the change's as it does its after-image. Kept by the journal,
    // not by the frame's text.
    std::vector<std::string> viste = {};

    bool operator==(const TramaDelCambio&) const = default;
    // Whether both write the same part of the ECU (`prima` aside).
    bool StessaParte(const TramaDelCambio& altra) const {
        return genere == altra.genere && indice == altra.indice && pezzo == altra.pezzo;
    }
};

// The kinds of part in order, and whether a description names a part that
// exists, with `prima` and `dopo` each empty or as long as the part (blocks
// by SetCom.ini's layout); a block's `dopo` may be shorter where `prima` is
// empty (a write of an older file's shorter section).
bool TramaValida(const TramaDelCambio& t);

// One line, and back; nullopt for a line that does not describe a valid frame
// (a line without `dopo` and `segue`, as earlier versions wrote, reads with
// `dopo` empty; `tolti` is written only when some byte is taken out, and a
// line without it reads with none).
std::string TestoDellaTrama(const TramaDelCambio& t);
std::optional<TramaDelCambio> TramaDaTesto(const std::string& riga);

// The part a whole write frame writes, with the data it writes there as
// `dopo` (`prima` empty; for a block written with fewer data than its
// layout, the bytes written from its start): nothing for a frame that writes
// no part.
std::optional<TramaDelCambio> ParteScrittaDa(const std::string& trama);

// The ECU frame that writes `dati` to the part (empty for a clear or an
// invalid description).
std::string TramaDellaParte(const TramaDelCambio& t, const std::string& dati);

// Writes `prima` back to the part. `RifiutataNonInviata`, nothing sent, for
// a part that cannot be written back (a clear, `prima` empty, an invalid
// description).
ModPipe::EsitoTransazione RiscriviPrima(const TramaDelCambio& t);

// The part read back from the ECU into memory (what memory holds of the ECU
// included), so that the pages show what it holds. On a failed read the part
// counts as not read (`ModMain::NonLette`) where memory keeps such a mark.
struct Rilettura {
    ModPipe::EsitoTransazione esito = ModPipe::EsitoTransazione::SenzaRisposta;
    // Read, and holding `prima` again (leaving aside the values the ECU keeps
    // up itself). Never true for `prima` empty.
    bool comePrima = false;
    // Read, and holding `dopo` (the same way). Never true for `dopo` empty.
    bool comeDopo = false;
    // What the part holds as read, in the layout of `prima`, and for each
    // byte the bits never judged (a block's values the ECU keeps up itself,
    // or its reply does not reach): those bits are 0 in `letti`.
    std::string letti;
    std::string maschera;
};
Rilettura RileggiParte(const TramaDelCambio& t);

// A part that holds no image to put back or judge: a clear, a command.
inline bool SenzaImmagine(const TramaDelCambio& t) {
    return t.genere == GenereParte::Azzeramento || t.genere == GenereParte::Comando;
}

// A frame whose before- and after-image are both known, as long as each
// other: one to judge byte by byte.
inline bool Giudicabile(const TramaDelCambio& t) {
    return !SenzaImmagine(t) && !t.prima.empty() && t.dopo.size() == t.prima.size();
}

// Byte i of the part is one a change committed since took out of frame `t`.
inline bool Tolto(const TramaDelCambio& t, size_t i) { return i < t.tolti.size() && t.tolti[i] != 0; }

// A change committed while the record `trame` waited wrote `scritte`: the
// bytes each of its frames changed (where its before- and after-image
// differ) are taken out of every frame of the record on the same part
// (`tolti`), and a frame left with no byte of its own is dropped. A frame
// without both images, on either side, is left as it is. Whether anything
// changed.
bool TogliScritti(std::vector<TramaDelCambio>& trame, const std::vector<TramaDelCambio>& scritte);

// Whether two records' changes write a byte in common (each changing it),
// so that the older is undone only after the newer: undone first, the older
// would take the newer's after-image for a byte changed since, and the
// newer's undo would then write back the older's after-image. A frame whose
// after-image is not known shares its whole part.
bool ByteInComune(const std::vector<TramaDelCambio>& a, const std::vector<TramaDelCambio>& b);

// What the ECU holds after a change cut part way, once the reading back has
// found it.
enum class EsitoCambio {
    // Every frame written, or none failed yet.
    Scritto,
    // Every frame written and answered, but a read that checks them went
    // unanswered: nothing was written back, what the ECU holds is not known
    // for certain.
    ScrittoNonRiletto,
    // The first frame failed: nothing of the change reached the ECU.
    NonScritto,
    // A later frame failed; the reading back found every frame's data as the
    // ECU held it before the change.
    Ripristinato,
    // As Ripristinato, but a table the change cleared stays cleared.
    RipristinatoTranneAzzerate,
    // A later frame failed and the reading back found part of the change in
    // the ECU.
    Misto,
    // A later frame failed and what the ECU holds could not be read back.
    NonRiletto,
    // Found at a later connect: the change was committed (its last frame
    // acknowledged), so it went in whole and is kept.
    TrovatoIntero,
};

// A change undone as a database's log is, when one of its frames fails
// (`tagliato`) and when its record is found at a later connect: nothing is
// written before every part has been read, and the frames are undone one by
// one, newest first.
// - Committed (`confermato`: its last frame was acknowledged, and the record
//   says so): the change went in whole and is kept; nothing is written. A
//   part holding other than its newest frame's after-image (what the reads
//   that checked it believed) was changed since, and is named. Its reads
//   decide nothing else: one that fails leaves the parts not read unnamed,
//   and nothing to try again.
// - Otherwise frames went out in order, each once the one before it was
//   acknowledged, so those that went in are the oldest ones: a frame went in
//   when any of its own bytes (where its before-image and after-image differ,
//   leaving aside what the ECU keeps up itself, and that no later frame of
//   the record writes) holds its after-image, and did not when its own
//   bytes hold only the before-image. The frames sent are every one up to
//   the newest that went in (an older one's bytes set back by other means
//   end nothing), and at least those before the first that did not; the
//   frames after them were never sent, and are neither judged nor named,
//   but for the oldest of them of each part no frame sent writes: it did
//   not go in, so an own byte of it holding other than its before-image was
//   changed since, and its part is named (a restore cut after its writes
//   back leaves such parts behind the first it set back).
// - Each frame sent is undone against the image the undo of the frames
//   after it left: an own byte holding its after-image takes its
//   before-image, so a part written twice returns to its first before-image;
//   an own byte holding neither was changed since by other means (or this is
//   another ECU): kept, and its part named; so is a part whose bytes no
//   frame wrote changed since. A part whose undone image differs from what it
//   holds is written back (newest first: its bytes as undone, a byte changed
//   since kept), then read back and judged by the bytes written.
// - A record an earlier version wrote may know its newest frame as the
//   change's last (`segue` false) without the commit: when that frame went
//   in, the change is kept as committed (never for a change a live cut kept,
//   `tagliato`). A frame whose after-image is not known counts as gone in
//   when its part does not hold its before-image.
// A clear or a command is read, never written back; a handshake's part is
// read only, and leaves the change mixed. Those leave nothing to read back:
// one is known to have gone in when it is among the oldest `prese` frames
// (the ECU took them: a live change knows it) or when a newer frame did, and
// is otherwise told as maybe done (`forse`). The frames taken were sent. A read that fails before anything is written
// ends it with nothing written (`NonRiletto`), unless the change was
// committed.
struct RipristinoDaRegistro {
    EsitoCambio esito = EsitoCambio::NonRiletto;
    // A part held other values than the change left there, and was left as it is.
    bool estranee = false;
    // Those parts, oldest first (their `prima` and `dopo` as the change left them).
    std::vector<TramaDelCambio> cambiateDopo;
    // The parts where bytes the change wrote were taken by a write since (a
    // load, a save, a committed change) and hold other than before the
    // change: left as they are, never written back.
    std::vector<TramaDelCambio> scrittiDopo;
    // A part that can be written back may still hold what the change wrote,
    // or a part could not be read: its record waits for a later try. A part
    // left mixed only by a handshake cannot be put back by any try.
    bool daRitentare = false;
    // Something may have been written back to the ECU (a write back taken,
    // or one whose reply was lost): the page's values before the restore may
    // not be the ECU's. A write back the ECU refused changed nothing.
    bool riscritto = false;
    // The parts a write back went into, newest first: taken, or unanswered
    // and read back holding some byte it wrote. A write back the ECU
    // refused, or that was never sent, is not among them.
    std::vector<TramaDelCambio> riscritte;
    // How many of the frames, oldest first, are known to have been sent
    // (every one when the parts could not be read): a record kept for a
    // later try needs no more.
    size_t inviate = 0;
    // No frame of the change was found gone in: nothing of it reached the
    // ECU (or what did was changed since), and nothing was written back.
    bool nienteEntrato = false;
    // A frame that leaves nothing to read back (a clear, a command, a
    // handshake without a before-image) may have gone in: no later frame
    // shows that it did, none before it that it did not.
    bool forse = false;
    // The clears and commands known to have gone in (a newer frame did).
    std::vector<TramaDelCambio> fatte;
};
RipristinoDaRegistro RiportaIndietroLetto(const std::vector<TramaDelCambio>& trame, bool confermato,
                                          bool tagliato = false, size_t prese = 0);

} // namespace ModBlck
