#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The frame checksum (CRC-16/ARC) over header, end-of-header byte and data
// block, as the four upper-case hexadecimal digits that travel before ETX.
class FrameChecksum
{
public:
    static std::uint16_t calculate(const char *bytes, std::size_t length);
    static std::string hex(const char *bytes, std::size_t length);
    static std::string hex(const std::string &covered)
    {
        return hex(covered.data(), covered.size());
    }
};
