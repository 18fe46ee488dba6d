#pragma once

// Electrical behaviour of one switch output.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum SwitchOutSetting : int
{
    SWITCH_OUT_LATCHING = 1,  // LATCHING
    SWITCH_OUT_PULSE = 2,     // PULSE
    SWITCH_OUT_MOMENTARY = 3, // MOMENTARY
};
