/*
 * Computes a 16-bit CRC with Boost and writes it as fixed-width hexadecimal text.
 */
#include "FrameChecksum.h"

#include <boost/crc.hpp>

std::uint16_t FrameChecksum::calculate(const char *bytes, std::size_t length)
{
    boost::crc_16_type crc;
    crc.process_bytes(bytes, length);
    return crc.checksum();
}

std::string FrameChecksum::hex(const char *bytes, std::size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::uint16_t value = calculate(bytes, length);
    std::string text(4, '0');
    // Fills from the lowest four bits leftwards, keeping leading zeros: 0x0A5F becomes "0A5F".
    for (int i = 3; i >= 0; --i) {
        text[std::size_t(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}
