#pragma once

#include <map>
#include <string>
#include <vector>

// Conversions between the text and byte forms of a frame, hexadecimal
// rendering of raw bytes, and the traffic-log rendering of a frame.
class Converter
{
public:
    // Display names of the control characters the protocol uses.
    static const std::map<char, std::string> asciiNames;

    virtual ~Converter() = default;

    static std::vector<unsigned char> stringToVector(std::string text);
    static std::string vectorToString(std::vector<unsigned char> bytes);
    // Two uppercase digits per byte, no separators: 01 AB 00 gives "01AB00".
    static std::string vectorToHexString(std::vector<unsigned char> bytes);
    // Printable ASCII stays; every other byte is shown as <NAME> or <0xHH>.
    static std::string toLogString(std::string text);
    // Removes occurrences until none is left, including ones that removals
    // join together ("%%ss" loses both "%s"). The pattern must not be empty.
    static void eraseAllSubStr(std::string &text, const std::string &pattern);
};
