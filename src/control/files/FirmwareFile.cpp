/*
 * Reads a candidate image once, in the constructor, and settles there whether it can be used:
 * either its bytes are kept, or a refusal and the words that explain it. A failure of the reader
 * comes first, then emptiness, then content that is plainly another kind of document, and the
 * file's name last. The two text methods work from that stored state without touching the file
 * again, and problem() builds on refusalText().
 */
#include "control/files/FirmwareFile.h"

#include "control/files/BackupFile.h"
#include "control/files/FileReader.h"
#include "control/files/SetupPiece.h"
#include "device/KELTRA.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

// With 1920 chunks of 512 bytes this is 983040, the limit handed to the reader and the number
// problem() prints.
const int FirmwareFile::largestImage = int(KELTRA::firmwareChunkSize) * KELTRA::firmwareMaxChunks;

namespace {

// What the file is when it is plainly no firmware image ("a PDF document"),
// or nothing. An image is binary: a text is taken for one only by mistake,
// and the unit would install whatever it is given.
QString plainlyNotFirmware(const QByteArray &bytes)
{
    if (bytes.startsWith("%PDF-"))
        return QStringLiteral("a PDF document");
    const QByteArray byteOrderMark("\xEF\xBB\xBF");
    // QString::fromUtf8 drops a leading byte order mark, so a text that begins with one would not
    // come back equal below and would pass for binary.
    const QByteArray text = bytes.startsWith(byteOrderMark) ? bytes.mid(3) : bytes;
    // Bytes that are no UTF-8 do not survive the way there and back.
    if (text.contains('\0') || QString::fromUtf8(text).toUtf8() != text)
        return QString();
    // Text that is no JSON object yields no format and falls through to "a text file".
    const QString format = QJsonDocument::fromJson(text).object().value("format").toString();
    if (format == QLatin1String(BackupFile::formatName))
        return QStringLiteral("a KELTRA backup or setup file");
    if (format == QLatin1String(SetupPiece::bankFormat))
        return QStringLiteral("a KELTRA bank file");
    if (format == QLatin1String(SetupPiece::midiDeviceFormat))
        return QStringLiteral("a KELTRA MIDI device file");
    return QStringLiteral("a text file");
}

} // namespace

FirmwareFile::FirmwareFile(const QString &path, Naming naming)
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
        // A missing result with no failure named still counts as a refusal, so the object does not
        // look accepted while it holds no image.
        case FileReader::None:
        case FileReader::Unreadable:
            refused = Unreadable;
            break;
        }
        return;
    }
    whatItIs = plainlyNotFirmware(*read);
    // Asked before whatItIs, because zero bytes also pass the text test and are already described
    // as "a text file".
    if (read->isEmpty())
        refused = Empty;
    else if (!whatItIs.isEmpty())
        refused = NotFirmware;
    // Last, so that a file that is plainly something else is told as such.
    else if (naming == Naming::ImageName &&
             !path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        refused = NotImageName;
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
    case NotFirmware:
        return QString("%1 is %2, not a firmware image")
            .arg(QDir::toNativeSeparators(path), whatItIs);
    case NotImageName:
        return QString("%1 is not named as a firmware image (*.bin)")
            .arg(QDir::toNativeSeparators(path));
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
    case NotAFile:
    case Unreadable:
        return readError;
    // These two texts name the file themselves; the others get the path put in front.
    case NotFirmware:
    case NotImageName:
        return refusalText();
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
