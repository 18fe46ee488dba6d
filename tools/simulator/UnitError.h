#pragma once

#include <string>

// A refused command, thrown while it is carried out: the unit answers it with
// the number alone, and "RET" gives the number's text. A refused write
// changes nothing.
class UnitError
{
public:
    enum Number
    {
        UnknownCommand = 1,
        BankOutOfRange = 2,
        PresetOutOfRange = 3,
        MidiDeviceOutOfRange = 4,
        MissingAddress = 5,
        NotANumber = 6,
        ValueOutOfRange = 7,
        UnknownEnumerationValue = 8,
        InvalidName = 9,
        MalformedField = 10,
        ChunkOutOfOrder = 11,
        ChunkMalformed = 12,
        ImageTooLarge = 13,
        IncorrectChecksum = 14,
        MalformedFrame = 15,
        SeveralGroups = 16,
    };

    [[noreturn]] static void refuse(int number) { throw UnitError(number); }

    // The built-in text of an error number; empty for an unknown number.
    static std::string text(int number);

    const int number;

private:
    explicit UnitError(int number)
        : number(number)
    {
    }
};
