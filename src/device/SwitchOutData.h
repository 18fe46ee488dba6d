#pragma once

#include "device/SwitchOutSetting.h"

#include <array>

// Settings of the six switch outputs; element n - 1 belongs to output n.
struct SwitchOutData
{
    SwitchOutData();
    explicit SwitchOutData(std::array<SwitchOutSetting, 6> outputs);

    std::array<SwitchOutSetting, 6> outputs{};
};
