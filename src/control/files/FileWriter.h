#pragma once

#include <QByteArray>
#include <QString>

// The one way the program writes a file (a backup, a setup file, a piece, a
// sheet, a snapshot, a journal): the content goes to a temporary file beside
// the target, every write, the flush and the sync to the disk are checked,
// and only then is the temporary file renamed over the target. Whatever
// fails, the target stays exactly as it was.
class FileWriter
{
public:
    // Makes `content` the whole of the file at `path`. Gives false and the
    // system's own reason in `error` ("No space left on device") when the
    // file could not be written whole.
    static bool write(const QString &path, const QByteArray &content, QString &error);

    // Whether a file could be written at `path` now (its folder exists and
    // takes new files), without changing anything there.
    static bool canWrite(const QString &path, QString &error);
};
