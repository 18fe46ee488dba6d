#pragma once

#include <QString>

#include <vector>

// A firmware image file, checked before anything is sent: it must exist, be
// readable, hold at least one byte and no more than the unit takes (1920
// chunks of 512 bytes). The editor and keltra-cli refuse alike.
class FirmwareFile
{
public:
    enum Refusal
    {
        None,
        Missing,    // "File doesn't exist"
        Unreadable, // the file is there but cannot be read
        Empty,      // "Firmware file is empty"
        TooLarge,   // "Firmware file is too large"
    };

    explicit FirmwareFile(const QString &path);

    Refusal refusal() const { return refused; }
    // The refusal as the user reads it; empty for an unreadable file, which
    // the editor reports as a failed upload.
    QString refusalText() const;
    const std::vector<unsigned char> &image() const { return bytes; }

    static const int largestImage;

private:
    Refusal refused = None;
    std::vector<unsigned char> bytes;
};
