#include "control/jobs/FirmwareBackup.h"

#include "control/jobs/BackupJob.h"
#include "control/jobs/JobJournal.h"
#include "control/jobs/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString FirmwareBackup::jobName = QStringLiteral("FIRMWARE UPGRADE");

FirmwareBackup::FirmwareBackup(UnitAccess &unit, const std::atomic<bool> &cancel,
                               UnitJob::Progress progress)
    : unit(unit)
    , cancel(cancel)
    , progress(std::move(progress))
{
}

JobOutcome FirmwareBackup::run(const QString &imagePath, qint64 imageBytes)
{
    BackupJob read(unit, cancel, progress);
    JobOutcome outcome = read.read();
    if (outcome.status != JobOutcome::Completed)
        return outcome;

    // A journal that is kept at once: the records it holds are what a restore from the history
    // writes back, and an upgrade changes none of them itself.
    JobJournal journal(store, jobName);
    journal.setUnit(read.backup().deviceInfo);
    const QStringList changes{QString("firmware image \"%1\" (%2 bytes) sent to the unit")
                                  .arg(QFileInfo(imagePath).fileName())
                                  .arg(imageBytes)};
    QString error;
    if (!journal.open(read.backup(), RecordSet::wholeUnit(), RecordSet(), changes, error)) {
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << error;
        return outcome;
    }
    journal.close();
    // A journal that could not become a snapshot would be offered as a job cut short at the
    // next connection, which it is not.
    if (journal.isPending()) {
        QFile::remove(journal.path());
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << QString("the backup could not be moved into %1")
                                .arg(QDir::toNativeSeparators(store.folder()));
        return outcome;
    }
    outcome.snapshotPath = journal.path();
    return outcome;
}
