#include "protocol/Crc16.h"

#include <boost/crc.hpp>

const std::uint16_t Crc16::POLYNOMIAL = 0x8005;

std::uint16_t Crc16::calculate(std::vector<unsigned char> bytes)
{
    return calculate(bytes.data(), bytes.size());
}

std::uint16_t Crc16::calculate(const unsigned char *bytes, std::size_t size)
{
    boost::crc_16_type crc;
    crc.process_bytes(bytes, size);
    return crc.checksum();
}
