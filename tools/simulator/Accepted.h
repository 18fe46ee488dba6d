#pragma once

#include "UnitDimensions.h"
#include "UnitError.h"

// What a write command accepts for one member of the unit, and the error
// number that refuses anything else. For a list it is the number of elements
// the state file may give it instead.
class Accepted
{
public:
    static constexpr int none = -2147483647 - 1;

    // Nothing: the member is read, never written, or not on the wire at all.
    Accepted() = default;
    static Accepted readOnly() { return {}; }

    // minimum to maximum, and up to two values outside (255 is "none" in many places).
    static Accepted range(int minimum, int maximum, int also = none, int alsoSecond = none)
    {
        return {minimum, maximum, also, alsoSecond, UnitError::ValueOutOfRange};
    }
    static Accepted flag() { return range(0, 1); }
    // A value of an enumeration, first to last.
    static Accepted setting(int first, int last)
    {
        return {first, last, none, none, UnitError::UnknownEnumerationValue};
    }
    static Accepted midiDevice(int also = none)
    {
        return {1, UnitDimensions::midiDevices, also, none, UnitError::MidiDeviceOutOfRange};
    }
    // The addresses of the commands that take one.
    static Accepted bank()
    {
        return {0, UnitDimensions::banks - 1, none, none, UnitError::BankOutOfRange};
    }
    static Accepted preset()
    {
        return {0, UnitDimensions::presetsPerBank - 1, none, none, UnitError::PresetOutOfRange};
    }
    // A text; the rule for names decides.
    static Accepted name() { return {0, -1, none, none, UnitError::InvalidName}; }
    // A container; the rows of its own members decide, and each must be there.
    static Accepted container() { return {0, -1, none, none, UnitError::MalformedField}; }
    // A list of fewest to most elements.
    static Accepted count(int fewest, int most) { return {fewest, most, none, none, 0}; }

    bool writable() const { return error != 0; }
    bool accepts(int value) const
    {
        return (value >= minimum && value <= maximum) || (value != none && value == also) ||
               (value != none && value == alsoSecond);
    }

    int minimum = 0;
    int maximum = -1;
    int also = none;
    int alsoSecond = none;
    // What refuses a value outside; 0 when no write carries the member.
    int error = 0;

private:
    Accepted(int minimum, int maximum, int also, int alsoSecond, int error)
        : minimum(minimum)
        , maximum(maximum)
        , also(also)
        , alsoSecond(alsoSecond)
        , error(error)
    {
    }
};
