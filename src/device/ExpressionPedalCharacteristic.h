#pragma once

// Response curve of the expression pedal.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum ExpressionPedalCharacteristic : int
{
    CHARACTERISTIC_FAST_SLOW = 1, // FAST/SLOW
    CHARACTERISTIC_LINEAR = 2,    // LINEAR
    CHARACTERISTIC_SLOW_FAST = 3, // SLOW/FAST
};
