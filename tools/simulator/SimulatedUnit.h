#pragma once

#include "CommandMatcher.h"
#include "FirmwareUpload.h"
#include "ReceivedCommand.h"
#include "StateChanges.h"
#include "UnitState.h"
#include "protocol/Field.h"

#include <map>
#include <string>
#include <vector>

// A complete KELTRA as the editor sees it through the protocol: one command
// frame in, one reply frame out. It checks what it is sent like a real unit
// and answers a rejected command with an error number (UnitError) whose text
// "RET" gives.
class SimulatedUnit
{
public:
    SimulatedUnit();
    explicit SimulatedUnit(UnitState state);

    // The reply frame, STX to ETX, to one command frame.
    std::string handle(const ReceivedCommand &command);
    std::string handleFrame(const std::string &frame)
    {
        return handle(ReceivedCommand::parse(frame));
    }
    // The status of the last reply: 0, or the error number it carried.
    int lastStatus() const { return status; }

    // The letters of a command's addressing fields ("AB" for "RBP"); empty
    // for a command without any and for one the unit does not know.
    static std::string addressing(const std::string &descriptor);

    // Matching commands are answered with the error number alone; "RET" with
    // that number then gives text instead of the built-in one.
    void injectError(CommandMatcher matcher, int number, std::string text);
    // A unit that takes one field group per write command (FieldGroups) and
    // refuses any write carrying more, changing nothing.
    void refuseSeveralGroups(bool refuse) { oneGroupPerWrite = refuse; }

    const UnitState &state() const { return unitState; }
    UnitState &state() { return unitState; }
    // Puts next in the place of the state, as the unit's own panel changes
    // it, and marks what differs for the --state file.
    void replaceState(UnitState next);
    // What the commands since the last call changed of what a --state file
    // holds; nothing when they changed nothing.
    StateChanges takeChanges();
    // The bytes of the last image a restart installed in this process.
    const std::vector<unsigned char> &installedImage() const { return firmware.installedImage(); }

    // A reply frame with this frame ID, status and level-0 fields. A
    // container with a single subfield starts with its separator, or it
    // would read back as a plain value.
    static std::string replyFrame(unsigned long long frameID, int status,
                                  const std::vector<Field> &fields);

private:
    using Fields = std::vector<Field>;

    // A command of the catalogue: what carries it out, returning the reply's
    // fields, and the letters of its addressing fields.
    struct Command
    {
        const char *descriptor;
        const char *addressing;
        Fields (*run)(SimulatedUnit &unit, const Fields &fields);
    };

    struct Injected
    {
        CommandMatcher matcher;
        int number;
    };

    // nullptr for a descriptor outside the catalogue.
    static const Command *lookUp(const std::string &descriptor);

    // Each returns the fields of the reply.
    Fields readPreset(const Fields &fields) const;
    Fields readErrorText(const Fields &fields) const;
    // changed is the flag in changes of the line that holds group.
    template <typename Record>
    Fields writeGroup(Record &group, const Fields &fields, bool &changed);
    Fields writeSwitchOut(const Fields &fields);
    Fields writePreset(const Fields &fields);
    Fields writeFirmware(const Fields &fields);
    // Stores a changed copy of a part of the state and, when it differs, sets
    // the flag of its line in changes.
    template <typename T>
    void store(T &target, T copy, bool &changed);

    UnitState unitState;
    std::vector<Injected> injected;
    std::map<int, std::string> injectedTexts;
    StateChanges changes;
    int status = 0;
    bool oneGroupPerWrite = false;
    FirmwareUpload firmware;
};
