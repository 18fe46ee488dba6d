#include "protocol/Frame.h"

#include "protocol/Converter.h"
#include "protocol/Crc16.h"

#include <stdexcept>

namespace {

std::string checksumOf(const std::string &covered)
{
    const std::uint16_t crc =
        Crc16::calculate(reinterpret_cast<const unsigned char *>(covered.data()), covered.size());
    return Converter::vectorToHexString(
        {static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc & 0xFF)});
}

} // namespace

const char Frame::startOfText = 0x02;
const char Frame::endOfText = 0x03;
const char Frame::endOfHeader = 0x1C;

unsigned long long Frame::getFrameID() const
{
    return header->frameID;
}

bool Frame::doesContain(char descriptor) const
{
    return data->doesContain(descriptor);
}

boost::optional<Field &> Frame::operator[](const char &descriptor)
{
    return data->getFieldByDescriptorOrNull(descriptor);
}

// The text under the checksum is rendered once for both.
std::string Frame::toString() const
{
    const std::string covered = header->toString() + endOfHeader + data->toString();
    return startOfText + covered + checksumOf(covered) + endOfText;
}

std::vector<unsigned char> Frame::toByteArray() const
{
    return Converter::stringToVector(toString());
}

std::string Frame::checksum() const
{
    return checksumOf(header->toString() + endOfHeader + data->toString());
}

std::string Frame::parseField() const
{
    return data->toString();
}

void Frame::setHeader(std::string frameText)
{
    const std::size_t end = headerEnd(frameText);
    // Drops STX and FS: with FS at index 5, the header is characters 1 to 4.
    header = std::make_shared<Header>(frameText.substr(1, end - 1));
}

std::size_t Frame::headerEnd(const std::string &frameText)
{
    // The FS must leave room for the four checksum digits and ETX after it;
    // the first byte is STX's slot and never ends a header.
    const std::size_t end = frameText.find(endOfHeader, 1);
    // FS at index 5 needs at least 11 characters in total.
    if (end == std::string::npos || end + 6 > frameText.size())
        throw new std::runtime_error("Incorrect frame");
    return end;
}
