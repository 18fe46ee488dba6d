/*
 * Mounts a 64 KiB tmpfs on a temporary folder and can use up its space with one filler file.
 * Whether the mount succeeded decides both the reason text and whether the destructor unmounts.
 * That unmount runs in the destructor's body, before the folder member removes its directory.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk()
{
    if (!folder.isValid()) {
        reason = "no temporary folder to mount the small disk on";
        return;
    }
    const QByteArray path = QFile::encodeName(folder.path());
    mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted)
        reason = QString("a 64 KiB tmpfs cannot be mounted here (%1); it needs root")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // Detached, so that a file a failed test left open cannot keep it.
    if (mounted)
        ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
}

QString SmallDisk::filePath(const QString &name) const
{
    return QDir(folder.path()).filePath(name);
}

bool SmallDisk::fill()
{
    const QByteArray path = QFile::encodeName(filePath("filler"));
    const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    const QByteArray block(512, 'f');
    // Down to single bytes, so that not even a small write finds room.
    bool full = false;
    // Sizes go 512, 256, 128 and so on to 1; a short or failed write moves on to the next half.
    for (int size = block.size(); size > 0 && !full; size /= 2) {
        while (::write(handle, block.constData(), std::size_t(size)) == size) {
        }
        // Only a single byte refused for lack of space counts as full; another error, such as an
        // I/O error, ends in false.
        full = size == 1 && errno == ENOSPC;
    }
    ::close(handle);
    return full;
}
