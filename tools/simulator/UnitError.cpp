/*
 * Finds an error number's built-in text in a table indexed by UnitError::Number, so the entries
 * must keep the enumeration's order.
 */
#include "UnitError.h"

#include <iterator>

std::string UnitError::text(int number)
{
    static const char *const texts[] = {
        nullptr,
        "UNKNOWN COMMAND",
        "BANK NUMBER OUT OF RANGE (0-99)",
        "PRESET NUMBER OUT OF RANGE (0-9)",
        "MIDI DEVICE NUMBER OUT OF RANGE (1-10)",
        "MISSING ADDRESS FIELD",
        "VALUE IS NOT A NUMBER",
        "VALUE OUT OF RANGE",
        "UNKNOWN SETTING VALUE",
        "INVALID NAME",
        "MALFORMED FIELD",
        "FIRMWARE CHUNK OUT OF ORDER",
        "FIRMWARE CHUNK MALFORMED",
        "FIRMWARE IMAGE TOO LARGE",
        "INCORRECT CHECKSUM",
        "MALFORMED FRAME",
        "ONE GROUP PER COMMAND",
    };
    // Only 1 to 16 pass, which keeps the null pointer at index 0 out of the std::string
    // constructor.
    if (number < UnknownCommand || number >= int(std::size(texts))) {
        return std::string();
    }
    return texts[number];
}
