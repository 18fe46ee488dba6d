#include "protocol/SlaveData.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <string_view>

SlaveData::SlaveData(std::string dataText)
{
    setDescriptorAndFields(std::move(dataText));
}

// The pieces between GS are parsed where they lie in the text; adjacent
// separators give empty pieces, which are skipped.
void SlaveData::setDescriptorAndFields(std::string dataText)
{
    const std::string_view text(dataText);
    const char separator = Field::separatorMap.at(LEVEL_0);
    std::size_t end = std::min(text.find(separator), text.size());
    // An empty status piece reads as 0; anything else must be a number.
    if (end > 0)
        descriptor = boost::lexical_cast<int>(text.data(), end);
    fields.reserve(fields.size() + std::size_t(std::count(text.begin(), text.end(), separator)));
    while (end < text.size()) {
        const std::size_t start = end + 1;
        end = std::min(text.find(separator, start), text.size());
        if (end > start)
            insertField(Field::parse(LEVEL_0, text.substr(start, end - start)));
    }
}

std::string SlaveData::toString() const
{
    std::string text =
        descriptor == 0 ? std::string() : boost::lexical_cast<std::string>(descriptor);
    return text + parseSubListWithFirstSeparator();
}
