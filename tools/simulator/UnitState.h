#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Everything a KELTRA unit remembers, with the numbering of the wire: banks
// and presets count from 0, MIDI devices, controller slots and switch outputs
// from 1 (element 0 of each list is number 1), and 255 means none where a
// value allows it. Texts hold UTF-8.
class UnitState
{
public:
    struct DeviceInfo
    {
        std::string text1;
        std::string text2;
        int firmwareVersionMajor = 0;
        int firmwareVersionMinor = 0;
        int value1 = 0;
        int value2 = 0;
    };

    // The last image installed by a restart, and one that has been completely
    // uploaded but waits for the restart command.
    struct Firmware
    {
        long long installedSize = 0;
        std::uint32_t installedCrc32 = 0;
        int installCount = 0;
        bool staged = false;
        long long stagedSize = 0;
        std::uint32_t stagedCrc32 = 0;
    };

    struct ControlChange
    {
        int midiDeviceNumber = 0;
        int controllerNumber = 0;
        int value = 0;
    };

    struct PresetExpressionPedal
    {
        int midiDeviceNumber = 255;
        int controllerNumber = 0;
        int characteristic = 2;
        int toeUp = 0;
        int toeDown = 0;
    };

    struct Preset
    {
        std::string name;
        int footswitchType = 0;
        int bufferLoop = 2;
        std::array<int, 6> loops{{2, 2, 2, 2, 2, 2}};
        std::array<int, 6> switches{{2, 2, 2, 2, 2, 2}};
        std::vector<ControlChange> controlChanges;
        std::array<int, 10> programChangeNumbers{
            {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}};
        PresetExpressionPedal expressionPedal;
    };

    struct Bank
    {
        std::string name;
        int wahPad1Action = 1;
        int wahPad1PresetNumber = 0;
        int wahPad2Action = 1;
        int wahPad2PresetNumber = 0;
        std::array<Preset, 10> presets;
    };

    struct Controller
    {
        std::string name;
        int number = 255;
    };

    struct MidiDevice
    {
        std::string name;
        int channel = 255;
        bool sendFirstCC = false;
        int tapTempo = 1;
        std::array<Controller, 20> controllers;
        int tapController = 1;
        int tapControllerValue = 255;
        int noteNumber = 0;
        int noteType = 1;
    };

    struct MidiIn
    {
        int channel = 255;
        int pcFunction = 1;
        int ccFunction = 1;
    };

    struct ExpressionPedal
    {
        int characteristic = 2;
        int period = 1;
        int toeUp = 0;
        int toeDown = 127;
        int calibrationUp = 0;
        int calibrationDown = 4095;
        bool calibrationInversion = false;
        int midiDeviceNumber = 255;
        int controllerNumber = 255;
    };

    struct Settings
    {
        int bankPresetChangeMode = 1;
        bool recallUsersBankOnly = false;
        bool oneTimeModeMidiSend = false;
        int wahPad1 = 7;
        int wahPad2 = 7;
        int clickProtection = 1;
        bool loopsSplit = false;
        int keyboardType = 1;
        int presetChangeName = 1;
        bool onTheFlyMode = false;
    };

    UnitState();

    // The factory state: varied and always the same.
    static UnitState initial();

    // The JSON text that save() writes, and the same parsed.
    std::string toJsonText() const;
    QJsonObject toJson() const;
    // Starts from the factory state and takes every member the object holds;
    // false with a message when a member has the wrong type or shape.
    static bool fromJson(const QJsonObject &object, UnitState &state, QString &error);

    // Writes a temporary file beside path and renames it over path, so a
    // reader never sees half a state.
    bool save(const QString &path, QString &error) const;
    // Writes a text made by toJsonText() the same way save() does.
    static bool writeText(const QString &path, const std::string &text, QString &error);
    // False with a message when the file exists but cannot be read or parsed.
    // A missing or empty file leaves state unchanged and returns true with
    // found = false.
    static bool load(const QString &path, UnitState &state, bool &found, QString &error);

    // Member by member, firmware included.
    bool operator==(const UnitState &other) const;
    bool operator!=(const UnitState &other) const { return !(*this == other); }

    DeviceInfo deviceInfo;
    Firmware firmware;
    std::vector<Bank> banks;             // 100
    std::vector<MidiDevice> midiDevices; // 10, device number 1 first
    MidiIn midiIn;
    ExpressionPedal expressionPedal;
    std::array<int, 6> switchOut{{1, 1, 1, 1, 1, 1}};
    Settings settings;
};
