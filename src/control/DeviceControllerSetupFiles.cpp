// The setup-file requests of the device controller: a file opened, made or
// read from the unit is edited through the very requests the unit is (the
// controller's unit() is then the file), saved, compared with the unit and
// sent to it; banks and MIDI devices travel to and from files of their own.

#include "control/DeviceController.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/files/SetupDifferences.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/JobJournal.h"
#include "control/jobs/RestoreJob.h"
#include "device/KELTRA.h"
#include "device/ValueNames.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <memory>

namespace {

// Takes over the heap argument of a request: the value is copied out and the original freed on
// return. A null pointer gives a default value, so an empty string or the number 0.
template <typename T>
T take(T *pointer)
{
    std::unique_ptr<T> owned(pointer);
    return owned ? *owned : T{};
}

// Replaces the record in a model's slot. The old record is freed before the copy is made, so
// `record` must not refer to the object `slot` points to. An empty slot needs no check, as
// deleting null does nothing.
template <typename Record>
void put(Record *&slot, const Record &record)
{
    delete slot;
    slot = new Record(record);
}

// A model holding every record of `setup`, as the pages expect after reads.
void fill(DataFromDevice &model, const UnitBackup &setup)
{
    // Held until the function returns, so that code taking the same lock sees none of the new
    // records or the full set.
    ModelLocker locker(model.lock, ModelLocker::Write);
    put(model.deviceInfo, setup.deviceInfo);
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        put(model.banks[bank], setup.bank(bank));
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
            put(model.presets[bank][preset], setup.preset(bank, preset));
    }
    // The setup numbers MIDI devices from 1 and the model stores them from 0: device 1 goes to
    // midiDevices[0]. Banks and presets count from 0 on both sides.
    for (int number = 1; number <= UnitLayout::midiDevices; ++number)
        put(model.midiDevices[number - 1], setup.midiDevice(number));
    put(model.settings, setup.settings);
    put(model.switchOut, setup.switchOut);
    put(model.midiIn, setup.midiIn);
    put(model.expressionPedal, setup.expressionPedal);
}

QString notSaved(const QString &path, const QString &error)
{
    return QString("%1 NOT SAVED: %2").arg(QDir::toNativeSeparators(path), error);
}

// The line of an export whose records were read: saved to its file, or not.
StatusReport exported(bool saved, const QString &what, const QString &path, const QString &error)
{
    if (!saved)
        return {StatusReport::Failed, "EXPORT: " + StatusReport::oneLine(notSaved(path, error))};
    return {StatusReport::Done,
            QString("EXPORTED %1 TO %2").arg(what, QDir::toNativeSeparators(path))};
}

} // namespace

// Makes `setup` what the pages edit, in place of the unit or of a file opened before. An empty
// `path` stands for a file without a place on disk yet; `unsaved` leaves out markSaved() and
// announces the file as changed.
void DeviceController::adoptSetupFile(const UnitBackup &setup, const QString &path, bool unsaved)
{
    // With no file open, dataFromDevice is the unit's model, which must outlive the file, so only
    // the model of a previous file is marked for release. This has to be settled before setupFile
    // is replaced on the next line, after which the two cases look alike.
    DataFromDevice *replaced = setupFile ? dataFromDevice : nullptr;
    setupFile = std::make_unique<SetupFileUnit>(setup);
    setupFilePath = path;
    auto model = std::make_unique<DataFromDevice>();
    fill(*model, setup);
    // `models` owns the model and dataFromDevice only points to it. Moving the unique_ptr into the
    // list does not move the model itself, so the pointer stays good.
    dataFromDevice = model.get();
    models.push_back(std::move(model));
    setupFileWanted = true;
    // The steps remembered so far were made on what the pages edited before and must not be undone
    // on the new file.
    forgetHistory();
    if (!unsaved)
        setupFile->markSaved();
    emit setupFileOpened(dataFromDevice, new QString(SetupFile::displayName(path)));
    releaseModel(replaced);
    giveBackFreedMemory();
    // A new file is unsaved from its first moment.
    if (unsaved)
        emit setupFileChanged(new QString(SetupFile::displayName(path)), new bool(true));
    // Without a unit the search goes on, now beside the file.
    if (!deviceProxy)
        searchDevice();
}

// The receivers of the signal just emitted run on the main thread, where its
// delivery is queued before this call: the model goes after they took its
// successor. A call that never runs deletes it as the application ends.
void DeviceController::releaseModel(DataFromDevice *model)
{
    const auto held = std::find_if(models.begin(), models.end(),
                                   [model](const auto &owned) { return owned.get() == model; });
    // Null is what adoptSetupFile() passes when no file was open before. A pointer that `models`
    // does not own is left alone, so releasing a model twice does nothing.
    if (!model || held == models.end())
        return;
    // A shared_ptr because the queued call may copy its function, which a captured unique_ptr
    // would forbid. The captured copy becomes the last owner when this method returns; without an
    // application object nothing is queued and the model is deleted right here.
    std::shared_ptr<DataFromDevice> released(std::move(*held));
    models.erase(held);
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [released] {}, Qt::QueuedConnection);
}

// Tells the window the file's name and whether it has unsaved changes. A file without a path
// counts as unsaved even when no record was changed, since it is not on disk yet.
void DeviceController::announceSetupFile()
{
    if (setupFile)
        emit setupFileChanged(new QString(SetupFile::displayName(setupFilePath)),
                              new bool(setupFile->isChanged() || setupFilePath.isEmpty()));
}

void DeviceController::openSetupFile(QString *filePath)
{
    Q_ASSERT(onWorker());
    const QString path = take(filePath);
    QStringList problems;
    const std::optional<UnitBackup> setup = SetupFile::open(path, problems);
    // A file that cannot be opened leaves the one already open, its model and its history as they
    // were. The full problem list goes out with the signal, while the status line gets the same
    // message folded into one line.
    if (!setup) {
        const QString message = QString("%1 CANNOT BE OPENED:\n%2")
                                    .arg(QDir::toNativeSeparators(path))
                                    .arg(problems.join('\n'));
        emit setupFileProblem(new QString(message));
        report(StatusReport::Failed, StatusReport::oneLine(message));
        // The failed request must not leave a file wanted when none is open. The search is started
        // again only when there is neither a file nor a unit to show.
        setupFileWanted = setupFile != nullptr;
        if (!setupFile && !deviceProxy)
            searchDevice();
        return;
    }
    adoptSetupFile(*setup, path, false);
    report(StatusReport::Done, QString("OPENED SETUP FILE %1").arg(QDir::toNativeSeparators(path)));
}

void DeviceController::newSetupFile()
{
    Q_ASSERT(onWorker());
    // The empty path makes the first save ask for a name: saveSetupFile() refuses to save while it
    // has neither a given path nor a remembered one.
    adoptSetupFile(SetupFile::factorySetup(), QString(), true);
    report(StatusReport::Done,
           QStringLiteral("NEW SETUP FILE: WHAT A UNIT HOLDS AFTER A FACTORY RESET"));
}

void DeviceController::setupFromUnit()
{
    Q_ASSERT(onWorker());
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    // The jobs started here share this flag, so a cancel meant for an earlier one is cleared
    // before the job gets it.
    jobCancelled = false;
    // Reads through deviceProxy and into unitModel, not through unit() and dataFromDevice, because
    // with a file open those two stand for the file.
    BackupJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    const JobOutcome outcome = job.read(unitModel);
    finishJob(QStringLiteral("GET FROM UNIT"), outcome,
              {StatusReport::Done, QStringLiteral("THE UNIT'S SETUP IS OPEN AS A NEW FILE")});
    // A cancelled or failed read holds only part of the unit's records, so it never becomes a file
    // and whatever was open stays open.
    if (outcome.status == JobOutcome::Completed)
        adoptSetupFile(job.backup(), QString(), true);
}

void DeviceController::saveSetupFile(QString *filePath)
{
    Q_ASSERT(onWorker());
    const QString given = take(filePath);
    if (!setupFile)
        return;
    // An empty argument is a plain save to the remembered path; a given one is a save under a new
    // name.
    const QString path = given.isEmpty() ? setupFilePath : given;
    QString error;
    if (path.isEmpty() || !SetupFile::save(path, setupFile->image(), error)) {
        const QString message = notSaved(path, error);
        emit setupFileProblem(new QString(message));
        report(StatusReport::Failed, StatusReport::oneLine(message));
        return;
    }
    // The new path is taken over only after the save succeeded, so a failed save under another
    // name keeps the old path and the unsaved state. markSaved() has to come before the
    // announcement, which reads isChanged().
    setupFilePath = path;
    setupFile->markSaved();
    announceSetupFile();
    report(StatusReport::Done, QString("SAVED SETUP FILE %1").arg(QDir::toNativeSeparators(path)));
}

void DeviceController::closeSetupFile()
{
    Q_ASSERT(onWorker());
    if (!setupFile)
        return;
    setupFile.reset();
    // The line names the file by setupFilePath, so it must be reported before the path is cleared.
    report(StatusReport::Done,
           setupFilePath.isEmpty()
               ? QStringLiteral("CLOSED THE NEW SETUP FILE")
               : QString("CLOSED SETUP FILE %1").arg(QDir::toNativeSeparators(setupFilePath)));
    setupFilePath.clear();
    setupFileWanted = false;
    // Kept aside because dataFromDevice goes back to the unit's model on the next line. The file's
    // model may be released only after setupFileClosed is emitted, as the receivers can still be
    // using it until then.
    DataFromDevice *closed = dataFromDevice;
    dataFromDevice = unitModel;
    forgetHistory();
    // Without a unit the receivers get null and no model to show; unitModel itself stays in place
    // for the next connection.
    emit setupFileClosed(deviceProxy ? unitModel : nullptr);
    releaseModel(closed);
    if (deviceProxy)
        refreshPages(unitModel);
    else
        searchDevice();
}

// Reads the whole unit afresh and compares it with the file in memory, edits not yet saved
// included. Neither side is written to.
void DeviceController::compareWithUnit()
{
    Q_ASSERT(onWorker());
    // Both sides are needed, and a missing file is answered with the same signal as a missing
    // unit.
    if (!deviceProxy || !setupFile) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    BackupJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    const JobOutcome outcome = job.read(unitModel);
    // Records that were not read would show up as differences, so a read that stopped ends as a
    // job outcome and nothing is compared.
    if (outcome.status != JobOutcome::Completed) {
        finishJob(QStringLiteral("COMPARE"), outcome);
        return;
    }
    const QStringList differences = SetupDifferences::between(job.backup(), setupFile->image());
    report(StatusReport::Done, differences.isEmpty()
                                   ? QStringLiteral("COMPARED: THE UNIT HOLDS WHAT THE FILE HOLDS")
                                   : "COMPARED: THE UNIT DIFFERS FROM THE FILE IN " +
                                         StatusReport::values(differences.size()));
    emit comparisonReady(new QStringList(differences));
}

void DeviceController::sendSetupToUnit()
{
    Q_ASSERT(onWorker());
    if (!deviceProxy || !setupFile) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    // A restore whose source is the open file's image instead of a backup on disk, edits not yet
    // saved included. It always goes to the real unit through deviceProxy.
    RestoreJob job(*deviceProxy, jobCancelled, jobProgressReporter(), QStringLiteral("SEND"));
    job.setSnapshotFolder(snapshots().folder());
    if (unitModel->deviceInfo)
        job.setUnit(*unitModel->deviceInfo);
    // The job is given unitModel, not dataFromDevice, which is the file's model while a file is
    // open.
    const JobOutcome outcome = job.run(setupFile->image(), unitModel);
    // The file is not what changed: the step is undone on the unit.
    rememberJob(QStringLiteral("SEND TO UNIT"), job, outcome, true);
    finishJob(QStringLiteral("SEND"), outcome, {}, QStringLiteral("UNIT MATCHES FILE"));
}

void DeviceController::exportBank(int *bankNumber, QString *filePath)
{
    Q_ASSERT(onWorker());
    const int bank = take(bankNumber);
    const QString path = take(filePath);
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    BackupJob job(*unit(), jobCancelled, jobProgressReporter());
    // Read from whatever the pages edit: the unit, or the open file standing in for it. Only the
    // bank and its presets are read, so the rest of job.backup() holds nothing worth saving.
    const JobOutcome outcome = job.read(RecordSet::bankWithPresets(bank), dataFromDevice);
    QString error;
    const bool read = outcome.status == JobOutcome::Completed;
    // Nothing is written to disk after an incomplete read. The signal below is for a failed save
    // only; a failed read reaches the user through finishJob().
    const bool saved = read && SetupPiece::saveBank(path, job.backup(), bank, error);
    if (read && !saved)
        emit setupFileProblem(new QString(notSaved(path, error)));
    finishJob(QStringLiteral("EXPORT"), outcome,
              exported(saved, QString("BANK %1").arg(bank), path, error));
}

void DeviceController::exportMidiDevice(int *midiDeviceNumber, QString *filePath)
{
    Q_ASSERT(onWorker());
    const int number = take(midiDeviceNumber);
    const QString path = take(filePath);
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    RecordSet records;
    records.addMidiDevice(number);
    jobCancelled = false;
    BackupJob job(*unit(), jobCancelled, jobProgressReporter());
    const JobOutcome outcome = job.read(records, dataFromDevice);
    QString error;
    const bool read = outcome.status == JobOutcome::Completed;
    const bool saved = read && SetupPiece::saveMidiDevice(path, job.backup(), number, error);
    if (read && !saved)
        emit setupFileProblem(new QString(notSaved(path, error)));
    // The device's name comes from the record just read, so after a failed read only its number is
    // shown.
    const QString device =
        ValueNames::withName(QString("MIDI DEVICE %1").arg(number),
                             read ? job.backup().midiDevice(number).name : std::string());
    finishJob(QStringLiteral("EXPORT"), outcome, exported(saved, device, path, error));
}

void DeviceController::importBank(QString *filePath, int *bankNumber)
{
    Q_ASSERT(onWorker());
    const QString path = take(filePath);
    const int bank = take(bankNumber);
    QStringList problems;
    // The bank is loaded into an otherwise blank setup. The blank records must never reach the
    // unit, which is why the record set passed along names just this bank and its presets.
    const std::optional<UnitBackup> target =
        SetupPiece::loadBank(path, UnitBackup(), bank, problems);
    importInto(QStringLiteral("IMPORT"), target, RecordSet::bankWithPresets(bank), problems,
               QString("IMPORTED %1 INTO BANK %2").arg(QDir::toNativeSeparators(path)).arg(bank));
}

void DeviceController::importMidiDevice(QString *filePath, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const QString path = take(filePath);
    const int number = take(midiDeviceNumber);
    QStringList problems;
    const std::optional<UnitBackup> target =
        SetupPiece::loadMidiDevice(path, UnitBackup(), number, problems);
    // Limits the write to this one device, as the rest of `target` is blank.
    RecordSet records;
    records.addMidiDevice(number);
    importInto(
        QStringLiteral("IMPORT"), target, records, problems,
        QString("IMPORTED %1 INTO MIDI DEVICE %2").arg(QDir::toNativeSeparators(path)).arg(number));
}

// An import is a write job like a restore, on whatever the pages edit: on
// the unit a transaction with its rollback, on a file a change of its records.
void DeviceController::importInto(const QString &job, const std::optional<UnitBackup> &target,
                                  const RecordSet &records, const QStringList &problems,
                                  const QString &doneText)
{
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    // A piece that could not be loaded ends as a file problem before any write job exists, so
    // nothing is changed.
    if (!target) {
        JobOutcome refused;
        refused.status = JobOutcome::FileProblem;
        refused.problems = problems;
        finishJob(job, refused);
        return;
    }
    jobCancelled = false;
    WriteJob write(*unit(), jobCancelled, jobProgressReporter());
    // The write job gets a bare pointer, so the journal has to stay alive until run() has
    // returned.
    const std::unique_ptr<JobJournal> journal = journalFor(unit(), job);
    write.setJournal(journal.get());
    const JobOutcome outcome = write.run(*target, records, dataFromDevice);
    // Remembered with `false` where sendSetupToUnit() passes `true`: an import changes what the
    // pages edit, so its undo belongs there too.
    rememberJob(job, write, outcome, false, records.onlyBank(), records.onlyBank());
    announceJobBank(records.onlyBank(), outcome);
    finishJob(job, outcome, {StatusReport::Done, doneText});
}
