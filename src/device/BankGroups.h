#pragma once

// Which field groups of a bank one write command carries.
struct BankGroups
{
    bool name = false;
    bool wahPad1Action = false;
    bool wahPad1PresetNumber = false;
    bool wahPad2Action = false;
    bool wahPad2PresetNumber = false;
};
