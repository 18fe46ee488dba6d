/*
 * Turns bank, preset and device numbers into vector positions and hands out the records there. The
 * accessors share three helpers that check a number against UnitLayout first, so a bad one throws
 * instead of reaching past a vector.
 */
#include "control/files/UnitBackup.h"

#include <stdexcept>

namespace {

std::size_t presetAt(int bank, int preset)
{
    // Checked as a pair, before the two become one index that could belong to another bank's
    // preset.
    if (!UnitLayout::isPreset(bank, preset))
        throw std::out_of_range("preset number");
    return std::size_t(UnitLayout::presetIndex(bank, preset));
}

std::size_t bankAt(int bank)
{
    if (!UnitLayout::isBank(bank))
        throw std::out_of_range("bank number");
    return std::size_t(bank);
}

std::size_t midiDeviceAt(int deviceNumber)
{
    if (!UnitLayout::isMidiDevice(deviceNumber))
        throw std::out_of_range("MIDI device number");
    return std::size_t(deviceNumber - 1);
}

} // namespace

// The accessors index without growing the vectors, so these need their full size from the start.
UnitBackup::UnitBackup()
    : banks(UnitLayout::banks)
    , presets(UnitLayout::presets)
    , midiDevices(UnitLayout::midiDevices)
{
}

PresetData &UnitBackup::preset(int bank, int preset)
{
    return presets[presetAt(bank, preset)];
}

const PresetData &UnitBackup::preset(int bank, int preset) const
{
    return presets[presetAt(bank, preset)];
}

BankData &UnitBackup::bank(int bank)
{
    return banks[bankAt(bank)];
}

const BankData &UnitBackup::bank(int bank) const
{
    return banks[bankAt(bank)];
}

MidiDevice &UnitBackup::midiDevice(int deviceNumber)
{
    return midiDevices[midiDeviceAt(deviceNumber)];
}

const MidiDevice &UnitBackup::midiDevice(int deviceNumber) const
{
    return midiDevices[midiDeviceAt(deviceNumber)];
}
