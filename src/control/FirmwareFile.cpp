/*
 * Reads a firmware image in the constructor and settles there whether it is refused; the accessors
 * only report that result. The bytes are filled only after all checks pass, so a refused file has
 * an empty image.
 */
#include "control/FirmwareFile.h"

#include "device/KELTRA.h"

#include <QFile>
#include <QFileInfo>

// In bytes: 512 * 1920 = 983040.
const int FirmwareFile::largestImage = int(KELTRA::firmwareChunkSize) * KELTRA::firmwareMaxChunks;

FirmwareFile::FirmwareFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        refused = Missing;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refused = Unreadable;
        return;
    }
    // One byte more than fits tells a too large file from one that just fits,
    // without reading a huge one whole.
    const QByteArray read = file.read(largestImage + 1);
    if (read.isEmpty())
        refused = Empty;
    else if (read.size() > largestImage)
        refused = TooLarge;
    else
        bytes.assign(read.begin(), read.end());
}

// None and Unreadable both give an empty text, so callers have to ask refusal() to tell them
// apart.
QString FirmwareFile::refusalText() const
{
    switch (refused) {
    case Missing:
        return QStringLiteral("File doesn't exist");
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
