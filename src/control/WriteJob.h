#pragma once

#include "control/UnitJob.h"
#include "control/UnitWrite.h"

#include <functional>
#include <optional>
#include <vector>

// Makes records of the unit equal to a target, as one transaction in one
// session of the port: it reads them first (the snapshot), writes only the
// field groups that differ, reads back what it wrote and compares. A failure
// or a cancel after the first write writes the snapshot's values back, so
// the unit is never left half-written.
//
// The model, when given, follows what the unit holds: the snapshot and the
// read-back are stored in it; records whose state is unknown after a lost
// link are taken out of it, so that a page reads them again.
class WriteJob : public UnitJob
{
public:
    WriteJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress = {});

    // Every field group of the records is written, whatever the unit holds.
    void setEveryField(bool everyField) { this->everyField = everyField; }

    JobOutcome run(const UnitBackup &target, const RecordSet &records,
                   DataFromDevice *model = nullptr);
    // The target made from the snapshot: `change` gets what the unit holds
    // and makes it what the unit shall hold (a paste, a swap, a move).
    using Change = std::function<void(UnitBackup &image)>;
    JobOutcome run(const Change &change, const RecordSet &records, DataFromDevice *model = nullptr);

    // Writes only if the unit still holds `values` in the records (what an
    // undo step left there); otherwise the job ends as a Conflict, with the
    // differences, before anything is written.
    void setExpected(const UnitBackup &values) { expected = values; }

    // What the last run made the unit hold (its target).
    const UnitBackup &target() const { return wanted; }

    // What the unit held before the last run wrote anything.
    const UnitBackup &snapshot() const { return before; }

protected:
    // Called once the snapshot is read, before anything is written. An
    // outcome other than Completed stops the job there.
    virtual void snapshotTaken(const RecordSet &records, JobOutcome &outcome);

private:
    // Sends the writes and applies each to `held`; a write that may have
    // reached the unit is applied even when it failed, and its record joins
    // `attempted`.
    JobOutcome write(const std::vector<UnitWrite> &writes, UnitBackup &held, bool cancellable,
                     RecordSet &attempted);
    // Reads `records` back into a copy of `held` and lists what differs from
    // `held`; it is not cancelled, as the writes are made by then.
    JobOutcome readBack(const RecordSet &records, const UnitBackup &held, DataFromDevice *model,
                        QStringList &differences);
    static void forget(const RecordSet &records, DataFromDevice *model);

    UnitBackup before;
    UnitBackup wanted;
    std::optional<UnitBackup> expected;
    bool everyField = false;
};
