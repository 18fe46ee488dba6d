#pragma once

// State a preset gives one of the six switches.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum SwitchType : int
{
    SWITCH_ON = 1,       // ON
    SWITCH_OFF = 2,      // OFF
    SWITCH_TOGGLE = 3,   // TOGGLE
    SWITCH_INACTIVE = 4, // INACTIVE
};
