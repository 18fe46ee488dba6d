/*
 * Holds one control change's plain values and filters a sent list into a new one, order unchanged.
 */
#include "device/ControlChangeData.h"

#include "device/UnitLayout.h"

ControlChangeData::ControlChangeData() = default;

ControlChangeData::ControlChangeData(unsigned char midiDeviceNumber, unsigned char controllerNumber,
                                     unsigned char value)
    : midiDeviceNumber(midiDeviceNumber)
    , controllerNumber(controllerNumber)
    , value(value)
{
}

ControlChangeData::~ControlChangeData() = default;

std::vector<ControlChangeData>
ControlChangeData::keptByUnit(const std::vector<ControlChangeData> &sent)
{
    std::vector<ControlChangeData> kept;
    // The limit counts entries read, not kept: with 22 sent and two of value 255 among the first
    // 20, 18 remain and the last two never move up.
    for (std::size_t i = 0; i < sent.size() && i < std::size_t(UnitLayout::controlChanges); ++i) {
        if (sent[i].value != 255)
            kept.push_back(sent[i]);
    }
    return kept;
}
