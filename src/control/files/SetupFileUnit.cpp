/*
 * Answers the reads and changes of a unit from records held in memory, so an edit lands in those
 * records and goes to no device. Reads hand out copies; writes go to the record in place or, for
 * the grouped changes at the end, to a copy that is put back whole. Names pass through storable
 * before they are stored, and numbers given as int pass through byte. A completed write sets
 * `changed`, which nothing here resets: it tells that a write took place, not that a value became
 * different.
 */
#include "control/files/SetupFileUnit.h"

#include "device/NameRule.h"
#include "device/UnitRefusal.h"

#include <stdexcept>

namespace {

// Keeps the low eight bits: 0 to 255 pass unchanged, while 256 becomes 0 and -1 becomes 255. No
// range is checked here, so callers have to pass a number that fits.
unsigned char byte(int value)
{
    return static_cast<unsigned char>(value);
}

} // namespace

// Takes the records by value and moves them in, so later edits do not reach the caller's own copy.
// Inside the parentheses `records` is the parameter, not the member.
SetupFileUnit::SetupFileUnit(UnitBackup records)
    : records(std::move(records))
{
}

// Returns the very string it was given once NameRule allows it, so the check can sit inside an
// assignment. A refused name throws before the assignment happens, which leaves the record and
// `changed` as they were.
const std::string &SetupFileUnit::storable(const std::string &name)
{
    if (!NameRule::allows(name))
        throw new UnitRefusal("Name contains characters that cannot be sent to the device");
    return name;
}

// Shared by the preset changes that carry a footswitch type: it stores the type, marks the change
// and returns the stored preset itself, not a copy, for the caller to fill in. Anything that may
// refuse a value should therefore run before it.
PresetData &SetupFileUnit::typed(int bank, int preset, FootswitchType type)
{
    PresetData &data = records.preset(bank, preset);
    data.footswitchType = type;
    changed = true;
    return data;
}

// Reads

DeviceInfo SetupFileUnit::getDeviceInfo()
{
    return records.deviceInfo;
}

std::string SetupFileUnit::getBankName(int bank)
{
    return records.bank(bank).name;
}

// The caller owns the returned object and has to delete it, as with the other reads that return a
// pointer. Editing it does not touch the records; an edit has to come back through one of the
// change methods.
BankData *SetupFileUnit::getBankData(int bank)
{
    return new BankData(records.bank(bank));
}

std::string SetupFileUnit::getPresetName(int bank, int preset)
{
    return records.preset(bank, preset).name;
}

FootswitchType SetupFileUnit::getFootswitchFunction(int bank, int preset)
{
    return records.preset(bank, preset).footswitchType;
}

PresetData *SetupFileUnit::getPresetData(int bank, int preset)
{
    return new PresetData(records.preset(bank, preset));
}

MidiDevice *SetupFileUnit::getMidiDevice(int device)
{
    return new MidiDevice(records.midiDevice(device));
}

Settings *SetupFileUnit::getSettings()
{
    return new Settings(records.settings);
}

SwitchOutData *SetupFileUnit::getSwitchOutData()
{
    return new SwitchOutData(records.switchOut);
}

MidiInData *SetupFileUnit::getMidiInData()
{
    return new MidiInData(records.midiIn);
}

// The unit-wide pedal; a preset's own pedal is part of getPresetData.
ExpressionPedalData *SetupFileUnit::getExpressionPedalData()
{
    return new ExpressionPedalData(records.expressionPedal);
}

// Banks

void SetupFileUnit::changeBankName(std::string name, int bank)
{
    // The flag is set after the name is accepted, so a refused name does not count as a change.
    records.bank(bank).name = storable(name);
    changed = true;
}

void SetupFileUnit::changePresetWahPad1(int bank, WahPadAction action)
{
    records.bank(bank).wahPad1Action = action;
    changed = true;
}

void SetupFileUnit::changePresetWahPad2(int bank, WahPadAction action)
{
    records.bank(bank).wahPad2Action = action;
    changed = true;
}

// Stores the number only; the pad's action is a separate member that changePresetWahPad1 sets.
void SetupFileUnit::changePresetNumberWahPad1(int bank, int number)
{
    records.bank(bank).wahPad1PresetNumber = byte(number);
    changed = true;
}

void SetupFileUnit::changePresetNumberWahPad2(int bank, int number)
{
    records.bank(bank).wahPad2PresetNumber = byte(number);
    changed = true;
}

// Presets

void SetupFileUnit::changePresetName(std::string name, int bank, int preset)
{
    // Leaves the footswitch type alone, unlike the changes below that go through typed.
    records.preset(bank, preset).name = storable(name);
    changed = true;
}

void SetupFileUnit::changeFootswitchFunction(FootswitchType type, int bank, int preset)
{
    typed(bank, preset, type);
}

// Replaces the buffer loop and all six loops together, so a caller changing one loop must pass the
// current values of the others.
void SetupFileUnit::changeLoopType(LoopType bufferLoop, std::array<LoopType, 6> loops, int bank,
                                   int preset, FootswitchType type)
{
    PresetData &data = typed(bank, preset, type);
    data.bufferLoop = bufferLoop;
    data.loops = loops;
}

void SetupFileUnit::changeSwitchType(std::array<SwitchType, 6> switches, int bank, int preset,
                                     FootswitchType type)
{
    typed(bank, preset, type).switches = switches;
}

void SetupFileUnit::changeProgramValue(int bank, int preset, int index, int value,
                                       FootswitchType type)
{
    PresetData &data = records.preset(bank, preset);
    // The index counts from 0, so index 4 is MIDI device 5. at throws for an index outside the
    // array, a negative one included, and runs before typed so that a bad index leaves both the
    // type and `changed` untouched.
    data.programChangeNumbers.at(std::size_t(index)) = byte(value);
    typed(bank, preset, type);
}

void SetupFileUnit::changePresetExpressionPedal(int bank, int preset, PresetExpressionPedal pedal,
                                                FootswitchType type)
{
    typed(bank, preset, type).expressionPedal = pedal;
}

void SetupFileUnit::changeControlChangeData(int bank, int preset,
                                            std::vector<ControlChangeData> changes,
                                            FootswitchType type)
{
    // What is stored is the list keptByUnit returns, not the list as passed, so a later read may
    // differ from the argument. changePresetSettings filters in the same way.
    typed(bank, preset, type).controlChanges = ControlChangeData::keptByUnit(changes);
}

// MIDI devices

void SetupFileUnit::changeMidiDeviceName(std::string name, int device)
{
    records.midiDevice(device).name = storable(name);
    changed = true;
}

void SetupFileUnit::changeMidiDeviceChannel(int channel, int device)
{
    // The channel of one connected device; changeChannel sets the one in the MIDI input settings.
    records.midiDevice(device).channel = byte(channel);
    changed = true;
}

void SetupFileUnit::changeSendCCFirst(bool sendFirst, int device)
{
    records.midiDevice(device).sendFirstCC = sendFirst;
    changed = true;
}

void SetupFileUnit::changeTapTempo(MidiDeviceTapTempo tapTempo, int device)
{
    records.midiDevice(device).tapTempo = tapTempo;
    changed = true;
}

void SetupFileUnit::changeTapController(int slot, int device)
{
    // A slot in this device's own controller list, counted from 1, not the controller number
    // stored in that slot.
    records.midiDevice(device).tapController = byte(slot);
    changed = true;
}

void SetupFileUnit::changeTapControllerValue(int value, int device)
{
    records.midiDevice(device).tapControllerValue = byte(value);
    changed = true;
}

void SetupFileUnit::changeNoteNumber(int note, int device)
{
    records.midiDevice(device).noteNumber = byte(note);
    changed = true;
}

void SetupFileUnit::changeNoteType(TapTempoNote noteType, int device)
{
    records.midiDevice(device).noteType = noteType;
    changed = true;
}

void SetupFileUnit::changeControllersNamesAndNumbers(std::vector<std::string> names,
                                                     std::vector<int> numbers, int device)
{
    MidiDevice &data = records.midiDevice(device);
    // Both lists must cover every controller, since the loop below reads them by index without
    // further checks. Longer lists are accepted and their surplus is not stored.
    if (names.size() < data.controllers.size() || numbers.size() < data.controllers.size())
        throw std::invalid_argument("Controller list needs 20 names and 20 numbers");
    // All names are checked in a pass of their own, so a bad one late in the list cannot leave the
    // earlier controllers already renamed. Surplus names are checked too and can refuse the whole
    // call.
    for (const std::string &name : names)
        storable(name);
    for (std::size_t i = 0; i < data.controllers.size(); ++i) {
        data.controllers[i].name = names[i];
        data.controllers[i].number = byte(numbers[i]);
    }
    changed = true;
}

// Global settings

void SetupFileUnit::changeChannel(int channel)
{
    records.midiIn.channel = byte(channel);
    changed = true;
}

void SetupFileUnit::changePCFunction(MidiInPCFunction function)
{
    records.midiIn.pcFunction = function;
    changed = true;
}

void SetupFileUnit::changeCCFunction(MidiInCCFunction function)
{
    records.midiIn.ccFunction = function;
    changed = true;
}

void SetupFileUnit::changeCharacteristic(ExpressionPedalCharacteristic characteristic)
{
    records.expressionPedal.characteristic = characteristic;
    changed = true;
}

void SetupFileUnit::changePeriod(ExpressionPedalPeriod period)
{
    records.expressionPedal.period = period;
    changed = true;
}

void SetupFileUnit::changeToeUp(int value)
{
    records.expressionPedal.toeUp = byte(value);
    changed = true;
}

void SetupFileUnit::changeToeDown(int value)
{
    records.expressionPedal.toeDown = byte(value);
    changed = true;
}

void SetupFileUnit::changeMidiDeviceNumber(int device)
{
    // Changes the device alone: the stored controller slot stays and from then on refers to the
    // new device's list. Call changeControllerNumber as well when the slot should change with it.
    records.expressionPedal.midiDeviceNumber = byte(device);
    changed = true;
}

void SetupFileUnit::changeControllerNumber(int slot)
{
    records.expressionPedal.controllerNumber = byte(slot);
    changed = true;
}

void SetupFileUnit::changeSwitchOut(SwitchOutSetting setting, int output)
{
    // The array is indexed without a check of its own, so the number is tested first. Outputs
    // count from 1: output 1 is element 0.
    if (!UnitLayout::isSwitchOutput(output))
        throw std::out_of_range("switch output");
    records.switchOut.outputs[std::size_t(output - 1)] = setting;
    changed = true;
}

void SetupFileUnit::changeBankPresetChangeMode(BankPresetChangeMode mode)
{
    records.settings.bankPresetChangeMode = mode;
    changed = true;
}

void SetupFileUnit::changeRecallUserBanksOnly(bool flag)
{
    records.settings.recallUsersBankOnly = flag;
    changed = true;
}

void SetupFileUnit::changeOneTimeMidiModeSend(bool flag)
{
    records.settings.oneTimeModeMidiSend = flag;
    changed = true;
}

void SetupFileUnit::changeWahPad1(WahPadSetting setting)
{
    // A setting for the whole unit, apart from the wahPad1Action each bank holds.
    records.settings.wahPad1 = setting;
    changed = true;
}

void SetupFileUnit::changeWahPad2(WahPadSetting setting)
{
    records.settings.wahPad2 = setting;
    changed = true;
}

void SetupFileUnit::changeClickProtection(ClickProtection protection)
{
    records.settings.clickProtection = protection;
    changed = true;
}

void SetupFileUnit::changeLoopsSplit(bool flag)
{
    records.settings.loopsSplit = flag;
    changed = true;
}

void SetupFileUnit::changeKeyboardType(KeyboardType type)
{
    records.settings.keyboardType = type;
    changed = true;
}

void SetupFileUnit::changePresetChangeName(PresetChangeName setting)
{
    records.settings.presetChangeName = setting;
    changed = true;
}

// Several groups of one record in one change: every name is checked before
// anything is changed.

void SetupFileUnit::changeBankSettings(int bank, const BankData &values, BankGroups groups)
{
    // Works on a copy, so a name refused by storable leaves the stored bank whole. Members whose
    // group is not chosen keep their present value; with only `name` set, both wah pads stay as
    // they are.
    BankData data = records.bank(bank);
    if (groups.name)
        data.name = storable(values.name);
    if (groups.wahPad1Action)
        data.wahPad1Action = values.wahPad1Action;
    if (groups.wahPad1PresetNumber)
        data.wahPad1PresetNumber = values.wahPad1PresetNumber;
    if (groups.wahPad2Action)
        data.wahPad2Action = values.wahPad2Action;
    if (groups.wahPad2PresetNumber)
        data.wahPad2PresetNumber = values.wahPad2PresetNumber;
    // The copy goes back in one assignment after every check has passed. `changed` is set even
    // when no group was chosen.
    records.bank(bank) = data;
    changed = true;
}

void SetupFileUnit::changePresetSettings(int bank, int preset, const PresetData &values,
                                         PresetGroups groups)
{
    PresetData data = records.preset(bank, preset);
    if (groups.name)
        data.name = storable(values.name);
    // The buffer loop belongs to the same group as the six loops, matching changeLoopType.
    if (groups.loops) {
        data.bufferLoop = values.bufferLoop;
        data.loops = values.loops;
    }
    if (groups.switches)
        data.switches = values.switches;
    if (groups.controlChanges)
        data.controlChanges = ControlChangeData::keptByUnit(values.controlChanges);
    if (groups.programChanges)
        data.programChangeNumbers = values.programChangeNumbers;
    if (groups.pedal)
        data.expressionPedal = values.expressionPedal;
    // Has no group of its own and is always taken from `values`, so a caller changing only the
    // name still has to fill in the type the preset should keep.
    data.footswitchType = values.footswitchType;
    records.preset(bank, preset) = data;
    changed = true;
}

void SetupFileUnit::changeMidiDeviceSettings(int device, const MidiDevice &values,
                                             MidiDeviceGroups groups)
{
    // A copy again, for the same reason as in changeBankSettings: two groups here can refuse a
    // name, and the second may do so after the first has been applied.
    MidiDevice data = records.midiDevice(device);
    if (groups.name)
        data.name = storable(values.name);
    if (groups.channel)
        data.channel = values.channel;
    if (groups.sendFirstCC)
        data.sendFirstCC = values.sendFirstCC;
    if (groups.tapTempo)
        data.tapTempo = values.tapTempo;
    if (groups.controllers) {
        // Names and numbers are replaced as one list, so each name is checked before any
        // controller is copied. The numbers already have the record's own type and need no byte
        // conversion.
        for (const Controller &controller : values.controllers)
            storable(controller.name);
        data.controllers = values.controllers;
    }
    if (groups.tapController)
        data.tapController = values.tapController;
    if (groups.tapControllerValue)
        data.tapControllerValue = values.tapControllerValue;
    if (groups.noteNumber)
        data.noteNumber = values.noteNumber;
    if (groups.noteType)
        data.noteType = values.noteType;
    // Reached only when the device's name and the controllers' names, where chosen, were all
    // accepted.
    records.midiDevice(device) = data;
    changed = true;
}
