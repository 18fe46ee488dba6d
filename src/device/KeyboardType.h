#pragma once

// Layout of the keyboard attached to the unit.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum KeyboardType : int
{
    KEYBOARD_QWERTY = 1, // QWERTY
    KEYBOARD_AZERTY = 2, // AZERTY
};
