/*
 * Groups the global settings that arrive in one reply; Translator assigns all nine members from
 * it.
 */
#pragma once

#include "device/BankPresetChangeMode.h"
#include "device/ClickProtection.h"
#include "device/KeyboardType.h"
#include "device/PresetChangeName.h"
#include "device/WahPadSetting.h"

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
    // Starts at 0, which is no KeyboardType enumerator, until a reply is decoded.
    KeyboardType keyboardType{};
    PresetChangeName presetChangeName{};
};
