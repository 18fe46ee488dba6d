/*
 * Turns typed settings into the lettered fields of a write command, appending them to a
 * MasterFrame the caller owns. The class keeps no state: everything passes through the frame, and
 * the order of calls becomes the order of the fields. A descriptor letter has meaning only within
 * its command; 'C' is the name of a preset but the channel of a MIDI device, so each method needs
 * a frame of the command in its name. Plain values go straight in, grouped ones are first built as
 * a container, and names must pass a check before anything is added.
 */
#include "device/Decorator.h"

#include "device/NameRule.h"
#include "device/UnitLayout.h"

#include "protocol/Converter.h"
#include "protocol/Field.h"

#include <stdexcept>

namespace {

// These limits also bound the letters that the loops below count up: 20 control changes end at 'T'
// and 10 program changes at 'j'.
const std::size_t maxControlChanges = UnitLayout::controlChanges;
const std::size_t maxProgramChanges = UnitLayout::midiDevices;
const std::size_t controllerSlots = UnitLayout::controllersPerDevice;
// The twenty slots run from 'F' to 'Y' (70 + 19 = 89), following the 'B' to 'E' of the device's
// other settings and staying clear of its lowercase 'a' to 'd'.
const char firstControllerSlot = 'F';

// Has to run before the caller's first addField, since a field already added is not taken back.
// The exception is a pointer, so a handler for a std::exception reference does not catch it.
void requireSendable(const std::string &text)
{
    if (!NameRule::allows(text))
        throw new std::runtime_error("Name contains characters that cannot be sent to the device");
}

// Appends the control changes as level-1 containers 'A', 'B', ... to 'G'.
void addControlChanges(Field &midi, const std::vector<ControlChangeData> &controlChanges)
{
    char letter = 'A';
    // The letter advances with the index, so the third entry always becomes 'C'. An empty list
    // adds nothing, and entries past the limit are dropped without an error.
    for (std::size_t i = 0; i < controlChanges.size() && i < maxControlChanges; ++i, ++letter) {
        Field controlChange(letter, LEVEL_1);
        controlChange.insertSubField('A', int(controlChanges[i].midiDeviceNumber));
        // This is the position in the device's controller list, not the MIDI controller number
        // stored at that position.
        controlChange.insertSubField('B', int(controlChanges[i].controllerNumber));
        controlChange.insertSubField('C', int(controlChanges[i].value));
        midi.insertSubField(controlChange);
    }
}

Field expressionPedalContainer(const PresetExpressionPedal &pedal)
{
    // Level 1 because it goes inside the level-0 container 'G'. The letter 'n' lies beyond the
    // program changes, which stop at 'j', so both fit in one container.
    Field container('n', LEVEL_1);
    container.insertSubField('A', int(pedal.midiDeviceNumber));
    container.insertSubField('B', int(pedal.controllerNumber));
    container.insertSubField('C', int(pedal.characteristic));
    container.insertSubField('D', int(pedal.toeUp));
    container.insertSubField('E', int(pedal.toeDown));
    return container;
}

Field controllerSlot(char descriptor, const std::string &name, int number)
{
    // Level 0, unlike the containers above, because a slot is added to the frame directly.
    Field slot(descriptor, LEVEL_0);
    slot.insertSubField('A', name);
    slot.insertSubField('B', number);
    return slot;
}

} // namespace

Decorator::~Decorator() = default;

void Decorator::insertIntoWriteBankSettings_BankName(MasterFrame &frame, std::string name)
{
    requireSendable(name);
    frame.addField('B', name);
}

void Decorator::insertIntoWriteBankSettings_WahPad1Action(MasterFrame &frame, WahPadAction action)
{
    frame.addField('C', int(action));
}

void Decorator::insertIntoWriteBankSettings_WahPad1PresetNumber(MasterFrame &frame,
                                                                unsigned char preset)
{
    frame.addField('D', int(preset));
}

void Decorator::insertIntoWriteBankSettings_WahPad2Action(MasterFrame &frame, WahPadAction action)
{
    frame.addField('E', int(action));
}

void Decorator::insertIntoWriteBankSettings_WahPad2PresetNumber(MasterFrame &frame,
                                                                unsigned char preset)
{
    frame.addField('F', int(preset));
}

void Decorator::insertIntoWritePresetSettings_PresetName(MasterFrame &frame, std::string name)
{
    requireSendable(name);
    frame.addField('C', name);
}

void Decorator::insertIntoWritePresetSettings_FootswitchType(MasterFrame &frame,
                                                             FootswitchType type)
{
    frame.addField('D', int(type));
}

// Packs the buffer loop and the six loops into one container: the buffer takes 'A', then loops[0]
// becomes 'B' and loops[5] becomes 'G'. Changing the array's order would assign the values to
// other loops.
void Decorator::insertIntoWritePresetSettings_LoopsData(MasterFrame &frame, LoopType bufferLoop,
                                                        std::array<LoopType, 6> loops)
{
    Field container('E', LEVEL_0);
    container.insertSubField('A', int(bufferLoop));
    char letter = 'B';
    for (LoopType loop : loops)
        container.insertSubField(letter++, int(loop));
    frame.addField(container);
}

// Same scheme as the loops but with no leading entry, so switches[0] is 'A' and switches[5] is
// 'F'.
void Decorator::insertIntoWritePresetSettings_SwitchOutData(MasterFrame &frame,
                                                            std::array<SwitchType, 6> switches)
{
    Field container('F', LEVEL_0);
    char letter = 'A';
    for (SwitchType sw : switches)
        container.insertSubField(letter++, int(sw));
    frame.addField(container);
}

// Opens a 'G' container of its own. Combining this call with the program value or pedal method on
// one frame yields several 'G' fields, not a merged one; insertIntoWritePresetSettings_MidiData
// puts all three kinds into a single container.
void Decorator::insertIntoWritePresetSettings_ControlChangeData(
    MasterFrame &frame, std::vector<ControlChangeData> controlChanges)
{
    Field midi('G', LEVEL_0);
    addControlChanges(midi, controlChanges);
    frame.addField(midi);
}

void Decorator::insertIntoWritePresetSettings_MidiProgramValue(MasterFrame &frame, int index,
                                                               int value)
{
    Field midi('G', LEVEL_0);
    // The index is zero-based while devices count from 1: index 3 gives 'd', which is device 4.
    // The index is not checked here, so the caller must keep it within 0 to 9.
    midi.insertSubField(char('a' + index), value);
    frame.addField(midi);
}

void Decorator::insertIntoWritePresetSettings_PresetExpressionPedal(MasterFrame &frame,
                                                                    PresetExpressionPedal pedal)
{
    Field midi('G', LEVEL_0);
    midi.insertSubField(expressionPedalContainer(pedal));
    frame.addField(midi);
}

// Control changes use uppercase letters, program changes lowercase ones and the pedal 'n', so the
// three kinds share one 'G' without clashing.
void Decorator::insertIntoWritePresetSettings_MidiData(
    MasterFrame &frame, std::vector<ControlChangeData> controlChanges,
    std::vector<unsigned char> programChangeNumbers, std::shared_ptr<PresetExpressionPedal> pedal)
{
    Field midi('G', LEVEL_0);
    addControlChanges(midi, controlChanges);
    char letter = 'a';
    // The position in the list selects the device, so a device cannot be left out without shifting
    // the ones after it. A shorter list leaves the last devices out.
    for (std::size_t i = 0; i < programChangeNumbers.size() && i < maxProgramChanges; ++i)
        midi.insertSubField(letter++, int(programChangeNumbers[i]));
    // A null pointer leaves the assignment out of the container altogether; no default values are
    // sent in its place.
    if (pedal)
        midi.insertSubField(expressionPedalContainer(*pedal));
    frame.addField(midi);
}

void Decorator::insertIntoWriteMidiDeviceSettings_Text(MasterFrame &frame, std::string name)
{
    requireSendable(name);
    frame.addField('B', name);
}

void Decorator::insertIntoWriteMidiDeviceSettings_ChannelNumber(MasterFrame &frame, int channel)
{
    frame.addField('C', channel);
}

void Decorator::insertIntoWriteMidiDeviceSettings_SendFirstCC(MasterFrame &frame, bool sendFirstCC)
{
    // A bool converts to 1 or 0, so the flag travels as a number like the enum values do. The
    // flags of the other settings are written the same way.
    frame.addField('D', int(sendFirstCC));
}

void Decorator::insertIntoWriteMidiDeviceSettings_MidiDeviceTapTempo(MasterFrame &frame,
                                                                     MidiDeviceTapTempo tapTempo)
{
    frame.addField('E', int(tapTempo));
}

void Decorator::insertIntoWriteMidiDeviceSettings_ControllerNumber(MasterFrame &frame, int slot)
{
    frame.addField('a', slot);
}

void Decorator::insertIntoWriteMidiDeviceSettings_ControllerValue(MasterFrame &frame, int value)
{
    frame.addField('b', value);
}

void Decorator::insertIntoWriteMidiDeviceSettings_TapTempoNoteNumber(MasterFrame &frame, int note)
{
    frame.addField('c', note);
}

void Decorator::insertIntoWriteMidiDeviceSettings_TapTempoNoteType(MasterFrame &frame,
                                                                   TapTempoNote type)
{
    frame.addField('d', int(type));
}

void Decorator::insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(
    MasterFrame &frame, std::vector<std::string> names, std::vector<int> numbers)
{
    // Must come first, because the loops below index both lists up to 19 and operator[] does no
    // bounds check. This exception is thrown by value, whereas a refused name throws a pointer, so
    // one handler does not cover both.
    if (names.size() < controllerSlots || numbers.size() < controllerSlots)
        throw std::invalid_argument("Controller list needs 20 names and 20 numbers");
    // Checked before anything is added, so a refused name leaves the frame as it was.
    for (std::size_t i = 0; i < controllerSlots; ++i)
        requireSendable(names[i]);
    // Name and number are paired by index: entry 0 goes to 'F', entry 19 to 'Y'.
    for (std::size_t i = 0; i < controllerSlots; ++i)
        frame.addField(controllerSlot(char(firstControllerSlot + i), names[i], numbers[i]));
}

// Adds one slot per call and keeps no counter; the position comes from what the frame already
// holds. Repeated calls therefore fill the list in order, and a call after the method that writes
// all twenty finds no room.
void Decorator::insertIntoWriteMidiDeviceSettings_ControllerData(MasterFrame &frame,
                                                                 std::string name, int number)
{
    requireSendable(name);
    for (std::size_t i = 0; i < controllerSlots; ++i) {
        const char descriptor = char(firstControllerSlot + i);
        // With 'F' and 'G' present, the first free descriptor is 'H', the third slot. Returning
        // right after the insert keeps the same entry from filling the remaining slots too.
        if (!frame.contains(descriptor)) {
            frame.addField(controllerSlot(descriptor, name, number));
            return;
        }
    }
    // Reached only when all the descriptors from 'F' to 'Y' are taken; the frame is unchanged at
    // this point.
    throw new std::runtime_error("There is maximum controller data definitions in frame");
}

void Decorator::insertIntoWriteMidiInSettings_Channel(MasterFrame &frame, unsigned char channel)
{
    frame.addField('A', int(channel));
}

void Decorator::insertIntoWriteMidiInSettings_MidiInPCFunction(MasterFrame &frame,
                                                               MidiInPCFunction function)
{
    frame.addField('B', int(function));
}

void Decorator::insertIntoWriteMidiInSettings_MidiInCCFunction(MasterFrame &frame,
                                                               MidiInCCFunction function)
{
    frame.addField('C', int(function));
}

void Decorator::insertIntoWriteExpressionPedalSettings_ExpressionPedalCharacteristic(
    MasterFrame &frame, ExpressionPedalCharacteristic characteristic)
{
    frame.addField('C', int(characteristic));
}

void Decorator::insertIntoWriteExpressionPedalSettings_ExpressionPedalPeriod(
    MasterFrame &frame, ExpressionPedalPeriod period)
{
    frame.addField('D', int(period));
}

void Decorator::insertIntoWriteExpressionPedalSettings_ExpressionPedalToeUp(MasterFrame &frame,
                                                                            unsigned char value)
{
    frame.addField('E', int(value));
}

void Decorator::insertIntoWriteExpressionPedalSettings_ExpressionPedalToeDown(MasterFrame &frame,
                                                                              unsigned char value)
{
    frame.addField('F', int(value));
}

void Decorator::insertIntoWriteExpressionPedalSettings_MidiDeviceNumber(MasterFrame &frame,
                                                                        unsigned char device)
{
    // The letters jump from 'F' to 'J' here, so they cannot be derived by counting on from the
    // fields above.
    frame.addField('J', int(device));
}

void Decorator::insertIntoWriteExpressionPedalSettings_ControllerNumber(MasterFrame &frame,
                                                                        unsigned char slot)
{
    frame.addField('K', int(slot));
}

void Decorator::insertIntoWriteSwitchOutSettings_SwitchOutSetting(MasterFrame &frame,
                                                                  unsigned char output,
                                                                  SwitchOutSetting setting)
{
    // Without this test, output 0 would produce '@' and output 7 would produce 'G', neither of
    // which belongs to an output. The caller gets no sign that the setting was left out.
    if (output < 1 || output > 6)
        return;
    // 0x40 is the character just before 'A', which turns the one-based output into its letter: 3
    // gives 0x43, 'C'.
    frame.addField(char(0x40 + output), int(setting));
}

void Decorator::insertIntoWriteOtherSettings_BankPresetChangeMode(MasterFrame &frame,
                                                                  BankPresetChangeMode mode)
{
    frame.addField('A', int(mode));
}

void Decorator::insertIntoWriteOtherSettings_RecallUsersBankOnlyFlag(MasterFrame &frame, bool flag)
{
    frame.addField('B', int(flag));
}

void Decorator::insertIntoWriteOtherSettings_OneTimeModeMidiSendFlag(MasterFrame &frame, bool flag)
{
    frame.addField('C', int(flag));
}

void Decorator::insertIntoWriteOtherSettings_WahPad1Setting(MasterFrame &frame,
                                                            WahPadSetting setting)
{
    frame.addField('D', int(setting));
}

void Decorator::insertIntoWriteOtherSettings_WahPad2Setting(MasterFrame &frame,
                                                            WahPadSetting setting)
{
    frame.addField('E', int(setting));
}

void Decorator::insertIntoWriteOtherSettings_ClickProtection(MasterFrame &frame,
                                                             ClickProtection protection)
{
    frame.addField('F', int(protection));
}

void Decorator::insertIntoWriteOtherSettings_LoopsSplitFlag(MasterFrame &frame, bool flag)
{
    frame.addField('G', int(flag));
}

void Decorator::insertIntoWriteOtherSettings_KeyboardType(MasterFrame &frame, KeyboardType type)
{
    // 'H' and 'I' are skipped: the loops split flag is 'G', and the sequence resumes with 'J'.
    frame.addField('J', int(type));
}

void Decorator::insertIntoWriteOtherSettings_PresetChangeNameSetting(MasterFrame &frame,
                                                                     PresetChangeName setting)
{
    frame.addField('K', int(setting));
}

void Decorator::insertIntoWriteOtherSettings_OnTheFlyModeFlag(MasterFrame &frame, bool flag)
{
    frame.addField('L', int(flag));
}

void Decorator::insertIntoWriteFirmware_FirmwareData(MasterFrame &frame, int chunkNumber,
                                                     std::vector<unsigned char> bytes)
{
    frame.addField('A', chunkNumber);
    // Hexadecimal text keeps raw firmware bytes from appearing as STX, ETX or separator
    // characters, which the frame cannot escape.
    frame.addField('B', Converter::vectorToHexString(bytes));
}

// Uses a letter of its own, so the end of the data is told apart from a chunk, which uses 'A' and
// 'B'.
void Decorator::insertIntoWriteFirmware_AllDataSentFlag(MasterFrame &frame)
{
    frame.addField('C', std::string());
}

// Also a separate letter, so a restart can be requested independently of the end-of-data field.
void Decorator::insertIntoWriteFirmware_RestartDevice(MasterFrame &frame)
{
    frame.addField('D', std::string());
}
