/*
 * Keeps the last read copy of the unit's records and passes them between the writing thread and
 * its readers. The copy methods check the number and then go through copyOf(), which locks for
 * reading; the store methods check likewise and swap the record in through replace(), which locks
 * for writing. The record methods return the stored pointer itself without locking, so they belong
 * on the thread that also does the storing. The fonts and colours are static and shared by all
 * instances.
 */
#include "control/DataFromDevice.h"

#include "control/ModelLocker.h"

namespace {

// The slot comes in as a reference to the pointer, so it is first read once the lock is held.
// Passed by value, the pointer would be fetched before the lock and replace() could delete its
// record in between.
template <typename Record>
std::optional<Record> copyOf(QReadWriteLock &lock, Record *const &slot)
{
    ModelLocker locker(lock, ModelLocker::Read);
    if (!slot)
        return std::nullopt;
    return *slot;
}

// Takes over `record`, which must not be the object already in the slot, as that one is deleted
// first. Pointers fetched earlier for this slot through the record methods dangle afterwards.
template <typename Record>
void replace(QReadWriteLock &lock, Record *&slot, Record *record)
{
    ModelLocker locker(lock, ModelLocker::Write);
    delete slot;
    slot = record;
}

} // namespace

QString DataFromDevice::fontFamily = QStringLiteral("Open Sans");
QFont DataFromDevice::fontTabs;
QFont DataFromDevice::fontTableHeader;
QFont DataFromDevice::fontTableContent;
QFont DataFromDevice::fontDeviceStatus;
QFont DataFromDevice::fontSettingsLabel;
QFont DataFromDevice::fontFirmwareVersion;

const QMap<FootswitchType, QColor> DataFromDevice::footswitchColors = {
    {FOOTSWITCH_PRESET, QColor(139, 0, 0)},
    {FOOTSWITCH_SWITCH_MODIFIER, QColor(92, 119, 40)},
    {FOOTSWITCH_LOOP_MODIFIER, QColor(0, 5, 243)},
    {FOOTSWITCH_MIDI_MODIFIER, QColor(250, 131, 15)},
};

DataFromDevice::DataFromDevice(QObject *parent)
    : QObject(parent)
{
}

// Takes no lock, so no reader or writer may still be at work. Empty slots need no test, since
// deleting nullptr does nothing.
DataFromDevice::~DataFromDevice()
{
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        delete banks[bank];
        for (PresetData *preset : presets[bank])
            delete preset;
    }
    for (MidiDevice *device : midiDevices)
        delete device;
    delete deviceInfo;
    delete settings;
    delete switchOut;
    delete midiIn;
    delete expressionPedal;
}

std::optional<BankData> DataFromDevice::bankCopy(int bank) const
{
    if (!UnitLayout::isBank(bank))
        return std::nullopt;
    return copyOf(lock, banks[bank]);
}

std::optional<PresetData> DataFromDevice::presetCopy(int bank, int preset) const
{
    if (!UnitLayout::isPreset(bank, preset))
        return std::nullopt;
    return copyOf(lock, presets[bank][preset]);
}

std::optional<MidiDevice> DataFromDevice::midiDeviceCopy(int deviceNumber) const
{
    if (!UnitLayout::isMidiDevice(deviceNumber))
        return std::nullopt;
    return copyOf(lock, midiDevices[deviceNumber - 1]);
}

BankData *DataFromDevice::bankRecord(int bank) const
{
    return UnitLayout::isBank(bank) ? banks[bank] : nullptr;
}

PresetData *DataFromDevice::presetRecord(int bank, int preset) const
{
    return UnitLayout::isPreset(bank, preset) ? presets[bank][preset] : nullptr;
}

MidiDevice *DataFromDevice::midiDeviceRecord(int deviceNumber) const
{
    return UnitLayout::isMidiDevice(deviceNumber) ? midiDevices[deviceNumber - 1] : nullptr;
}

void DataFromDevice::storeBank(int bank, BankData *record)
{
    if (!UnitLayout::isBank(bank)) {
        delete record;
        return;
    }
    replace(lock, banks[bank], record);
}

void DataFromDevice::storePreset(int bank, int preset, PresetData *record)
{
    if (!UnitLayout::isPreset(bank, preset)) {
        delete record;
        return;
    }
    replace(lock, presets[bank][preset], record);
}

void DataFromDevice::storeMidiDevice(int deviceNumber, MidiDevice *record)
{
    if (!UnitLayout::isMidiDevice(deviceNumber)) {
        delete record;
        return;
    }
    replace(lock, midiDevices[deviceNumber - 1], record);
}

std::optional<DeviceInfo> DataFromDevice::deviceInfoCopy() const
{
    return copyOf(lock, deviceInfo);
}

std::optional<Settings> DataFromDevice::settingsCopy() const
{
    return copyOf(lock, settings);
}

std::optional<SwitchOutData> DataFromDevice::switchOutCopy() const
{
    return copyOf(lock, switchOut);
}

std::optional<MidiInData> DataFromDevice::midiInCopy() const
{
    return copyOf(lock, midiIn);
}

std::optional<ExpressionPedalData> DataFromDevice::expressionPedalCopy() const
{
    return copyOf(lock, expressionPedal);
}

// Each font copies the family name when it is built, so a later change of fontFamily shows only
// after another call.
void DataFromDevice::initFonts()
{
    fontTabs = QFont(fontFamily, 13, QFont::Normal);
    fontTableHeader = QFont(fontFamily, 12, QFont::Bold);
    fontTableContent = QFont(fontFamily, 12, QFont::Normal);
    fontDeviceStatus = QFont(fontFamily, 15, QFont::Normal);
    fontSettingsLabel = QFont(fontFamily, 14, QFont::Normal);
    fontFirmwareVersion = QFont(fontFamily, 11, QFont::Normal);
}
