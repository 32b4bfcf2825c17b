#pragma once
// Makes a test's folder immutable (or not again), where the file system and
// the user's rights allow it: nothing in it can then be written, renamed or
// removed. False where it cannot be done.
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace CartellaProva {

inline bool Immutabile(const std::string& cartella, bool si) {
    const int fd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int attributi = 0;
    ::ioctl(fd, FS_IOC_GETFLAGS, &attributi);
    if (si) attributi |= FS_IMMUTABLE_FL;
    else attributi &= ~FS_IMMUTABLE_FL;
    const bool fatto = ::ioctl(fd, FS_IOC_SETFLAGS, &attributi) == 0;
    ::close(fd);
    return fatto;
}

} // namespace CartellaProva
