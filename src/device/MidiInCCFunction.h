#pragma once

// What incoming control changes do.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum MidiInCCFunction : int
{
    MIDI_IN_CC_UNUSED = 1,                   // UNUSED
    MIDI_IN_CC_NUMBER_BANK_VALUE_PRESET = 2, // NUMBER-BANK, VALUE-PRESET
};
