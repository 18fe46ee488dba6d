#pragma once

#include "protocol/Data.h"
#include "protocol/Field.h"
#include "protocol/Header.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <vector>

// A frame: STX, header, FS, data block, four hexadecimal CRC digits, ETX.
// Copies share the header and data block, so a field added through one copy
// is part of every copy's rendering.
class Frame
{
public:
    virtual ~Frame() = default;

    unsigned long long getFrameID() const;
    bool doesContain(char descriptor) const;
    // The first level-0 field with the descriptor, stored in the shared block.
    boost::optional<Field &> operator[](const char &descriptor);
    std::string toString() const;
    std::vector<unsigned char> toByteArray() const;
    // Four uppercase digits of the CRC over the current header, FS and data.
    std::string checksum() const;
    std::string parseField() const;

    virtual void setData(std::string frameText) = 0;
    // The header becomes the one parsed from between STX and the first FS.
    virtual void setHeader(std::string frameText);

    std::shared_ptr<Data> data;
    std::shared_ptr<Header> header;

protected:
    static const char startOfText;
    static const char endOfText;
    static const char endOfHeader;

    // Offset of the FS that ends the header of a received frame text. Throws a
    // pointer to a new std::runtime_error, "Incorrect frame", when there is no
    // FS between the first byte and the checksum digits.
    static std::size_t headerEnd(const std::string &frameText);
};
