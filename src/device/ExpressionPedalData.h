#pragma once

#include "device/ExpressionPedalCharacteristic.h"
#include "device/ExpressionPedalPeriod.h"

// Global expression-pedal settings. The calibration members and onTheFlyMode
// are only ever displayed; no command writes them.
struct ExpressionPedalData
{
    ExpressionPedalData();
    ExpressionPedalData(ExpressionPedalCharacteristic characteristic, ExpressionPedalPeriod period,
                        unsigned char toeUp, unsigned char toeDown, unsigned short calibrationUp,
                        unsigned short calibrationDown, bool calibrationInversion,
                        unsigned char midiDeviceNumber, unsigned char controllerNumber,
                        bool onTheFlyMode);

    ExpressionPedalCharacteristic characteristic{};
    ExpressionPedalPeriod period{};
    unsigned char toeUp = 0;
    unsigned char toeDown = 0;
    unsigned short calibrationUp = 0;
    unsigned short calibrationDown = 0;
    bool calibrationInversion = false;
    unsigned char midiDeviceNumber = 0; // 1 to 10, 255 inactive
    unsigned char controllerNumber = 0; // slot 1 to 20, 255 inactive
    bool onTheFlyMode = false;
};
