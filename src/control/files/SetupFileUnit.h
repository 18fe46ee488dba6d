#pragma once

#include "control/files/UnitBackup.h"
#include "device/UnitAccess.h"

// An open setup file as a unit: its records are read and changed in memory
// with the same operations as the unit's, so that everything above (pages,
// requests, jobs) works on it unchanged. A name the unit would refuse is
// refused here too, with the encoder's words; a slot outside the unit
// throws std::out_of_range.
class SetupFileUnit : public UnitAccess
{
public:
    explicit SetupFileUnit(UnitBackup records);

    const UnitBackup &image() const { return records; }
    // Whether anything was changed since the file was opened or last saved.
    bool isChanged() const { return changed; }
    void markSaved() { changed = false; }

    DeviceInfo getDeviceInfo() override;
    std::string getBankName(int bank) override;
    BankData *getBankData(int bank) override;
    std::string getPresetName(int bank, int preset) override;
    FootswitchType getFootswitchFunction(int bank, int preset) override;
    PresetData *getPresetData(int bank, int preset) override;
    MidiDevice *getMidiDevice(int device) override;
    Settings *getSettings() override;
    SwitchOutData *getSwitchOutData() override;
    MidiInData *getMidiInData() override;
    ExpressionPedalData *getExpressionPedalData() override;

    void changeBankName(std::string name, int bank) override;
    void changePresetWahPad1(int bank, WahPadAction action) override;
    void changePresetWahPad2(int bank, WahPadAction action) override;
    void changePresetNumberWahPad1(int bank, int number) override;
    void changePresetNumberWahPad2(int bank, int number) override;

    void changePresetName(std::string name, int bank, int preset) override;
    void changeFootswitchFunction(FootswitchType type, int bank, int preset) override;
    void changeLoopType(LoopType bufferLoop, std::array<LoopType, 6> loops, int bank, int preset,
                        FootswitchType type) override;
    void changeSwitchType(std::array<SwitchType, 6> switches, int bank, int preset,
                          FootswitchType type) override;
    void changeProgramValue(int bank, int preset, int index, int value,
                            FootswitchType type) override;
    void changePresetExpressionPedal(int bank, int preset, PresetExpressionPedal pedal,
                                     FootswitchType type) override;
    void changeControlChangeData(int bank, int preset, std::vector<ControlChangeData> changes,
                                 FootswitchType type) override;

    void changeMidiDeviceName(std::string name, int device) override;
    void changeMidiDeviceChannel(int channel, int device) override;
    void changeSendCCFirst(bool sendFirst, int device) override;
    void changeTapTempo(MidiDeviceTapTempo tapTempo, int device) override;
    void changeTapController(int slot, int device) override;
    void changeTapControllerValue(int value, int device) override;
    void changeNoteNumber(int note, int device) override;
    void changeNoteType(TapTempoNote noteType, int device) override;
    void changeControllersNamesAndNumbers(std::vector<std::string> names, std::vector<int> numbers,
                                          int device) override;

    void changeChannel(int channel) override;
    void changePCFunction(MidiInPCFunction function) override;
    void changeCCFunction(MidiInCCFunction function) override;

    void changeCharacteristic(ExpressionPedalCharacteristic characteristic) override;
    void changePeriod(ExpressionPedalPeriod period) override;
    void changeToeUp(int value) override;
    void changeToeDown(int value) override;
    void changeMidiDeviceNumber(int device) override;
    void changeControllerNumber(int slot) override;

    void changeSwitchOut(SwitchOutSetting setting, int output) override;

    void changeBankPresetChangeMode(BankPresetChangeMode mode) override;
    void changeRecallUserBanksOnly(bool flag) override;
    void changeOneTimeMidiModeSend(bool flag) override;
    void changeWahPad1(WahPadSetting setting) override;
    void changeWahPad2(WahPadSetting setting) override;
    void changeClickProtection(ClickProtection protection) override;
    void changeLoopsSplit(bool flag) override;
    void changeKeyboardType(KeyboardType type) override;
    void changePresetChangeName(PresetChangeName setting) override;

    // A file takes every combination of groups, whole or, for a name it
    // refuses, not at all.
    void changeBankSettings(int bank, const BankData &values, BankGroups groups) override;
    void changePresetSettings(int bank, int preset, const PresetData &values,
                              PresetGroups groups) override;
    void changeMidiDeviceSettings(int device, const MidiDevice &values,
                                  MidiDeviceGroups groups) override;

private:
    // The preset a write addresses; every preset write but the name's carries
    // the footswitch type, as it does to the unit.
    PresetData &typed(int bank, int preset, FootswitchType type);
    static const std::string &storable(const std::string &name);

    UnitBackup records;
    bool changed = false;
};
