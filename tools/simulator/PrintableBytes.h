#pragma once

#include <string>

// Bytes of a frame as a line of text for the log and the journal: printable
// ASCII as it is, STX, ETX and the separators by name (<STX>, <GS>), anything
// else in hexadecimal (<0x0A>).
class PrintableBytes
{
public:
    static std::string of(const std::string &bytes);
};
