#pragma once

#include "protocol/Frame.h"

#include <string>
#include <vector>

// A reply frame, built from one received frame, STX to ETX inclusive.
class SlaveFrame : public Frame
{
public:
    // Throws a pointer to a new std::runtime_error ("Incorrect Checksum" for a
    // short frame or a wrong checksum, "Incorrect frame" when the header has
    // no end), or boost::bad_lexical_cast for a malformed number in the header
    // or status. The caller owns a thrown pointer (see Errors.h).
    explicit SlaveFrame(std::vector<unsigned char> bytes);
    ~SlaveFrame() override = default;

    // The first and last bytes are not looked at; lowercase digits are accepted.
    bool isCheckSumFromParsedFrameCorrect(std::vector<unsigned char> bytes) const;
    void setHeader(std::string frameText) override;
    void setData(std::string frameText) override;
};
