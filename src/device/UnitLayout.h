#pragma once

// The unit's dimensions, and the one check of a bank, preset or slot number.
// Banks and presets count from 0; MIDI devices, controller slots and switch
// outputs from 1.
struct UnitLayout
{
    static constexpr int banks = 100;
    static constexpr int presetsPerBank = 10;
    static constexpr int presets = banks * presetsPerBank;
    static constexpr int midiDevices = 10;
    static constexpr int controllersPerDevice = 20;
    static constexpr int loops = 6;
    static constexpr int switches = 6;
    static constexpr int switchOutputs = 6;
    // Control changes a preset can send; a program change per MIDI device.
    static constexpr int controlChanges = 20;
    // The unit's checksum routine counts a frame's length in 16 bits: no
    // command or reply is longer, and so no name either.
    static constexpr int longestFrame = 65535;

    static constexpr bool isBank(int bank) { return bank >= 0 && bank < banks; }
    static constexpr bool isPreset(int bank, int preset)
    {
        return isBank(bank) && preset >= 0 && preset < presetsPerBank;
    }
    static constexpr bool isMidiDevice(int number) { return number >= 1 && number <= midiDevices; }
    static constexpr bool isControllerSlot(int slot)
    {
        return slot >= 1 && slot <= controllersPerDevice;
    }
    static constexpr bool isSwitchOutput(int output)
    {
        return output >= 1 && output <= switchOutputs;
    }
    // Position of a preset in a list of all of them, bank by bank.
    static constexpr int presetIndex(int bank, int preset)
    {
        return bank * presetsPerBank + preset;
    }
};
