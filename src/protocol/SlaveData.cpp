/*
 * Splits a reply's data text at the level-0 separator into a status number and fields, and renders
 * them back to text.
 */
#include "protocol/SlaveData.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <vector>

SlaveData::SlaveData(std::string dataText)
{
    setDescriptorAndFields(std::move(dataText));
}

// Nothing is cleared first: an empty status piece leaves the descriptor as it was, and new fields
// go in beside those already inserted.
void SlaveData::setDescriptorAndFields(std::string dataText)
{
    std::vector<std::string> pieces;
    const char separator = Field::separatorMap.at(LEVEL_0);
    boost::split(pieces, dataText, boost::is_any_of(std::string(1, separator)));
    // An empty status piece reads as 0; anything else must be a number.
    if (!pieces.empty() && !pieces[0].empty())
        descriptor = boost::lexical_cast<int>(pieces[0]);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // Doubled or trailing separators produce empty pieces, which add no field.
        if (!pieces[i].empty())
            insertField(Field(LEVEL_0, pieces[i]));
    }
}

std::string SlaveData::toString() const
{
    std::string text =
        descriptor == 0 ? std::string() : boost::lexical_cast<std::string>(descriptor);
    return text + parseSubListWithFirstSeparator();
}
