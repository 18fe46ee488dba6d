#pragma once

#include <QString>

#include <vector>

// A firmware image file, checked before anything is sent: it must exist, be
// a regular file and readable, hold at least one byte and no more than the
// unit takes (1920 chunks of 512 bytes), and not be plainly something else:
// one of the program's own documents, a PDF or a text. The editor and
// keltra-cli refuse alike; keltra-cli also asks for the image's own name.
class FirmwareFile
{
public:
    enum Refusal
    {
        None,
        Missing,      // "File doesn't exist"
        NotAFile,     // a folder, a FIFO, a device: "... is not a file"
        Unreadable,   // the file is there but cannot be read
        Empty,        // "Firmware file is empty"
        TooLarge,     // "Firmware file is too large"
        NotFirmware,  // "... is a KELTRA bank file, not a firmware image"
        NotImageName, // the name does not end in .bin, where that is asked for
    };
    enum class Naming
    {
        AnyName,
        ImageName, // the name the editor's file dialog shows: *.bin
    };

    explicit FirmwareFile(const QString &path, Naming naming = Naming::AnyName);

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
    QString whatItIs;
    std::vector<unsigned char> bytes;
};
