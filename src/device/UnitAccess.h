#pragma once

#include "device/BankData.h"
#include "device/BankGroups.h"
#include "device/BankPresetChangeMode.h"
#include "device/ClickProtection.h"
#include "device/ControlChangeData.h"
#include "device/DeviceInfo.h"
#include "device/ExpressionPedalCharacteristic.h"
#include "device/ExpressionPedalData.h"
#include "device/ExpressionPedalPeriod.h"
#include "device/FootswitchType.h"
#include "device/KeyboardType.h"
#include "device/LoopType.h"
#include "device/MidiDevice.h"
#include "device/MidiDeviceGroups.h"
#include "device/MidiDeviceTapTempo.h"
#include "device/MidiInCCFunction.h"
#include "device/MidiInData.h"
#include "device/MidiInPCFunction.h"
#include "device/PresetChangeName.h"
#include "device/PresetData.h"
#include "device/PresetExpressionPedal.h"
#include "device/PresetGroups.h"
#include "device/Settings.h"
#include "device/SwitchOutData.h"
#include "device/SwitchOutSetting.h"
#include "device/SwitchType.h"
#include "device/TapTempoNote.h"
#include "device/WahPadAction.h"
#include "device/WahPadSetting.h"

#include <array>
#include <string>
#include <vector>

// What the editor does with a unit's configuration: read a record, change one
// group of fields. KELTRA does it with the unit over the serial link; an open
// setup file does it with the records of the file, so that everything above
// works on either without knowing which.
//
// Records returned through a pointer are new and owned by the caller. A
// change returns only once it is made; a refusal is thrown as a pointer to a
// new std::runtime_error with the reason (the catcher owns it).
class UnitAccess
{
public:
    virtual ~UnitAccess() = default;

    // Hold the link open across the exchanges of one job (UnitSession);
    // nothing to hold for a file.
    virtual void beginSession() {}
    virtual void endSession() {}

    virtual DeviceInfo getDeviceInfo() = 0;
    virtual std::string getBankName(int bank) = 0;
    virtual BankData *getBankData(int bank) = 0;
    virtual std::string getPresetName(int bank, int preset) = 0;
    virtual FootswitchType getFootswitchFunction(int bank, int preset) = 0;
    virtual PresetData *getPresetData(int bank, int preset) = 0;
    virtual MidiDevice *getMidiDevice(int device) = 0;
    virtual Settings *getSettings() = 0;
    virtual SwitchOutData *getSwitchOutData() = 0;
    virtual MidiInData *getMidiInData() = 0;
    virtual ExpressionPedalData *getExpressionPedalData() = 0;
    virtual void changeBankName(std::string name, int bank) = 0;
    virtual void changePresetWahPad1(int bank, WahPadAction action) = 0;
    virtual void changePresetWahPad2(int bank, WahPadAction action) = 0;
    virtual void changePresetNumberWahPad1(int bank, int number) = 0;
    virtual void changePresetNumberWahPad2(int bank, int number) = 0;
    virtual void changePresetName(std::string name, int bank, int preset) = 0;
    virtual void changeFootswitchFunction(FootswitchType type, int bank, int preset) = 0;
    virtual void changeLoopType(LoopType bufferLoop, std::array<LoopType, 6> loops, int bank,
                                int preset, FootswitchType type) = 0;
    virtual void changeSwitchType(std::array<SwitchType, 6> switches, int bank, int preset,
                                  FootswitchType type) = 0;
    virtual void changeProgramValue(int bank, int preset, int index, int value,
                                    FootswitchType type) = 0;
    virtual void changePresetExpressionPedal(int bank, int preset, PresetExpressionPedal pedal,
                                             FootswitchType type) = 0;
    virtual void changeControlChangeData(int bank, int preset,
                                         std::vector<ControlChangeData> changes,
                                         FootswitchType type) = 0;
    virtual void changeMidiDeviceName(std::string name, int device) = 0;
    virtual void changeMidiDeviceChannel(int channel, int device) = 0;
    virtual void changeSendCCFirst(bool sendFirst, int device) = 0;
    virtual void changeTapTempo(MidiDeviceTapTempo tapTempo, int device) = 0;
    virtual void changeTapController(int slot, int device) = 0;
    virtual void changeTapControllerValue(int value, int device) = 0;
    virtual void changeNoteNumber(int note, int device) = 0;
    virtual void changeNoteType(TapTempoNote noteType, int device) = 0;
    virtual void changeControllersNamesAndNumbers(std::vector<std::string> names,
                                                  std::vector<int> numbers, int device) = 0;
    virtual void changeChannel(int channel) = 0;
    virtual void changePCFunction(MidiInPCFunction function) = 0;
    virtual void changeCCFunction(MidiInCCFunction function) = 0;
    virtual void changeCharacteristic(ExpressionPedalCharacteristic characteristic) = 0;
    virtual void changePeriod(ExpressionPedalPeriod period) = 0;
    virtual void changeToeUp(int value) = 0;
    virtual void changeToeDown(int value) = 0;
    virtual void changeMidiDeviceNumber(int device) = 0;
    virtual void changeControllerNumber(int slot) = 0;
    virtual void changeSwitchOut(SwitchOutSetting setting, int output) = 0;
    virtual void changeBankPresetChangeMode(BankPresetChangeMode mode) = 0;
    virtual void changeRecallUserBanksOnly(bool flag) = 0;
    virtual void changeOneTimeMidiModeSend(bool flag) = 0;
    virtual void changeWahPad1(WahPadSetting setting) = 0;
    virtual void changeWahPad2(WahPadSetting setting) = 0;
    virtual void changeClickProtection(ClickProtection protection) = 0;
    virtual void changeLoopsSplit(bool flag) = 0;
    virtual void changeKeyboardType(KeyboardType type) = 0;
    virtual void changePresetChangeName(PresetChangeName setting) = 0;

    // One write command carrying several field groups of one record, each
    // with its value from `values`. The unit takes or refuses such a command
    // whole; whether it takes every combination is not known, so a refusal
    // (UnitRefusal) may mean only that it wants one group per command.
    virtual void changeBankSettings(int bank, const BankData &values, BankGroups groups) = 0;
    virtual void changePresetSettings(int bank, int preset, const PresetData &values,
                                      PresetGroups groups) = 0;
    virtual void changeMidiDeviceSettings(int device, const MidiDevice &values,
                                          MidiDeviceGroups groups) = 0;
    // Whether the writes above are worth trying. Once told that the unit
    // refused one, the proxy says no for as long as it lives, which is one
    // connection; a setup file takes every combination.
    virtual bool takesCombinedWrites() const { return true; }
    virtual void writeGroupByGroup() {}
};
