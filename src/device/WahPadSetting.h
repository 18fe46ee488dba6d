#pragma once

// Loop assigned to a wah pad in the global settings, or none.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum WahPadSetting : int
{
    WAH_PAD_LOOP_1 = 1,   // LOOP 1
    WAH_PAD_LOOP_2 = 2,   // LOOP 2
    WAH_PAD_LOOP_3 = 3,   // LOOP 3
    WAH_PAD_LOOP_4 = 4,   // LOOP 4
    WAH_PAD_LOOP_5 = 5,   // LOOP 5
    WAH_PAD_LOOP_6 = 6,   // LOOP 6
    WAH_PAD_INACTIVE = 7, // INACTIVE
};
