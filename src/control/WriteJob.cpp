/*
 * Carries out a change of the unit in the order snapshot, plan, write, read back. `before` keeps
 * the snapshot and `wanted` the goal, while the local `held` follows what the unit should hold
 * after each write and `attempted` collects the records touched. When the writes all go through,
 * the read-back is compared with `held`; when they stop early, a plan from `held` to `before`
 * undoes them and the read-back is compared with `before`. WritePlan decides in each case what to
 * send and whether two states differ.
 */
#include "control/WriteJob.h"

#include "control/BackupFile.h"
#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/WritePlan.h"
#include "device/UnitAccess.h"
#include "device/UnitSession.h"

WriteJob::WriteJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress)
    : UnitJob(proxy, cancel, std::move(progress))
{
}

// Leaving the outcome as it is lets run() go on to the writes.
void WriteJob::snapshotTaken(const RecordSet &, JobOutcome &) {}

JobOutcome WriteJob::run(const UnitBackup &target, const RecordSet &records, DataFromDevice *model)
{
    // Only the records of the job are taken from the target.
    return run([&target,
                &records](UnitBackup &image) { image = WritePlan::merged(image, target, records); },
               records, model);
}

JobOutcome WriteJob::run(const Change &change, const RecordSet &records, DataFromDevice *model)
{
    UnitSession session(proxy);
    const int reads = records.readExchanges();
    // Until the snapshot tells what differs, the job counts a read-back of
    // everything it reads.
    begin(2 * reads);
    // Records outside the job stay at their defaults, so the snapshot speaks only for `records`.
    before = UnitBackup();
    JobOutcome outcome = attempt([&] { readRecords(records, before, model); });
    if (outcome.status != JobOutcome::Completed)
        return outcome;
    // An empty plan means that the unit still holds the expected values in these records; others
    // are not looked at.
    if (expected && !WritePlan::between(before, *expected, records).empty()) {
        outcome.status = JobOutcome::Conflict;
        outcome.differences = BackupFile::writableDifferences(*expected, before);
        return outcome;
    }
    snapshotTaken(records, outcome);
    if (outcome.status != JobOutcome::Completed)
        return outcome;

    wanted = before;
    change(wanted);
    const std::vector<UnitWrite> writes = WritePlan::between(before, wanted, records, everyField);
    // With two records read and three writes that touch one of them, the total becomes 2 + 3 + 1 =
    // 6 instead of the first estimate of 4.
    setTotal(exchangesDone() + int(writes.size()) + WritePlan::recordsOf(writes).readExchanges());

    UnitBackup held = before;
    RecordSet attempted;
    JobOutcome written = write(writes, held, true, attempted);
    written.snapshotPath = outcome.snapshotPath;
    written.snapshotProblem = outcome.snapshotProblem;
    if (written.status == JobOutcome::Completed) {
        QStringList differences;
        JobOutcome checked = readBack(attempted, held, model, differences);
        checked.writes = written.writes;
        checked.snapshotPath = written.snapshotPath;
        checked.snapshotProblem = written.snapshotProblem;
        checked.differences = differences;
        return checked;
    }
    // A cancel before the first write throws before anything is sent, so there is nothing to undo.
    if (attempted.isEmpty())
        return written;

    // Stopped half-way: what may have been written goes back as it was.
    const std::vector<UnitWrite> undo = WritePlan::between(held, before, attempted);
    setTotal(exchangesDone() + int(undo.size()) + attempted.readExchanges());
    RecordSet undone;
    // `written` already has the position of the write that stopped the job, so the positions set
    // during the undo do not replace it.
    const JobOutcome undoing = write(undo, held, false, undone);
    written.writes += undoing.writes;
    QStringList differences;
    // readBack() reports a mismatch in `differences` and not in its status, so both have to be
    // checked.
    const bool restored =
        undoing.status == JobOutcome::Completed &&
        readBack(attempted, before, model, differences).status == JobOutcome::Completed &&
        differences.isEmpty();
    written.rollback = restored ? JobOutcome::RolledBack : JobOutcome::RollbackFailed;
    if (!restored)
        forget(attempted, model);
    written.done = exchangesDone();
    written.total = exchangesDone();
    return written;
}

JobOutcome WriteJob::write(const std::vector<UnitWrite> &writes, UnitBackup &held, bool cancellable,
                           RecordSet &attempted)
{
    setCancellable(cancellable);
    int accepted = 0;
    JobOutcome outcome = attempt([&] {
        for (const UnitWrite &w : writes) {
            at(w.position);
            exchange([&] {
                // Applied as soon as it is sent: a write lost with the link may
                // still have been carried out, and a rollback must undo it too.
                w.apply(held);
                attempted.add(w.record);
                w.send(proxy);
            });
            // Counted only after the exchange: if the third write fails, `writes` is 2, though
            // `held` and `attempted` cover all three.
            ++accepted;
        }
    });
    setCancellable(true);
    outcome.writes = accepted;
    return outcome;
}

JobOutcome WriteJob::readBack(const RecordSet &records, const UnitBackup &held,
                              DataFromDevice *model, QStringList &differences)
{
    // writableDifferences() gets whole images, so the records that are not read must start out
    // equal to `held`.
    UnitBackup found = held;
    setCancellable(false);
    JobOutcome outcome = attempt([&] { readRecords(records, found, model); });
    setCancellable(true);
    // A plan with nothing to write is the cheap proof that nothing differs;
    // only a difference is worth describing member by member.
    if (outcome.status != JobOutcome::Completed)
        forget(records, model);
    else if (!WritePlan::between(found, held, records).empty())
        differences = BackupFile::writableDifferences(held, found);
    return outcome;
}

void WriteJob::forget(const RecordSet &records, DataFromDevice *model)
{
    if (!model)
        return;
    // The device information is not dropped, as no write that WritePlan makes changes it.
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank))
            model->storeBank(bank, nullptr);
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            if (records.hasPreset(bank, preset))
                model->storePreset(bank, preset, nullptr);
        }
    }
    for (int number = 1; number <= UnitLayout::midiDevices; ++number) {
        if (records.hasMidiDevice(number))
            model->storeMidiDevice(number, nullptr);
    }
    ModelLocker locker(model->lock, ModelLocker::Write);
    const auto drop = [](auto *&slot) {
        delete slot;
        slot = nullptr;
    };
    if (records.hasSettings())
        drop(model->settings);
    if (records.hasSwitchOut())
        drop(model->switchOut);
    if (records.hasMidiIn())
        drop(model->midiIn);
    if (records.hasExpressionPedal())
        drop(model->expressionPedal);
}
