#pragma once

#include "UnitState.h"

#include <string>

// A change made on the unit's own panel, given as a line of text: a member's
// path in the state file, a space and the new value in JSON, for example
// 'banks/5/presets/2/name "SOLO"' or 'midiDevices/0/controllers/3
// {"name": "WAH", "number": 11}'. A list is replaced whole; an object
// changes the members it holds and keeps the others. Values are not checked
// against what a write accepts, as a state file's are not: a test may need
// a unit in any state its file can describe.
class PanelChange
{
public:
    // Makes the change in state; false with a message, state untouched, when
    // the line is not a change of a member the state has. path is the
    // member's path as given.
    static bool apply(const std::string &line, UnitState &state, std::string &path,
                      std::string &error);
};
