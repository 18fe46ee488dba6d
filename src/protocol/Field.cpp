#include "protocol/Field.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

const std::map<FieldLevel, char> Field::separatorMap = {
    {LEVEL_0, 0x1D},
    {LEVEL_1, 0x1E},
    {LEVEL_2, 0x1F},
};

namespace {

// The separators by level, taken from the table once: they are looked up for
// every field of every reply.
char separatorOf(FieldLevel level)
{
    static const std::array<char, 3> separators = {Field::separatorMap.at(LEVEL_0),
                                                   Field::separatorMap.at(LEVEL_1),
                                                   Field::separatorMap.at(LEVEL_2)};
    return separators[std::size_t(level)];
}

} // namespace

Field::Field(FieldLevel level, std::string text)
    : Field(level, std::string_view(text), InPlace())
{
}

Field::Field(FieldLevel level, std::string_view text, InPlace)
    : descriptor(0)
    , level(level)
{
    if (text.empty())
        throw std::invalid_argument("empty field text");
    descriptor = text[0];
    if (carriesSubfields(text))
        addParsedSubfields(text.substr(1));
    else
        value.assign(text.data() + 1, text.size() - 1);
}

Field Field::parse(FieldLevel level, std::string_view text)
{
    return Field(level, text, InPlace());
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
    const char separator = separatorOf(childLevel());
    for (std::size_t i = 0; i < subfields.size(); ++i) {
        if (i > 0)
            text += separator;
        text += subfields[i].toString();
    }
    return text;
}

bool Field::hasSubfield(std::string text) const
{
    return carriesSubfields(text);
}

// The descriptor counts too: a text that starts with the separator is a
// container.
bool Field::carriesSubfields(std::string_view text) const
{
    if (level >= LEVEL_2)
        return false;
    return text.find(separatorOf(childLevel())) != std::string_view::npos;
}

void Field::addSubfieldFromParsedField(std::string text)
{
    checkInsertion(childLevel());
    addParsedSubfields(text);
}

// Every piece between separators, adjacent ones giving empty pieces that are
// dropped; the level was checked by the caller, so each piece goes straight in.
void Field::addParsedSubfields(std::string_view text)
{
    const char separator = separatorOf(childLevel());
    subfields.reserve(subfields.size() +
                      std::size_t(std::count(text.begin(), text.end(), separator)) + 1);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            subfields.push_back(Field(childLevel(), text.substr(start, end - start), InPlace()));
        start = end + 1;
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

// By hand, for it is read for nearly every field of every reply; it takes and
// refuses what the lexical-cast facility does, and fails the same way.
int Field::intValue() const
{
    const auto refused = [] { return boost::bad_lexical_cast(typeid(std::string), typeid(int)); };
    const bool hasSign = !value.empty() && (value[0] == '+' || value[0] == '-');
    const bool negative = hasSign && value[0] == '-';
    if (value.size() == (hasSign ? 1u : 0u))
        throw refused();
    long long magnitude = 0;
    for (std::size_t i = hasSign ? 1 : 0; i < value.size(); ++i) {
        const char digit = value[i];
        if (digit < '0' || digit > '9')
            throw refused();
        magnitude = magnitude * 10 + (digit - '0');
        if (magnitude > -static_cast<long long>(INT_MIN))
            throw refused();
    }
    if (!negative && magnitude > INT_MAX)
        throw refused();
    return static_cast<int>(negative ? -magnitude : magnitude);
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
