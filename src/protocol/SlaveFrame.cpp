/*
 * Turns the raw bytes of a reply into a header and a data block. The checksum is tested on the
 * bytes first, so no text from a damaged frame is parsed.
 */
#include "protocol/SlaveFrame.h"

#include "protocol/Converter.h"
#include "protocol/Crc16.h"
#include "protocol/SlaveData.h"

#include <stdexcept>

SlaveFrame::SlaveFrame(std::vector<unsigned char> bytes)
{
    if (!isCheckSumFromParsedFrameCorrect(bytes))
        throw new std::runtime_error("Incorrect Checksum");
    std::string text = Converter::vectorToString(std::move(bytes));
    setHeader(text);
    setData(std::move(text));
}

bool SlaveFrame::isCheckSumFromParsedFrameCorrect(std::vector<unsigned char> bytes) const
{
    const std::size_t n = bytes.size();
    // Guards the unsigned n - 6, which would wrap around to a huge length.
    if (n < 6)
        return false;
    // With n = 12 the checksum covers bytes 1 to 6, its four digits are bytes 7 to 10, high byte
    // first, and byte 11 is the end.
    const std::uint16_t crc = Crc16::calculate(bytes.data() + 1, n - 6);
    const std::string expected = Converter::vectorToHexString(
        {static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc & 0xFF)});
    for (std::size_t i = 0; i < 4; ++i) {
        unsigned char digit = bytes[n - 5 + i];
        if (digit >= 'a' && digit <= 'z')
            digit = static_cast<unsigned char>(digit - 'a' + 'A');
        if (digit != static_cast<unsigned char>(expected[i]))
            return false;
    }
    return true;
}

void SlaveFrame::setHeader(std::string frameText)
{
    Frame::setHeader(std::move(frameText));
}

void SlaveFrame::setData(std::string frameText)
{
    const std::size_t end = headerEnd(frameText);
    // The 6 leaves out the byte at end, the four checksum digits and the last byte.
    data = std::make_shared<SlaveData>(frameText.substr(end + 1, frameText.size() - end - 6));
}
