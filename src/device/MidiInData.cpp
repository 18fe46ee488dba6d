/*
 * Builds the MIDI input record from the header's defaults or from unchecked values.
 */
#include "device/MidiInData.h"

MidiInData::MidiInData() = default;

MidiInData::MidiInData(unsigned char channel, MidiInPCFunction pcFunction,
                       MidiInCCFunction ccFunction)
    : channel(channel)
    , pcFunction(pcFunction)
    , ccFunction(ccFunction)
{
}
