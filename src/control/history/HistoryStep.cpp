/*
 * Copies chosen records out of a setup image and lays them over another. The constructor takes
 * what a RecordSet names, the keep methods add single records, and placeInto() overwrites those
 * records and leaves the rest of its target alone. `set` has to name the same records as the maps
 * and optionals hold, so a new way of adding one must update both.
 */
#include "control/history/HistoryStep.h"

RecordValues::RecordValues(const UnitBackup &image, const RecordSet &records)
    : set(records)
{
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank))
            banks.emplace(bank, image.bank(bank));
        // Asked apart from the bank's own record: a set may name one preset without its bank, and
        // then that preset alone is copied.
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            if (records.hasPreset(bank, preset))
                presets.emplace(UnitLayout::presetIndex(bank, preset), image.preset(bank, preset));
        }
    }
    for (int number = 1; number <= UnitLayout::midiDevices; ++number) {
        if (records.hasMidiDevice(number))
            midiDevices.emplace(number, image.midiDevice(number));
    }
    if (records.hasSettings())
        settings = image.settings;
    if (records.hasSwitchOut())
        switchOut = image.switchOut;
    if (records.hasMidiIn())
        midiIn = image.midiIn;
    if (records.hasExpressionPedal())
        expressionPedal = image.expressionPedal;
}

void RecordValues::placeInto(UnitBackup &image) const
{
    for (const auto &[bank, data] : banks)
        image.bank(bank) = data;
    // The key is already the flat index, so it goes straight to the vector, without the range
    // check that bank() and midiDevice() make.
    for (const auto &[index, data] : presets)
        image.presets[std::size_t(index)] = data;
    for (const auto &[number, data] : midiDevices)
        image.midiDevice(number) = data;
    if (settings)
        image.settings = *settings;
    if (switchOut)
        image.switchOut = *switchOut;
    if (midiIn)
        image.midiIn = *midiIn;
    if (expressionPedal)
        image.expressionPedal = *expressionPedal;
}

void RecordValues::keepBank(int bank, const BankData &data)
{
    set.addBank(bank);
    // Assigned rather than emplaced, so that keeping the same bank twice leaves the later values.
    banks[bank] = data;
}

void RecordValues::keepPreset(int bank, int preset, const PresetData &data)
{
    set.addPreset(bank, preset);
    presets[UnitLayout::presetIndex(bank, preset)] = data;
}

void RecordValues::keepMidiDevice(int deviceNumber, const MidiDevice &data)
{
    set.addMidiDevice(deviceNumber);
    midiDevices[deviceNumber] = data;
}

void RecordValues::keepSettings(const Settings &data)
{
    set.addSettings();
    settings = data;
}

void RecordValues::keepSwitchOut(const SwitchOutData &data)
{
    set.addSwitchOut();
    switchOut = data;
}

void RecordValues::keepMidiIn(const MidiInData &data)
{
    set.addMidiIn();
    midiIn = data;
}

void RecordValues::keepExpressionPedal(const ExpressionPedalData &data)
{
    set.addExpressionPedal();
    expressionPedal = data;
}
