#pragma once

#include "protocol/FieldLevel.h"

#include <boost/optional.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// One field of a data block: a descriptor character followed either by a text
// value or by subfields one level deeper. Each level has its own separator, so
// a whole tree renders to flat text without lengths or escaping.
class Field
{
public:
    // Separator placed between fields of a level: GS, RS and US.
    static const std::map<FieldLevel, char> separatorMap;

    // Parses a field text of the given level; separators of the next level
    // split it into subfields. Throws std::invalid_argument on an empty text.
    Field(FieldLevel level, std::string text);
    Field(char descriptor, std::string value, FieldLevel level);
    Field(char descriptor, int value, FieldLevel level);
    // An empty container to which subfields are added.
    Field(char descriptor, FieldLevel level);
    // The virtual destructor would otherwise suppress moving: every field
    // handed to a list or returned by value would copy its whole subtree.
    Field(const Field &) = default;
    Field(Field &&) noexcept = default;
    Field &operator=(const Field &) = default;
    Field &operator=(Field &&) noexcept = default;
    virtual ~Field() = default;

    // The same as Field(level, std::string(text)), for a piece of a larger
    // text (a reply's data block) that is parsed where it lies.
    static Field parse(FieldLevel level, std::string_view text);

    std::string toString() const;
    // The value, or the rendered subfields when there are any. A container
    // with a single subfield renders exactly like a plain value.
    std::string getValuePart() const;
    std::string parseSubField() const;
    bool hasSubfield(std::string text) const;
    void addSubfieldFromParsedField(std::string text);

    // Every form throws std::invalid_argument: "za glebokie pole" when this
    // field is of the deepest level, "Niepoprawny poziom pola" when the new
    // field is not exactly one level deeper.
    void insertSubField(Field field);
    void insertSubField(std::string text);
    void insertSubField(char descriptor);
    void insertSubField(char descriptor, std::string value);
    void insertSubField(char descriptor, int value);

    void insertIntValue(int v);
    // Throws boost::bad_lexical_cast unless the value is a decimal 32-bit integer.
    int intValue() const;

    bool doesContain(char descriptor) const;
    // The first direct subfield with the descriptor, stored inside this field.
    boost::optional<Field &> operator[](const char &descriptor);

    std::vector<Field> subfields;
    char descriptor;
    std::string value;
    FieldLevel level;

private:
    struct InPlace
    {
    };
    Field(FieldLevel level, std::string_view text, InPlace);
    bool carriesSubfields(std::string_view text) const;
    void addParsedSubfields(std::string_view text);
    void checkInsertion(FieldLevel childLevel) const;
    FieldLevel childLevel() const;
};
