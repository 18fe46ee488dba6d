/*
 * Turns frames between text and bytes and prepares them for reading in a log. The plain
 * conversions copy byte for byte, so zeros and control characters survive. Both hexadecimal paths
 * share one helper, and every method works only on its arguments and constant tables.
 */
#include "protocol/Converter.h"

const std::map<char, std::string> Converter::asciiNames = {
    {0x02, "STX"}, {0x03, "ETX"}, {0x1C, "FS"}, {0x1D, "GS"}, {0x1E, "RS"}, {0x1F, "US"},
};

namespace {

const char hexDigits[] = "0123456789ABCDEF";

void appendHex(std::string &text, unsigned char byte)
{
    // High digit first: 0xAB gives 'A', then 'B'. The unsigned type keeps both indexes within 0 to
    // 15.
    text += hexDigits[byte >> 4];
    text += hexDigits[byte & 0x0F];
}

} // namespace

std::vector<unsigned char> Converter::stringToVector(std::string text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string Converter::vectorToString(std::vector<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string Converter::vectorToHexString(std::vector<unsigned char> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes)
        appendHex(text, byte);
    return text;
}

std::string Converter::toLogString(std::string text)
{
    std::string result;
    for (char c : text) {
        // Taken as a signed byte, so 0x80 to 0xFF are shown by value too.
        if (static_cast<signed char>(c) > 31) {
            result += c;
            continue;
        }
        result += '<';
        // 0x1D is in the table and becomes <GS>; 0x07 is not and becomes <0x07>.
        const auto name = asciiNames.find(c);
        if (name != asciiNames.end()) {
            result += name->second;
        } else {
            result += "0x";
            appendHex(result, static_cast<unsigned char>(c));
        }
        result += '>';
    }
    return result;
}

void Converter::eraseAllSubStr(std::string &text, const std::string &pattern)
{
    // An empty pattern is found at position 0 every time, so the loop below would never end.
    if (pattern.empty())
        return;
    std::string::size_type position;
    while ((position = text.find(pattern)) != std::string::npos)
        text.erase(position, pattern.size());
}
