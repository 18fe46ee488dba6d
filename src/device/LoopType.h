#pragma once

// State a preset gives the buffer loop or one of the six effect loops.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum LoopType : int
{
    LOOP_ON = 1,       // ON
    LOOP_OFF = 2,      // OFF
    LOOP_TOGGLE = 3,   // TOGGLE
    LOOP_INACTIVE = 4, // INACTIVE
};
