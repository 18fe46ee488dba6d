/*
 * Builds the pedal assignment of one preset from the header's defaults or from values stored as
 * given.
 */
#include "device/PresetExpressionPedal.h"

PresetExpressionPedal::PresetExpressionPedal() = default;

PresetExpressionPedal::PresetExpressionPedal(unsigned char midiDeviceNumber,
                                             unsigned char controllerNumber,
                                             ExpressionPedalCharacteristic characteristic,
                                             unsigned char toeUp, unsigned char toeDown)
    : midiDeviceNumber(midiDeviceNumber)
    , controllerNumber(controllerNumber)
    , characteristic(characteristic)
    , toeUp(toeUp)
    , toeDown(toeDown)
{
}

// Virtual, so an object of a derived class can be deleted through a pointer to this one.
PresetExpressionPedal::~PresetExpressionPedal() = default;
