#pragma once
// What tells one ECU from another, and the small key=value record that keeps
// it beside the state of a procedure cut short (a calibration's copies, a
// configuration load), so that such a record only ever serves the ECU it was
// taken from, in this program run or a later one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ModMain {

// Each part as hex text, by its key: "ID" the identification reply, "ECU" the
// ECU record of block 5 (serial number, batch, week, year, client, SL code,
// cylinders, hardware), and with the ECU's contents also "NOME" (block 18:
// the configuration's name and note) and "MAPPA2" (the third map as the ECU
// holds it, never as an editor's page or undo copy holds it). Neither the calibration nor the ECU itself changes any of them;
// two ECUs of the same batch and serial number still differ in those contents.
struct IdentitaEcu {
    std::map<std::string, std::string> Parti;
    bool operator==(const IdentitaEcu&) const = default;
};

// The connected ECU: its identification and ECU record as this connection's
// download read them; with `contenuti` also the name block and the third map,
// read from the ECU now (a configuration load writes them, so its record
// leaves them out), each read tried again when its reply is lost. A part that
// could not be read is "?"; "-" for an ECU that answered it has no name
// block. A name block whose probe the connect never got answered is "?"
// too, unless `nomeDiNuovo` has it asked for here as the probe asks for it:
// Start and its run do, on a link they hold (a reply lost there asks for no
// reconnect); the connect's restore does not, so a name block that stays
// silent never makes the connect start over.
IdentitaEcu IdentitaCorrente(bool contenuti, bool nomeDiNuovo = false);
// Every part read: an identity with a part not read tells nothing about which
// ECU this is, neither that it is another nor that it is the same.
bool IdentitaNota(const IdentitaEcu& identita);
// Identification and ECU record as the ECU answers them now (blocks 0 and 5
// read again, memory left as it is): a record is named from the ECU it
// guards at the moment it is written, which may run another firmware than
// at the connect. Each read a reply lost on its way is asked again
// (`ModBlck::LeggiConRipetizione`); nothing when either brings no reply.
std::optional<IdentitaEcu> IdentitaRiletta();
// True when `registrata` holds parts and each equals the connected ECU's
// (`attuale`); a part not read on either side never matches.
bool StessaCentralina(const IdentitaEcu& registrata, const IdentitaEcu& attuale);
// The program is ending: its exit asked, or every wait for the user closed.
// No box can be seen then, so no record of a procedure cut short runs: none
// writes the ECU, none is removed or set aside, and the next start finds each
// as it was and says what it does with it.
bool ProgrammaInChiusura();
// 16 hex digits of a hash of every part: names one ECU's record file.
std::string ImprontaIdentita(const IdentitaEcu& identita);
// The record file of the ECU `identita` for the records at `radice`:
// "<radice>_<ImprontaIdentita>.txt", one file per ECU.
std::string PercorsoRegistro(const std::string& radice, const IdentitaEcu& identita);

// A record: "key=value" lines, the identity's parts under "ID_<key>", ended
// by "FINE=<number of lines before it> <hash of them>" so that a record cut
// or with any byte changed is told from a whole one.
using RigheRegistro = std::vector<std::pair<std::string, std::string>>;
std::string ComponiRegistro(const IdentitaEcu& identita, const RigheRegistro& righe);
// The record composed and written whole at `percorso` through the safe
// writer, its folder made first, the file and its folder synced to the disk:
// written before the first ECU write it guards, it outlives a power cut.
// False when it cannot be written; the caller then refuses its run.
bool ScriviRegistro(const std::string& percorso, const IdentitaEcu& identita, const RigheRegistro& righe);
// The one rule for a file a run must keep before it writes to the ECU (its
// record, its log) that cannot be written: nothing goes to the ECU, and the
// technician is told which folder to make writable (entry 990, then the
// folder of `percorso`); when a folder or anything else that is not a file
// stands at `percorso` itself, what is in the way is named instead (entry
// 1080, then `percorso`): the folder is writable then, and making it so again
// would not help. The text, for a window that shows it itself, and the box.
inline constexpr int16_t VoceCartellaNonScrivibile = 990;
inline constexpr int16_t VoceNonUnFileAlPosto = 1080;
std::string TestoCartellaNonScrivibile(const std::string& percorso);
void AvvisaCartellaNonScrivibile(const std::string& percorso);
// The same file refused where a procedure writing several frames outside a
// change already wrote some that may have gone in: they stay in the ECU, and
// the box says the writing stopped part way (entry 1124, then the folder, or
// what stands at `percorso`); the procedure's own box says what that leaves.
inline constexpr int16_t VoceScritturaFermata = 1124;
void AvvisaScritturaFermata(const std::string& percorso);
// How many such boxes were shown: a procedure that sees one shown while it
// ran has had its failure told.
inline uint32_t CartelleNonScrivibiliDette = 0;
// The one rule for a record that cannot be read whole: it is set aside beside
// itself as "<percorso>.illeggibile" (replacing an earlier one), so that it is
// named once and nothing is ever written from it. Gives the path it has now,
// for the box that names it (its own path when it could not be moved).
std::string MettiDaParteRegistro(const std::string& percorso);
// The record's lines and identity; nothing when the text is not a whole
// record (no end line, a wrong count or hash, a line without "=", no identity).
struct Registro {
    IdentitaEcu Identita;
    std::map<std::string, std::string> Valori;
};
std::optional<Registro> LeggiRegistro(const std::string& testo);
// The record file at `percorso` read and checked as `LeggiRegistro` does;
// nothing when it is missing, too big (with `avvisa`, a box names it) or not whole.
std::optional<Registro> LeggiFileRegistro(const std::string& percorso, bool avvisa = true);
// The bytes of a record's hex value: nothing unless it is whole hex pairs.
std::optional<std::string> ByteDaHex(const std::string& hex);

} // namespace ModMain
