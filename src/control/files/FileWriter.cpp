#include "control/files/FileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// QSaveFile::commit() syncs too, but ignores a failed sync; on file systems
// that allocate late (and on network shares) a full disk shows only there.
bool syncToDisk(int handle, QString &error)
{
#ifdef Q_OS_WIN
    if (::_commit(handle) != 0) {
#else
    if (::fsync(handle) != 0) {
#endif
        error = systemReason(errno);
        return false;
    }
    return true;
}

// After a rename the folder's entry is what a power cut may still lose; a
// folder that cannot be synced (some file systems refuse) costs nothing more.
void syncFolder(const QString &path)
{
#ifndef Q_OS_WIN
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

bool FileWriter::write(const QString &path, const QByteArray &content, QString &error)
{
    QSaveFile file(path);
    // Without the fallback a target that cannot be replaced by a rename (a
    // file in a folder that takes no new files) fails instead of being
    // overwritten in place, half-written on a full disk.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // A write that fills the disk half-way returns short without a reason;
    // the next one meets the full disk and says so.
    for (qint64 written = 0; written < content.size();) {
        const qint64 step = file.write(content.constData() + written, content.size() - written);
        if (step <= 0) {
            error = file.errorString();
            file.cancelWriting();
            return false;
        }
        written += step;
    }
    // A small file stays in QSaveFile's buffer until commit(), where a
    // failed write goes unreported: flush() pushes it out and tells.
    if (!file.flush()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!syncToDisk(file.handle(), error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    syncFolder(path);
    return true;
}

bool FileWriter::canWrite(const QString &path, QString &error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.cancelWriting();
    return true;
}
