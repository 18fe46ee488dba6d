#pragma once

#include "device/WahPadAction.h"

#include <string>

// Settings of one bank: its name and what each of its two wah pads does.
struct BankData
{
    BankData();
    BankData(std::string name, WahPadAction wahPad1Action, unsigned char wahPad1PresetNumber,
             WahPadAction wahPad2Action, unsigned char wahPad2PresetNumber);

    std::string name;
    WahPadAction wahPad1Action{};
    unsigned char wahPad1PresetNumber = 0; // preset 0 to 9 of this bank
    WahPadAction wahPad2Action{};
    unsigned char wahPad2PresetNumber = 0;
};
