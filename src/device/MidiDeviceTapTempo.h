#pragma once

// How tap tempo reaches an external MIDI device.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum MidiDeviceTapTempo : int
{
    TAP_TEMPO_UNUSED = 1,     // UNUSED
    TAP_TEMPO_CONTROLLER = 2, // TAP CTRL
    TAP_TEMPO_NOTE = 3,       // TAP TEMPO NOTE
};
