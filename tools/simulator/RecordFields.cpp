/*
 * Converts between the unit's typed record members and protocol fields, and checks received values
 * on the way in. The templates in the header walk a record's member list and pick an overload by
 * member type; the plain overloads here do the work for int, bool and string. A takeMember()
 * overload returns false when the letter is not its own, so the walk goes on, but throws when the
 * letter fits and the value does not.
 */
#include "RecordFields.h"

namespace {

bool validUtf8(const std::string &text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t follow = 0;
        if (c < 0x80) {
            follow = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
        } else {
            return false;
        }
        // n - i counts the lead byte too. A 0xC3 as the last byte gives follow 1 against 1 byte
        // left and is refused before the loop below could read past the end.
        if (follow >= n - i) {
            return false;
        }
        for (std::size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += follow + 1;
    }
    return true;
}

} // namespace

const Field *RecordFields::find(const Fields &fields, char descriptor)
{
    for (const Field &field : fields) {
        if (field.descriptor == descriptor) {
            return &field;
        }
    }
    return nullptr;
}

const Field &RecordFields::require(const Fields &fields, char descriptor, int error)
{
    const Field *field = find(fields, descriptor);
    if (!field) {
        // refuse() throws, so the dereference below never sees a null pointer.
        UnitError::refuse(error);
    }
    return *field;
}

RecordFields::Fields RecordFields::children(const Field &field)
{
    if (!field.subfields.empty()) {
        return field.subfields;
    }
    // An empty value means a container without subfields, and level 2 has no level below it to
    // read the value at.
    if (field.value.empty() || field.level == LEVEL_2) {
        return {};
    }
    return {Field(below(field.level), field.value)};
}

int RecordFields::number(const Field &field)
{
    if (!field.subfields.empty()) {
        UnitError::refuse(UnitError::MalformedField);
    }
    const std::string &text = field.value;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A lone sign or an empty value is refused here. The limit of ten digits keeps the long long
    // from overflowing, and it counts leading zeros as well.
    if (i == text.size() || text.size() - i > 10) {
        UnitError::refuse(UnitError::NotANumber);
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            UnitError::refuse(UnitError::NotANumber);
        }
        value = value * 10 + (text[i] - '0');
    }
    value = negative ? -value : value;
    // Ten digits can still exceed an int: 2147483648 is refused here, while -2147483648 passes.
    if (value < -2147483648LL || value > 2147483647LL) {
        UnitError::refuse(UnitError::NotANumber);
    }
    return int(value);
}

int RecordFields::ranged(const Field &field, const Accepted &accepted)
{
    const int value = number(field);
    if (!accepted.accepts(value)) {
        UnitError::refuse(accepted.error);
    }
    return value;
}

std::string RecordFields::name(const Field &field)
{
    if (!field.subfields.empty()) {
        UnitError::refuse(UnitError::InvalidName);
    }
    // Reading the bytes as unsigned keeps those from 0x80 up out of the control range, leaving
    // them to the UTF-8 check. An empty name passes both.
    for (unsigned char c : field.value) {
        if (c < 0x20 || c == 0x7F) {
            UnitError::refuse(UnitError::InvalidName);
        }
    }
    if (!validUtf8(field.value)) {
        UnitError::refuse(UnitError::InvalidName);
    }
    return field.value;
}

void RecordFields::appendMember(Fields &fields, FieldLevel level, char letter, int value)
{
    fields.emplace_back(letter, value, level);
}

void RecordFields::appendMember(Fields &fields, FieldLevel level, char letter, bool value)
{
    fields.emplace_back(letter, int(value), level);
}

void RecordFields::appendMember(Fields &fields, FieldLevel level, char letter,
                                const std::string &value)
{
    fields.emplace_back(letter, value, level);
}

bool RecordFields::takeMember(const Field &field, char letter, const Accepted &accepted,
                              int &member)
{
    if (field.descriptor != letter) {
        return false;
    }
    member = ranged(field, accepted);
    return true;
}

bool RecordFields::takeMember(const Field &field, char letter, const Accepted &accepted,
                              bool &member)
{
    if (field.descriptor != letter) {
        return false;
    }
    // Of the numbers that accepted lets through, 1 becomes true and the others become false.
    member = ranged(field, accepted) == 1;
    return true;
}

bool RecordFields::takeMember(const Field &field, char letter, const Accepted &,
                              std::string &member)
{
    if (field.descriptor != letter) {
        return false;
    }
    // The accepted range is for numbers and goes unused here; name() alone decides about text.
    member = name(field);
    return true;
}
