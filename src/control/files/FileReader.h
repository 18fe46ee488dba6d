#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one way the program reads a file it is given (a backup, a setup file,
// a piece, a firmware image, a sheet about to be replaced): only a regular
// file is opened. A folder, a FIFO, a device or a socket is refused before
// anything touches it, so that a FIFO never blocks the reader waiting for a
// writer and a serial device is never opened by a file dialog's slip.
class FileReader
{
public:
    enum Failure
    {
        None,
        Missing,    // nothing by that name
        NotAFile,   // "... is not a file"
        Unreadable, // a file, but the system refused to read it
        TooLarge,   // more than the reader takes
    };

    // The whole file at `path`, refused without being read when it holds
    // more than `limit` bytes. Nothing when the file cannot be read, with the
    // line that says why in `error` ("/tmp/unit.json is not a file",
    // "/tmp/unit.json: Permission denied") and its kind in `failure`.
    static std::optional<QByteArray> read(const QString &path, qint64 limit, QString &error,
                                          Failure *failure = nullptr);
    // The first `count` bytes of the file at `path` (all of it when shorter),
    // with the same refusals but for the size.
    static std::optional<QByteArray> start(const QString &path, qint64 count, QString &error,
                                           Failure *failure = nullptr);
};
