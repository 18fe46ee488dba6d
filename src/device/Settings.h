#pragma once

#include "BankPresetChangeMode.h"
#include "ClickProtection.h"
#include "KeyboardType.h"
#include "PresetChangeName.h"
#include "WahPadSetting.h"

// The unit's other global settings.
struct Settings
{
    BankPresetChangeMode bankPresetChangeMode{};
    bool recallUsersBankOnly = false;
    bool oneTimeModeMidiSend = false;
    WahPadSetting wahPad1{};
    WahPadSetting wahPad2{};
    ClickProtection clickProtection{};
    bool loopsSplit = false;
    KeyboardType keyboardType{};
    PresetChangeName presetChangeName{};
};
