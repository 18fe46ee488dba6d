// The librarian requests of the device controller: paste, swap and move of
// presets and banks, one value set on several presets, undo and redo, and
// reading every name for finding them.
// Each change is one write job on whatever the pages edit (the unit, or an
// open setup file): only the fields that differ are written, in one session,
// read back, and written back from the snapshot if anything fails half-way.
// On the unit the job keeps a journal on disk before its first write.
// Every request ends with an outcome, a refused one included.

#include "control/DeviceController.h"

#include "control/DataFromDevice.h"
#include "control/files/SetlistSheet.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/JobJournal.h"
#include "control/jobs/LibrarianJob.h"
#include "control/jobs/PresetSetting.h"
#include "control/jobs/RestoreJob.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"

#include <QDir>
#include <QMetaMethod>

#include <memory>

namespace {

// Takes over a heap-allocated request argument: copies the value out and deletes the original when
// it returns. A null pointer gives a default value, so a null int reads as 0 and a null list as
// empty. The pointer must not be used after the call.
template <typename T>
T take(T *pointer)
{
    std::unique_ptr<T> owned(pointer);
    return owned ? *owned : T{};
}

template <typename T>
std::optional<T> takeOptional(T *pointer)
{
    std::unique_ptr<T> owned(pointer);
    return owned ? std::optional<T>(*owned) : std::nullopt;
}

} // namespace

SnapshotStore DeviceController::snapshots() const
{
    return snapshotFolder.isEmpty() ? SnapshotStore() : SnapshotStore(snapshotFolder);
}

std::unique_ptr<JobJournal> DeviceController::journalFor(const UnitAccess *where,
                                                         const QString &label) const
{
    if (!where || where != deviceProxy)
        return nullptr;
    auto journal = std::make_unique<JobJournal>(snapshots(), label);
    if (unitModel && unitModel->deviceInfo)
        journal->setUnit(*unitModel->deviceInfo);
    return journal;
}

void DeviceController::refuse(const QString &job, const QString &why)
{
    finishJob(job, JobOutcome::refused(why));
}

void DeviceController::runLibrarianJob(const LibrarianJob &librarian)
{
    if (!librarian.refusal().isEmpty())
        return refuse(librarian.label(), librarian.refusal());
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    WriteJob job(*unit(), jobCancelled, jobProgressReporter());
    const std::unique_ptr<JobJournal> journal = journalFor(unit(), librarian.label());
    job.setJournal(journal.get());
    const JobOutcome outcome = librarian.run(job, dataFromDevice);
    rememberJob(librarian.label(), job, outcome, false, librarian.bankBefore(),
                librarian.bankAfter());
    announceJobBank(librarian.bankAfter(), outcome);
    finishJob(librarian.label(), outcome, {StatusReport::Done, librarian.doneText()});
}

// A job whose writes the unit accepted is a step, with what the read-back
// found (or, unverified, what the writes made) as its after; one that stopped
// half-way was written back and left nothing to undo. Only the records it
// changed are kept.
void DeviceController::rememberJob(const QString &label, const WriteJob &job,
                                   const JobOutcome &outcome, bool onUnit, int bankBefore,
                                   int bankAfter)
{
    const bool accepted =
        outcome.status == JobOutcome::Completed || outcome.status == JobOutcome::Unverified;
    if (!accepted || outcome.writes == 0)
        return;
    HistoryStep step{label, RecordValues(job.snapshot(), job.changed()),
                     RecordValues(job.result(), job.changed()), onUnit};
    step.bankBefore = bankBefore;
    step.bankAfter = bankAfter;
    remember(std::move(step));
}

void DeviceController::pastePreset(int *bankNumber, int *presetNumber, PresetData *preset,
                                   bool *settingsOnly, int *fromBank, int *fromPreset)
{
    Q_ASSERT(onWorker());
    const int bank = take(bankNumber);
    const int number = take(presetNumber);
    const PresetData pasted = take(preset);
    const bool settings = take(settingsOnly);
    const std::optional<int> sourceBank = takeOptional(fromBank);
    const std::optional<int> sourcePreset = takeOptional(fromPreset);
    std::optional<std::pair<int, int>> source;
    if (sourceBank && sourcePreset)
        source = std::make_pair(*sourceBank, *sourcePreset);
    runLibrarianJob(LibrarianJob::pastePreset(bank, number, pasted, settings, source));
}

void DeviceController::swapPresets(int *bankNumber, int *presetNumber, int *otherBank,
                                   int *otherPreset, PresetData *otherHolds)
{
    Q_ASSERT(onWorker());
    const int bankA = take(bankNumber), presetA = take(presetNumber);
    const int bankB = take(otherBank), presetB = take(otherPreset);
    runLibrarianJob(
        LibrarianJob::swapPresets(bankA, presetA, bankB, presetB, takeOptional(otherHolds)));
}

void DeviceController::pasteBank(int *bankNumber, BankData *bank, QVector<PresetData> *presets,
                                 int *fromBank)
{
    Q_ASSERT(onWorker());
    const int number = take(bankNumber);
    const BankData pasted = take(bank);
    const QVector<PresetData> pastedPresets = take(presets);
    runLibrarianJob(LibrarianJob::pasteBank(number, pasted, pastedPresets, takeOptional(fromBank)));
}

void DeviceController::swapBanks(int *bankNumber, int *otherBank, BankData *otherHolds,
                                 QVector<PresetData> *otherPresets)
{
    Q_ASSERT(onWorker());
    const int a = take(bankNumber), b = take(otherBank);
    const std::optional<BankData> copied = takeOptional(otherHolds);
    runLibrarianJob(LibrarianJob::swapBanks(a, b, copied, take(otherPresets)));
}

void DeviceController::moveBank(int *fromBank, int *toBank)
{
    Q_ASSERT(onWorker());
    const int from = take(fromBank);
    runLibrarianJob(LibrarianJob::moveBank(from, take(toBank)));
}

void DeviceController::setOnPresets(int *bankNumber, QVector<int> *presetNumbers,
                                    PresetSetting *setting)
{
    Q_ASSERT(onWorker());
    const int bank = take(bankNumber);
    const QVector<int> numbers = take(presetNumbers);
    runLibrarianJob(LibrarianJob::setOnPresets(bank, numbers, take(setting), dataFromDevice));
}

void DeviceController::undo(int *step)
{
    Q_ASSERT(onWorker());
    takeStep(step, false);
}

void DeviceController::redo(int *step)
{
    Q_ASSERT(onWorker());
    takeStep(step, true);
}

// Makes the unit hold what the step left (redo) or found (undo), only while it
// still holds the other: a unit changed behind the editor's back is not
// overwritten. Only the step the request names is taken: a page edit that
// reached the history meanwhile is not undone in its place.
void DeviceController::takeStep(int *stepId, bool forward)
{
    const int id = take(stepId);
    const QString verb = forward ? QStringLiteral("REDO") : QStringLiteral("UNDO");
    const bool possible = forward ? history.canRedo() : history.canUndo();
    if (!possible)
        return refuse(verb, QString("THERE IS NOTHING TO %1").arg(verb.toUpper()));
    const HistoryStep step = forward ? history.toRedo() : history.toUndo();
    if (step.id != id)
        return refuse(verb, QString("THE NEXT STEP TO %1 IS NOW \"%2\", NOT THE ONE ASKED FOR; "
                                    "NOTHING WAS CHANGED")
                                .arg(verb, step.label));
    UnitAccess *where = step.onUnit ? static_cast<UnitAccess *>(deviceProxy) : unit();
    DataFromDevice *model = step.onUnit ? unitModel : dataFromDevice;
    if (!where) {
        emit deviceNotConnected();
        return refuse(verb + ' ' + step.label, QStringLiteral("NO UNIT IS CONNECTED"));
    }
    const RecordValues &from = forward ? step.before : step.after;
    const RecordValues &to = forward ? step.after : step.before;
    UnitBackup expected, target;
    from.placeInto(expected);
    to.placeInto(target);
    jobCancelled = false;
    const QString label = verb + ' ' + step.label;
    WriteJob job(*where, jobCancelled, jobProgressReporter());
    const std::unique_ptr<JobJournal> journal = journalFor(where, label);
    job.setJournal(journal.get());
    job.setExpected(expected);
    const JobOutcome outcome = job.run(target, to.records(), model);
    if (outcome.status == JobOutcome::Completed || outcome.status == JobOutcome::Unverified) {
        if (forward)
            history.redone();
        else
            history.undone();
    }
    const int bank = forward ? step.bankAfter : step.bankBefore;
    announceJobBank(bank >= 0 ? bank : to.records().onlyBank(), outcome);
    finishJob(label, outcome,
              forward ? StatusReport{StatusReport::Redone, "REDONE: " + step.label}
                      : StatusReport{StatusReport::Undone, "UNDONE: " + step.label});
    announceHistory();
    announceSetupFile();
}

// Jobs cut short on this unit, newest first: each is offered on its own, and
// the next once the first is answered.
void DeviceController::offerCutJob()
{
    if (cutJobs.empty() || !connected(&DeviceController::jobCutShort))
        return;
    emit jobCutShort(new QString(cutJobs.front()->journal().description()));
}

void DeviceController::rollBackCutJob()
{
    Q_ASSERT(onWorker());
    if (cutJobs.empty() || !deviceProxy)
        return refuse(QStringLiteral("RETURN TO BEFORE A JOB CUT SHORT"),
                      QStringLiteral("NO JOB CUT SHORT IS WAITING"));
    std::unique_ptr<PendingJob> cut = std::move(cutJobs.front());
    cutJobs.erase(cutJobs.begin());
    jobCancelled = false;
    const JobOutcome outcome =
        cut->rollBack(*deviceProxy, jobCancelled, jobProgressReporter(), unitModel);
    finishJob(cut->rollBackName(), outcome);
    offerCutJob();
}

void DeviceController::keepCutJob()
{
    Q_ASSERT(onWorker());
    if (cutJobs.empty())
        return;
    QString error;
    cutJobs.front()->keep(error);
    cutJobs.erase(cutJobs.begin());
    offerCutJob();
}

// Asks the unit only for records the model lacks, so a call with everything already read goes
// straight to the signal. One session spans all the reads, and gotAllNames is not sent if the
// request fails.
void DeviceController::readAllNames()
{
    Q_ASSERT(onWorker());
    if (!request([&] {
            UnitSession session(*unit());
            for (int bank = 0; bank < UnitLayout::banks; ++bank) {
                if (!dataFromDevice->bankRecord(bank))
                    dataFromDevice->storeBank(bank, unit()->getBankData(bank));
                for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
                    if (!dataFromDevice->presetRecord(bank, preset))
                        dataFromDevice->storePreset(bank, preset,
                                                    unit()->getPresetData(bank, preset));
                }
            }
        }))
        return;
    emit gotAllNames();
}

void DeviceController::printSetlist(QString *filePath, int *firstBank, int *lastBank)
{
    Q_ASSERT(onWorker());
    const QString path = take(filePath);
    SetlistSheet::Options options;
    options.firstBank = take(firstBank);
    options.lastBank = take(lastBank);
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    BackupJob job(*unit(), jobCancelled, jobProgressReporter());
    JobOutcome outcome = job.read(SetlistSheet::recordsOf(options), dataFromDevice);
    QString error;
    if (outcome.status == JobOutcome::Completed &&
        !SetlistSheet::write(path, job.backup(), error, options)) {
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << QString("%1: %2").arg(path, error);
    }
    finishJob(QStringLiteral("PRINT SETLIST"), outcome,
              {StatusReport::Done,
               QString("SETLIST SHEET SAVED TO %1").arg(QDir::toNativeSeparators(path))});
}
