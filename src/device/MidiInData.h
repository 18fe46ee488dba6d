#pragma once

#include "device/MidiInCCFunction.h"
#include "device/MidiInPCFunction.h"

// How the unit reacts to MIDI it receives.
struct MidiInData
{
    MidiInData();
    MidiInData(unsigned char channel, MidiInPCFunction pcFunction, MidiInCCFunction ccFunction);

    unsigned char channel = 0; // 1 to 16, 255 inactive
    MidiInPCFunction pcFunction{};
    MidiInCCFunction ccFunction{};
};
