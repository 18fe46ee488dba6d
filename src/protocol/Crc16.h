#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The frame checksum, CRC-16/ARC: polynomial 0x8005, reflected, no initial
// value or final XOR. "123456789" gives 0xBB3D.
class Crc16
{
public:
    static const std::uint16_t POLYNOMIAL;

    virtual ~Crc16() = default;

    static std::uint16_t calculate(std::vector<unsigned char> bytes);
    // The same over bytes where they lie, without a copy into a vector.
    static std::uint16_t calculate(const unsigned char *bytes, std::size_t size);
};
