#pragma once

#include "control/jobs/JobOutcome.h"
#include "control/jobs/SnapshotFile.h"
#include "control/jobs/SnapshotStore.h"
#include "control/jobs/UnitJob.h"

#include <atomic>
#include <memory>
#include <vector>

class DataFromDevice;
class QLockFile;
class UnitAccess;

// A write job on the unit that was cut short (the link lost for good, the
// program killed, the power gone) and never undone: its journal, held by this
// object so that no other program acts on it meanwhile. The unit can be
// returned to its state before the job, or kept as it is.
class PendingJob
{
public:
    // The journals of the jobs that no longer run, of `unit` (or of an
    // unknown unit), newest first.
    static std::vector<std::unique_ptr<PendingJob>> find(const SnapshotStore &store,
                                                         const DeviceInfo &unit);
    // Every such journal, whatever unit it is of.
    static std::vector<std::unique_ptr<PendingJob>> findAll(const SnapshotStore &store);
    ~PendingJob();

    const SnapshotFile &journal() const { return file; }
    QString path() const { return location; }

    // Writes back what the job changed, from its journal, as a write job of
    // its own: with a journal, read back and compared. Once the unit holds
    // that state again, this journal is kept as a snapshot.
    JobOutcome rollBack(UnitAccess &unit, const std::atomic<bool> &cancel,
                        UnitJob::Progress progress = {}, DataFromDevice *model = nullptr);
    // Leaves the unit as it is; the journal is kept as a snapshot. Gives
    // where it is kept (empty when it could not be moved, with `error`).
    QString keep(QString &error);
    // The name of the job that undoes it.
    QString rollBackName() const;

private:
    PendingJob(SnapshotStore store, QString path, SnapshotFile file,
               std::unique_ptr<QLockFile> lock);
    static std::vector<std::unique_ptr<PendingJob>> scan(const SnapshotStore &store,
                                                         const DeviceInfo *unit);

    SnapshotStore store;
    QString location;
    SnapshotFile file;
    std::unique_ptr<QLockFile> lock;
};
