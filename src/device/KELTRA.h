#pragma once

#include "device/Decorator.h"
#include "device/FrameFactory.h"
#include "device/Translator.h"
#include "protocol/Connection.h"
#include "protocol/MasterFrame.h"
#include "protocol/SlaveFrame.h"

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
class KELTRA
{
public:
    // Called after each accepted firmware chunk with the chunks sent so far
    // and the number of chunks of the whole image.
    using FirmwareProgress = std::function<void(int sentChunks, int totalChunks)>;

    static constexpr std::size_t firmwareChunkSize = 512;
    static constexpr int firmwareMaxChunks = 1920;

    explicit KELTRA(std::shared_ptr<Connection> connection);
    virtual ~KELTRA();

    void checkConnection();
    // Keep the port open across the exchanges of one job (UnitSession).
    void beginSession();
    void endSession();
    SlaveFrame listen();
    void checkError(SlaveFrame reply);
    std::string getErrorDescription(SlaveFrame reply);
    // The only place where a reply's frame ID is compared with a command's;
    // a mismatch throws std::runtime_error by value.
    SlaveFrame getFrame(unsigned long long frameID);

    // Reads. Every record returned through a pointer is new and owned by the caller.
    DeviceInfo getDeviceInfo();
    std::string getBankName(int bank);
    BankData *getBankData(int bank);
    std::string getPresetName(int bank, int preset);
    FootswitchType getFootswitchFunction(int bank, int preset);
    PresetData *getPresetData(int bank, int preset);
    MidiDevice *getMidiDevice(int device);
    Settings *getSettings();
    SwitchOutData *getSwitchOutData();
    MidiInData *getMidiInData();
    ExpressionPedalData *getExpressionPedalData();

    // Changes. Each returns only once the unit has accepted the write.
    void changeBankName(std::string name, int bank);
    void changePresetWahPad1(int bank, WahPadAction action);
    void changePresetWahPad2(int bank, WahPadAction action);
    void changePresetNumberWahPad1(int bank, int number);
    void changePresetNumberWahPad2(int bank, int number);

    void changePresetName(std::string name, int bank, int preset);
    void changeFootswitchFunction(FootswitchType type, int bank, int preset);
    void changeLoopType(LoopType bufferLoop, std::array<LoopType, 6> loops, int bank, int preset,
                        FootswitchType type);
    void changeSwitchType(std::array<SwitchType, 6> switches, int bank, int preset,
                          FootswitchType type);
    void changeProgramValue(int bank, int preset, int index, int value, FootswitchType type);
    void changePresetExpressionPedal(int bank, int preset, PresetExpressionPedal pedal,
                                     FootswitchType type);
    void changeControlChangeData(int bank, int preset, std::vector<ControlChangeData> changes,
                                 FootswitchType type);

    void changeMidiDeviceName(std::string name, int device);
    void changeMidiDeviceChannel(int channel, int device);
    void changeSendCCFirst(bool sendFirst, int device);
    void changeTapTempo(MidiDeviceTapTempo tapTempo, int device);
    void changeTapController(int slot, int device);
    void changeTapControllerValue(int value, int device);
    void changeNoteNumber(int note, int device);
    void changeNoteType(TapTempoNote noteType, int device);
    // Both lists need at least 20 elements; the encoder throws
    // std::invalid_argument for a shorter one before anything is sent.
    void changeControllersNamesAndNumbers(std::vector<std::string> names, std::vector<int> numbers,
                                          int device);

    void changeChannel(int channel);
    void changePCFunction(MidiInPCFunction function);
    void changeCCFunction(MidiInCCFunction function);

    void changeCharacteristic(ExpressionPedalCharacteristic characteristic);
    void changePeriod(ExpressionPedalPeriod period);
    void changeToeUp(int value);
    void changeToeDown(int value);
    void changeMidiDeviceNumber(int device);
    void changeControllerNumber(int slot);

    void changeSwitchOut(SwitchOutSetting setting, int output);

    void changeBankPresetChangeMode(BankPresetChangeMode mode);
    void changeRecallUserBanksOnly(bool flag);
    void changeOneTimeMidiModeSend(bool flag);
    void changeWahPad1(WahPadSetting setting);
    void changeWahPad2(WahPadSetting setting);
    void changeClickProtection(ClickProtection protection);
    void changeLoopsSplit(bool flag);
    void changeKeyboardType(KeyboardType type);
    void changePresetChangeName(PresetChangeName setting);

    // Sends the image in 512-byte chunks, then the end-of-data and restart
    // commands, all in one session of the port. An image over 1920 chunks
    // (983,040 bytes) is refused before anything is sent. When
    // `cancel` is set between two chunks the upload stops there, before the
    // end-of-data command, with "Firmware upload cancelled".
    void installFirmware(std::vector<unsigned char> image, FirmwareProgress progress = {},
                         const std::atomic<bool> *cancel = nullptr);

private:
    // Sends the command, receives the reply and turns an error reply into
    // the unit's text; the reply is taken as the answer to this command.
    SlaveFrame exchange(MasterFrame &command);
    // Sends the command and reads the reply. A failure of the link or of the
    // reply's frame closes the port, so that the next exchange opens it afresh.
    SlaveFrame transfer(MasterFrame &command);

    std::shared_ptr<Connection> connection;
    FrameFactory frameFactory;
    Translator translator;
    Decorator decorator;
};
