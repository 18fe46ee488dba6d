#pragma once

#include "protocol/Converter.h"
#include "protocol/Crc16.h"
#include "protocol/SlaveFrame.h"

#include <cstdio>
#include <string>
#include <vector>

// The bytes the unit would send for a reply data block: STX, frame ID, FS,
// the block, its CRC as four hex digits, ETX.
inline std::vector<unsigned char> replyBytes(const std::string &dataBlock,
                                             const std::string &frameId = "1")
{
    const std::string covered = frameId + '\x1C' + dataBlock;
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X",
                  unsigned(Crc16::calculate(Converter::stringToVector(covered))));
    return Converter::stringToVector('\x02' + covered + digits + '\x03');
}

inline SlaveFrame reply(const std::string &dataBlock)
{
    return SlaveFrame(replyBytes(dataBlock));
}
