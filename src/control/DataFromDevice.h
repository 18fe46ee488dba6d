#pragma once

#include "device/BankData.h"
#include "device/DeviceInfo.h"
#include "device/ExpressionPedalData.h"
#include "device/FootswitchType.h"
#include "device/MidiDevice.h"
#include "device/MidiInData.h"
#include "device/PresetData.h"
#include "device/Settings.h"
#include "device/SwitchOutData.h"
#include "device/UnitLayout.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <optional>

// The editor's copy of the unit's configuration, plus the shared look of the
// user interface (fonts, footswitch colours).
//
// Threads: the device controller is the only writer. It fills the record slots
// on its worker thread and takes `lock` for writing around every store or
// update, never while it talks to the unit. Everybody else reads through the
// copying accessors below only: each takes the lock for reading, copies one
// record and lets go. Readers never touch the raw pointers, never hold the lock
// across a widget call, a signal emission or a dialog, and keep no pointer
// into the model; refresh code works on its copies.
//
// A slot is empty (nullptr) until its record was first read from the unit. The
// model owns every record it holds and deletes them when it is destroyed.
class DataFromDevice : public QObject
{
    Q_OBJECT

public:
    explicit DataFromDevice(QObject *parent = nullptr);
    ~DataFromDevice() override;

    // Each gives a copy of the record, or nothing when the slot is empty or the
    // number is out of range.
    std::optional<BankData> bankCopy(int bank) const;
    std::optional<PresetData> presetCopy(int bank, int preset) const;
    std::optional<MidiDevice> midiDeviceCopy(int deviceNumber) const;
    std::optional<DeviceInfo> deviceInfoCopy() const;
    std::optional<Settings> settingsCopy() const;
    std::optional<SwitchOutData> switchOutCopy() const;
    std::optional<MidiInData> midiInCopy() const;
    std::optional<ExpressionPedalData> expressionPedalCopy() const;

    // Creates the fonts below in the family the program registered from its
    // resources. Call once after the application object exists; until then
    // they are default fonts.
    static void initFonts();

    // The writer's checked access to a record: nullptr when the number is out
    // of range or the record was never read. Readers use the copies above.
    BankData *bankRecord(int bank) const;
    PresetData *presetRecord(int bank, int preset) const;
    MidiDevice *midiDeviceRecord(int deviceNumber) const;
    // The writer replaces a record under the write lock; the model owns
    // `record` (nullptr forgets the record). Out of range, it is deleted.
    void storeBank(int bank, BankData *record);
    void storePreset(int bank, int preset, PresetData *record);
    void storeMidiDevice(int deviceNumber, MidiDevice *record);

    BankData *banks[UnitLayout::banks] = {};
    PresetData *presets[UnitLayout::banks][UnitLayout::presetsPerBank] = {};
    MidiDevice *midiDevices[UnitLayout::midiDevices] = {}; // device number - 1
    DeviceInfo *deviceInfo = nullptr;
    Settings *settings = nullptr;
    SwitchOutData *switchOut = nullptr;
    MidiInData *midiIn = nullptr;
    ExpressionPedalData *expressionPedal = nullptr;

    mutable QReadWriteLock lock;

    static QString fontFamily;
    static QFont fontTabs;
    static QFont fontTableHeader;
    static QFont fontTableContent;
    static QFont fontDeviceStatus;
    static QFont fontSettingsLabel;
    static QFont fontFirmwareVersion;
    static const QMap<FootswitchType, QColor> footswitchColors;
};
