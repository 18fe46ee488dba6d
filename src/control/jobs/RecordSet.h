#pragma once

#include "device/UnitLayout.h"

#include <bitset>

// Which records of the unit a job reads, writes or compares: banks (their
// own settings), presets, MIDI devices, the four global groups and the
// device information.
class RecordSet
{
public:
    // Everything a backup holds.
    static RecordSet wholeUnit();
    // A bank's own settings and its ten presets.
    static RecordSet bankWithPresets(int bank);

    // Numbers outside the unit are ignored.
    void addBank(int bank);
    void addPreset(int bank, int preset);
    void addBankWithPresets(int bank);
    void addMidiDevice(int deviceNumber);
    // The four global groups, each on its own or all of them.
    void addSettings() { settings = true; }
    void addSwitchOut() { switchOut = true; }
    void addMidiIn() { midiIn = true; }
    void addExpressionPedal() { expressionPedal = true; }
    void addGlobals();
    void addDeviceInfo();
    void add(const RecordSet &other);

    bool hasBank(int bank) const;
    bool hasPreset(int bank, int preset) const;
    bool hasMidiDevice(int deviceNumber) const;
    bool hasSettings() const { return settings; }
    bool hasSwitchOut() const { return switchOut; }
    bool hasMidiIn() const { return midiIn; }
    bool hasExpressionPedal() const { return expressionPedal; }
    bool hasDeviceInfo() const { return deviceInfo; }
    bool isEmpty() const;
    // The one bank whose own settings or presets the set holds; -1 for none or several.
    int onlyBank() const;

    // The exchanges one read of every record in the set takes.
    int readExchanges() const;

private:
    std::bitset<UnitLayout::banks> banks;
    std::bitset<UnitLayout::presets> presets;
    std::bitset<UnitLayout::midiDevices> midiDevices;
    bool settings = false;
    bool switchOut = false;
    bool midiIn = false;
    bool expressionPedal = false;
    bool deviceInfo = false;
};
