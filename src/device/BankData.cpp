/*
 * Builds bank settings either from the header's member defaults or from five given values, storing
 * them unchecked and moving the name in.
 */
#include "device/BankData.h"

#include <utility>

BankData::BankData() = default;

BankData::BankData(std::string name, WahPadAction wahPad1Action, unsigned char wahPad1PresetNumber,
                   WahPadAction wahPad2Action, unsigned char wahPad2PresetNumber)
    : name(std::move(name))
    , wahPad1Action(wahPad1Action)
    , wahPad1PresetNumber(wahPad1PresetNumber)
    , wahPad2Action(wahPad2Action)
    , wahPad2PresetNumber(wahPad2PresetNumber)
{
}
