#pragma once
// What tells one ECU from another, and the small key=value record that keeps
// it beside the state of a procedure cut short (a calibration's copies, a
// configuration load), so that such a record only ever serves the ECU it was
// taken from, in this program run or a later one.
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
// leaves them out). A part that could not be read is "?".
IdentitaEcu IdentitaCorrente(bool contenuti);
// True when `registrata` holds parts and each equals the connected ECU's
// (`attuale`); a part not read on either side never matches.
bool StessaCentralina(const IdentitaEcu& registrata, const IdentitaEcu& attuale);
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
// writer, its folder made first; false when it cannot be written.
bool ScriviRegistro(const std::string& percorso, const IdentitaEcu& identita, const RigheRegistro& righe);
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
