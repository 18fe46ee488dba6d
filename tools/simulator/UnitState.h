#pragma once

#include "Accepted.h"
#include "UnitDimensions.h"

#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// N copies of value: the defaults of the lists below.
template <std::size_t N>
std::array<int, N> filledWith(int value)
{
    std::array<int, N> list;
    list.fill(value);
    return list;
}

// Everything a KELTRA unit remembers, with the numbering of the wire: banks
// and presets count from 0, MIDI devices, controller slots and switch outputs
// from 1 (element 0 of each list is number 1), and 255 means none where a
// value allows it. Texts hold UTF-8.
//
// Each record lists its members once, in members(): the name in the state
// file (in the file's order), the letter of the plain field that carries it in
// the read and write commands of its group (0 when none does), and what a
// write accepts. The state file's writer and reader, the comparison and the
// commands of the simple groups all walk these lists, so a member is added in
// its record and in its list and nowhere else.
class UnitState
{
public:
    using D = UnitDimensions;

    struct DeviceInfo
    {
        std::string text1;
        std::string text2;
        int firmwareVersionMajor = 0;
        int firmwareVersionMinor = 0;
        int value1 = 0;
        int value2 = 0;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            const Accepted read = Accepted::readOnly();
            visit("text1", &DeviceInfo::text1, 'A', read);
            visit("text2", &DeviceInfo::text2, 'B', read);
            visit("firmwareVersionMajor", &DeviceInfo::firmwareVersionMajor, 'C', read);
            visit("firmwareVersionMinor", &DeviceInfo::firmwareVersionMinor, 'D', read);
            visit("value1", &DeviceInfo::value1, 'E', read);
            visit("value2", &DeviceInfo::value2, 'F', read);
        }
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

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("installedSize", &Firmware::installedSize, 0, Accepted());
            visit("installedCrc32", &Firmware::installedCrc32, 0, Accepted());
            visit("installCount", &Firmware::installCount, 0, Accepted());
            visit("staged", &Firmware::staged, 0, Accepted());
            visit("stagedSize", &Firmware::stagedSize, 0, Accepted());
            visit("stagedCrc32", &Firmware::stagedCrc32, 0, Accepted());
        }
    };

    // Letters inside the entry's container in the preset's MIDI block.
    struct ControlChange
    {
        int midiDeviceNumber = 0;
        int controllerNumber = 0;
        int value = 0;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("midiDeviceNumber", &ControlChange::midiDeviceNumber, 'A',
                  Accepted::midiDevice());
            visit("controllerNumber", &ControlChange::controllerNumber, 'B',
                  Accepted::range(1, D::controllersPerDevice));
            visit("value", &ControlChange::value, 'C', Accepted::range(0, 127, 254, 255));
        }
    };

    // Letters inside the 'n' container of the preset's MIDI block.
    struct PresetExpressionPedal
    {
        int midiDeviceNumber = 255;
        int controllerNumber = 0;
        int characteristic = 2;
        int toeUp = 0;
        int toeDown = 0;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("midiDeviceNumber", &PresetExpressionPedal::midiDeviceNumber, 'A',
                  Accepted::midiDevice(255));
            visit("controllerNumber", &PresetExpressionPedal::controllerNumber, 'B',
                  Accepted::range(1, D::controllersPerDevice, 255));
            visit("characteristic", &PresetExpressionPedal::characteristic, 'C',
                  Accepted::setting(1, 3));
            visit("toeUp", &PresetExpressionPedal::toeUp, 'D', Accepted::range(0, 127));
            visit("toeDown", &PresetExpressionPedal::toeDown, 'E', Accepted::range(0, 127));
        }
    };

    // The loops, switches and MIDI block travel in containers of their own
    // shape; the preset commands handle them by hand.
    struct Preset
    {
        std::string name;
        int footswitchType = 0;
        int bufferLoop = 2;
        std::array<int, D::loops> loops = filledWith<D::loops>(2);
        std::array<int, D::switches> switches = filledWith<D::switches>(2);
        std::vector<ControlChange> controlChanges;
        // Element d - 1 for MIDI device d.
        std::array<int, D::midiDevices> programChangeNumbers = filledWith<D::midiDevices>(255);
        PresetExpressionPedal expressionPedal;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("name", &Preset::name, 'C', Accepted::name());
            visit("footswitchType", &Preset::footswitchType, 'D', Accepted::setting(0, 3));
            visit("bufferLoop", &Preset::bufferLoop, 0, Accepted());
            visit("loops", &Preset::loops, 0, Accepted());
            visit("switches", &Preset::switches, 0, Accepted());
            visit("controlChanges", &Preset::controlChanges, 0,
                  Accepted::count(0, D::controlChangesPerPreset));
            visit("programChangeNumbers", &Preset::programChangeNumbers, 0, Accepted());
            visit("expressionPedal", &Preset::expressionPedal, 0, Accepted());
        }
    };

    struct Bank
    {
        std::string name;
        int wahPad1Action = 1;
        int wahPad1PresetNumber = 0;
        int wahPad2Action = 1;
        int wahPad2PresetNumber = 0;
        std::array<Preset, D::presetsPerBank> presets;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("name", &Bank::name, 'B', Accepted::name());
            visit("wahPad1Action", &Bank::wahPad1Action, 'C', Accepted::setting(1, 3));
            visit("wahPad1PresetNumber", &Bank::wahPad1PresetNumber, 'D',
                  Accepted::range(0, D::presetsPerBank - 1));
            visit("wahPad2Action", &Bank::wahPad2Action, 'E', Accepted::setting(1, 3));
            visit("wahPad2PresetNumber", &Bank::wahPad2PresetNumber, 'F',
                  Accepted::range(0, D::presetsPerBank - 1));
            visit("presets", &Bank::presets, 0, Accepted());
        }
    };

    struct Controller
    {
        std::string name;
        int number = 255;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("name", &Controller::name, 'A', Accepted::name());
            visit("number", &Controller::number, 'B', Accepted::range(0, 127, 255));
        }
    };

    struct MidiDevice
    {
        std::string name;
        int channel = 255;
        bool sendFirstCC = false;
        int tapTempo = 1;
        // Slot k in a container with letter 'F' + k - 1.
        std::array<Controller, D::controllersPerDevice> controllers;
        int tapController = 1;
        int tapControllerValue = 255;
        int noteNumber = 0;
        int noteType = 1;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("name", &MidiDevice::name, 'B', Accepted::name());
            visit("channel", &MidiDevice::channel, 'C', Accepted::range(1, 16, 255));
            visit("sendFirstCC", &MidiDevice::sendFirstCC, 'D', Accepted::flag());
            visit("tapTempo", &MidiDevice::tapTempo, 'E', Accepted::setting(1, 3));
            visit("controllers", &MidiDevice::controllers, 'F', Accepted::container());
            visit("tapController", &MidiDevice::tapController, 'a',
                  Accepted::range(1, D::controllersPerDevice));
            visit("tapControllerValue", &MidiDevice::tapControllerValue, 'b',
                  Accepted::range(0, 127, 254, 255));
            visit("noteNumber", &MidiDevice::noteNumber, 'c', Accepted::range(0, 127));
            visit("noteType", &MidiDevice::noteType, 'd', Accepted::setting(1, 3));
        }
    };

    struct MidiIn
    {
        int channel = 255;
        int pcFunction = 1;
        int ccFunction = 1;

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("channel", &MidiIn::channel, 'A', Accepted::range(1, 16, 255));
            visit("pcFunction", &MidiIn::pcFunction, 'B', Accepted::setting(1, 3));
            visit("ccFunction", &MidiIn::ccFunction, 'C', Accepted::setting(1, 2));
        }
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

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("characteristic", &ExpressionPedal::characteristic, 'C', Accepted::setting(1, 3));
            visit("period", &ExpressionPedal::period, 'D', Accepted::setting(1, 5));
            visit("toeUp", &ExpressionPedal::toeUp, 'E', Accepted::range(0, 127));
            visit("toeDown", &ExpressionPedal::toeDown, 'F', Accepted::range(0, 127));
            // Measured by the unit itself.
            visit("calibrationUp", &ExpressionPedal::calibrationUp, 'G', Accepted::readOnly());
            visit("calibrationDown", &ExpressionPedal::calibrationDown, 'H', Accepted::readOnly());
            visit("calibrationInversion", &ExpressionPedal::calibrationInversion, 'I',
                  Accepted::readOnly());
            visit("midiDeviceNumber", &ExpressionPedal::midiDeviceNumber, 'J',
                  Accepted::midiDevice(255));
            visit("controllerNumber", &ExpressionPedal::controllerNumber, 'K',
                  Accepted::range(1, D::controllersPerDevice, 255));
        }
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

        template <typename Visit>
        static void members(Visit &&visit)
        {
            visit("bankPresetChangeMode", &Settings::bankPresetChangeMode, 'A',
                  Accepted::setting(1, 2));
            visit("recallUsersBankOnly", &Settings::recallUsersBankOnly, 'B', Accepted::flag());
            visit("oneTimeModeMidiSend", &Settings::oneTimeModeMidiSend, 'C', Accepted::flag());
            visit("wahPad1", &Settings::wahPad1, 'D', Accepted::setting(1, 7));
            visit("wahPad2", &Settings::wahPad2, 'E', Accepted::setting(1, 7));
            visit("clickProtection", &Settings::clickProtection, 'F', Accepted::setting(1, 3));
            visit("loopsSplit", &Settings::loopsSplit, 'G', Accepted::flag());
            visit("keyboardType", &Settings::keyboardType, 'J', Accepted::setting(1, 2));
            visit("presetChangeName", &Settings::presetChangeName, 'K', Accepted::setting(1, 2));
            visit("onTheFlyMode", &Settings::onTheFlyMode, 'L', Accepted::flag());
        }
    };

    UnitState();

    // The factory state: varied and always the same.
    static UnitState initial();

    // The JSON text that save() writes, and the same parsed.
    std::string toJsonText() const;
    // The same text, into text, with the lines of the banks and MIDI devices
    // given instead of serialised: bankLines[b] and deviceLines[d - 1] as
    // toJsonLine() makes them. A writer that keeps the lines serialises again
    // only the records a command changed; the other records are small. text
    // keeps its memory, which spares a save the pages of a fresh 400 KB.
    void toJsonText(const std::vector<std::string> &bankLines,
                    const std::vector<std::string> &deviceLines, std::string &text) const;
    static std::string toJsonLine(const Bank &bank);
    static std::string toJsonLine(const MidiDevice &device);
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
    bool operator==(const UnitState &other) const { return same(*this, other); }
    bool operator!=(const UnitState &other) const { return !(*this == other); }

    // True when a and b, two records or two members, hold the same values.
    static bool same(const std::string &a, const std::string &b) { return a == b; }
    static bool same(int a, int b) { return a == b; }
    static bool same(long long a, long long b) { return a == b; }
    static bool same(std::uint32_t a, std::uint32_t b) { return a == b; }
    static bool same(bool a, bool b) { return a == b; }
    template <typename T, std::size_t N>
    static bool same(const std::array<T, N> &a, const std::array<T, N> &b)
    {
        return sameElements(a, b);
    }
    template <typename T>
    static bool same(const std::vector<T> &a, const std::vector<T> &b)
    {
        return sameElements(a, b);
    }
    template <typename Record>
    static bool same(const Record &a, const Record &b);

    DeviceInfo deviceInfo;
    Firmware firmware;
    std::vector<Bank> banks;             // D::banks
    std::vector<MidiDevice> midiDevices; // D::midiDevices, device number 1 first
    MidiIn midiIn;
    ExpressionPedal expressionPedal;
    // Element n - 1 for output n; RSO and WSO carry them as 'A' to 'F'.
    std::array<int, D::switchOutputs> switchOut = filledWith<D::switchOutputs>(1);
    Settings settings;

    template <typename Visit>
    static void members(Visit &&visit)
    {
        visit("deviceInfo", &UnitState::deviceInfo, 0, Accepted());
        visit("firmware", &UnitState::firmware, 0, Accepted());
        visit("banks", &UnitState::banks, 0, Accepted::count(D::banks, D::banks));
        visit("midiDevices", &UnitState::midiDevices, 0,
              Accepted::count(D::midiDevices, D::midiDevices));
        visit("midiIn", &UnitState::midiIn, 0, Accepted());
        visit("expressionPedal", &UnitState::expressionPedal, 0, Accepted());
        visit("switchOut", &UnitState::switchOut, 0, Accepted());
        visit("settings", &UnitState::settings, 0, Accepted());
    }

private:
    template <typename List>
    static bool sameElements(const List &a, const List &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const auto &x, const auto &y) { return same(x, y); });
    }
};

template <typename Record>
bool UnitState::same(const Record &a, const Record &b)
{
    bool equal = true;
    Record::members([&](const char *, auto member, char, const Accepted &) {
        equal = equal && same(a.*member, b.*member);
    });
    return equal;
}
