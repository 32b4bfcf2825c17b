#pragma once
// A private copy of the run-time tree for tests and screenshots. The run-time
// tree keeps what a technician or the program changed there (a rebuild never
// overwrites it: data/CopiaDist.cmake names those files); the copy puts the
// shipped files back and drops what the program wrote at run time, so it starts
// the same on every machine.
#include <filesystem>

namespace BaseSpedita {

// The tree's programs (the files marked executable) are linked into the copy
// where it lies on the same file system, not copied: nothing writes to a
// program file, and a test run makes hundreds of copies, whose programs are
// nearly all of each one's bytes. Everything else is copied, so that what the
// program or a test writes in the copy never reaches the tree.
inline void CopiaAlbero(const std::filesystem::path& dist, const std::filesystem::path& radice) {
    namespace fs = std::filesystem;
    fs::create_directories(radice);
    // Each entry's place in the copy, read off its path without following links.
    fs::path origine = dist.lexically_normal();
    if (!origine.has_filename()) origine = origine.parent_path();
    for (auto it = fs::recursive_directory_iterator(origine); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path destinazione = radice / it->path().lexically_relative(origine);
        const fs::file_status stato = it->symlink_status();
        if (fs::is_symlink(stato)) {
            fs::copy_symlink(it->path(), destinazione);
        } else if (fs::is_directory(stato)) {
            fs::create_directories(destinazione);
        } else if (fs::is_regular_file(stato)) {
            const bool programma = (stato.permissions() & fs::perms::owner_exec) != fs::perms::none;
            std::error_code altroFileSystem;
            if (programma) fs::create_hard_link(it->path(), destinazione, altroFileSystem);
            if (!programma || altroFileSystem) fs::copy_file(it->path(), destinazione);
        }
    }
}

inline void Copia(const std::filesystem::path& dist, const std::filesystem::path& dati,
                  const std::filesystem::path& radice) {
    namespace fs = std::filesystem;
    CopiaAlbero(dist, radice);
    for (const char* f : {"bin/VirUzo.ini", "lng/OsciSetUp.ini", "lng/ParaTun.txt"})
        fs::copy_file(dati / f, radice / f, fs::copy_options::overwrite_existing);
    for (const char* c : {"Data", "Tune"}) {
        fs::remove_all(radice / c);
        fs::create_directories(radice / c);
        fs::copy(dati / c, radice / c, fs::copy_options::recursive);
    }
    for (const char* f : {"lng/diz.con", "bin/PortCom.ini", "bin/MEM10.txt", "bin/Logger.tmp"})
        fs::remove(radice / f);
}

} // namespace BaseSpedita
