#include "control/RestoreJob.h"

#include "control/BackupFile.h"
#include "control/WritePlan.h"

RestoreJob::RestoreJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress)
    : WriteJob(proxy, cancel, std::move(progress))
{
}

int RestoreJob::writeExchanges()
{
    const UnitBackup any;
    return int(WritePlan::between(any, any, RecordSet::wholeUnit(), true).size());
}

JobOutcome RestoreJob::run(const QString &path, DataFromDevice *model)
{
    QStringList problems;
    std::optional<UnitBackup> backup = BackupFile::load(path, problems);
    if (!backup) {
        JobOutcome refused;
        refused.status = JobOutcome::FileProblem;
        refused.problems = problems;
        return refused;
    }
    return run(*backup, model);
}

JobOutcome RestoreJob::run(const UnitBackup &backup, DataFromDevice *model)
{
    return WriteJob::run(backup, RecordSet::wholeUnit(), model);
}

// A snapshot that cannot be saved does not stop the restore: the job still
// holds it and writes it back after a failure; only the later manual undo is
// lost, and the outcome says so.
void RestoreJob::snapshotTaken(const RecordSet &, JobOutcome &outcome)
{
    outcome.snapshotPath =
        snapshots.save(snapshot(), QStringLiteral("restore"), outcome.snapshotProblem);
}
