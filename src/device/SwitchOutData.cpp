/*
 * Builds the switch output record, zeroed or from given settings.
 */
#include "device/SwitchOutData.h"

SwitchOutData::SwitchOutData() = default;

SwitchOutData::SwitchOutData(std::array<SwitchOutSetting, 6> outputs)
    : outputs(outputs)
{
}
