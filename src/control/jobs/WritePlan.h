#pragma once

#include "control/jobs/UnitWrite.h"

#include <vector>

struct UnitBackup;

// The write commands that make the records of a set equal in the unit to a
// target, given what the unit holds: only the field groups that differ, in
// the order the unit takes them (MIDI devices, then each bank with its
// presets, then the global groups). A group is what one command writes: a
// preset's loops travel together, a MIDI device's twenty controllers too.
class WritePlan
{
public:
    // `everyField` writes every group of the set whatever the unit holds.
    static std::vector<UnitWrite> between(const UnitBackup &held, const UnitBackup &target,
                                          const RecordSet &records, bool everyField = false);
    // The records the writes change.
    static RecordSet recordsOf(const std::vector<UnitWrite> &writes);
    // `base` with the records of the set taken from `from`.
    static UnitBackup merged(const UnitBackup &base, const UnitBackup &from,
                             const RecordSet &records);
};
