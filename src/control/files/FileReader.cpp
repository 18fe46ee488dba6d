#include "control/files/FileReader.h"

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

// The reading of read() and start(): up to `count` bytes, or a refusal when
// `whole` and the file holds more.
std::optional<QByteArray> readUpTo(const QString &path, qint64 count, bool whole, QString &error,
                                   FileReader::Failure *failure)
{
    using F = FileReader;
    const QString shown = QDir::toNativeSeparators(path);
    const QString notAFile = QString("%1 is not a file").arg(shown);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return refuse(F::NotAFile, notAFile, error, failure);
    QFile file(path);
#ifndef Q_OS_WIN
    F::Failure kind = F::None;
    QString reason;
    const int handle = openRegularFile(path, kind, reason);
    if (handle < 0)
        return refuse(kind, kind == F::NotAFile ? notAFile : QString("%1: %2").arg(shown, reason),
                      error, failure);
    // From here on the file owns the handle and closes it.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(F::Unreadable, QString("%1: %2").arg(shown, file.errorString()), error,
                      failure);
#else
    if (!file.open(QIODevice::ReadOnly))
        return refuse(info.exists() ? F::Unreadable : F::Missing,
                      QString("%1: %2").arg(shown, file.errorString()), error, failure);
#endif
    const QString tooLarge = QString("%1 holds more than %2 bytes").arg(shown).arg(count);
    if (whole && file.size() > count)
        return refuse(F::TooLarge, tooLarge, error, failure);
    // QIODevice::read() sets aside all it is asked for before reading: ask
    // for no more than the file holds, and one byte, to see one that grew.
    const QByteArray content = file.read(std::min(count, file.size()) + (whole ? 1 : 0));
    if (file.error() != QFileDevice::NoError)
        return refuse(F::Unreadable, QString("%1: %2").arg(shown, file.errorString()), error,
                      failure);
    if (whole && content.size() > count)
        return refuse(F::TooLarge, tooLarge, error, failure);
    if (failure)
        *failure = F::None;
    return content;
}

} // namespace

std::optional<QByteArray> FileReader::read(const QString &path, qint64 limit, QString &error,
                                           Failure *failure)
{
    return readUpTo(path, limit, true, error, failure);
}

std::optional<QByteArray> FileReader::start(const QString &path, qint64 count, QString &error,
                                            Failure *failure)
{
    return readUpTo(path, count, false, error, failure);
}
