#pragma once

// Which field groups of a preset one write command carries. The footswitch
// type rides with every preset write. The control changes are one list,
// written whole; the program changes travel all ten together here.
struct PresetGroups
{
    bool name = false;
    bool loops = false; // the buffer loop with the six loops
    bool switches = false;
    bool controlChanges = false;
    bool programChanges = false;
    bool pedal = false;
};
