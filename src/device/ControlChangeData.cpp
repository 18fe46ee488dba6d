/*
 * Stores the three numbers of a control change as given; the default constructor leaves the
 * header's zeros in place.
 */
#include "device/ControlChangeData.h"

ControlChangeData::ControlChangeData() = default;

ControlChangeData::ControlChangeData(unsigned char midiDeviceNumber, unsigned char controllerNumber,
                                     unsigned char value)
    : midiDeviceNumber(midiDeviceNumber)
    , controllerNumber(controllerNumber)
    , value(value)
{
}

ControlChangeData::~ControlChangeData() = default;
