#pragma once

#include "UnitDimensions.h"

#include <algorithm>
#include <array>

// What commands changed of what the state file holds, by the file's lines:
// each bank and each MIDI device has a line of its own, the other records
// share the few lines around them.
struct StateChanges
{
    std::array<bool, UnitDimensions::banks> banks{};
    // Element d - 1 for MIDI device d.
    std::array<bool, UnitDimensions::midiDevices> midiDevices{};
    bool others = false;

    bool any() const
    {
        const auto set = [](bool changed) { return changed; };
        return others || std::any_of(banks.begin(), banks.end(), set) ||
               std::any_of(midiDevices.begin(), midiDevices.end(), set);
    }
};
