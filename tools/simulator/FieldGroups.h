#pragma once

#include "protocol/Field.h"

#include <set>
#include <string>
#include <vector>

// The field groups a write command carries. A group is what one change writes
// by itself: a member of the record the command addresses, one value of a
// list that travels value by value (a switch output, a preset's program
// change for one MIDI device), or a container the unit only takes whole (a
// preset's loops, its switches, its control changes, its pedal; a MIDI
// device's twenty controllers). The footswitch type rides with every write of
// a preset and is no group of its own; neither are the addressing fields and
// letters the command does not take.
class FieldGroups
{
public:
    // Each group once, named by its member's path in the state file below
    // the record ("name", "loops", "programChangeNumbers/2" for device 3,
    // "switchOut/0" for output 1; "chunk", "allDataSent" and "restart" for a
    // firmware command). addressing holds the letters of the command's
    // addressing fields. Empty for a read and an unknown descriptor.
    static std::set<std::string> of(const std::string &descriptor, const std::string &addressing,
                                    const std::vector<Field> &fields);
};
