// The librarian requests of the device controller: paste, swap and move of
// presets and banks, one value set on several presets, undo and redo, and
// reading every name for finding them.
// Each change is one write job on whatever the pages edit (the unit, or an
// open setup file): only the fields that differ are written, in one session,
// read back, and written back from the snapshot if anything fails half-way.
// On the unit the job keeps a journal on disk before its first write.
// Every request ends with an outcome, a refused one included.

#include "control/DeviceController.h"

#include "control/BackupJob.h"
#include "control/DataFromDevice.h"
#include "control/JobJournal.h"
#include "control/PresetSetting.h"
#include "control/RestoreJob.h"
#include "control/SetlistSheet.h"
#include "control/WritePlan.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"

#include <QMetaMethod>

#include <algorithm>
#include <memory>

namespace {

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

RecordSet presetRecord(int bank, int preset)
{
    RecordSet records;
    records.addPreset(bank, preset);
    return records;
}

QString notABank(int bank)
{
    return QString("BANK %1 IS NOT A BANK OF THE UNIT (0 TO %2)")
        .arg(bank)
        .arg(UnitLayout::banks - 1);
}

QString notAPreset(int bank, int preset)
{
    if (!UnitLayout::isBank(bank))
        return notABank(bank);
    return QString("PRESET %1 IS NOT A PRESET OF A BANK (0 TO %2)")
        .arg(preset)
        .arg(UnitLayout::presetsPerBank - 1);
}

// Whether `image` holds `preset` in that slot, as the unit keeps presets.
bool holdsPreset(const UnitBackup &image, int bank, int number, const PresetData &preset)
{
    UnitBackup other = image;
    other.preset(bank, number) = preset;
    return WritePlan::between(image, other, presetRecord(bank, number)).empty();
}

bool holdsBank(const UnitBackup &image, int number, const BankData &bank,
               const QVector<PresetData> &presets)
{
    UnitBackup other = image;
    other.bank(number) = bank;
    for (int p = 0; p < UnitLayout::presetsPerBank && p < presets.size(); ++p)
        other.preset(number, p) = presets[p];
    return presets.size() == UnitLayout::presetsPerBank &&
           WritePlan::between(image, other, RecordSet::bankWithPresets(number)).empty();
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

void DeviceController::runWriteJob(const QString &label, const RecordSet &records,
                                   const WriteJob::Change &change, const QString *refusal)
{
    if (!unit()) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    WriteJob job(*unit(), jobCancelled, jobProgressReporter());
    const std::unique_ptr<JobJournal> journal = journalFor(unit(), label);
    job.setJournal(journal.get());
    const JobOutcome outcome = job.run(change, records, dataFromDevice);
    // The change found the unit unfit for it and asked for nothing to be written.
    if (refusal && !refusal->isEmpty() && outcome.writes == 0 &&
        outcome.status == JobOutcome::Completed)
        return refuse(label, *refusal);
    rememberJob(label, job, outcome);
    finishJob(label, outcome);
}

// A job whose writes the unit accepted is a step, with what the read-back
// found (or, unverified, what the writes made) as its after; one that stopped
// half-way was written back and left nothing to undo. Only the records it
// changed are kept.
void DeviceController::rememberJob(const QString &label, const WriteJob &job,
                                   const JobOutcome &outcome, bool onUnit)
{
    const bool accepted =
        outcome.status == JobOutcome::Completed || outcome.status == JobOutcome::Unverified;
    if (!accepted || outcome.writes == 0)
        return;
    remember({label, RecordValues(job.snapshot(), job.changed()),
              RecordValues(job.result(), job.changed()), onUnit});
}

void DeviceController::pastePreset(int *bankNumber, int *presetNumber, PresetData *preset,
                                   bool *settingsOnly)
{
    Q_ASSERT(onWorker());
    const int bank = take(bankNumber);
    const int number = take(presetNumber);
    const PresetData pasted = take(preset);
    const bool keepName = take(settingsOnly);
    const QString label = QString(keepName ? "PASTE SETTINGS TO BANK %1 PRESET %2"
                                           : "PASTE PRESET TO BANK %1 PRESET %2")
                              .arg(bank)
                              .arg(number);
    if (!UnitLayout::isPreset(bank, number))
        return refuse(label, notAPreset(bank, number));
    runWriteJob(label, presetRecord(bank, number), [&](UnitBackup &image) {
        PresetData &target = image.preset(bank, number);
        const std::string name = target.name;
        target = pasted;
        if (keepName)
            target.name = name;
    });
}

void DeviceController::swapPresets(int *bankNumber, int *presetNumber, int *otherBank,
                                   int *otherPreset, PresetData *otherHolds)
{
    Q_ASSERT(onWorker());
    const int bankA = take(bankNumber), presetA = take(presetNumber);
    const int bankB = take(otherBank), presetB = take(otherPreset);
    const std::optional<PresetData> copied = takeOptional(otherHolds);
    const QString label = QString("SWAP BANK %1 PRESET %2 WITH BANK %3 PRESET %4")
                              .arg(bankA)
                              .arg(presetA)
                              .arg(bankB)
                              .arg(presetB);
    if (!UnitLayout::isPreset(bankA, presetA))
        return refuse(label, notAPreset(bankA, presetA));
    if (!UnitLayout::isPreset(bankB, presetB))
        return refuse(label, notAPreset(bankB, presetB));
    RecordSet records = presetRecord(bankA, presetA);
    records.add(presetRecord(bankB, presetB));
    QString refusal;
    runWriteJob(
        label, records,
        [&](UnitBackup &image) {
            // Nothing is written when the copy is no longer where it was copied from.
            if (copied && !holdsPreset(image, bankB, presetB, *copied)) {
                refusal = QString("BANK %1 PRESET %2 NO LONGER HOLDS THE COPIED PRESET; NOTHING "
                                  "WAS CHANGED. COPY IT AGAIN.")
                              .arg(bankB)
                              .arg(presetB);
                return;
            }
            std::swap(image.preset(bankA, presetA), image.preset(bankB, presetB));
        },
        &refusal);
}

void DeviceController::pasteBank(int *bankNumber, BankData *bank, QVector<PresetData> *presets)
{
    Q_ASSERT(onWorker());
    const int number = take(bankNumber);
    const BankData pasted = take(bank);
    const QVector<PresetData> pastedPresets = take(presets);
    const QString label = QString("PASTE BANK %1").arg(number);
    if (!UnitLayout::isBank(number))
        return refuse(label, notABank(number));
    if (pastedPresets.size() != UnitLayout::presetsPerBank)
        return refuse(label, QStringLiteral("A BANK HOLDS TEN PRESETS"));
    runWriteJob(label, RecordSet::bankWithPresets(number), [&](UnitBackup &image) {
        image.bank(number) = pasted;
        for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
            image.preset(number, p) = pastedPresets[p];
    });
}

void DeviceController::swapBanks(int *bankNumber, int *otherBank, BankData *otherHolds,
                                 QVector<PresetData> *otherPresets)
{
    Q_ASSERT(onWorker());
    const int a = take(bankNumber), b = take(otherBank);
    const std::optional<BankData> copied = takeOptional(otherHolds);
    const QVector<PresetData> copiedPresets = take(otherPresets);
    const QString label = QString("SWAP BANKS %1 AND %2").arg(a).arg(b);
    if (!UnitLayout::isBank(a))
        return refuse(label, notABank(a));
    if (!UnitLayout::isBank(b))
        return refuse(label, notABank(b));
    RecordSet records = RecordSet::bankWithPresets(a);
    records.add(RecordSet::bankWithPresets(b));
    QString refusal;
    runWriteJob(
        label, records,
        [&](UnitBackup &image) {
            if (copied && !holdsBank(image, b, *copied, copiedPresets)) {
                refusal = QString("BANK %1 NO LONGER HOLDS THE COPIED BANK; NOTHING WAS CHANGED. "
                                  "COPY IT AGAIN.")
                              .arg(b);
                return;
            }
            std::swap(image.bank(a), image.bank(b));
            for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
                std::swap(image.preset(a, p), image.preset(b, p));
        },
        &refusal);
}

// Moving bank 2 to 5 makes 3, 4 and 5 the new 2, 3 and 4: a rotation of the
// banks between the two positions, each with its presets.
void DeviceController::moveBank(int *fromBank, int *toBank)
{
    Q_ASSERT(onWorker());
    const int from = take(fromBank), to = take(toBank);
    const QString label = QString("MOVE BANK %1 TO %2").arg(from).arg(to);
    if (!UnitLayout::isBank(from))
        return refuse(label, notABank(from));
    if (!UnitLayout::isBank(to))
        return refuse(label, notABank(to));
    if (from == to)
        return refuse(label, QStringLiteral("THE BANK IS THERE ALREADY"));
    const int first = std::min(from, to), last = std::max(from, to);
    RecordSet records;
    for (int bank = first; bank <= last; ++bank)
        records.addBankWithPresets(bank);
    runWriteJob(label, records, [&](UnitBackup &image) {
        const auto bankAt = [&](int i) { return image.banks.begin() + i; };
        const auto presetAt = [&](int bank) {
            return image.presets.begin() + UnitLayout::presetIndex(bank, 0);
        };
        const int span = last - first + 1;
        const int shift = from < to ? 1 : span - 1;
        std::rotate(bankAt(first), bankAt(first + shift), bankAt(first + span));
        std::rotate(presetAt(first), presetAt(first + shift), presetAt(first + span));
    });
}

void DeviceController::setOnPresets(int *bankNumber, QVector<int> *presetNumbers,
                                    PresetSetting *setting)
{
    Q_ASSERT(onWorker());
    const int bank = take(bankNumber);
    QVector<int> numbers = take(presetNumbers);
    const PresetSetting chosen = take(setting);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const QString presets = numbers.size() == 1 ? QString("PRESET %1").arg(numbers.first())
                                                : QString("%1 PRESETS").arg(numbers.size());
    const QString label = QString("SET %1 TO %2 IN %3 OF BANK %4")
                              .arg(chosen.name(), chosen.valueName(), presets)
                              .arg(bank);
    if (!UnitLayout::isBank(bank))
        return refuse(label, notABank(bank));
    if (numbers.isEmpty())
        return refuse(label, QStringLiteral("NO PRESET WAS CHOSEN"));
    for (int number : qAsConst(numbers))
        if (!UnitLayout::isPreset(bank, number))
            return refuse(label, notAPreset(bank, number));
    if (!chosen.isValid())
        return refuse(label, QString("%1 HAS NO VALUE %2").arg(chosen.name(), chosen.valueName()));
    const auto refusalAmong = [&](const std::function<std::optional<PresetData>(int)> &presetAt) {
        QVector<QPair<int, PresetData>> held;
        for (int number : qAsConst(numbers))
            if (const std::optional<PresetData> preset = presetAt(number))
                held.append({number, *preset});
        return chosen.refusalOn(held);
    };
    // What the pages show already tells, before a word goes to the unit.
    if (dataFromDevice) {
        const QString shown =
            refusalAmong([&](int number) { return dataFromDevice->presetCopy(bank, number); });
        if (!shown.isEmpty())
            return refuse(label, shown);
    }
    RecordSet records;
    for (int number : qAsConst(numbers))
        records.addPreset(bank, number);
    QString refusal;
    runWriteJob(
        label, records,
        [&](UnitBackup &image) {
            // The unit's own presets decide, should they differ from what the pages showed.
            refusal = refusalAmong([&](int number) { return image.preset(bank, number); });
            if (!refusal.isEmpty())
                return;
            for (int number : qAsConst(numbers))
                chosen.applyTo(image.preset(bank, number));
        },
        &refusal);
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
    finishJob(label, outcome);
    announceHistory();
    announceSetupFile();
}

// Jobs cut short on this unit, newest first: each is offered on its own, and
// the next once the first is answered.
void DeviceController::offerCutJob()
{
    if (cutJobs.empty() ||
        !isSignalConnected(QMetaMethod::fromSignal(&DeviceController::jobCutShort)))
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
    if (outcome.status == JobOutcome::Completed &&
        !SetlistSheet::write(path, job.backup(), error)) {
        outcome.status = JobOutcome::FileProblem;
        outcome.problems << QString("%1: %2").arg(path, error);
    }
    finishJob(QStringLiteral("PRINT SETLIST"), outcome);
}
