#pragma once

#include "device/BankPresetChangeMode.h"
#include "device/ClickProtection.h"
#include "device/ControlChangeData.h"
#include "device/ExpressionPedalCharacteristic.h"
#include "device/ExpressionPedalPeriod.h"
#include "device/FootswitchType.h"
#include "device/KeyboardType.h"
#include "device/LoopType.h"
#include "device/MidiDeviceTapTempo.h"
#include "device/MidiInCCFunction.h"
#include "device/MidiInPCFunction.h"
#include "device/PresetChangeName.h"
#include "device/PresetExpressionPedal.h"
#include "device/SwitchOutSetting.h"
#include "device/SwitchType.h"
#include "device/TapTempoNote.h"
#include "device/WahPadAction.h"
#include "device/WahPadSetting.h"
#include "protocol/MasterFrame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Appends the value fields of a write command, one level-0 field (plain or a
// container) per call; nothing already in the frame is replaced.
//
// The frame has no escaping, so a name holding STX, ETX, NUL or one of the
// separators FS, GS, RS, US would end the frame or inject fields. Every name
// encoder refuses such a text by throwing a pointer to a new
// std::runtime_error (the catcher owns it) and leaves the frame unchanged.
class Decorator
{
public:
    virtual ~Decorator();

    void insertIntoWriteBankSettings_BankName(MasterFrame &frame, std::string name);
    void insertIntoWriteBankSettings_WahPad1Action(MasterFrame &frame, WahPadAction action);
    void insertIntoWriteBankSettings_WahPad1PresetNumber(MasterFrame &frame, unsigned char preset);
    void insertIntoWriteBankSettings_WahPad2Action(MasterFrame &frame, WahPadAction action);
    void insertIntoWriteBankSettings_WahPad2PresetNumber(MasterFrame &frame, unsigned char preset);

    void insertIntoWritePresetSettings_PresetName(MasterFrame &frame, std::string name);
    void insertIntoWritePresetSettings_FootswitchType(MasterFrame &frame, FootswitchType type);
    void insertIntoWritePresetSettings_LoopsData(MasterFrame &frame, LoopType bufferLoop,
                                                 std::array<LoopType, 6> loops);
    void insertIntoWritePresetSettings_SwitchOutData(MasterFrame &frame,
                                                     std::array<SwitchType, 6> switches);
    // Sends at most 20 control changes; any further ones are dropped.
    void
    insertIntoWritePresetSettings_ControlChangeData(MasterFrame &frame,
                                                    std::vector<ControlChangeData> controlChanges);
    // index 0 to 9 selects MIDI device 1 to 10.
    void insertIntoWritePresetSettings_MidiProgramValue(MasterFrame &frame, int index, int value);
    void insertIntoWritePresetSettings_PresetExpressionPedal(MasterFrame &frame,
                                                             PresetExpressionPedal pedal);
    // The whole MIDI container: at most 20 control changes, at most 10
    // program changes, and the pedal assignment when one is given.
    void insertIntoWritePresetSettings_MidiData(MasterFrame &frame,
                                                std::vector<ControlChangeData> controlChanges,
                                                std::vector<unsigned char> programChangeNumbers,
                                                std::shared_ptr<PresetExpressionPedal> pedal);

    void insertIntoWriteMidiDeviceSettings_Text(MasterFrame &frame, std::string name);
    void insertIntoWriteMidiDeviceSettings_ChannelNumber(MasterFrame &frame, int channel);
    void insertIntoWriteMidiDeviceSettings_SendFirstCC(MasterFrame &frame, bool sendFirstCC);
    void insertIntoWriteMidiDeviceSettings_MidiDeviceTapTempo(MasterFrame &frame,
                                                              MidiDeviceTapTempo tapTempo);
    void insertIntoWriteMidiDeviceSettings_ControllerNumber(MasterFrame &frame, int slot);
    void insertIntoWriteMidiDeviceSettings_ControllerValue(MasterFrame &frame, int value);
    void insertIntoWriteMidiDeviceSettings_TapTempoNoteNumber(MasterFrame &frame, int note);
    void insertIntoWriteMidiDeviceSettings_TapTempoNoteType(MasterFrame &frame, TapTempoNote type);
    // All 20 controller slots at once. Both lists need at least 20 elements
    // (std::invalid_argument otherwise); elements past the twentieth are ignored.
    void insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(MasterFrame &frame,
                                                                     std::vector<std::string> names,
                                                                     std::vector<int> numbers);
    // Fills the first controller slot the frame does not hold yet; with all 20
    // taken it throws a pointer to a new std::runtime_error.
    void insertIntoWriteMidiDeviceSettings_ControllerData(MasterFrame &frame, std::string name,
                                                          int number);

    void insertIntoWriteMidiInSettings_Channel(MasterFrame &frame, unsigned char channel);
    void insertIntoWriteMidiInSettings_MidiInPCFunction(MasterFrame &frame,
                                                        MidiInPCFunction function);
    void insertIntoWriteMidiInSettings_MidiInCCFunction(MasterFrame &frame,
                                                        MidiInCCFunction function);

    void insertIntoWriteExpressionPedalSettings_ExpressionPedalCharacteristic(
        MasterFrame &frame, ExpressionPedalCharacteristic characteristic);
    void insertIntoWriteExpressionPedalSettings_ExpressionPedalPeriod(MasterFrame &frame,
                                                                      ExpressionPedalPeriod period);
    void insertIntoWriteExpressionPedalSettings_ExpressionPedalToeUp(MasterFrame &frame,
                                                                     unsigned char value);
    void insertIntoWriteExpressionPedalSettings_ExpressionPedalToeDown(MasterFrame &frame,
                                                                       unsigned char value);
    void insertIntoWriteExpressionPedalSettings_MidiDeviceNumber(MasterFrame &frame,
                                                                 unsigned char device);
    void insertIntoWriteExpressionPedalSettings_ControllerNumber(MasterFrame &frame,
                                                                 unsigned char slot);

    // Output 1 to 6 goes to 'A' to 'F'; any other output number adds nothing.
    void insertIntoWriteSwitchOutSettings_SwitchOutSetting(MasterFrame &frame, unsigned char output,
                                                           SwitchOutSetting setting);

    void insertIntoWriteOtherSettings_BankPresetChangeMode(MasterFrame &frame,
                                                           BankPresetChangeMode mode);
    void insertIntoWriteOtherSettings_RecallUsersBankOnlyFlag(MasterFrame &frame, bool flag);
    void insertIntoWriteOtherSettings_OneTimeModeMidiSendFlag(MasterFrame &frame, bool flag);
    void insertIntoWriteOtherSettings_WahPad1Setting(MasterFrame &frame, WahPadSetting setting);
    void insertIntoWriteOtherSettings_WahPad2Setting(MasterFrame &frame, WahPadSetting setting);
    void insertIntoWriteOtherSettings_ClickProtection(MasterFrame &frame,
                                                      ClickProtection protection);
    void insertIntoWriteOtherSettings_LoopsSplitFlag(MasterFrame &frame, bool flag);
    void insertIntoWriteOtherSettings_KeyboardType(MasterFrame &frame, KeyboardType type);
    void insertIntoWriteOtherSettings_PresetChangeNameSetting(MasterFrame &frame,
                                                              PresetChangeName setting);
    void insertIntoWriteOtherSettings_OnTheFlyModeFlag(MasterFrame &frame, bool flag);

    // 'A' = chunk number, 'B' = the chunk as hexadecimal text.
    void insertIntoWriteFirmware_FirmwareData(MasterFrame &frame, int chunkNumber,
                                              std::vector<unsigned char> bytes);
    void insertIntoWriteFirmware_AllDataSentFlag(MasterFrame &frame);
    void insertIntoWriteFirmware_RestartDevice(MasterFrame &frame);
};
