#include "control/FileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::optional<QByteArray> refuse(FileReader::Failure kind, const QString &line, QString &error,
                                 FileReader::Failure *failure)
{
    error = line;
    if (failure)
        *failure = kind;
    return std::nullopt;
}

#ifndef Q_OS_WIN
// The name may come to stand for a FIFO between the look at it and the open:
// a non-blocking open never waits for a writer, and the descriptor's own kind
// decides. On a regular file O_NONBLOCK changes nothing.
int openRegularFile(const QString &path, FileReader::Failure &kind, QString &reason)
{
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        kind = errno == ENOENT ? FileReader::Missing : FileReader::Unreadable;
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat status;
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        kind = FileReader::NotAFile;
        return -1;
    }
    return handle;
}
#endif

} // namespace

std::optional<QByteArray> FileReader::read(const QString &path, qint64 limit, QString &error,
                                           Failure *failure)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString notAFile = QString("%1 is not a file").arg(shown);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return refuse(NotAFile, notAFile, error, failure);
    QFile file(path);
#ifndef Q_OS_WIN
    Failure kind = None;
    QString reason;
    const int handle = openRegularFile(path, kind, reason);
    if (handle < 0)
        return refuse(kind, kind == NotAFile ? notAFile : QString("%1: %2").arg(shown, reason),
                      error, failure);
    // From here on the file owns the handle and closes it.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(Unreadable, QString("%1: %2").arg(shown, file.errorString()), error, failure);
#else
    if (!file.open(QIODevice::ReadOnly))
        return refuse(info.exists() ? Unreadable : Missing,
                      QString("%1: %2").arg(shown, file.errorString()), error, failure);
#endif
    // QIODevice::read() sets aside its whole limit before reading: ask for
    // no more than the file holds, and one byte, to see a file that grew.
    const QByteArray content = file.read(std::min(limit, file.size() + 1));
    if (file.error() != QFileDevice::NoError)
        return refuse(Unreadable, QString("%1: %2").arg(shown, file.errorString()), error, failure);
    if (failure)
        *failure = None;
    return content;
}
