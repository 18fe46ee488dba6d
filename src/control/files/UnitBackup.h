#pragma once

#include "device/BankData.h"
#include "device/DeviceInfo.h"
#include "device/ExpressionPedalData.h"
#include "device/MidiDevice.h"
#include "device/MidiInData.h"
#include "device/PresetData.h"
#include "device/Settings.h"
#include "device/SwitchOutData.h"
#include "device/UnitLayout.h"

#include <array>
#include <vector>

// The complete configuration of one unit, as a backup file holds it and a
// restore writes it back. Banks and presets count from 0, MIDI devices from 1
// (element 0 of `midiDevices` is device 1).
struct UnitBackup
{
    UnitBackup();

    // Checked: a number outside the unit throws std::out_of_range.
    PresetData &preset(int bank, int preset);
    const PresetData &preset(int bank, int preset) const;
    BankData &bank(int bank);
    const BankData &bank(int bank) const;
    MidiDevice &midiDevice(int deviceNumber);
    const MidiDevice &midiDevice(int deviceNumber) const;

    DeviceInfo deviceInfo;
    std::vector<BankData> banks;         // UnitLayout::banks
    std::vector<PresetData> presets;     // UnitLayout::presets, in UnitLayout::presetIndex order
    std::vector<MidiDevice> midiDevices; // UnitLayout::midiDevices
    Settings settings;
    SwitchOutData switchOut;
    MidiInData midiIn;
    ExpressionPedalData expressionPedal;
};
