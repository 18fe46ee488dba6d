/*
 * Splits a received frame into a checksum verdict, a frame ID, a descriptor and raw field texts.
 * Bad input ends parse() early with whatever was filled so far, and the two flags tell the caller
 * how far it got. Checksum and header are judged separately, so a frame can fail one and pass the
 * other.
 */
#include "ReceivedCommand.h"

#include "FrameChecksum.h"

#include <cctype>

namespace {

const char endOfHeader = 0x1C;
const char fieldSeparator = 0x1D;

bool checksumMatches(const std::string &frame)
{
    // STX, four checksum digits and ETX take six bytes, so seven is the shortest frame that covers
    // anything.
    if (frame.size() < 7) {
        return false;
    }
    // Lower-case digits are as good as upper-case ones.
    std::string expected = FrameChecksum::hex(frame.data() + 1, frame.size() - 6);
    for (std::size_t i = 0; i < 4; ++i) {
        char received = char(std::toupper(static_cast<unsigned char>(frame[frame.size() - 5 + i])));
        if (received != expected[i]) {
            return false;
        }
    }
    return true;
}

bool parseFrameID(const std::string &text, unsigned long long &id)
{
    if (text.empty()) {
        return false;
    }
    id = 0;
    for (char c : text) {
        const unsigned digit = unsigned(c - '0');
        // Tests for overflow before multiplying: 18446744073709551615 still passes, while a last
        // digit of 6 is refused.
        if (c < '0' || c > '9' || id > (~0ULL - digit) / 10) {
            return false;
        }
        id = id * 10 + digit;
    }
    return true;
}

} // namespace

ReceivedCommand ReceivedCommand::parse(const std::string &frame)
{
    ReceivedCommand command;
    command.checksumCorrect = checksumMatches(frame);
    if (frame.size() < 7) {
        return command;
    }
    const std::string::size_type dataEnd = frame.size() - 5;
    const std::string::size_type headerEnd = frame.find(endOfHeader, 1);
    if (headerEnd == std::string::npos || headerEnd >= dataEnd) {
        return command;
    }
    std::string header = frame.substr(1, headerEnd - 1);
    std::string idText = header.substr(0, header.find(fieldSeparator));
    // On failure frameID may hold the digits read so far, so it counts only when wellFormed is
    // set.
    if (!parseFrameID(idText, command.frameID)) {
        return command;
    }
    command.wellFormed = true;

    std::string data = frame.substr(headerEnd + 1, dataEnd - headerEnd - 1);
    std::string::size_type start = 0;
    bool first = true;
    while (true) {
        std::string::size_type end = data.find(fieldSeparator, start);
        std::string piece =
            data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (first) {
            command.descriptor = piece;
            first = false;
        } else if (!piece.empty()) {
            command.fieldTexts.push_back(piece);
        }
        // The last piece has no separator behind it, so the loop ends here and not on an empty
        // remainder.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return command;
}
