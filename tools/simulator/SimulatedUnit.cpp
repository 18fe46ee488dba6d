/*
 * Keeps the state of one simulated unit in memory and turns each received command into a reply
 * frame. handle() settles the status first, then finds the command in the catalogue and runs its
 * entry on the parsed fields; replyFrame() puts the result into a checksummed frame. Writes change
 * a copy and hand it to store(), which replaces the original and raises a flag in the shared
 * changes member only when the two differ. takeChanges() hands these flags over and clears them,
 * so a caller can save just the parts that were touched. Refusals travel as UnitError exceptions
 * from the helpers up to handle(), which makes them the reply's status.
 */
#include "SimulatedUnit.h"

#include "FieldGroups.h"
#include "FrameChecksum.h"
#include "RecordFields.h"
#include "UnitError.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using D = UnitDimensions;
using Fields = std::vector<Field>;

const char STX = 0x02;
const char ETX = 0x03;
const char endOfHeader = 0x1C;
// Written before every field of a reply, the first included, so it also ends the status.
const char fieldSeparator = 0x1D;

// What the preset's containers and the switch outputs accept; the members of
// the other groups say it in their records' lists.
const Accepted loopState = Accepted::setting(1, 4);
// 255 stands for no program change: readPreset leaves it out of the reply.
const Accepted programChange = Accepted::range(1, 128, 255);
const Accepted switchOutput = Accepted::setting(1, 3);

// The result is used as an index into the banks without an offset, unlike a device address.
int bankAddress(const Fields &fields)
{
    return RecordFields::ranged(RecordFields::require(fields, 'A', UnitError::MissingAddress),
                                Accepted::bank());
}

int presetAddress(const Fields &fields)
{
    return RecordFields::ranged(RecordFields::require(fields, 'B', UnitError::MissingAddress),
                                Accepted::preset());
}

// Device numbers start at 1, so callers subtract 1 to index the list: device 1 is element 0.
int deviceAddress(const Fields &fields)
{
    return RecordFields::ranged(RecordFields::require(fields, 'A', UnitError::MissingAddress),
                                Accepted::midiDevice());
}

// A required subfield of a container.
int part(const Fields &parts, char letter, const Accepted &accepted)
{
    // A missing subfield counts as a malformed container here, not as a missing address.
    return RecordFields::ranged(RecordFields::require(parts, letter, UnitError::MalformedField),
                                accepted);
}

// The record's fields after its address, which the unit echoes.
template <typename Record>
Fields addressedFields(std::initializer_list<Field> address, const Record &record)
{
    // The address comes first and the record's own fields follow in the order of its member list.
    Fields fields(address);
    RecordFields::append(fields, LEVEL_0, record);
    return fields;
}

// The preset's containers: the loops and the switches must all be there,
// buffer loop first.
void takeLoops(const Fields &loops, UnitState::Preset &preset)
{
    preset.bufferLoop = part(loops, 'A', loopState);
    for (int i = 0; i < D::loops; ++i) {
        // 'A' is taken by the buffer loop, so loop 0 is 'B' and loop 2 is 'D'. A refusal halfway
        // leaves the preset partly changed, which is why the caller passes a copy.
        preset.loops[std::size_t(i)] = part(loops, char('B' + i), loopState);
    }
}

void takeSwitches(const Fields &switches, UnitState::Preset &preset)
{
    for (int i = 0; i < D::switches; ++i) {
        preset.switches[std::size_t(i)] = part(switches, char('A' + i), loopState);
    }
}

// The control changes travel as a whole list; a block without any of their
// letters leaves the list alone, unless it is empty, which is the empty list.
// Program changes and the pedal are set one by one.
void takeMidiBlock(const Fields &midi, UnitState::Preset &preset)
{
    bool listSent = midi.empty();
    std::vector<UnitState::ControlChange> changes;
    for (int j = 0; j < D::controlChangesPerPreset; ++j) {
        const Field *entry = RecordFields::find(midi, char('A' + j));
        if (!entry) {
            continue;
        }
        // Set before the test for fillers, so a block whose entries all have value 255 still
        // replaces the list, with an empty one.
        listSent = true;
        const Fields parts = RecordFields::children(*entry);
        // All three parts are required before the value is looked at; a filler that lacks one is
        // refused like any other entry.
        const Field &device = RecordFields::require(parts, 'A', UnitError::MalformedField);
        const Field &slot = RecordFields::require(parts, 'B', UnitError::MalformedField);
        UnitState::ControlChange change;
        RecordFields::take(RecordFields::require(parts, 'C', UnitError::MalformedField), change);
        // Value 255 means no control change: the entry is dropped whatever it
        // addresses, as the editor's fillers are.
        if (change.value == 255) {
            // The results are not needed: the calls refuse a filler whose address is not a decimal
            // number. Its range is left unchecked.
            RecordFields::number(device);
            RecordFields::number(slot);
            continue;
        }
        // Reads every part again, 'C' included, this time checking the address against its
        // accepted range as well.
        RecordFields::takeAll(parts, change);
        // Dropped entries leave no gap. With 'A' and 'C' in use and a filler in 'B', the list gets
        // two elements, and readPreset sends them back as 'A' and 'B'.
        changes.push_back(change);
    }
    if (listSent) {
        preset.controlChanges = std::move(changes);
    }
    // Lower-case letters belong to the devices from 'a' on, and a letter that is absent keeps the
    // stored number. The pedal's 'n' is 'a' + 13, so more than 13 devices would collide with it.
    for (int i = 0; i < D::midiDevices; ++i) {
        if (const Field *program = RecordFields::find(midi, char('a' + i))) {
            preset.programChangeNumbers[std::size_t(i)] =
                RecordFields::ranged(*program, programChange);
        }
    }
    if (const Field *pedal = RecordFields::find(midi, 'n')) {
        RecordFields::takeAll(RecordFields::children(*pedal), preset.expressionPedal);
    }
}

// Builds the text of a field recursively, joining subfields with the separator of the level below.
// A single subfield gets that separator in front of it, because "Gc10" alone would read as the
// plain value "c10" of 'G'. With two or more, the first follows the descriptor directly and the
// separators between them show the container.
std::string render(const Field &field)
{
    if (field.subfields.empty()) {
        return field.toString();
    }
    const char separator = Field::separatorMap.at(RecordFields::below(field.level));
    std::string text(1, field.descriptor);
    if (field.subfields.size() == 1) {
        text += separator;
    }
    for (std::size_t i = 0; i < field.subfields.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += render(field.subfields[i]);
    }
    return text;
}

} // namespace

SimulatedUnit::SimulatedUnit()
    : unitState(UnitState::initial())
{
}

SimulatedUnit::SimulatedUnit(UnitState state)
    : unitState(std::move(state))
{
}

// A write of a whole group works on a copy, which only replaces the group
// when every field passed. Letters a group does not know are ignored, as are
// those of read-only members.
template <typename Record>
std::vector<Field> SimulatedUnit::writeGroup(Record &group, const Fields &fields, bool &changed)
{
    // Fields are applied in order, so a repeated letter ends with its last value. An exception
    // from take() leaves before store(), and the group stays as it was.
    Record copy = group;
    for (const Field &field : fields) {
        RecordFields::take(field, copy);
    }
    store(group, std::move(copy), changed);
    // A successful write has no fields to report: its reply carries only the frame ID and status
    // 0.
    return {};
}

template <typename T>
void SimulatedUnit::store(T &target, T copy, bool &changed)
{
    // Most writes of a restore store what the unit already holds; only a real
    // change is worth saving for.
    if (!UnitState::same(target, copy)) {
        // The flag is only ever raised here, never lowered, so changes from several commands add
        // up until takeChanges().
        target = std::move(copy);
        changed = true;
    }
}

const SimulatedUnit::Command *SimulatedUnit::lookUp(const std::string &descriptor)
{
    using U = SimulatedUnit;
    // Each entry has the descriptor, the letters of the fields that address the target, and the
    // function to run. The table is static, so the pointer returned stays valid after the call.
    // The functions may throw, since handle() runs them inside its try block.
    static const Command catalogue[] = {
        {"RDI", "",
         [](U &u, const Fields &) { return addressedFields({}, u.unitState.deviceInfo); }},
        {"RBB", "A",
         [](U &u, const Fields &f) {
             const int b = bankAddress(f);
             return addressedFields({Field('A', b, LEVEL_0)}, u.unitState.banks[std::size_t(b)]);
         }},
        {"RBP", "AB", [](U &u, const Fields &f) { return u.readPreset(f); }},
        {"RMD", "A",
         [](U &u, const Fields &f) {
             // The reply echoes the number as received; only the index is shifted by one.
             const int d = deviceAddress(f);
             return addressedFields({Field('A', d, LEVEL_0)},
                                    u.unitState.midiDevices[std::size_t(d - 1)]);
         }},
        {"RMI", "", [](U &u, const Fields &) { return addressedFields({}, u.unitState.midiIn); }},
        {"REP", "",
         [](U &u, const Fields &) { return addressedFields({}, u.unitState.expressionPedal); }},
        {"RSO", "",
         [](U &u, const Fields &) {
             Fields fields;
             // The outputs are a bare array without a member list, so they are appended directly,
             // one letter each from 'A' on.
             RecordFields::appendMember(fields, LEVEL_0, 'A', u.unitState.switchOut);
             return fields;
         }},
        {"ROS", "", [](U &u, const Fields &) { return addressedFields({}, u.unitState.settings); }},
        {"RET", "A", [](U &u, const Fields &f) { return u.readErrorText(f); }},
        {"WBB", "A",
         [](U &u, const Fields &f) {
             const std::size_t b = std::size_t(bankAddress(f));
             return u.writeGroup(u.unitState.banks[b], f, u.changes.banks[b]);
         }},
        {"WBP", "AB", [](U &u, const Fields &f) { return u.writePreset(f); }},
        {"WMD", "A",
         [](U &u, const Fields &f) {
             const std::size_t i = std::size_t(deviceAddress(f) - 1);
             return u.writeGroup(u.unitState.midiDevices[i], f, u.changes.midiDevices[i]);
         }},
        {"WMI", "",
         [](U &u, const Fields &f) {
             // The groups that exist only once share the flag for others, while banks and devices
             // have one each.
             return u.writeGroup(u.unitState.midiIn, f, u.changes.others);
         }},
        {"WEP", "",
         [](U &u, const Fields &f) {
             return u.writeGroup(u.unitState.expressionPedal, f, u.changes.others);
         }},
        {"WSO", "", [](U &u, const Fields &f) { return u.writeSwitchOut(f); }},
        {"WOS", "",
         [](U &u, const Fields &f) {
             return u.writeGroup(u.unitState.settings, f, u.changes.others);
         }},
        {"WFD", "A", [](U &u, const Fields &f) { return u.writeFirmware(f); }},
    };
    for (const Command &command : catalogue) {
        if (descriptor == command.descriptor) {
            return &command;
        }
    }
    return nullptr;
}

std::string SimulatedUnit::addressing(const std::string &descriptor)
{
    const Command *command = lookUp(descriptor);
    return command ? command->addressing : "";
}

void SimulatedUnit::injectError(CommandMatcher matcher, int number, std::string text)
{
    // Errors are tried in the order they were added, and the first match decides. Texts are kept
    // by number alone, so injecting a number again replaces its text for the earlier entries too.
    injected.push_back({std::move(matcher), number});
    injectedTexts[number] = std::move(text);
}

void SimulatedUnit::replaceState(UnitState next)
{
    // Banks and devices are compared one by one, so only those that really differ are flagged.
    for (std::size_t b = 0; b < unitState.banks.size(); ++b) {
        store(unitState.banks[b], std::move(next.banks[b]), changes.banks[b]);
    }
    for (std::size_t i = 0; i < unitState.midiDevices.size(); ++i) {
        store(unitState.midiDevices[i], std::move(next.midiDevices[i]), changes.midiDevices[i]);
    }
    // What is left lives on the few shared lines of the state file.
    next.banks = unitState.banks;
    // Both lists are put back because store() was given their elements by move. As they now equal
    // the unit's own, the comparison below sees only the remaining members and flags others for
    // those alone.
    next.midiDevices = unitState.midiDevices;
    store(unitState, std::move(next), changes.others);
}

StateChanges SimulatedUnit::takeChanges()
{
    // Reads and clears the flags in one step. A second call straight away reports nothing, so a
    // caller must keep the result until it has been saved.
    return std::exchange(changes, StateChanges());
}

std::string SimulatedUnit::replyFrame(unsigned long long frameID, int status, const Fields &fields)
{
    // The checksum covers everything between STX and itself. For frame 7 with status 0 and no
    // fields that is "7", the end of header and "0".
    std::string covered = std::to_string(frameID);
    covered += endOfHeader;
    covered += std::to_string(status);
    for (const Field &field : fields) {
        covered += fieldSeparator;
        covered += render(field);
    }
    std::string frame;
    frame.reserve(covered.size() + 6);
    frame += STX;
    frame += covered;
    frame += FrameChecksum::hex(covered);
    frame += ETX;
    return frame;
}

std::string SimulatedUnit::handle(const ReceivedCommand &command)
{
    // A frame whose header cannot be read is answered under frame ID 0.
    const unsigned long long frameID = command.wellFormed ? command.frameID : 0;
    Fields reply;
    // Zero means success. The status is a member, so it still holds this frame's outcome after the
    // call.
    status = 0;
    if (!command.checksumCorrect) {
        status = UnitError::IncorrectChecksum;
    } else if (!command.wellFormed) {
        status = UnitError::MalformedFrame;
    }
    // Injected errors come after the frame's own faults but before the command is looked up. They
    // can thus answer unknown commands, and a write they match is never carried out.
    for (const Injected &error : injected) {
        if (status == 0 && error.matcher.matches(command)) {
            status = error.number;
        }
    }
    if (status == 0) {
        try {
            Fields fields;
            fields.reserve(command.fieldTexts.size());
            for (const std::string &text : command.fieldTexts) {
                // Parsed before the lookup: a text that fails here is reported as a malformed
                // field even when the descriptor is unknown.
                fields.emplace_back(LEVEL_0, text);
            }
            const Command *known = lookUp(command.descriptor);
            if (!known) {
                UnitError::refuse(UnitError::UnknownCommand);
            }
            // Checked before the command runs, so a refused write has stored nothing.
            if (oneGroupPerWrite &&
                FieldGroups::of(command.descriptor, known->addressing, fields).size() > 1) {
                UnitError::refuse(UnitError::SeveralGroups);
            }
            reply = known->run(*this, fields);
        } catch (const UnitError &refused) {
            // The refusal's own number becomes the status; other standard exceptions, such as one
            // thrown while parsing, all become MalformedField below.
            status = refused.number;
        } catch (const std::exception &) {
            status = UnitError::MalformedField;
        }
    }
    return replyFrame(frameID, status, status == 0 ? reply : Fields());
}

Fields SimulatedUnit::readPreset(const Fields &fields) const
{
    const int b = bankAddress(fields);
    const int p = presetAddress(fields);
    const UnitState::Preset &preset = unitState.banks[std::size_t(b)].presets[std::size_t(p)];
    Fields reply = addressedFields({Field('A', b, LEVEL_0), Field('B', p, LEVEL_0)}, preset);

    Field loops('E', LEVEL_0);
    RecordFields::appendMember(loops.subfields, LEVEL_1, 'A', preset.bufferLoop);
    // The loops take consecutive letters from 'B', the same layout takeLoops reads.
    RecordFields::appendMember(loops.subfields, LEVEL_1, 'B', preset.loops);
    reply.push_back(loops);
    Field switches('F', LEVEL_0);
    RecordFields::appendMember(switches.subfields, LEVEL_1, 'A', preset.switches);
    reply.push_back(switches);

    // Every part of the MIDI block is optional: program changes that are
    // none and the default pedal assignment are left out, as the editor
    // fills them in by itself.
    Field midi('G', LEVEL_0);
    // The list can grow to any length, but takeMidiBlock looks for only this many letters, so
    // surplus entries are not sent.
    const std::size_t changes =
        std::min(preset.controlChanges.size(), std::size_t(D::controlChangesPerPreset));
    for (std::size_t j = 0; j < changes; ++j) {
        RecordFields::appendMember(midi.subfields, LEVEL_1, char('A' + j),
                                   preset.controlChanges[j]);
    }
    for (int i = 0; i < D::midiDevices; ++i) {
        const int program = preset.programChangeNumbers[std::size_t(i)];
        if (program != 255) {
            midi.insertSubField(char('a' + i), program);
        }
    }
    if (!UnitState::same(preset.expressionPedal, UnitState::PresetExpressionPedal())) {
        RecordFields::appendMember(midi.subfields, LEVEL_1, 'n', preset.expressionPedal);
    }
    // With no control changes, no programs and the default pedal, the whole block is left out
    // rather than sent empty.
    if (!midi.subfields.empty()) {
        reply.push_back(midi);
    }
    return reply;
}

Fields SimulatedUnit::readErrorText(const Fields &fields) const
{
    const int error =
        RecordFields::number(RecordFields::require(fields, 'A', UnitError::MissingAddress));
    auto text = injectedTexts.find(error);
    // An injected text takes precedence over the built-in one for the same number. The number
    // itself is not limited to a range, as any unknown one gets the fallback below.
    std::string description = text != injectedTexts.end() ? text->second : UnitError::text(error);
    if (description.empty()) {
        description = "UNKNOWN ERROR NUMBER";
    }
    return {Field('A', error, LEVEL_0), Field('B', description, LEVEL_0)};
}

Fields SimulatedUnit::writeSwitchOut(const Fields &fields)
{
    // A command without any output letter is accepted and changes nothing.
    std::array<int, D::switchOutputs> outputs = unitState.switchOut;
    for (const Field &field : fields) {
        // The letter picks the element: 'B' sets outputs[1]. Letters beyond the last output are
        // ignored, and a refused value leaves the unit's own array untouched.
        RecordFields::takeMember(field, 'A', switchOutput, outputs);
    }
    store(unitState.switchOut, outputs, changes.others);
    return {};
}

Fields SimulatedUnit::writePreset(const Fields &fields)
{
    const std::size_t b = std::size_t(bankAddress(fields));
    UnitState::Preset &target = unitState.banks[b].presets[std::size_t(presetAddress(fields))];
    // All fields work on this one copy, so a refused loop or MIDI entry also discards the plain
    // members taken before it.
    UnitState::Preset preset = target;
    for (const Field &field : fields) {
        switch (field.descriptor) {
        case 'E':
            takeLoops(RecordFields::children(field), preset);
            break;
        case 'F':
            takeSwitches(RecordFields::children(field), preset);
            break;
        case 'G':
            takeMidiBlock(RecordFields::children(field), preset);
            break;
        default:
            RecordFields::take(field, preset);
            break;
        }
    }
    // A preset has no flag of its own: changing one marks its whole bank.
    store(target, std::move(preset), changes.banks[b]);
    return {};
}

Fields SimulatedUnit::writeFirmware(const Fields &fields)
{
    if (const Field *chunk = RecordFields::find(fields, 'A')) {
        const int number = RecordFields::number(*chunk);
        const Field *data = RecordFields::find(fields, 'B');
        // The data pointer is null when 'B' is missing or has subfields. Otherwise it points into
        // the command's fields, which live only until the command has been handled.
        firmware.takeChunk(number, data && data->subfields.empty() ? &data->value : nullptr);
    }
    // The state file is written at the end of data and at the restart, not
    // for every chunk.
    if (RecordFields::find(fields, 'C')) {
        firmware.end(unitState.firmware);
        // Set without comparing, unlike the writes that go through store().
        changes.others = true;
    }
    // Chunk, end and restart are handled in this order, so a command carrying both 'C' and 'D'
    // ends the data before it restarts.
    if (RecordFields::find(fields, 'D')) {
        firmware.restart(unitState);
        changes.others = true;
    }
    return {};
}
