/*
 * Parses, builds and renders a tree of fields. Parsing is recursive: a constructor splits its text
 * at the separator of the next level, and each piece goes through insertSubField() into the same
 * constructor one level deeper, ending at level 2. Rendering walks the tree back, joining the
 * children with that same separator. Insertions go through checkInsertion(), which keeps each
 * child exactly one level below its parent.
 */
#include "protocol/Field.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <stdexcept>

const std::map<FieldLevel, char> Field::separatorMap = {
    {LEVEL_0, 0x1D},
    {LEVEL_1, 0x1E},
    {LEVEL_2, 0x1F},
};

Field::Field(FieldLevel level, std::string text)
    : descriptor(0)
    , level(level)
{
    if (text.empty())
        throw std::invalid_argument("empty field text");
    descriptor = text[0];
    // The level must already be set, as it selects the separator. At level 0, "AB1", RS, "C2"
    // gives descriptor A with subfields B1 and C2, while "AB1" alone gives the plain value "B1".
    if (hasSubfield(text))
        addSubfieldFromParsedField(text.substr(1));
    else
        value = text.substr(1);
}

Field::Field(char descriptor, std::string value, FieldLevel level)
    : descriptor(descriptor)
    , value(std::move(value))
    , level(level)
{
}

Field::Field(char descriptor, int value, FieldLevel level)
    : descriptor(descriptor)
    , level(level)
{
    insertIntValue(value);
}

Field::Field(char descriptor, FieldLevel level)
    : descriptor(descriptor)
    , level(level)
{
}

std::string Field::toString() const
{
    return descriptor + getValuePart();
}

std::string Field::getValuePart() const
{
    // Once there are subfields, a value set earlier is no longer rendered.
    return subfields.empty() ? value : parseSubField();
}

std::string Field::parseSubField() const
{
    std::string text;
    if (subfields.empty())
        return text;
    const char separator = separatorMap.at(childLevel());
    for (std::size_t i = 0; i < subfields.size(); ++i) {
        if (i > 0)
            text += separator;
        text += subfields[i].toString();
    }
    return text;
}

bool Field::hasSubfield(std::string text) const
{
    // Level 2 has no deeper separator to look up, so its text stays a plain value.
    if (level >= LEVEL_2)
        return false;
    return text.find(separatorMap.at(childLevel())) != std::string::npos;
}

void Field::addSubfieldFromParsedField(std::string text)
{
    checkInsertion(childLevel());
    std::vector<std::string> pieces;
    const char separator = separatorMap.at(childLevel());
    boost::split(pieces, text, boost::is_any_of(std::string(1, separator)));
    for (const std::string &piece : pieces) {
        // Adjacent or trailing separators yield empty pieces, which the constructor would reject
        // with an exception. "B1", RS, RS, "C2" gives two subfields.
        if (!piece.empty())
            insertSubField(piece);
    }
}

void Field::insertSubField(Field field)
{
    checkInsertion(field.level);
    subfields.push_back(std::move(field));
}

void Field::insertSubField(std::string text)
{
    // Checked before the child is built, so a field too deep is reported as such and not as a
    // parsing error of the text.
    checkInsertion(childLevel());
    insertSubField(Field(childLevel(), std::move(text)));
}

void Field::insertSubField(char descriptor)
{
    checkInsertion(childLevel());
    insertSubField(Field(descriptor, childLevel()));
}

void Field::insertSubField(char descriptor, std::string value)
{
    checkInsertion(childLevel());
    insertSubField(Field(descriptor, std::move(value), childLevel()));
}

void Field::insertSubField(char descriptor, int value)
{
    checkInsertion(childLevel());
    insertSubField(Field(descriptor, value, childLevel()));
}

void Field::insertIntValue(int v)
{
    value = boost::lexical_cast<std::string>(v);
}

int Field::intValue() const
{
    // A container has an empty value, so this throws for it as well.
    return boost::lexical_cast<int>(value);
}

bool Field::doesContain(char descriptor) const
{
    for (const Field &subfield : subfields) {
        if (subfield.descriptor == descriptor)
            return true;
    }
    return false;
}

boost::optional<Field &> Field::operator[](const char &descriptor)
{
    for (Field &subfield : subfields) {
        // Refers to an element of the vector; a later insertion may invalidate it.
        if (subfield.descriptor == descriptor)
            return subfield;
    }
    return boost::none;
}

void Field::checkInsertion(FieldLevel newLevel) const
{
    if (level >= LEVEL_2)
        throw std::invalid_argument("za glebokie pole");
    if (newLevel != childLevel())
        throw std::invalid_argument("Niepoprawny poziom pola");
}

// Only meaningful below the deepest level; callers check that first.
FieldLevel Field::childLevel() const
{
    return static_cast<FieldLevel>(level + 1);
}
