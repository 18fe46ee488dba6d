#pragma once

// What incoming program changes do.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum MidiInPCFunction : int
{
    MIDI_IN_PC_UNUSED = 1,          // UNUSED
    MIDI_IN_PC_BANK_1_10 = 2,       // BANK 1-10
    MIDI_IN_PC_BANK_AND_PRESET = 3, // BANK + PRESET
};
