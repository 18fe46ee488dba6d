#pragma once

#include "control/jobs/UnitJob.h"
#include "control/jobs/UnitWrite.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class JobJournal;
class UnitRefusal;

// Makes records of the unit equal to a target, as one transaction in one
// session of the port: it reads them first (the snapshot), writes only the
// field groups that differ, reads back what it wrote and compares. A failure
// or a cancel after the first write writes the snapshot's values back, so
// the unit is never left half-written.
//
// What the job records is what the unit answered: a write the unit refused
// changed nothing; a write lost with the link may or may not have been made,
// so its record is read before it is written back; a rollback is always read
// back before it is called a success or a failure; what the job leaves is
// what its read-back found.
//
// With a journal, the snapshot and the plan are on disk before the first
// write, and the job does not start when they cannot be saved; a job that
// ends as asked or is undone closes it, one that cannot be undone leaves it
// pending (JobJournal).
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
    // The journal the job keeps (not owned; it outlives the job's run).
    void setJournal(JobJournal *journal) { this->journal = journal; }
    // Told the journal's path as soon as it is saved, before the first write.
    void onJournalSaved(std::function<void(const QString &path)> saved)
    {
        journalSaved = std::move(saved);
    }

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

    // What the unit held before the last run wrote anything.
    const UnitBackup &snapshot() const { return before; }
    // What the unit holds after the last run, as far as it is known: what
    // the read-back found, or where it failed, what the accepted writes made
    // of the snapshot.
    const UnitBackup &result() const { return after; }
    // The records the last run's plan changed.
    const RecordSet &changed() const { return planned; }

private:
    struct Sent;
    // Sends the writes and applies each one the unit accepted to `held`. A
    // write of several groups that the unit refuses is sent again one group
    // a command, and so is every such write after it on this unit.
    Sent write(const std::vector<UnitWrite> &writes, UnitBackup &held, bool cancellable);
    // One write command; the unit's refusal when it refused it, else nothing.
    std::unique_ptr<UnitRefusal> send(const UnitWrite &w, UnitBackup &held, Sent &sent);
    // The commands the writes take on this unit.
    int exchangesOf(const std::vector<UnitWrite> &writes) const;
    // Reads `records` into `found` (and the model); it is not cancelled, as
    // the writes are made by then.
    JobOutcome readBack(const RecordSet &records, UnitBackup &found, DataFromDevice *model);
    // Writes the snapshot's values back after the job stopped half-way.
    void rollBack(const Sent &sent, JobOutcome &outcome, DataFromDevice *model);
    bool openJournal(const RecordSet &records, JobOutcome &outcome);
    static void forget(const RecordSet &records, DataFromDevice *model);

    UnitBackup before;
    UnitBackup wanted;
    UnitBackup after;
    RecordSet planned;
    std::optional<UnitBackup> expected;
    bool everyField = false;
    JobJournal *journal = nullptr;
    std::function<void(const QString &)> journalSaved;
};
