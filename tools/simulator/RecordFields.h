#pragma once

#include "Accepted.h"
#include "UnitError.h"
#include "protocol/Field.h"

#include <array>
#include <string>
#include <vector>

// The unit's records in the fields of its commands, by the letters in the
// records' lists (UnitState): a member is one field, the elements of a list
// take consecutive letters, and a record inside a container has its own
// members' letters one level down. Members without a letter have no plain
// field. Received values are checked here as well; whatever is refused
// throws UnitError.
class RecordFields
{
public:
    using Fields = std::vector<Field>;

    // The first field with the descriptor; nullptr when there is none.
    static const Field *find(const Fields &fields, char descriptor);
    // The same, refused with error when there is none.
    static const Field &require(const Fields &fields, char descriptor, int error);
    // The subfields of a container. A container with a single subfield
    // arrives looking like a plain value ("G c10" is 'G' with the value
    // "c10"), so a plain value is read as that one subfield.
    static Fields children(const Field &field);
    static FieldLevel below(FieldLevel level) { return static_cast<FieldLevel>(level + 1); }

    // A decimal int, with an optional sign and nothing else.
    static int number(const Field &field);
    static int ranged(const Field &field, const Accepted &accepted);
    // Printable UTF-8: no byte below 0x20, no 0x7F.
    static std::string name(const Field &field);

    // Appends a field for every member of record that has a letter.
    template <typename Record>
    static void append(Fields &fields, FieldLevel level, const Record &record)
    {
        Record::members([&](const char *, auto member, char letter, const Accepted &) {
            if (letter != 0) {
                appendMember(fields, level, letter, record.*member);
            }
        });
    }

    static void appendMember(Fields &fields, FieldLevel level, char letter, int value);
    static void appendMember(Fields &fields, FieldLevel level, char letter, bool value);
    static void appendMember(Fields &fields, FieldLevel level, char letter,
                             const std::string &value);
    template <typename T, std::size_t N>
    static void appendMember(Fields &fields, FieldLevel level, char letter,
                             const std::array<T, N> &list)
    {
        for (std::size_t i = 0; i < N; ++i) {
            appendMember(fields, level, char(letter + i), list[i]);
        }
    }
    template <typename T>
    static void appendMember(Fields &fields, FieldLevel level, char letter,
                             const std::vector<T> &list)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            appendMember(fields, level, char(letter + i), list[i]);
        }
    }
    template <typename Record>
    static void appendMember(Fields &fields, FieldLevel level, char letter, const Record &record)
    {
        Field container(letter, level);
        append(container.subfields, below(level), record);
        fields.push_back(std::move(container));
    }

    // Stores a received field in the member of record that has its letter
    // and may be written; false when there is none.
    template <typename Record>
    static bool take(const Field &field, Record &record)
    {
        bool taken = false;
        Record::members([&](const char *, auto member, char letter, const Accepted &accepted) {
            if (!taken && letter != 0 && accepted.writable()) {
                taken = takeMember(field, letter, accepted, record.*member);
            }
        });
        return taken;
    }

    // A record inside a container: every member with a letter must be there.
    template <typename Record>
    static void takeAll(const Fields &parts, Record &record)
    {
        Record::members([&](const char *, auto member, char letter, const Accepted &accepted) {
            if (letter != 0 && accepted.writable()) {
                const Field &part = require(parts, letter, UnitError::MalformedField);
                takeMember(part, letter, accepted, record.*member);
            }
        });
    }

    static bool takeMember(const Field &field, char letter, const Accepted &accepted, int &member);
    static bool takeMember(const Field &field, char letter, const Accepted &accepted, bool &member);
    static bool takeMember(const Field &field, char letter, const Accepted &accepted,
                           std::string &member);
    template <typename T, std::size_t N>
    static bool takeMember(const Field &field, char letter, const Accepted &accepted,
                           std::array<T, N> &list)
    {
        const int index = field.descriptor - letter;
        if (index < 0 || index >= int(N)) {
            return false;
        }
        return takeMember(field, field.descriptor, accepted, list[std::size_t(index)]);
    }
    // A list of changing length comes as a whole, in a container of its own
    // shape (the control changes of a preset); no plain field sets it.
    template <typename T>
    static bool takeMember(const Field &, char, const Accepted &, std::vector<T> &)
    {
        return false;
    }
    template <typename Record>
    static bool takeMember(const Field &field, char letter, const Accepted &, Record &record)
    {
        if (field.descriptor != letter) {
            return false;
        }
        takeAll(children(field), record);
        return true;
    }
};
