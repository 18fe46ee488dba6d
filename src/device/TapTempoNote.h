#pragma once

// Kind of note sent for tap tempo.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum TapTempoNote : int
{
    TAP_NOTE_ON = 1,     // ON
    TAP_NOTE_OFF = 2,    // OFF
    TAP_NOTE_TOGGLE = 3, // TOGGLE
};
