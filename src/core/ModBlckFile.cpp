#include "core/ModBlckFile.h"

#include "core/Conversioni.h"
#include "core/ModMainDizionario.h"
#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"


#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ModBlck {

namespace {

// Lines of a file, with the one pass of queued events every reader makes.
std::optional<std::vector<std::string>> LeggiRighe(const std::string& percorso, bool avvisa = true) {
    auto byte = LeggiFileIntero(percorso, DimensioneMassimaFile, avvisa);
    if (!byte) return std::nullopt;
    auto righe = DividiRighe(*byte);
    Piattaforma::CediEventi();
    return righe;
}

// The bound as the box states it: in whole MB or KB when it is one, else in bytes.
QString TestoLimite(int64_t massimo) {
    constexpr int64_t Mb = int64_t(1) << 20, Kb = int64_t(1) << 10;
    if (massimo >= Mb && massimo % Mb == 0) return QStringLiteral("%1 MB").arg(massimo / Mb);
    if (massimo >= Kb && massimo % Kb == 0) return QStringLiteral("%1 KB").arg(massimo / Kb);
    return QStringLiteral("%1 B").arg(massimo);
}

// The box about a file over its bound: one per file as it stands, however
// many readers try it in turn; with `ancora` once more all the same.
void AvvisaTroppoGrande(const std::string& percorso, const struct stat& st, int64_t massimo, bool ancora = false) {
    static std::string ultimoAvviso;
    const std::string chiave = percorso + '\n' + std::to_string(st.st_size) + '\n' +
                               std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
    if (chiave == ultimoAvviso && !ancora) return;
    ultimoAvviso = chiave;
    ModMain::MostraVoceEDettagli(ModMain::VoceFileTroppoGrande, QStringLiteral("%1 (> %2)")
                                                                    .arg(QString::fromLocal8Bit(percorso.c_str()))
                                                                    .arg(TestoLimite(massimo)));
}

void Annuncia(std::string_view chiamata, const std::string& percorso) {
    if (PrimaDiChiamataFile) PrimaDiChiamataFile(chiamata, percorso);
}

bool FinisceCon(std::string_view t, std::string_view fine) {
    return t.size() >= fine.size() && t.substr(t.size() - fine.size()) == fine;
}

// The name of the file a temporary of our saves stands for, when `nome` is
// one (".<name>.<process id>.tmp"); empty otherwise.
std::string_view DestinazioneDelTemporaneo(std::string_view nome) {
    if (nome.size() < 7 || nome[0] != '.' || !FinisceCon(nome, ".tmp")) return {};
    const std::string_view interno = nome.substr(1, nome.size() - 5);
    const size_t punto = interno.rfind('.');
    if (punto == std::string_view::npos || punto == 0 || punto + 1 == interno.size()) return {};
    for (const char c : interno.substr(punto + 1))
        if (c < '0' || c > '9') return {};
    return interno.substr(0, punto);
}

// Removes the temporary at `percorso` when it is provably abandoned: no
// process holds the lock its writer takes from its creation to its rename
// (a process that ends, killed included, lets it go), and the name still
// stands for the file locked. A file whose lock cannot be taken, or that the
// file system cannot lock, is left as it is.
void RimuoviSeAbbandonato(const std::string& percorso) {
    const int fd = ::open(percorso.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat aperto {}, nome {};
    if (::fstat(fd, &aperto) == 0 && S_ISREG(aperto.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(percorso.c_str(), &nome) == 0 && nome.st_dev == aperto.st_dev && nome.st_ino == aperto.st_ino)
        // Removed while locked: a writer that opened the name meanwhile
        // waits for the lock, then finds its file unlinked and makes it again.
        RimuoviFile(percorso);
    ::close(fd);
}

// Opens this process's temporary at `temporaneo`, created or emptied, and
// locks it for as long as it is open, so that no other program's cleanup
// takes it for abandoned. -1 when it cannot be opened, or when a cleanup
// removed it each time between its open and its lock.
int ApriTemporaneo(const std::string& temporaneo) {
    for (int prova = 0; prova < 3; ++prova) {
        const int fd = ::open(temporaneo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        // Blocks only while a cleanup removes the name found abandoned (a
        // file of an ended process of the same id); a file system with no
        // locks leaves it unlocked, and cleanups leave it alone.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink > 0) return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

bool RinominaFile(const std::string& da, const std::string& a) {
    Annuncia("rename", a);
    return ::rename(da.c_str(), a.c_str()) == 0;
}

bool RimuoviFile(const std::string& percorso) {
    Annuncia("unlink", percorso);
    return ::unlink(percorso.c_str()) == 0 || errno == ENOENT;
}

bool OltreDimensioneMassima(const std::string& percorso, int64_t massimo) {
    struct stat st {};
    return !percorso.empty() && ::stat(percorso.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > massimo;
}

bool EntroDimensioneMassima(const std::string& percorso, int64_t massimo) {
    if (!OltreDimensioneMassima(percorso, massimo)) return true;
    struct stat st {};
    ::stat(percorso.c_str(), &st);
    AvvisaTroppoGrande(percorso, st, massimo, true);
    return false;
}

std::optional<std::string> LeggiFileIntero(const std::string& percorso, int64_t massimo, bool avvisa) {
    // Readers call this often (the current language at every text lookup), so
    // a small file costs one open, one status, one read and one close. A folder
    // opens for reading here, but it is not a file.
    if (percorso.empty()) return std::nullopt;
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    auto troppoGrande = [&]() -> std::optional<std::string> {
        ::close(fd);
        if (avvisa) AvvisaTroppoGrande(percorso, st, massimo);
        return std::nullopt;
    };
    if (st.st_size > massimo) return troppoGrande();
    // One read of the file's length (one byte more to see the end at once);
    // the loop only covers short reads and a file that grows while it is read,
    // up to the bound.
    std::string byte;
    byte.resize(static_cast<size_t>(st.st_size) + 1);
    size_t letti = 0;
    for (;;) {
        if (letti == byte.size()) {
            if (static_cast<int64_t>(letti) > massimo) return troppoGrande();
            byte.resize(std::min<size_t>(byte.size() * 2, static_cast<size_t>(massimo) + 1));
        }
        const ssize_t n = ::read(fd, byte.data() + letti, byte.size() - letti);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        letti += static_cast<size_t>(n);
        // A regular file read short of what was asked has ended.
        if (S_ISREG(st.st_mode) && letti < byte.size()) break;
    }
    ::close(fd);
    if (static_cast<int64_t>(letti) > massimo) return troppoGrande();
    byte.resize(letti);
    return byte;
}

bool SincronizzaCartella(const std::string& cartella) {
    Annuncia("fsync", cartella);
    const int fd = ::open(cartella.empty() ? "." : cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // A file system that cannot sync a folder (EINVAL) keeps its names without it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

bool ScriviFileSicuro(const std::string& percorso, std::string_view testo) {
    namespace fs = std::filesystem;
    if (percorso.empty()) return false;
    const fs::path destinazione(percorso);
    std::error_code e;
    if (fs::is_directory(destinazione, e)) return false;
    const fs::path cartella = destinazione.has_parent_path() ? destinazione.parent_path() : fs::path(".");
    const std::string estensione = destinazione.extension().string();
    RimuoviTemporanei(cartella.string(), estensione.empty() ? destinazione.filename().string() : estensione);
    // Named for this process, so that two programs saving the same file in
    // one folder never write into each other's temporary.
    const std::string temporaneo =
        (cartella / ("." + destinazione.filename().string() + "." + std::to_string(::getpid()) + ".tmp")).string();
    Annuncia("open", temporaneo);
    const int fd = ApriTemporaneo(temporaneo);
    if (fd < 0) return false;
    Annuncia("write", temporaneo);
    bool ok = true;
    for (size_t scritti = 0; ok && scritti < testo.size();) {
        const ssize_t n = ::write(fd, testo.data() + scritti, testo.size() - scritti);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) scritti += static_cast<size_t>(n);
    }
    // The bytes on the disk before the name points at them, and the name
    // itself after the rename: a power cut then leaves the old file or the
    // new one, whole, never an empty or missing one.
    if (ok) {
        Annuncia("fsync", temporaneo);
        ok = ::fsync(fd) == 0;
    }
    // Renamed while still open, so locked: unlocked, another program's
    // cleanup could take it for abandoned before the rename.
    if (ok && RinominaFile(temporaneo, percorso)) {
        const bool chiuso = ::close(fd) == 0;
        return SincronizzaCartella(cartella.string()) && chiuso;
    }
    RimuoviFile(temporaneo);
    ::close(fd);
    return false;
}

void RimuoviTemporanei(const std::string& cartella, const std::string& estensione) {
    namespace fs = std::filesystem;
    std::error_code e;
    fs::directory_iterator it(cartella, e);
    if (e) return;
    for (const auto& voce : it) {
        const std::string nome = voce.path().filename().string();
        const std::string_view destinazione = DestinazioneDelTemporaneo(nome);
        if (destinazione.empty() || !FinisceCon(destinazione, estensione)) continue;
        std::error_code e2;
        if (voce.is_regular_file(e2)) RimuoviSeAbbandonato(voce.path().string());
    }
}

std::string_view ProssimaRiga(std::string_view testo, size_t& inizio) {
    size_t fine = testo.find('\n', inizio);
    if (fine == std::string_view::npos) fine = testo.size();
    std::string_view r = testo.substr(std::min(inizio, testo.size()), fine - std::min(inizio, fine));
    inizio = fine + 1;
    if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
    return r;
}

std::vector<std::string> DividiRighe(const std::string& byte) {
    std::vector<std::string> righe;
    // An empty text has no lines at all.
    if (byte.empty()) return righe;
    const std::string_view t(byte);
    size_t inizio = 0;
    for (;;) {
        const size_t k = t.find("\r\n", inizio);
        if (k == std::string_view::npos) {
            righe.emplace_back(t.substr(inizio));
            return righe;
        }
        righe.emplace_back(t.substr(inizio, k - inizio));
        inizio = k + 2;
    }
}

std::optional<std::string> DecodificaRiga(const std::string& riga, bool verifica) {
    const size_t n = riga.size();
    std::string uscita((n + 3) / 4, '\0');
    char gruppo[4];
    size_t k = 0;
    // Groups of four of the reversed line: the first is the line's last four
    // characters read backwards.
    for (size_t fine = n; fine > 0; ++k) {
        const size_t lunghezza = fine >= 4 ? 4 : fine;
        for (size_t i = 0; i < lunghezza; ++i) gruppo[i] = riga[fine - 1 - i];
        fine -= lunghezza;
        const auto v = Conv::CLng(std::string_view(gruppo, lunghezza));
        if (!v) return std::nullopt;
        int32_t codice;
        if (verifica) {
            if (*v < 0 || *v > 511) return std::nullopt;
            codice = *v / 2;
        } else {
            // Integer division truncates towards zero, so -1 still gives 0;
            // only a code that is not a character fails.
            codice = *v / 2;
            if (codice < 0 || codice > 255) return std::nullopt;
        }
        uscita[k] = static_cast<char>(codice);
    }
    return uscita;
}

bool VerificaFileCodificato(const std::string& percorso) {
    // Silent: the reader that follows reports a file it cannot take.
    const auto righe = LeggiRighe(percorso, false);
    if (!righe || righe->empty()) return false;
    const auto prima = DecodificaRiga(righe->front(), true);
    return prima && *prima == MarcatoreCodificato;
}

std::optional<std::vector<std::string>> LeggiFileCodificato(const std::string& percorso, bool avvisa) {
    auto righe = LeggiRighe(percorso, avvisa);
    if (!righe) return std::nullopt;
    const auto prima = righe->empty() ? std::optional<std::string>() : DecodificaRiga(righe->front(), false);
    if (!prima || *prima != MarcatoreCodificato) {
        Piattaforma::MostraMessaggio(QStringLiteral("HEADER WRONG "), QStringLiteral("FileExist"),
                                     Piattaforma::IconaMessaggio::Informazione,
                                     Piattaforma::PulsantiMessaggio::Ok);
        return std::nullopt;
    }
    std::vector<std::string> testo;
    testo.reserve(righe->size() - 1);
    for (size_t i = 1; i < righe->size(); ++i) {
        auto riga = DecodificaRiga((*righe)[i], false);
        if (!riga) return std::nullopt;
        testo.push_back(std::move(*riga));
    }
    return testo;
}

std::optional<std::vector<std::string>> LeggiFileTesto(const std::string& percorso, bool avvisa) {
    return LeggiRighe(percorso, avvisa);
}

std::optional<std::vector<std::string>> LeggiFileImpostazioni(const std::string& percorso, bool avvisa) {
    if (VerificaFileCodificato(percorso)) return LeggiFileCodificato(percorso, avvisa);
    return LeggiFileTesto(percorso, avvisa);
}

} // namespace ModBlck
