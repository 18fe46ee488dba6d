#pragma once

// Strength of the click protection when loops switch.
// Sent as the decimal text of the value; the fixed int base makes any number a
// reply carries a valid value, so decoding needs no range check.
enum ClickProtection : int
{
    CLICK_PROTECTION_LOW = 1,  // LOW
    CLICK_PROTECTION_MID = 2,  // MID
    CLICK_PROTECTION_HIGH = 3, // HIGH
};
