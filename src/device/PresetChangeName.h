#pragma once

// When the unit shows a preset's name.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum PresetChangeName : int
{
    PRESET_CHANGE_NAME_ALWAYS = 1,      // ALWAYS
    PRESET_CHANGE_NAME_PRESET_ONLY = 2, // PRESET ONLY
};
