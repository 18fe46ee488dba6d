/*
 * Keeps the level-0 fields of a data block in insertion order, finds them by descriptor and
 * renders them. Duplicate descriptors are accepted; a lookup stops at the first one.
 */
#include "protocol/Data.h"

#include "protocol/MasterFrame.h"

#include <stdexcept>

std::shared_ptr<Frame> Data::lastSendFrame = std::make_shared<MasterFrame>();

Data::~Data() = default;

void Data::insertField(Field field)
{
    if (field.level != LEVEL_0)
        throw std::invalid_argument("incorrect field level");
    fields.push_back(std::move(field));
}

bool Data::doesContain(char descriptor) const
{
    for (const Field &field : fields) {
        if (field.descriptor == descriptor)
            return true;
    }
    return false;
}

boost::optional<Field &> Data::getFieldByDescriptorOrNull(char descriptor)
{
    for (Field &field : fields) {
        // The reference points into the vector, so inserting another field may leave it dangling.
        // Finish using it first.
        if (field.descriptor == descriptor)
            return field;
    }
    return boost::none;
}

std::string Data::parseSubListWithFirstSeparator() const
{
    const char separator = Field::separatorMap.at(LEVEL_0);
    std::string text;
    for (const Field &field : fields) {
        text += separator;
        text += field.toString();
    }
    return text;
}
