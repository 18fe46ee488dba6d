#pragma once

#include "protocol/Data.h"

#include <string>

// Data block of a reply: the status (0 for a normal reply, otherwise the
// device's error number), then fields.
class SlaveData : public Data
{
public:
    // Throws boost::bad_lexical_cast when the status is not a decimal integer.
    explicit SlaveData(std::string dataText = std::string());
    ~SlaveData() override = default;

    void setDescriptorAndFields(std::string dataText);
    // A status of 0 is not rendered.
    std::string toString() const override;

    int descriptor = 0;
};
