#pragma once

#include "control/jobs/SnapshotFile.h"
#include "control/jobs/SnapshotStore.h"

#include <QString>

#include <memory>

class QLockFile;

// The journal of one write job on the unit: saved in the snapshots' pending
// folder before the job's first write, with what the unit held in the job's
// records and what the job is about to do, and held locked while the job
// runs. A job that ends as asked, or is undone, closes it: the journal becomes
// a kept snapshot. A job that could not finish nor be undone leaves it
// pending, and so does a program that is killed or loses its power: a later
// connection to the unit finds it (PendingJob) and offers to undo the job.
class JobJournal
{
public:
    JobJournal(SnapshotStore store, QString job);
    // A journal still open when it ends is left pending.
    ~JobJournal();

    JobJournal(const JobJournal &) = delete;
    JobJournal &operator=(const JobJournal &) = delete;

    // Where it goes; only before it is opened.
    void setStore(SnapshotStore store) { this->store = std::move(store); }
    // The unit the job writes to, as it calls itself (its device information).
    void setUnit(const DeviceInfo &unit) { identity = unit; }
    const QString &job() const { return name; }

    // Saves the journal; false with the reason in `error` ("No space left on
    // device") when it could not be saved whole, and the job must not start.
    bool open(const UnitBackup &before, const RecordSet &records, const RecordSet &changed,
              const QStringList &changes, QString &error);
    bool isOpen() const { return lock != nullptr; }
    // The journal while it is open or pending, the snapshot once it is kept.
    QString path() const { return location; }
    // Whether it was left for a later connection to undo.
    bool isPending() const { return pending; }

    // The job ended as asked, or was undone: the journal is kept as a snapshot.
    void close();
    // Nothing was written after all: there is nothing to keep.
    void discard();
    // The job could not finish nor be undone.
    void leavePending();

private:
    SnapshotStore store;
    QString name;
    DeviceInfo identity;
    QString location;
    QString key;
    std::unique_ptr<QLockFile> lock;
    bool pending = false;
};
