/*
 * Turns the fields of a write command into the set of names of what the command changes. The
 * command's descriptor picks the way: some records are matched through their own members() table,
 * while presets, switch outputs and firmware uploads have a hand-written mapping from field
 * letters to names. The results go into a std::set, so several fields of one group leave a single
 * entry, in sorted order rather than the order sent.
 */
#include "FieldGroups.h"

#include "RecordFields.h"
#include "UnitState.h"

#include <array>
#include <type_traits>
#include <utility>

namespace {

using D = UnitDimensions;
using Groups = std::set<std::string>;

// The group of a field for a member, chosen by the member's type (the pointer
// is no more than its tag); empty when the field does not carry the member.
// A plain member or a record is a group, and a list of records travels whole.
template <typename T>
std::string group(char descriptor, char letter, const char *name, const T *)
{
    return descriptor == letter ? name : "";
}

template <typename Record, std::size_t N>
std::string group(char descriptor, char letter, const char *name, const std::array<Record, N> *)
{
    // Each of the N records has its own letter but gives the same name: with letter 'C' and N of
    // 3, the fields C, D and E all report the one list.
    return descriptor >= letter && descriptor < char(letter + N) ? name : "";
}

// A list of values takes one letter per value, and each is written alone.
template <std::size_t N>
std::string group(char descriptor, char letter, const char *name, const std::array<int, N> *)
{
    // With letter 'A', field C has index 2 and gives name/2. A letter before the first makes the
    // index negative, hence the signed int.
    const int index = descriptor - letter;
    return index >= 0 && index < int(N) ? std::string(name) + "/" + std::to_string(index) : "";
}

// A list of changing length has no plain field of its own.
template <typename T>
std::string group(char, char, const char *, const std::vector<T> *)
{
    return "";
}

template <typename Record>
void recordGroups(const std::vector<Field> &fields, const std::string &addressing, Groups &groups)
{
    for (const Field &field : fields) {
        // An addressing field picks the record and changes nothing in it, so it must not be
        // matched against the members' letters.
        if (addressing.find(field.descriptor) != std::string::npos) {
            continue;
        }
        Record::members([&](const char *name, auto member, char letter, const Accepted &accepted) {
            // An Accepted whose error is 0, as from readOnly() or count(), is not writable and so
            // adds no group.
            if (letter != 0 && accepted.writable()) {
                using Member = std::remove_reference_t<decltype(std::declval<Record &>().*member)>;
                // The null pointer is never read. Its static type selects the overload of group(),
                // where the array forms win over the plain pointer because they are more
                // specialised.
                std::string found =
                    group(field.descriptor, letter, name, static_cast<const Member *>(nullptr));
                if (!found.empty()) {
                    groups.insert(std::move(found));
                }
            }
        });
    }
}

// The preset's MIDI block may hold several groups in one container.
void midiGroups(const Field &midi, Groups &groups)
{
    const std::vector<Field> parts = RecordFields::children(midi);
    // A block without child fields still counts as a write of the control changes.
    if (parts.empty()) {
        groups.insert("controlChanges");
    }
    for (const Field &part : parts) {
        const char d = part.descriptor;
        if (d >= 'A' && d < char('A' + D::controlChangesPerPreset)) {
            groups.insert("controlChanges");
        } else if (d >= 'a' && d < char('a' + D::midiDevices)) {
            // Unlike the control changes, each device is a group of its own: part 'c' gives
            // programChangeNumbers/2.
            groups.insert("programChangeNumbers/" + std::to_string(d - 'a'));
        } else if (d == 'n') {
            groups.insert("expressionPedal");
        }
    }
}

// Gets no addressing letters, so a field counts only if its letter has a case here.
void presetGroups(const std::vector<Field> &fields, Groups &groups)
{
    for (const Field &field : fields) {
        switch (field.descriptor) {
        case 'C':
            groups.insert("name");
            break;
        case 'E':
            groups.insert("loops");
            break;
        case 'F':
            groups.insert("switches");
            break;
        case 'G':
            midiGroups(field, groups);
            break;
        default:
            break;
        }
    }
}

void switchOutGroups(const std::vector<Field> &fields, Groups &groups)
{
    // Stays null: it only tells group() the type, whose size bounds the letters that count as
    // outputs.
    const std::array<int, D::switchOutputs> *outputs = nullptr;
    for (const Field &field : fields) {
        std::string found = group(field.descriptor, 'A', "switchOut", outputs);
        if (!found.empty()) {
            groups.insert(std::move(found));
        }
    }
}

void firmwareGroups(const std::vector<Field> &fields, Groups &groups)
{
    for (const Field &field : fields) {
        if (field.descriptor == 'A' || field.descriptor == 'B') {
            groups.insert("chunk");
        } else if (field.descriptor == 'C') {
            groups.insert("allDataSent");
        } else if (field.descriptor == 'D') {
            groups.insert("restart");
        }
    }
}

} // namespace

std::set<std::string> FieldGroups::of(const std::string &descriptor, const std::string &addressing,
                                      const std::vector<Field> &fields)
{
    Groups groups;
    if (descriptor == "WBB") {
        recordGroups<UnitState::Bank>(fields, addressing, groups);
    } else if (descriptor == "WBP") {
        presetGroups(fields, groups);
    } else if (descriptor == "WMD") {
        recordGroups<UnitState::MidiDevice>(fields, addressing, groups);
    } else if (descriptor == "WMI") {
        recordGroups<UnitState::MidiIn>(fields, addressing, groups);
    } else if (descriptor == "WEP") {
        recordGroups<UnitState::ExpressionPedal>(fields, addressing, groups);
    } else if (descriptor == "WSO") {
        switchOutGroups(fields, groups);
    } else if (descriptor == "WOS") {
        recordGroups<UnitState::Settings>(fields, addressing, groups);
    } else if (descriptor == "WFD") {
        firmwareGroups(fields, groups);
    }
    return groups;
}
