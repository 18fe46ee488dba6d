#pragma once

#include "protocol/Field.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <vector>

class Frame;

// The data block of a frame: a leading descriptor (command name or reply
// status, rendered by the derived classes) followed by level-0 fields.
class Data
{
public:
    // The empty command frame created at start-up. Its only purpose is to
    // take frame ID 0, so the first real command carries ID 1.
    static std::shared_ptr<Frame> lastSendFrame;

    virtual ~Data();

    // Throws std::invalid_argument "incorrect field level" for a subfield.
    void insertField(Field field);
    bool doesContain(char descriptor) const;
    // The first level-0 field with the descriptor, stored inside this block.
    boost::optional<Field &> getFieldByDescriptorOrNull(char descriptor);
    // Every field, each introduced by GS; empty when there are none.
    std::string parseSubListWithFirstSeparator() const;
    virtual std::string toString() const = 0;

    std::vector<Field> fields;
};
