#pragma once

#include "control/jobs/RecordSet.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class UnitAccess;
struct UnitBackup;

// One write command of a job: what it sends to the unit, and the same change
// made to an image of the unit, so that a job always knows what the unit
// holds after each accepted write.
struct UnitWrite
{
    QString position; // for the outcome of a failure: "writing bank 3 preset 2"
    RecordSet record; // the one record it changes
    std::function<void(UnitAccess &)> send;
    std::function<void(UnitBackup &)> apply;
    // For a write of several field groups in one command: the same change as
    // one command per group, for a unit that refuses the combination. Their
    // applies together are this write's apply. Null for a write of one group.
    std::shared_ptr<const std::vector<UnitWrite>> oneByOne;
};
