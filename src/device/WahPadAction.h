#pragma once

// What a wah pad does within one bank.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum WahPadAction : int
{
    WAH_PAD_ADD = 1,              // ADD
    WAH_PAD_TURN_LOOP_ON = 2,     // TURN LOOP ON
    WAH_PAD_CHANGE_TO_PRESET = 3, // CHANGE TO PRESET
};
