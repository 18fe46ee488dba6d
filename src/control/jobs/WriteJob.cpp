#include "control/jobs/WriteJob.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/files/BackupFile.h"
#include "control/files/SetupDifferences.h"
#include "control/jobs/JobJournal.h"
#include "control/jobs/WritePlan.h"
#include "device/UnitAccess.h"
#include "device/UnitRefusal.h"
#include "device/UnitSession.h"

#include <memory>

// What a pass of writes did: where it stopped and why (or Completed), which
// records the unit accepted a write for, and which it may or may not have
// carried out a write for when the link failed.
struct WriteJob::Sent
{
    JobOutcome outcome;
    int accepted = 0;
    RecordSet changed;
    RecordSet uncertain;
};

WriteJob::WriteJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress)
    : UnitJob(proxy, cancel, std::move(progress))
{
}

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
    before = UnitBackup();
    planned = RecordSet();
    JobOutcome outcome = attempt([&] { readRecords(records, before, model); });
    after = before;
    outcome.writesToUnit = true;
    if (outcome.status != JobOutcome::Completed)
        return outcome;
    if (expected && !WritePlan::between(before, *expected, records).empty()) {
        outcome.status = JobOutcome::Conflict;
        outcome.differences = BackupFile::writableDifferences(*expected, before);
        return outcome;
    }

    wanted = before;
    change(wanted);
    const std::vector<UnitWrite> writes = WritePlan::between(before, wanted, records, everyField);
    planned = WritePlan::recordsOf(writes);
    setTotal(exchangesDone() + exchangesOf(writes) + planned.readExchanges());
    outcome.total = totalExchanges();
    // A job that writes nothing leaves nothing to keep.
    if (writes.empty()) {
        outcome.total = outcome.done;
        return outcome;
    }
    if (!openJournal(records, outcome))
        return outcome;

    const Sent sent = write(writes, after, true);
    if (sent.outcome.status != JobOutcome::Completed) {
        const QString snapshot = outcome.snapshotPath;
        outcome = sent.outcome;
        outcome.writesToUnit = true;
        outcome.snapshotPath = snapshot;
        outcome.writes = sent.accepted;
        rollBack(sent, outcome, model);
        return outcome;
    }

    outcome.writes = sent.accepted;
    UnitBackup found = after;
    const JobOutcome checked = readBack(planned, found, model);
    outcome.done = checked.done;
    outcome.total = checked.total;
    if (checked.status == JobOutcome::Completed) {
        // A plan with nothing to write is the cheap proof that nothing
        // differs; only a difference is worth describing member by member.
        if (!WritePlan::between(found, after, planned).empty())
            outcome.differences = BackupFile::writableDifferences(after, found);
        after = found;
    } else {
        // Every write was accepted: the job is done, only not seen to be.
        outcome.status = JobOutcome::Unverified;
        outcome.message = checked.message;
        outcome.position = checked.position;
        forget(planned, model);
    }
    if (journal) {
        journal->close();
        outcome.snapshotPath = journal->path();
    }
    return outcome;
}

bool WriteJob::openJournal(const RecordSet &records, JobOutcome &outcome)
{
    if (!journal)
        return true;
    QString error;
    const QStringList changes = SetupDifferences::between(before, wanted);
    if (!journal->open(before, records, planned, changes, error)) {
        outcome.status = JobOutcome::Failed;
        outcome.position = QStringLiteral("saving the unit's state before the job");
        outcome.message = QString("the unit's state could not be kept in a file: %1").arg(error);
        outcome.total = outcome.done;
        return false;
    }
    outcome.snapshotPath = journal->path();
    if (journalSaved)
        journalSaved(journal->path());
    return true;
}

WriteJob::Sent WriteJob::write(const std::vector<UnitWrite> &writes, UnitBackup &held,
                               bool cancellable)
{
    Sent sent;
    setCancellable(cancellable);
    // Refused: the unit changed nothing. A rollback goes on with the other
    // records; the read-back tells what was not taken back.
    const auto refused = [&](std::unique_ptr<UnitRefusal> refusal) {
        if (refusal && cancellable)
            throw refusal.release();
    };
    sent.outcome = attempt([&] {
        for (const UnitWrite &w : writes) {
            if (!w.oneByOne) {
                refused(send(w, held, sent));
                continue;
            }
            if (proxy.takesCombinedWrites()) {
                if (!send(w, held, sent))
                    continue;
                // The unit may take only one group per command; whatever the
                // reason, the groups go one by one from now on, and a value it
                // does not take is refused again with its own reason.
                proxy.writeGroupByGroup();
                setTotal(totalExchanges() + int(w.oneByOne->size()));
            }
            for (const UnitWrite &group : *w.oneByOne)
                refused(send(group, held, sent));
        }
    });
    setCancellable(true);
    return sent;
}

std::unique_ptr<UnitRefusal> WriteJob::send(const UnitWrite &w, UnitBackup &held, Sent &sent)
{
    at(w.position);
    bool sending = false;
    try {
        exchange([&] {
            sending = true;
            w.send(proxy);
        });
    } catch (UnitRefusal *refusal) {
        return std::unique_ptr<UnitRefusal>(refusal);
    } catch (...) {
        // Lost with the link: the unit may or may not have carried it out.
        if (sending)
            sent.uncertain.add(w.record);
        throw;
    }
    w.apply(held);
    sent.changed.add(w.record);
    ++sent.accepted;
    return nullptr;
}

int WriteJob::exchangesOf(const std::vector<UnitWrite> &writes) const
{
    int exchanges = 0;
    for (const UnitWrite &w : writes)
        exchanges += !w.oneByOne || proxy.takesCombinedWrites() ? 1 : int(w.oneByOne->size());
    return exchanges;
}

JobOutcome WriteJob::readBack(const RecordSet &records, UnitBackup &found, DataFromDevice *model)
{
    setCancellable(false);
    const JobOutcome outcome = attempt([&] { readRecords(records, found, model); });
    setCancellable(true);
    if (outcome.status != JobOutcome::Completed)
        forget(records, model);
    return outcome;
}

void WriteJob::rollBack(const Sent &sent, JobOutcome &outcome, DataFromDevice *model)
{
    RecordSet touched = sent.changed;
    touched.add(sent.uncertain);
    if (touched.isEmpty()) {
        // The first write was refused or never sent: the unit is as it was.
        if (journal)
            journal->discard();
        outcome.snapshotPath.clear();
        outcome.total = outcome.done;
        return;
    }
    UnitBackup held = after;
    bool known = true;
    // A write lost with the link may have been carried out: what the unit
    // holds there is read before anything is written back.
    if (!sent.uncertain.isEmpty()) {
        setTotal(exchangesDone() + sent.uncertain.readExchanges() + 2 * touched.readExchanges());
        known = readBack(sent.uncertain, held, model).status == JobOutcome::Completed;
    }
    bool restored = false;
    if (known) {
        const std::vector<UnitWrite> undo = WritePlan::between(held, before, touched);
        setTotal(exchangesDone() + exchangesOf(undo) + touched.readExchanges());
        const Sent undoing = write(undo, held, false);
        outcome.writes += undoing.accepted;
        // Read back whatever the writing back did: only the unit says whether
        // it holds its earlier state.
        UnitBackup found = held;
        if (readBack(touched, found, model).status == JobOutcome::Completed) {
            held = found;
            restored = WritePlan::between(found, before, touched).empty();
            if (!restored)
                outcome.differences = BackupFile::writableDifferences(before, found);
        }
    }
    after = held;
    if (!restored)
        forget(touched, model);
    outcome.rollback = restored ? JobOutcome::RolledBack : JobOutcome::RollbackFailed;
    if (journal) {
        if (restored)
            journal->close();
        else
            journal->leavePending();
        outcome.snapshotPath = journal->path();
        outcome.snapshotPending = journal->isPending();
    }
    outcome.done = exchangesDone();
    outcome.total = exchangesDone();
}

void WriteJob::forget(const RecordSet &records, DataFromDevice *model)
{
    if (!model)
        return;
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
