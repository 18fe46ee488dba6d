#pragma once

// Footswitch function of a preset; the only enumeration that counts from 0.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum FootswitchType : int
{
    FOOTSWITCH_PRESET = 0,          // P - PRESET
    FOOTSWITCH_SWITCH_MODIFIER = 1, // S - SWITCH MODIFIER
    FOOTSWITCH_LOOP_MODIFIER = 2,   // L - LOOP MODIFIER
    FOOTSWITCH_MIDI_MODIFIER = 3,   // M - MIDI MODIFIER
};
