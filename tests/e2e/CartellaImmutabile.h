#pragma once
// Makes a test's folder immutable (or not again), where the file system and
// the user's rights allow it: nothing in it can then be written, renamed or
// removed. False where it cannot be done.
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace CartellaProva {

inline bool ImmutabileUno(const std::string& percorso, bool si, int tipo) {
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_NONBLOCK | tipo);
    if (fd < 0) return false;
    int attributi = 0;
    ::ioctl(fd, FS_IOC_GETFLAGS, &attributi);
    if (si) attributi |= FS_IMMUTABLE_FL;
    else attributi &= ~FS_IMMUTABLE_FL;
    const bool fatto = ::ioctl(fd, FS_IOC_SETFLAGS, &attributi) == 0;
    ::close(fd);
    return fatto;
}

// The folder and every file in it made immutable (or writable again): a
// file that stands there cannot be appended to either.
inline bool Immutabile(const std::string& cartella, bool si) {
    const bool fatto = ImmutabileUno(cartella, si, O_DIRECTORY);
    std::error_code e;
    for (std::filesystem::directory_iterator i(cartella, e), fine; !e && i != fine; i.increment(e))
        if (i->is_regular_file(e)) ImmutabileUno(i->path().string(), si, 0);
    return fatto;
}

} // namespace CartellaProva
