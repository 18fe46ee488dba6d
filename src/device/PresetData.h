#pragma once

#include "device/ControlChangeData.h"
#include "device/FootswitchType.h"
#include "device/LoopType.h"
#include "device/PresetExpressionPedal.h"
#include "device/SwitchType.h"

#include <array>
#include <string>
#include <vector>

// Everything one preset of a bank does. The defaults are what a preset reply
// that omits its optional parts stands for.
struct PresetData
{
    PresetData();
    PresetData(std::string name, FootswitchType footswitchType, LoopType bufferLoop,
               std::array<LoopType, 6> loops, std::array<SwitchType, 6> switches,
               std::vector<ControlChangeData> controlChanges,
               std::array<unsigned char, 10> programChangeNumbers,
               PresetExpressionPedal expressionPedal);

    std::string name;
    FootswitchType footswitchType{};
    LoopType bufferLoop = LOOP_OFF;
    std::array<LoopType, 6> loops;
    std::array<SwitchType, 6> switches;
    // At most 20 travel on the wire.
    std::vector<ControlChangeData> controlChanges;
    // Element i: program change 1 to 128 for MIDI device i + 1; 255 none.
    std::array<unsigned char, 10> programChangeNumbers;
    PresetExpressionPedal expressionPedal{255, 0, CHARACTERISTIC_LINEAR, 0, 0};
};
