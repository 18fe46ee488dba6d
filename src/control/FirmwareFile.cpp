/*
 * Reads a firmware image into memory once, when the object is made, and keeps either its bytes or
 * the reason it was refused. A caller checks refusal() first and uses image() only when that is
 * None; after a refusal the image is empty. The two text methods word the same stored reason, one
 * for the editor and one for a terminal line.
 */
#include "control/FirmwareFile.h"

#include "control/FileReader.h"
#include "device/KELTRA.h"

#include <QDir>

// 512 * 1920 = 983040 bytes.
const int FirmwareFile::largestImage = int(KELTRA::firmwareChunkSize) * KELTRA::firmwareMaxChunks;

FirmwareFile::FirmwareFile(const QString &path)
    : path(path)
{
    FileReader::Failure failure = FileReader::None;
    const std::optional<QByteArray> read =
        FileReader::read(path, largestImage, readError, &failure);
    if (!read) {
        switch (failure) {
        case FileReader::Missing:
            refused = Missing;
            break;
        case FileReader::NotAFile:
            refused = NotAFile;
            break;
        case FileReader::TooLarge:
            refused = TooLarge;
            break;
        // A read without content must never pass as accepted, so a failure kind of None is also
        // recorded as Unreadable.
        case FileReader::None:
        case FileReader::Unreadable:
            refused = Unreadable;
            break;
        }
        return;
    }
    if (read->isEmpty())
        refused = Empty;
    else
        bytes.assign(read->begin(), read->end());
}

QString FirmwareFile::refusalText() const
{
    switch (refused) {
    case Missing:
        return QStringLiteral("File doesn't exist");
    case NotAFile:
        return readError;
    case Empty:
        return QStringLiteral("Firmware file is empty");
    case TooLarge:
        return QStringLiteral("Firmware file is too large");
    case None:
    case Unreadable:
        break;
    }
    return QString();
}

QString FirmwareFile::problem() const
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (refused) {
    case None:
        return QString();
    // FileReader's own line already names the file, so it is passed on without a second prefix.
    case NotAFile:
    case Unreadable:
        return readError;
    case TooLarge:
        return QString("%1: %2 (the unit takes at most %3 bytes)")
            .arg(shown, refusalText())
            .arg(largestImage);
    case Missing:
    case Empty:
        break;
    }
    return QString("%1: %2").arg(shown, refusalText());
}
