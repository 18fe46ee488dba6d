/*
 * Builds the record of one external MIDI device, from the header's defaults or from given values
 * stored without a range check.
 */
#include "device/MidiDevice.h"

#include <utility>

// Leaves tapTempo and noteType at 0, which is none of their enumerators.
MidiDevice::MidiDevice() = default;

MidiDevice::MidiDevice(std::string name, unsigned char channel, bool sendFirstCC,
                       MidiDeviceTapTempo tapTempo, std::array<Controller, 20> controllers,
                       unsigned char tapController, unsigned char tapControllerValue,
                       unsigned char noteNumber, TapTempoNote noteType)
    : name(std::move(name))
    , channel(channel)
    , sendFirstCC(sendFirstCC)
    , tapTempo(tapTempo)
    , controllers(std::move(controllers))
    , tapController(tapController)
    , tapControllerValue(tapControllerValue)
    , noteNumber(noteNumber)
    , noteType(noteType)
{
}
