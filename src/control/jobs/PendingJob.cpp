/*
 * Finds the journals of write jobs that were cut short and lets each be undone or set aside.
 * `scan` takes the lock of each journal before loading it, and the resulting object keeps that
 * lock. `rollBack` runs a new write job towards the state saved in the journal, and `keep` turns
 * the journal into a snapshot and gives up the lock.
 */
#include "control/jobs/PendingJob.h"

#include "control/jobs/JobJournal.h"
#include "control/jobs/WriteJob.h"

#include <QLockFile>

namespace {

} // namespace

PendingJob::PendingJob(SnapshotStore store, QString path, SnapshotFile file,
                       std::unique_ptr<QLockFile> lock)
    : store(std::move(store))
    , location(std::move(path))
    , file(std::move(file))
    , lock(std::move(lock))
{
}

// Defined here because the header just declares QLockFile, and the unique_ptr needs the full type
// to delete it. Destroying the object releases a lock that is still held.
PendingJob::~PendingJob() = default;

std::vector<std::unique_ptr<PendingJob>> PendingJob::find(const SnapshotStore &store,
                                                          const DeviceInfo &unit)
{
    return scan(store, &unit);
}

std::vector<std::unique_ptr<PendingJob>> PendingJob::findAll(const SnapshotStore &store)
{
    return scan(store, nullptr);
}

// A null `unit` accepts journals of whatever unit.
std::vector<std::unique_ptr<PendingJob>> PendingJob::scan(const SnapshotStore &store,
                                                          const DeviceInfo *unit)
{
    std::vector<std::unique_ptr<PendingJob>> found;
    for (const QString &path : store.journals()) {
        auto lock = std::make_unique<QLockFile>(SnapshotStore::lockOf(path));
        // Zero turns off expiry by age, so the lock of a long job is not taken over while it runs.
        // QLockFile can still recognise a lock whose process is gone.
        lock->setStaleLockTime(0);
        // A held lock is a job that still runs, in this program or another.
        if (!lock->tryLock(0))
            continue;
        QStringList problems;
        std::optional<SnapshotFile> journal = SnapshotFile::load(path, problems);
        // A journal is written whole or not at all; one that does not load was
        // not made by this program, and is left alone.
        if (!journal || (unit && !journal->isOf(*unit)))
            continue;
        // std::make_unique cannot reach the private constructor. Moving the lock in keeps it held
        // after this round of the loop, while the journals skipped above release theirs.
        found.push_back(std::unique_ptr<PendingJob>(
            new PendingJob(store, path, std::move(*journal), std::move(lock))));
    }
    return found;
}

QString PendingJob::rollBackName() const
{
    return QString("RETURN TO BEFORE %1").arg(file.job);
}

JobOutcome PendingJob::rollBack(UnitAccess &unit, const std::atomic<bool> &cancel,
                                UnitJob::Progress progress, DataFromDevice *model)
{
    // The rollback keeps a journal under its own name, so that it can be found and undone in turn
    // if it is cut short.
    JobJournal journal(store, rollBackName());
    journal.setUnit(file.unit);
    WriteJob job(unit, cancel, std::move(progress));
    job.setJournal(&journal);
    // Without a list of changed records, all the records of the job are written back.
    const RecordSet records = file.changed.isEmpty() ? file.records : file.changed;
    JobOutcome outcome = job.run(file.before, records, model);
    // With differences left, or another outcome, the journal stays where it is and locked, so the
    // rollback can be tried again.
    if (outcome.status == JobOutcome::Completed && outcome.differences.isEmpty()) {
        QString error;
        keep(error);
    }
    return outcome;
}

QString PendingJob::keep(QString &error)
{
    // No lock means that the journal was already kept by an earlier call.
    if (!lock)
        return QString();
    const QString kept = store.keep(location, file.stateKey(), error);
    // The lock goes after the move has succeeded. If it fails, path and lock stay as they were and
    // `keep` can be called again.
    if (!kept.isEmpty()) {
        location = kept;
        lock.reset();
    }
    return kept;
}
