#pragma once
// Plain and encoded text files: the readers every settings file goes through,
// with a bound on the size they take, and the writer that replaces a file
// through a temporary one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ModBlck {

// The marker that the first stored line of an encoded file decodes to.
inline constexpr const char* MarcatoreCodificato = "GORVANTEX";

// Largest settings or data file the readers take: dozens of times the
// largest one the program ships or writes (a dictionary or a firmware image in
// the encoded form stays under 1 MiB), and small enough that what is built
// from it (a block table, a dictionary, combo lists; one short line each)
// keeps the program well under 100 MiB.
inline constexpr int64_t DimensioneMassimaFile = int64_t(2) << 20;

// The whole file; nothing when it is missing, a folder, cannot be read or
// holds more than `massimo` bytes. With `avvisa` a file over the bound is
// reported in a box that names it.
std::optional<std::string> LeggiFileIntero(const std::string& percorso, int64_t massimo = DimensioneMassimaFile,
                                           bool avvisa = true);

// False, with the same box as `LeggiFileIntero`, when `percorso` is a file of
// more than `massimo` bytes; true otherwise (missing files included). Lets a
// caller leave at once, with no failure box of its own after that one. The
// box comes at every call, also for a file a reader has already reported: a
// user who asks for the file again is told again.
bool EntroDimensioneMassima(const std::string& percorso, int64_t massimo = DimensioneMassimaFile);
// The same test with no box: a regular file longer than `massimo` bytes.
bool OltreDimensioneMassima(const std::string& percorso, int64_t massimo = DimensioneMassimaFile);

// Test hook: when set, called before each file call of the writers below
// (`chiamata` is "open", "write", "fsync", "rename" or "unlink", with the
// path of the file or, for the "fsync" of a folder, of the folder),
// so that a test can count a save's calls and kill the process before any one.
inline std::function<void(std::string_view chiamata, const std::string& percorso)> PrimaDiChiamataFile;

// Renames `da` over `a`; false on failure.
bool RinominaFile(const std::string& da, const std::string& a);
// Removes a file, never a folder; true when it is gone or was never there.
bool RimuoviFile(const std::string& percorso);

// Replaces the file at `percorso` with `testo` through a temporary file beside
// it (".<name>.<process id>.tmp", locked while this process writes it),
// renamed over it once written whole; false, with the file as it was and no
// temporary left, when anything fails or `percorso` is a folder. The
// temporary's bytes and then the folder's names are synced to the disk, so a
// power cut leaves the old file or the new one; a sync that fails fails the
// write (after the rename, only the folder's: the new file stands then, but
// may not outlive a power cut). Temporaries left beside files of the same
// extension by a save that was cut short are removed first, as
// `RimuoviTemporanei` does.
bool ScriviFileSicuro(const std::string& percorso, std::string_view testo);
// Syncs a folder's names (a file created, renamed or removed in it) to the disk.
bool SincronizzaCartella(const std::string& cartella);
// Removes from `cartella` the temporaries our saves leave when they are cut
// short (".<name>.<process id>.tmp"), only those of names ending in
// `estensione` when it is given, and only those provably abandoned: no
// process holds the lock their writer holds while it writes. Another
// program's temporary being written in the same folder stays, and so do
// names of other forms (earlier versions' ".<name>.tmp" and "<name>.tmp~",
// which held no lock and cannot be told abandoned).
void RimuoviTemporanei(const std::string& cartella, const std::string& estensione = {});

// Lines of a byte text split at every CR LF pair (a lone CR or LF stays in its
// line); an empty text has no lines.
std::vector<std::string> DividiRighe(const std::string& byte);
// The line of `testo` that starts at `inizio`, up to LF with a CR before it
// dropped; `inizio` moves past it. Walks a text line by line without keeping
// the lines.
std::string_view ProssimaRiga(std::string_view testo, size_t& inizio);
// One stored line decoded, or nothing when a group is not a number. With
// `verifica` every group must be 0..511; without it a group only has to give
// a character code 0..255 (n / 2, truncated), as the decoding reader needs.
std::optional<std::string> DecodificaRiga(const std::string& riga, bool verifica);

// True when the file's first line decodes to the marker; False for a missing
// or empty file.
bool VerificaFileCodificato(const std::string& percorso);
// Nothing when the file is missing, its marker is wrong ("HEADER WRONG " box) or
// a later line cannot be decoded. Without `avvisa` a file over the bound
// gets no box (its caller reports it in its own).
std::optional<std::vector<std::string>> LeggiFileCodificato(const std::string& percorso, bool avvisa = true);
std::optional<std::vector<std::string>> LeggiFileTesto(const std::string& percorso, bool avvisa = true);
// The usual pattern: encoded reader when the check says so, plain otherwise.
std::optional<std::vector<std::string>> LeggiFileImpostazioni(const std::string& percorso, bool avvisa = true);

} // namespace ModBlck
