/*
 * Keeps a selection of unit records as one bit or flag per record, so adding a record twice
 * changes nothing and joining two selections is a plain OR. Adding and asking go through the same
 * UnitLayout checks and the same mapping from number to bit, and the two must stay in step.
 */
#include "control/jobs/RecordSet.h"

RecordSet RecordSet::wholeUnit()
{
    RecordSet all;
    all.banks.set();
    all.presets.set();
    all.midiDevices.set();
    all.addGlobals();
    all.deviceInfo = true;
    return all;
}

RecordSet RecordSet::bankWithPresets(int bank)
{
    RecordSet set;
    set.addBankWithPresets(bank);
    return set;
}

void RecordSet::addBank(int bank)
{
    // The check has to come before the cast: a bank of -1 would become a huge position, and
    // bitset::set() throws for one out of range.
    if (UnitLayout::isBank(bank))
        banks.set(std::size_t(bank));
}

void RecordSet::addPreset(int bank, int preset)
{
    if (UnitLayout::isPreset(bank, preset))
        presets.set(std::size_t(UnitLayout::presetIndex(bank, preset)));
}

void RecordSet::addBankWithPresets(int bank)
{
    addBank(bank);
    for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
        addPreset(bank, preset);
}

void RecordSet::addMidiDevice(int deviceNumber)
{
    // Devices count from 1 and bits from 0, so device 1 is bit 0; hasMidiDevice() subtracts the
    // same 1.
    if (UnitLayout::isMidiDevice(deviceNumber))
        midiDevices.set(std::size_t(deviceNumber - 1));
}

void RecordSet::addGlobals()
{
    settings = switchOut = midiIn = expressionPedal = true;
}

void RecordSet::addDeviceInfo()
{
    deviceInfo = true;
}

void RecordSet::add(const RecordSet &other)
{
    banks |= other.banks;
    presets |= other.presets;
    midiDevices |= other.midiDevices;
    settings = settings || other.settings;
    switchOut = switchOut || other.switchOut;
    midiIn = midiIn || other.midiIn;
    expressionPedal = expressionPedal || other.expressionPedal;
    deviceInfo = deviceInfo || other.deviceInfo;
}

bool RecordSet::hasBank(int bank) const
{
    return UnitLayout::isBank(bank) && banks.test(std::size_t(bank));
}

bool RecordSet::hasPreset(int bank, int preset) const
{
    return UnitLayout::isPreset(bank, preset) &&
           presets.test(std::size_t(UnitLayout::presetIndex(bank, preset)));
}

bool RecordSet::hasMidiDevice(int deviceNumber) const
{
    return UnitLayout::isMidiDevice(deviceNumber) &&
           midiDevices.test(std::size_t(deviceNumber - 1));
}

// One preset is enough for a bank to count. Presets 2 and 5 of bank 3 give 3; with bank 7 added
// the answer is -1. Globals, MIDI devices and device information play no part.
int RecordSet::onlyBank() const
{
    int found = -1;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        bool held = hasBank(bank);
        for (int preset = 0; preset < UnitLayout::presetsPerBank && !held; ++preset)
            held = hasPreset(bank, preset);
        if (!held)
            continue;
        if (found >= 0)
            return -1;
        found = bank;
    }
    return found;
}

bool RecordSet::isEmpty() const
{
    return banks.none() && presets.none() && midiDevices.none() && !settings && !switchOut &&
           !midiIn && !expressionPedal && !deviceInfo;
}

int RecordSet::readExchanges() const
{
    // A bank with its ten presets takes 1 + 10 = 11.
    return int(banks.count() + presets.count() + midiDevices.count()) + int(settings) +
           int(switchOut) + int(midiIn) + int(expressionPedal) + int(deviceInfo);
}
