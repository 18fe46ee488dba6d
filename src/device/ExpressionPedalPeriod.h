#pragma once

// Sampling period of the expression pedal.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum ExpressionPedalPeriod : int
{
    PERIOD_4_MS = 1,  // 4 ms
    PERIOD_8_MS = 2,  // 8 ms
    PERIOD_16_MS = 3, // 16 ms
    PERIOD_32_MS = 4, // 32 ms
    PERIOD_64_MS = 5, // 64 ms
};
