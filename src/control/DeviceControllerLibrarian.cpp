// The librarian requests of the device controller: paste, swap and move of
// presets and banks, undo and redo, and reading every name for finding them.
// Each change is one write job on whatever the pages edit (the unit, or an
// open setup file): only the fields that differ are written, in one session,
// read back, and written back from the snapshot if anything fails half-way.

#include "control/DeviceController.h"

#include "control/BackupJob.h"
#include "control/DataFromDevice.h"
#include "control/RestoreJob.h"
#include "control/SetlistSheet.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"

#include <QMetaMethod>

#include <algorithm>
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

RecordSet presetRecord(int bank, int preset)
{
    RecordSet records;
    records.addPreset(bank, preset);
    return records;
}

} // namespace

// Runs one change as a job on whatever unit() gives. The job object outlives the run because
// rememberJob still reads its snapshot and target, and the step is remembered before finishJob
// reports the outcome.
void DeviceController::runWriteJob(const QString &label, const RecordSet &records,
                                   const WriteJob::Change &change)
{
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    // The flag is shared by all jobs here, so one left set by an earlier cancel has to be cleared
    // before this job is handed it.
    jobCancelled = false;
    WriteJob job(*unit(), jobCancelled, jobProgressReporter());
    const JobOutcome outcome = job.run(change, records, dataFromDevice);
    rememberJob(label, job, records, outcome);
    finishJob(label, outcome);
}

// A job that wrote something and ended as asked is a step; one that stopped
// half-way was written back and left nothing to undo.
void DeviceController::rememberJob(const QString &label, const WriteJob &job,
                                   const RecordSet &records, const JobOutcome &outcome)
{
    if (outcome.status != JobOutcome::Completed || outcome.writes == 0)
        return;
    // Only the listed records are kept, from the snapshot as the state before and from the target
    // as the state after; takeStep later swaps these two roles.
    remember({label, RecordValues(job.snapshot(), records), RecordValues(job.target(), records)});
}

// Every argument is taken before the unit is looked at, so they are freed even when nothing is
// connected. With settingsOnly the preset keeps its own name: pasting LEAD over CLEAN leaves
// LEAD's settings under the name CLEAN.
void DeviceController::pastePreset(int *bankNumber, int *presetNumber, PresetData *preset,
                                   bool *settingsOnly)
{
    Q_ASSERT(onWorker());
    const int bank = take(bankNumber);
    const int number = take(presetNumber);
    const PresetData pasted = take(preset);
    const bool keepName = take(settingsOnly);
    runWriteJob(QString(keepName ? "PASTE SETTINGS TO BANK %1 PRESET %2"
                                 : "PASTE PRESET TO BANK %1 PRESET %2")
                    .arg(bank)
                    .arg(number),
                presetRecord(bank, number), [&](UnitBackup &image) {
                    PresetData &target = image.preset(bank, number);
                    // Copied before the assignment below, which overwrites the name along with
                    // everything else.
                    const std::string name = target.name;
                    target = pasted;
                    if (keepName)
                        target.name = name;
                });
}

void DeviceController::swapPresets(int *bankNumber, int *presetNumber, int *otherBank,
                                   int *otherPreset)
{
    Q_ASSERT(onWorker());
    const int bankA = take(bankNumber), presetA = take(presetNumber);
    const int bankB = take(otherBank), presetB = take(otherPreset);
    // Both presets belong to the one job, so the exchange is written and later undone as a single
    // step.
    RecordSet records = presetRecord(bankA, presetA);
    records.add(presetRecord(bankB, presetB));
    runWriteJob(QString("SWAP BANK %1 PRESET %2 WITH BANK %3 PRESET %4")
                    .arg(bankA)
                    .arg(presetA)
                    .arg(bankB)
                    .arg(presetB),
                records, [&](UnitBackup &image) {
                    std::swap(image.preset(bankA, presetA), image.preset(bankB, presetB));
                });
}

void DeviceController::pasteBank(int *bankNumber, BankData *bank, QVector<PresetData> *presets)
{
    Q_ASSERT(onWorker());
    const int number = take(bankNumber);
    const BankData pasted = take(bank);
    const QVector<PresetData> pastedPresets = take(presets);
    // The loop in the change indexes the list up to presetsPerBank - 1, so a shorter one would be
    // read past its end. A null list arrives here empty and is refused as well.
    if (pastedPresets.size() != UnitLayout::presetsPerBank) {
        emitError(QStringLiteral("A bank holds ten presets"));
        return;
    }
    runWriteJob(QString("PASTE BANK %1").arg(number), RecordSet::bankWithPresets(number),
                [&](UnitBackup &image) {
                    // The image keeps bank records and presets apart, so copying the bank alone
                    // would leave the old presets under it.
                    image.bank(number) = pasted;
                    for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
                        image.preset(number, p) = pastedPresets[p];
                });
}

void DeviceController::swapBanks(int *bankNumber, int *otherBank)
{
    Q_ASSERT(onWorker());
    const int a = take(bankNumber), b = take(otherBank);
    RecordSet records = RecordSet::bankWithPresets(a);
    records.add(RecordSet::bankWithPresets(b));
    runWriteJob(QString("SWAP BANKS %1 AND %2").arg(a).arg(b), records, [&](UnitBackup &image) {
        // As in pasteBank the presets are not part of the bank record; each is exchanged with the
        // one in the same position of the other bank.
        std::swap(image.bank(a), image.bank(b));
        for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
            std::swap(image.preset(a, p), image.preset(b, p));
    });
}

// Moving bank 2 to 5 makes 3, 4 and 5 the new 2, 3 and 4: a rotation of the
// banks between the two positions, each with its presets.
void DeviceController::moveBank(int *fromBank, int *toBank)
{
    Q_ASSERT(onWorker());
    const int from = take(fromBank), to = take(toBank);
    // The iterators below rely on both banks being in range. A move onto itself ends here too,
    // without a job or a report.
    if (!UnitLayout::isBank(from) || !UnitLayout::isBank(to) || from == to)
        return;
    const int first = std::min(from, to), last = std::max(from, to);
    RecordSet records;
    // The banks in between shift by one place, so they are listed too: moving 2 to 5 covers banks
    // 2, 3, 4 and 5.
    for (int bank = first; bank <= last; ++bank)
        records.addBankWithPresets(bank);
    runWriteJob(QString("MOVE BANK %1 TO %2").arg(from).arg(to), records, [&](UnitBackup &image) {
        const auto bankAt = [&](int i) { return image.banks.begin() + i; };
        // Relies on the presets lying bank after bank in the image, so that a run of banks is also
        // one unbroken run of presets.
        const auto presetAt = [&](int bank) {
            return image.presets.begin() + UnitLayout::presetIndex(bank, 0);
        };
        const int span = last - first + 1;
        // std::rotate puts the element at first + shift in front. From 2 to 5 the span is 4 and
        // the shift 1, giving 3, 4, 5, 2; from 5 to 2 the shift is 3, giving 5, 2, 3, 4.
        const int shift = from < to ? 1 : span - 1;
        std::rotate(bankAt(first), bankAt(first + shift), bankAt(first + span));
        // The same shift counted in whole banks of presets, so each bank keeps its own.
        std::rotate(presetAt(first), presetAt(first + shift), presetAt(first + span));
    });
}

// The step stays in the history while it runs; takeStep moves the position once the job has
// completed. With nothing to undo the request ends silently.
void DeviceController::undo()
{
    Q_ASSERT(onWorker());
    if (history.canUndo())
        takeStep(history.toUndo(), false);
}

void DeviceController::redo()
{
    Q_ASSERT(onWorker());
    if (history.canRedo())
        takeStep(history.toRedo(), true);
}

// Makes the unit hold what the step left (redo) or found (undo), only while it
// still holds the other: a unit changed behind the editor's back is not overwritten.
void DeviceController::takeStep(const HistoryStep &step, bool forward)
{
    // A step made on the unit itself, such as a send, goes back to the unit and its model even
    // while a setup file is open. Other steps go to whatever is edited now.
    UnitAccess *where = step.onUnit ? static_cast<UnitAccess *>(deviceProxy) : unit();
    DataFromDevice *model = step.onUnit ? unitModel : dataFromDevice;
    if (!where) {
        emit deviceNotConnected();
        return;
    }
    const RecordValues &from = forward ? step.before : step.after;
    const RecordValues &to = forward ? step.after : step.before;
    // Both images start with default values and receive only the step's records. The job is given
    // that same record list, which keeps the defaults elsewhere out of the write.
    UnitBackup expected, target;
    from.placeInto(expected);
    to.placeInto(target);
    jobCancelled = false;
    WriteJob job(*where, jobCancelled, jobProgressReporter());
    job.setExpected(expected);
    const JobOutcome outcome = job.run(target, to.records(), model);
    // A failed or cancelled job leaves the position alone, so the same step can be tried again.
    // The step refers into the history's own vector; undone and redone only move a counter, so its
    // label can still be read below.
    if (outcome.status == JobOutcome::Completed) {
        if (forward)
            history.redone();
        else
            history.undone();
    }
    finishJob((forward ? "REDO " : "UNDO ") + step.label, outcome);
    announceHistory();
    announceSetupFile();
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

void DeviceController::printSetlist(QString *filePath)
{
    Q_ASSERT(onWorker());
    const QString path = take(filePath);
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    BackupJob job(*unit(), jobCancelled, jobProgressReporter());
    JobOutcome outcome = job.read(dataFromDevice);
    QString error;
    // The sheet is written only from a complete read. If writing fails, the completed outcome
    // becomes a file problem, so finishJob reports both kinds of failure the same way.
    if (outcome.status == JobOutcome::Completed &&
        !SetlistSheet::write(path, job.backup(), error)) {
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << QString("%1: %2").arg(path, error);
    }
    finishJob(QStringLiteral("PRINT SETLIST"), outcome);
}
