#pragma once

#include "device/UnitAccess.h"

// Holds the unit's port open for the exchanges of one job, from its
// construction to its destruction (see Connection::beginSession).
class UnitSession
{
public:
    explicit UnitSession(UnitAccess &unit)
        : unit(unit)
    {
        unit.beginSession();
    }
    ~UnitSession() { unit.endSession(); }

    UnitSession(const UnitSession &) = delete;
    UnitSession &operator=(const UnitSession &) = delete;

private:
    UnitAccess &unit;
};
