/*
 * Owns a named pipe and cuts the bytes arriving through it into lines. open() comes first; it also
 * notes the pipe's device and inode numbers, by which the destructor tells whether the path still
 * leads to the same pipe.
 */
#include "PanelFifo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PanelFifo::~PanelFifo()
{
    if (fd < 0) {
        return;
    }
    struct stat current;
    if (::lstat(path.c_str(), &current) == 0 && current.st_dev == device &&
        current.st_ino == inode) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

bool PanelFifo::open(const std::string &at, std::string &error)
{
    struct stat existing;
    if (::lstat(at.c_str(), &existing) == 0) {
        if (!S_ISFIFO(existing.st_mode)) {
            error = at + ": exists and is not a named pipe";
            return false;
        }
        ::unlink(at.c_str());
    }
    if (::mkfifo(at.c_str(), 0600) != 0) {
        error = at + ": " + std::strerror(errno);
        return false;
    }
    fd = ::open(at.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat made;
    // Asked of the descriptor, not the path, so that the identity kept is that of the pipe really
    // opened.
    if (fd < 0 || ::fstat(fd, &made) != 0) {
        error = at + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        ::unlink(at.c_str());
        return false;
    }
    path = at;
    device = made.st_dev;
    inode = made.st_ino;
    return true;
}

std::vector<std::string> PanelFifo::takeLines()
{
    char buffer[4096];
    ssize_t count;
    // The descriptor is non-blocking, so an emptied pipe ends this loop with -1 instead of
    // stalling the caller.
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
        pending.append(buffer, std::size_t(count));
    }
    std::vector<std::string> lines;
    std::string::size_type end;
    // "a\nb" yields "a" and leaves "b" in pending until its line end arrives.
    while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}
