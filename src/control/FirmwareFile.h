#pragma once

#include <QString>

#include <vector>

// A firmware image file, checked before anything is sent: it must exist, be
// a regular file and readable, hold at least one byte and no more than the unit takes (1920
// chunks of 512 bytes). The editor and keltra-cli refuse alike.
class FirmwareFile
{
public:
    enum Refusal
    {
        None,
        Missing,    // "File doesn't exist"
        NotAFile,   // a folder, a FIFO, a device: "... is not a file"
        Unreadable, // the file is there but cannot be read
        Empty,      // "Firmware file is empty"
        TooLarge,   // "Firmware file is too large"
    };

    explicit FirmwareFile(const QString &path);

    Refusal refusal() const { return refused; }
    // The refusal as the user reads it; empty for an unreadable file, which
    // the editor reports as a failed upload.
    QString refusalText() const;
    // The refusal as one line that names the file, for keltra-cli.
    QString problem() const;
    const std::vector<unsigned char> &image() const { return bytes; }

    static const int largestImage;

private:
    QString path;
    Refusal refused = None;
    QString readError;
    std::vector<unsigned char> bytes;
};
