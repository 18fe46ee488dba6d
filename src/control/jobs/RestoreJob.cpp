/*
 * Turns a backup file, a snapshot file or values already in memory into one write job. The run()
 * overloads lead to the last one, which hands over to WriteJob; a path passes through load()
 * first.
 */
#include "control/jobs/RestoreJob.h"

#include "control/files/BackupFile.h"
#include "control/jobs/SnapshotFile.h"
#include "control/jobs/WritePlan.h"

RestoreJob::RestoreJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress,
                       const QString &job)
    : WriteJob(proxy, cancel, std::move(progress))
    , journal(SnapshotStore(), job)
{
    // Done in the body because the base class is constructed before the journal member exists.
    setJournal(&journal);
}

void RestoreJob::setSnapshotFolder(const QString &folder)
{
    journal.setStore(SnapshotStore(folder));
}

int RestoreJob::writeExchanges()
{
    const UnitBackup any;
    return int(WritePlan::between(any, any, RecordSet::wholeUnit(), true).size());
}

std::optional<RestoreJob::Restorable> RestoreJob::load(const QString &path, QStringList &problems)
{
    // The snapshot loader goes first, as it leaves no problems for a file that is no snapshot. If
    // it does report some, the file is a bad snapshot and is not tried as a backup.
    if (const std::optional<SnapshotFile> kept = SnapshotFile::load(path, problems))
        return Restorable{kept->before, kept->records};
    if (!problems.isEmpty())
        return std::nullopt;
    if (const std::optional<UnitBackup> backup = BackupFile::load(path, problems))
        return Restorable{*backup, RecordSet::wholeUnit()};
    return std::nullopt;
}

JobOutcome RestoreJob::run(const QString &path, DataFromDevice *model)
{
    QStringList problems;
    if (const std::optional<Restorable> restorable = load(path, problems))
        return run(restorable->values, restorable->records, model);
    JobOutcome refused;
    refused.status = JobOutcome::FileProblem;
    refused.problems = problems;
    return refused;
}

JobOutcome RestoreJob::run(const UnitBackup &backup, DataFromDevice *model)
{
    return run(backup, RecordSet::wholeUnit(), model);
}

JobOutcome RestoreJob::run(const UnitBackup &backup, const RecordSet &records,
                           DataFromDevice *model)
{
    // The class name is needed: a plain run() with these arguments would call itself without end.
    return WriteJob::run(backup, records, model);
}
