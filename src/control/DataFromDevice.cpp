#include "control/DataFromDevice.h"

#include "control/ModelLocker.h"

namespace {

template <typename Record>
std::optional<Record> copyOf(QReadWriteLock &lock, Record *const &slot)
{
    ModelLocker locker(lock, ModelLocker::Read);
    if (!slot)
        return std::nullopt;
    return *slot;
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

DataFromDevice::~DataFromDevice()
{
    for (int bank = 0; bank < 100; ++bank) {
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
    if (bank < 0 || bank >= 100)
        return std::nullopt;
    return copyOf(lock, banks[bank]);
}

std::optional<PresetData> DataFromDevice::presetCopy(int bank, int preset) const
{
    if (bank < 0 || bank >= 100 || preset < 0 || preset >= 10)
        return std::nullopt;
    return copyOf(lock, presets[bank][preset]);
}

std::optional<MidiDevice> DataFromDevice::midiDeviceCopy(int deviceNumber) const
{
    if (deviceNumber < 1 || deviceNumber > 10)
        return std::nullopt;
    return copyOf(lock, midiDevices[deviceNumber - 1]);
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

void DataFromDevice::initFonts()
{
    fontTabs = QFont(fontFamily, 13, QFont::Normal);
    fontTableHeader = QFont(fontFamily, 12, QFont::Bold);
    fontTableContent = QFont(fontFamily, 12, QFont::Normal);
    fontDeviceStatus = QFont(fontFamily, 15, QFont::Normal);
    fontSettingsLabel = QFont(fontFamily, 14, QFont::Normal);
    fontFirmwareVersion = QFont(fontFamily, 11, QFont::Normal);
}
