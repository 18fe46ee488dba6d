/*
 * Builds the settings record either from the in-class defaults or from ten values, which are
 * stored as given with no range check.
 */
#include "device/ExpressionPedalData.h"

// Both enumerations start at 0 here, a value none of their names has because they count from 1, so
// an unfilled record differs from one holding FAST/SLOW or 4 ms.
ExpressionPedalData::ExpressionPedalData() = default;

ExpressionPedalData::ExpressionPedalData(ExpressionPedalCharacteristic characteristic,
                                         ExpressionPedalPeriod period, unsigned char toeUp,
                                         unsigned char toeDown, unsigned short calibrationUp,
                                         unsigned short calibrationDown, bool calibrationInversion,
                                         unsigned char midiDeviceNumber,
                                         unsigned char controllerNumber, bool onTheFlyMode)
    : characteristic(characteristic)
    , period(period)
    , toeUp(toeUp)
    , toeDown(toeDown)
    , calibrationUp(calibrationUp)
    , calibrationDown(calibrationDown)
    , calibrationInversion(calibrationInversion)
    , midiDeviceNumber(midiDeviceNumber)
    , controllerNumber(controllerNumber)
    , onTheFlyMode(onTheFlyMode)
{
}
