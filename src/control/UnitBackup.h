#pragma once

#include "device/BankData.h"
#include "device/DeviceInfo.h"
#include "device/ExpressionPedalData.h"
#include "device/MidiDevice.h"
#include "device/MidiInData.h"
#include "device/PresetData.h"
#include "device/Settings.h"
#include "device/SwitchOutData.h"

#include <array>
#include <vector>

// The complete configuration of one unit, as a backup file holds it and a
// restore writes it back. Banks and presets count from 0, MIDI devices from 1
// (element 0 of `midiDevices` is device 1).
struct UnitBackup
{
    UnitBackup();

    PresetData &preset(int bank, int preset) { return presets[std::size_t(bank * 10 + preset)]; }
    const PresetData &preset(int bank, int preset) const
    {
        return presets[std::size_t(bank * 10 + preset)];
    }

    DeviceInfo deviceInfo;
    std::vector<BankData> banks;         // 100
    std::vector<PresetData> presets;     // 1000, bank * 10 + preset
    std::vector<MidiDevice> midiDevices; // 10
    Settings settings;
    SwitchOutData switchOut;
    MidiInData midiIn;
    ExpressionPedalData expressionPedal;
};
