/*
 * Keeps a selection of the unit's records as one bit per bank, preset and MIDI device, plus one
 * flag for the global groups together and one for the device info. Numbers outside the unit are
 * ignored when added and reported as absent when asked for. Adding a record twice sets the same
 * bit, so sets can be merged freely and readExchanges() counts the record once.
 */
#include "control/RecordSet.h"

RecordSet RecordSet::wholeUnit()
{
    RecordSet all;
    all.banks.set();
    all.presets.set();
    all.midiDevices.set();
    all.globals = true;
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
    // Devices count from 1 and bits from 0, so device 1 is bit 0; the check keeps device 0 from
    // wrapping to a huge index.
    if (UnitLayout::isMidiDevice(deviceNumber))
        midiDevices.set(std::size_t(deviceNumber - 1));
}

void RecordSet::addGlobals()
{
    globals = true;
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
    globals = globals || other.globals;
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

bool RecordSet::isEmpty() const
{
    return banks.none() && presets.none() && midiDevices.none() && !globals && !deviceInfo;
}

int RecordSet::readExchanges() const
{
    // The globals flag stands for globalGroups exchanges: a bank with its presets plus the globals
    // costs 1 + presetsPerBank + globalGroups.
    return int(banks.count() + presets.count() + midiDevices.count()) +
           (globals ? globalGroups : 0) + (deviceInfo ? 1 : 0);
}
