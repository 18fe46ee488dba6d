#pragma once

// Whether a bank change takes effect at once or waits for a preset.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum BankPresetChangeMode : int
{
    CHANGE_MODE_DIRECT = 1,   // DIRECT
    CHANGE_MODE_INDIRECT = 2, // INDIRECT
};
