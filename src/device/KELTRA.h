#pragma once

#include "device/Decorator.h"
#include "device/FrameFactory.h"
#include "device/Translator.h"
#include "device/UnitAccess.h"
#include "protocol/Connection.h"
#include "protocol/MasterFrame.h"
#include "protocol/SlaveFrame.h"

#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's proxy for one connected unit: each operation is one command
// and its reply on the shared connection, and nothing read is kept here.
//
// Failures leave as exceptions: link faults, checksum faults and the unit's
// own error texts as pointers to new std::runtime_error objects (the catcher
// owns them), malformed numbers as boost::bad_lexical_cast, a reply lacking a
// required field as the decoder's std::out_of_range.
class KELTRA : public UnitAccess
{
public:
    // Called after each accepted firmware chunk with the chunks sent so far
    // and the number of chunks of the whole image.
    using FirmwareProgress = std::function<void(int sentChunks, int totalChunks)>;

    static constexpr std::size_t firmwareChunkSize = 512;
    static constexpr int firmwareMaxChunks = 1920;

    explicit KELTRA(std::shared_ptr<Connection> connection);
    ~KELTRA() override;

    void checkConnection();
    // The device information from the reply the search's probe got (its read-device-information
    // command), so that a unit just found is not asked again; an error reply is turned into the
    // unit's text as any other.
    DeviceInfo deviceInfoFromReply(const std::string &reply);
    // The lightest exchange there is, for telling a silent unit while nothing else is sent: any
    // complete frame within `timeoutMs` is an answer. Only a failure of the link throws.
    void probe(unsigned int timeoutMs);
    // Runs `exchanges` with every wait on the port shortened to `timeoutMs`, as the probe's, so
    // that a read in place of the probe notices a silent unit as soon.
    void withWait(unsigned int timeoutMs, const std::function<void()> &exchanges);
    // Since the last frame the unit sent, or since the proxy was made on a port that had just
    // answered: any exchange tells as much as a probe.
    qint64 msSinceLastReply() const { return lastReply.elapsed(); }
    // Keep the port open across the exchanges of one job (UnitSession).
    void beginSession() override;
    void endSession() override;
    SlaveFrame listen();
    void checkError(SlaveFrame reply);
    std::string getErrorDescription(SlaveFrame reply);
    // Reads a reply that must carry frameID; a mismatch throws
    // std::runtime_error by value. The exchanges do not use it: they pass
    // over late replies instead (transfer).
    SlaveFrame getFrame(unsigned long long frameID);

    // Reads. Every record returned through a pointer is new and owned by the caller.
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

    // Changes. Each returns only once the unit has accepted the write.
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
    // Both lists need at least 20 elements; the encoder throws
    // std::invalid_argument for a shorter one before anything is sent.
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

    // Several groups of one record in one command (see UnitAccess).
    void changeBankSettings(int bank, const BankData &values, BankGroups groups) override;
    void changePresetSettings(int bank, int preset, const PresetData &values,
                              PresetGroups groups) override;
    void changeMidiDeviceSettings(int device, const MidiDevice &values,
                                  MidiDeviceGroups groups) override;
    bool takesCombinedWrites() const override { return combinedWrites; }
    void writeGroupByGroup() override { combinedWrites = false; }

    // Sends the image in 512-byte chunks, then the end-of-data and restart
    // commands, all in one session of the port. An image over 1920 chunks
    // (983,040 bytes) is refused before anything is sent. When
    // `cancel` is set between two chunks the upload stops there, before the
    // end-of-data command, with "Firmware upload cancelled".
    void installFirmware(std::vector<unsigned char> image, FirmwareProgress progress = {},
                         const std::atomic<bool> *cancel = nullptr);

    // Whether `reply` is the late answer to a command sent before `command`, and so none to it.
    static bool answersEarlierCommand(const SlaveFrame &reply, const MasterFrame &command);

private:
    // Sends the command, receives the reply and turns an error reply into
    // the unit's text; the reply is taken as the answer to this command.
    SlaveFrame exchange(MasterFrame &command);
    // Sends the command and reads its reply, passing over late replies to
    // earlier commands. A failure of the link or of the reply's frame closes
    // the port, so that the next exchange opens it afresh.
    SlaveFrame transfer(MasterFrame &command);

    std::shared_ptr<Connection> connection;
    QElapsedTimer lastReply;
    FrameFactory frameFactory;
    Translator translator;
    Decorator decorator;
    bool combinedWrites = true;
};
