#pragma once

#include "device/ExpressionPedalCharacteristic.h"

// Which controller of which MIDI device the expression pedal drives in one preset.
class PresetExpressionPedal
{
public:
    PresetExpressionPedal();
    PresetExpressionPedal(unsigned char midiDeviceNumber, unsigned char controllerNumber,
                          ExpressionPedalCharacteristic characteristic, unsigned char toeUp,
                          unsigned char toeDown);
    virtual ~PresetExpressionPedal();

    unsigned char midiDeviceNumber = 0;   // 1 to 10, 255 none
    unsigned char controllerNumber = 255; // slot 1 to 20, 255 none
    ExpressionPedalCharacteristic characteristic{};
    unsigned char toeUp = 0;   // 0 to 127
    unsigned char toeDown = 0; // 0 to 127
};
