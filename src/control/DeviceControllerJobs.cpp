// The whole-unit jobs of the device controller: the firmware upgrade with its
// backup first, the backup and restore of the whole unit, the comparison with a
// kept snapshot, and how every job (these, the librarian's, the setup files')
// ends: its outcome told, the pages refreshed.

#include "control/DeviceController.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/files/FirmwareFile.h"
#include "control/files/SetupDifferences.h"
#include "control/files/UnitBackup.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/FirmwareBackup.h"
#include "control/jobs/RestoreJob.h"
#include "control/jobs/WritePlan.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"
#include "protocol/Errors.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>

#include <algorithm>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Firmware

void DeviceController::updateFirmware(QString *filePath, bool *backUpFirst)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<QString> path(filePath);
    std::unique_ptr<bool> backUp(backUpFirst);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    const FirmwareFile file(*path);
    if (file.refusal() == FirmwareFile::Unreadable) {
        emit updateFailed();
        return;
    }
    if (file.refusal() != FirmwareFile::None) {
        emit updateRefused();
        emitError(file.refusalText());
        return;
    }
    if (backUp && *backUp && !backUpBeforeFirmware(*path, qint64(file.image().size())))
        return;
    try {
        deviceProxy->installFirmware(file.image(),
                                     [this](int sent, int total) { emitProgress(sent, total); });
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        qDebug().noquote() << "Firmware transfer failed:" << owned->what();
        emit updateFailed();
        return;
    } catch (...) {
        emit updateFailed();
        return;
    }
    // The unit restarts to install the image and its port goes away meanwhile; what it reports
    // once it answers again is found by a new search.
    disconnectUnit();
    emit updateComplete();
}

bool DeviceController::backUpBeforeFirmware(const QString &imagePath, qint64 imageBytes)
{
    jobCancelled = false;
    FirmwareBackup backup(*deviceProxy, jobCancelled, jobProgressReporter());
    backup.setStore(snapshots());
    const JobOutcome outcome = backup.run(imagePath, imageBytes);
    if (outcome.status != JobOutcome::Completed) {
        if (connected(&DeviceController::firmwareBackupFailed))
            emit firmwareBackupFailed(new QString(
                outcome.text(QStringLiteral("BACKUP")) +
                QStringLiteral("\nNO FIRMWARE WAS SENT: THE UNIT KEEPS ITS FIRMWARE.")));
        if (outcome.linkLost())
            emitError(outcome.message);
        return false;
    }
    if (connected(&DeviceController::firmwareBackupKept))
        emit firmwareBackupKept(new QString(outcome.snapshotPath));
    return true;
}

// Backup and restore of the whole unit

void DeviceController::backupAll(QString *filePath)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<QString> path(filePath);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    BackupJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    finishJob(QStringLiteral("BACKUP"), job.run(*path, unitModel),
              {StatusReport::Done,
               QString("SAVED THE WHOLE UNIT TO %1").arg(QDir::toNativeSeparators(*path))});
}

void DeviceController::restoreAll(QString *filePath)
{
    Q_ASSERT(onWorker());
    restore(filePath, false);
}

void DeviceController::restoreAllEveryValue(QString *filePath)
{
    Q_ASSERT(onWorker());
    restore(filePath, true);
}

void DeviceController::restore(QString *filePath, bool everyValue)
{
    std::unique_ptr<QString> path(filePath);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    RestoreJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    job.setEveryField(everyValue);
    job.setSnapshotFolder(snapshots().folder());
    if (unitModel->deviceInfo)
        job.setUnit(*unitModel->deviceInfo);
    const JobOutcome outcome = job.run(*path, unitModel);
    // Undone on the unit only while the pages edit the unit.
    if (!setupFile)
        rememberJob(QStringLiteral("RESTORE"), job, outcome);
    finishJob(
        QStringLiteral("RESTORE"), outcome,
        {StatusReport::Done,
         QString("RESTORE COMPLETE: THE UNIT HOLDS %1").arg(QDir::toNativeSeparators(*path))});
}

void DeviceController::compareSnapshotWithUnit(QString *snapshotPath)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<QString> path(snapshotPath);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    QStringList problems;
    const std::optional<RestoreJob::Restorable> kept = RestoreJob::load(*path, problems);
    if (!kept) {
        JobOutcome refused;
        refused.status = JobOutcome::FileProblem;
        refused.problems = problems;
        finishJob(QStringLiteral("COMPARE"), refused);
        return;
    }
    jobCancelled = false;
    BackupJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    const JobOutcome outcome = job.read(kept->records, unitModel);
    if (outcome.status != JobOutcome::Completed) {
        finishJob(QStringLiteral("COMPARE"), outcome);
        return;
    }
    const UnitBackup snapshot = WritePlan::merged(job.backup(), kept->values, kept->records);
    const QStringList differences = SetupDifferences::between(job.backup(), snapshot);
    report(StatusReport::Done, differences.isEmpty()
                                   ? QStringLiteral("COMPARED: THE UNIT HOLDS WHAT WAS KEPT")
                                   : "COMPARED: THE UNIT DIFFERS FROM WHAT WAS KEPT IN " +
                                         StatusReport::values(differences.size()));
    if (connected(&DeviceController::snapshotComparisonReady))
        emit snapshotComparisonReady(new QStringList(differences));
}

// A few hundred steps are plenty for a bar and cost the window little.
UnitJob::Progress DeviceController::jobProgressReporter()
{
    return [this](int done, int total) {
        if ((done == total || done % std::max(1, total / 200) == 0) &&
            connected(&DeviceController::jobProgress))
            emit jobProgress(new int(done), new int(total));
    };
}

// Every page showing a record of the model refreshes from it.
void DeviceController::refreshPages(DataFromDevice *model)
{
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (model && model->bankRecord(bank)) {
            auto bankNumber = std::make_unique<int>(bank);
            emitBankAndPresetData(bankNumber);
        }
    }
    if (model && model->midiDeviceRecord(UnitLayout::midiDevices))
        emit gotMidiDevicesData();
    if (model && model->settings)
        emit gotSettings();
    if (model && model->switchOut)
        emit gotSwitchOut();
    if (model && model->midiIn)
        emit gotMidiIn();
    if (model && model->expressionPedal)
        emit gotExpressionPedal();
}

// The jobs filled the model as they read.
// A job on many records, or a setup file read, needs megabytes for a moment
// (the file's or the journal's text, the plan of the writes) on the worker
// thread; glibc keeps what a thread freed for that thread's later
// allocations, and so the editor would stay that large for the session. It
// is given back once the request has sent all its answers, which it does not
// hold up.
void DeviceController::giveBackFreedMemory()
{
#if defined(__GLIBC__)
    if (memoryToGiveBack)
        return;
    memoryToGiveBack = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            memoryToGiveBack = false;
            malloc_trim(0);
        },
        Qt::QueuedConnection);
#endif
}

void DeviceController::announceJobBank(int bank, const JobOutcome &outcome)
{
    const bool accepted =
        outcome.status == JobOutcome::Completed || outcome.status == JobOutcome::Unverified;
    if (accepted && outcome.writes > 0 && UnitLayout::isBank(bank) &&
        connected(&DeviceController::jobBankChanged))
        emit jobBankChanged(new int(bank));
}

void DeviceController::finishJob(const QString &job, const JobOutcome &outcome,
                                 const StatusReport &done, const QString &completeText)
{
    refreshPages(dataFromDevice);
    const bool succeeded = outcome.status == JobOutcome::Completed &&
                           outcome.differences.isEmpty() && outcome.warnings.isEmpty();
    if (connected(&DeviceController::jobFinished))
        emit jobFinished(new QString(outcome.text(job, completeText)), new bool(succeeded));
    if (outcome.linkLost())
        emitError(outcome.message);
    const StatusReport plain =
        done.text.isEmpty()
            ? StatusReport{StatusReport::Done,
                           completeText.isEmpty() ? job + " COMPLETE" : completeText}
            : done;
    const StatusReport told = StatusReport::ofJob(job, outcome, plain);
    report(told.kind, told.text);
    giveBackFreedMemory();
}
