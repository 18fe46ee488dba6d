#include "control/jobs/BackupJob.h"

#include "control/files/BackupFile.h"
#include "device/UnitSession.h"

BackupJob::BackupJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress)
    : UnitJob(proxy, cancel, std::move(progress))
{
}

JobOutcome BackupJob::read(DataFromDevice *model)
{
    image = UnitBackup();
    return read(RecordSet::wholeUnit(), model);
}

JobOutcome BackupJob::read(const RecordSet &records, DataFromDevice *model)
{
    UnitSession session(proxy);
    return UnitJob::run(records.readExchanges(), [&] { readRecords(records, image, model); });
}

JobOutcome BackupJob::run(const QString &path, DataFromDevice *model)
{
    image = UnitBackup();
    // A file that cannot be written is told before the unit is read for it.
    QString error;
    if (!BackupFile::canSave(path, error)) {
        JobOutcome outcome;
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << QString("%1: %2").arg(path, error);
        return outcome;
    }
    JobOutcome outcome = this->read(model);
    if (outcome.status != JobOutcome::Completed)
        return outcome;

    QStringList refused;
    if (!BackupFile::save(path, image, error, &refused)) {
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << QString("%1: %2").arg(path, error);
        return outcome;
    }
    // The file holds what the unit said; values a restore would refuse are
    // told now rather than discovered when the backup is needed.
    outcome.warnings = refused;
    return outcome;
}
