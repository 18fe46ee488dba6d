#pragma once

#include "CommandMatcher.h"
#include "ReceivedCommand.h"
#include "UnitState.h"
#include "protocol/Field.h"

#include <map>
#include <string>
#include <vector>

// A complete KELTRA as the editor sees it through the protocol: one command
// frame in, one reply frame out. It checks what it is sent like a real unit
// and answers a rejected command with an error number whose text "RET" gives.
class SimulatedUnit
{
public:
    // Error numbers of rejected commands; errorText gives each one's "RET" text.
    enum ErrorNumber
    {
        UnknownCommand = 1,
        BankOutOfRange = 2,
        PresetOutOfRange = 3,
        MidiDeviceOutOfRange = 4,
        MissingAddress = 5,
        NotANumber = 6,
        ValueOutOfRange = 7,
        UnknownEnumerationValue = 8,
        InvalidName = 9,
        MalformedField = 10,
        ChunkOutOfOrder = 11,
        ChunkMalformed = 12,
        ImageTooLarge = 13,
        IncorrectChecksum = 14,
        MalformedFrame = 15,
    };

    static const int chunkSize = 512;
    static const int maximumChunks = 1920;

    SimulatedUnit();
    explicit SimulatedUnit(UnitState state);

    // The reply frame, STX to ETX, to one command frame.
    std::string handle(const ReceivedCommand &command);
    std::string handleFrame(const std::string &frame)
    {
        return handle(ReceivedCommand::parse(frame));
    }

    // Matching commands are answered with the error number alone; "RET" with
    // that number then gives text instead of the built-in one.
    void injectError(CommandMatcher matcher, int number, std::string text);

    // The built-in "RET" text of an error number; empty for an unknown number.
    static std::string errorText(int number);

    const UnitState &state() const { return unitState; }
    UnitState &state() { return unitState; }
    // True once after every command that changed what a --state file holds.
    bool takeSaveRequest();
    // The bytes of the last image a restart installed in this process.
    const std::vector<unsigned char> &installedImage() const { return installed; }

    // A reply frame with this frame ID, status and level-0 fields. A
    // container with a single subfield starts with its separator, or it
    // would read back as a plain value.
    static std::string replyFrame(unsigned long long frameID, int status,
                                  const std::vector<Field> &fields);

private:
    struct Injected
    {
        CommandMatcher matcher;
        int number;
    };

    std::vector<Field> execute(const std::string &descriptor, const std::vector<Field> &fields);
    std::vector<Field> readBank(const std::vector<Field> &fields);
    std::vector<Field> readPreset(const std::vector<Field> &fields);
    std::vector<Field> readMidiDevice(const std::vector<Field> &fields);
    std::vector<Field> readErrorText(const std::vector<Field> &fields);
    void writeBank(const std::vector<Field> &fields);
    void writePreset(const std::vector<Field> &fields);
    void writeMidiDevice(const std::vector<Field> &fields);
    void writeMidiIn(const std::vector<Field> &fields);
    void writeExpressionPedal(const std::vector<Field> &fields);
    void writeSwitchOut(const std::vector<Field> &fields);
    void writeOtherSettings(const std::vector<Field> &fields);
    void writeFirmware(const std::vector<Field> &fields);
    void acceptChunk(const Field &number, const Field *data);
    void install();

    UnitState unitState;
    std::vector<Injected> injected;
    std::map<int, std::string> injectedTexts;
    bool saveRequested = false;

    // The upload in progress: the next chunk number it takes, and whether its
    // last chunk was short (then nothing may follow but the end of data).
    std::vector<unsigned char> upload;
    int nextChunk = 1;
    bool uploadEnded = false;
    std::vector<unsigned char> staged;
    std::vector<unsigned char> installed;
};
