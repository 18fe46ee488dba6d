#include "BackupFixtures.h"
#include "UnitOnPty.h"
#include "UnitStateDiff.h"
#include "control/files/BackupFile.h"
#include "control/files/SetupFile.h"
#include "control/jobs/JobJournal.h"
#include "control/jobs/PendingJob.h"
#include "control/jobs/SnapshotFile.h"
#include "control/jobs/SnapshotStore.h"
#include "control/jobs/WriteJob.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// A write job tells the truth: what it records of the unit is what the unit answered, whether
// a write was refused, lost with the link or accepted and not read back; and its journal is on
// disk before its first write.
class TestWriteJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stoppedJobIsWrittenBackFromWhatTheUnitAnswered_data();
    void stoppedJobIsWrittenBackFromWhatTheUnitAnswered();
    void readBackThatFailsAfterEveryWriteIsUnverified();
    void controlChangeOfValue255IsNone();
    void recordsGoOneCommandEachOrGroupByGroupToTheSameEnd();
    void journalIsOnDiskBeforeTheFirstWrite();
    void jobDoesNotStartWhenItsJournalCannotBeSaved();
    void snapshotsAreKeptByValue();
    void journalsOfOneSecondHaveNamesOfTheirOwn();

private:
    // Renames banks 1 to 5, the job's only records.
    static RecordSet fiveBanks();
    static void renameFiveBanks(UnitBackup &image);
    SnapshotStore store() const { return SnapshotStore(dir.filePath("snapshots")); }
    QStringList files(const QString &folder) const
    {
        return QDir(folder).entryList({"*.json"}, QDir::Files);
    }

    QTemporaryDir dir;
    std::atomic<bool> cancel{false};
};

void TestWriteJob::init()
{
    QDir(dir.filePath("snapshots")).removeRecursively();
}

RecordSet TestWriteJob::fiveBanks()
{
    RecordSet records;
    for (int bank = 1; bank <= 5; ++bank)
        records.addBank(bank);
    return records;
}

void TestWriteJob::renameFiveBanks(UnitBackup &image)
{
    for (int bank = 1; bank <= 5; ++bank)
        image.bank(bank).name = "RENAMED " + std::to_string(bank);
}

void TestWriteJob::stoppedJobIsWrittenBackFromWhatTheUnitAnswered_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rollback");
    // How often bank 3 is written: a refused write is never sent again, a write lost with the
    // link is read before the record is written back.
    QTest::addColumn<QStringList>("bankThree");

    QTest::newRow("refused in the middle, whatever it carries")
        << QStringList{"--error-on", "WBB/A3:9:INVALID NAME"} << "INVALID NAME"
        << int(JobOutcome::RolledBack) << QStringList{"RBB A3 -> 0", "WBB A3 -> 9"};
    QTest::newRow("refused as the first write")
        << QStringList{"--error-on", "WBB/A1:9:INVALID NAME"} << "INVALID NAME"
        << int(JobOutcome::NothingToRollBack) << QStringList{"RBB A3 -> 0"};
    QTest::newRow("made, but its reply garbled")
        << QStringList{"--corrupt-checksum-on", "WBB/A3"} << "Incorrect Checksum"
        << int(JobOutcome::RolledBack)
        << QStringList{"RBB A3 -> 0", "WBB A3 -> 0", "RBB A3 -> 0", "WBB A3 -> 0", "RBB A3 -> 0"};
}

void TestWriteJob::stoppedJobIsWrittenBackFromWhatTheUnitAnswered()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(QString, message);
    QFETCH(int, rollback);
    QFETCH(QStringList, bankThree);

    UnitOnPty unit(unitArgs);
    QVERIFY(unit.start());
    const QJsonObject before = unit.sim.readState();
    JobJournal journal(store(), "RENAME");
    WriteJob job(*unit.proxy, cancel);
    job.setJournal(&journal);
    const JobOutcome outcome = job.run(renameFiveBanks, fiveBanks());

    QCOMPARE(int(outcome.status), int(JobOutcome::Failed));
    QCOMPARE(outcome.message, message);
    QCOMPARE(int(outcome.rollback), rollback);
    QCOMPARE(unit.sim.readState(), before);
    QCOMPARE(unit.sim.journal().filter(QRegularExpression("^[RW]BB A3 ")), bankThree);
    // The unit is as it was: nothing is pending, and only a job that wrote keeps its snapshot.
    QCOMPARE(files(store().pendingFolder()), QStringList());
    if (rollback == JobOutcome::NothingToRollBack) {
        QVERIFY(outcome.snapshotPath.isEmpty());
        QCOMPARE(files(store().folder()), QStringList());
        QVERIFY2(outcome.text("RENAME").endsWith(
                     "\nNOTHING WAS WRITTEN: THE UNIT HOLDS WHAT IT HELD BEFORE."),
                 qPrintable(outcome.text("RENAME")));
    } else {
        QCOMPARE(store().snapshots(), QStringList{outcome.snapshotPath});
        QVERIFY2(outcome.text("RENAME").endsWith(
                     "\nTHE UNIT WAS RETURNED TO ITS STATE BEFORE THE RENAME, WHICH IS ALSO KEPT "
                     "IN " +
                     QDir::toNativeSeparators(outcome.snapshotPath) + "."),
                 qPrintable(outcome.text("RENAME")));
    }
}

void TestWriteJob::readBackThatFailsAfterEveryWriteIsUnverified()
{
    // Five reads and five accepted writes, then silence.
    UnitOnPty unit({"--silent-after", "10"}, 300);
    QVERIFY(unit.start());
    JobJournal journal(store(), "RENAME");
    WriteJob job(*unit.proxy, cancel);
    job.setJournal(&journal);
    const JobOutcome outcome = job.run(renameFiveBanks, fiveBanks());

    QCOMPARE(int(outcome.status), int(JobOutcome::Unverified));
    QCOMPARE(outcome.writes, 5);
    QVERIFY(outcome.linkLost());
    QCOMPARE(store().snapshots(), QStringList{outcome.snapshotPath});
    QVERIFY(!outcome.snapshotPending);
    QVERIFY2(outcome.text("RENAME").startsWith("RENAME: ALL 5 WRITES ACCEPTED, NOT VERIFIED: "
                                               "READING THEM BACK FAILED AT READING BANK 1 "),
             qPrintable(outcome.text("RENAME")));
    QVERIFY(outcome.text("RENAME").endsWith(QDir::toNativeSeparators(outcome.snapshotPath)));
    // What the accepted writes made is what the job leaves.
    QCOMPARE(job.result().bank(3).name, std::string("RENAMED 3"));
    QCOMPARE(job.changed().readExchanges(), 5);
}

void TestWriteJob::controlChangeOfValue255IsNone()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    RecordSet records;
    records.addPreset(0, 0);
    const auto paste = [](UnitBackup &image) {
        image.preset(0, 0).controlChanges = {ControlChangeData(1, 1, 64),
                                             ControlChangeData(2, 3, 255)};
    };
    WriteJob job(*unit.proxy, cancel);
    const JobOutcome outcome = job.run(paste, records);
    QCOMPARE(int(outcome.status), int(JobOutcome::Completed));
    QCOMPARE(outcome.differences, QStringList());
    QCOMPARE(job.result().preset(0, 0).controlChanges.size(), std::size_t(1));

    // What the unit kept is the same preset: nothing to write, nothing to tell apart.
    UnitBackup wanted = job.result();
    paste(wanted);
    QCOMPARE(BackupFile::writableDifferences(wanted, job.result()), QStringList());
    WriteJob again(*unit.proxy, cancel);
    QCOMPARE(again.run(paste, records).writes, 0);
}

// A bank with its presets and a MIDI device, each differing in several groups (an emptied
// control-change list among them): a unit that takes several groups in one command gets one
// write per record; one that takes a group per command refuses the first of them and gets
// everything group by group, for as long as the proxy lives. Both end the same, leaf by leaf.
void TestWriteJob::recordsGoOneCommandEachOrGroupByGroupToTheSameEnd()
{
    RecordSet records = RecordSet::bankWithPresets(0);
    records.addMidiDevice(5);
    const auto change = [](UnitBackup &image) { image = changedEverywhere(image); };
    const QRegularExpression writes("^W");

    UnitOnPty combined;
    QVERIFY(combined.start());
    const QJsonObject factory = combined.sim.readState();
    WriteJob one(*combined.proxy, cancel);
    const JobOutcome taken = one.run(change, records);
    QVERIFY2(taken.status == JobOutcome::Completed && taken.differences.isEmpty(),
             qPrintable(taken.text("CHANGE")));
    QStringList expected{"WMD A5 -> 0", "WBB A0 -> 0"};
    for (int preset = 0; preset < 10; ++preset)
        expected << QString("WBP A0 B%1 -> 0").arg(preset);
    QCOMPARE(combined.sim.journal().filter(writes), expected);
    // Each record read once before and once after its write.
    QCOMPARE(taken.done, 3 * 12);

    UnitOnPty refusing({"--one-group-per-write"});
    QVERIFY(refusing.start());
    WriteJob other(*refusing.proxy, cancel);
    const JobOutcome fallen = other.run(change, records);
    QVERIFY2(fallen.status == JobOutcome::Completed && fallen.differences.isEmpty(),
             qPrintable(fallen.text("CHANGE")));
    const QStringList sent = refusing.sim.journal().filter(writes);
    QCOMPARE(sent.first(), QString("WMD A5 -> 16"));
    QCOMPARE(sent.filter(QRegularExpression(" -> 0$")).size(), sent.size() - 1);
    QCOMPARE(fallen.writes, sent.size() - 1);
    QVERIFY2(fallen.writes > 5 * 12, qPrintable(sent.join('\n')));

    const QMap<QString, QJsonValue> end = UnitStateDiff::leaves(combined.sim.readState());
    QCOMPARE(UnitStateDiff::changes(end, UnitStateDiff::leaves(refusing.sim.readState())),
             QStringList());
    QVERIFY(UnitStateDiff::changes(UnitStateDiff::leaves(factory), end).size() > 100);

    // For as long as the proxy lives, it does not try several groups in one command again.
    RecordSet bankOne = RecordSet::bankWithPresets(1);
    WriteJob next(*refusing.proxy, cancel);
    const int before = refusing.sim.journal().size();
    const JobOutcome again = next.run(change, bankOne);
    QCOMPARE(int(again.status), int(JobOutcome::Completed));
    QCOMPARE(refusing.sim.journal().mid(before).filter(" -> 16"), QStringList());
}

void TestWriteJob::journalIsOnDiskBeforeTheFirstWrite()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    JobJournal journal(store(), "RENAME FIVE BANKS");
    WriteJob job(*unit.proxy, cancel);
    job.setJournal(&journal);
    std::optional<SnapshotFile> seen;
    QStringList writesBefore;
    job.onJournalSaved([&](const QString &path) {
        QStringList problems;
        seen = SnapshotFile::load(path, problems);
        writesBefore = unit.sim.journal().filter(QRegularExpression("^W"));
    });
    QCOMPARE(int(job.run(renameFiveBanks, fiveBanks()).status), int(JobOutcome::Completed));

    QVERIFY(seen);
    QCOMPARE(writesBefore, QStringList());
    QCOMPARE(seen->job, QString("RENAME FIVE BANKS"));
    QCOMPARE(seen->before.bank(3).name, std::string("AMBIENT 1"));
    QCOMPARE(seen->changed.readExchanges(), 5);
    QVERIFY2(seen->changes.contains("bank 3: name \"AMBIENT 1\" → \"RENAMED 3\""),
             qPrintable(seen->changes.join('\n')));
    // Ended as asked: kept as a snapshot, nothing left pending.
    QCOMPARE(files(store().pendingFolder()), QStringList());
    QCOMPARE(store().snapshots().size(), 1);
}

void TestWriteJob::jobDoesNotStartWhenItsJournalCannotBeSaved()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    const QJsonObject before = unit.sim.readState();
    // No folder can be made below a file, for any user.
    QFile blocker(dir.filePath("a-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JobJournal journal(SnapshotStore(dir.filePath("a-file/snapshots")), "RENAME");
    WriteJob job(*unit.proxy, cancel);
    job.setJournal(&journal);
    const JobOutcome outcome = job.run(renameFiveBanks, fiveBanks());

    QCOMPARE(int(outcome.status), int(JobOutcome::Failed));
    QCOMPARE(outcome.writes, 0);
    QCOMPARE(unit.sim.journal().filter(QRegularExpression("^W")), QStringList());
    QCOMPARE(unit.sim.readState(), before);
    QVERIFY2(outcome.text("RENAME").startsWith(
                 "RENAME FAILED AT SAVING THE UNIT'S STATE BEFORE THE JOB AFTER 5 OF 5 "
                 "EXCHANGES:\nthe unit's state could not be kept in a file: cannot create the "
                 "folder "),
             qPrintable(outcome.text("RENAME")));
    QVERIFY(outcome.text("RENAME").endsWith(
        "\nNOTHING WAS WRITTEN: THE UNIT HOLDS WHAT IT HELD BEFORE."));
}

void TestWriteJob::snapshotsAreKeptByValue()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    QVERIFY(QDir().mkpath(store().folder()));
    const QString own = writeFile(store().folder() + "/my-best-settings.json", "{}");
    const QString ownNamedLikeOurs = writeFile(store().folder() + "/restore-notes.json", "{}");
    RecordSet bankOne;
    bankOne.addBank(1);
    const auto rename = [&](const std::string &name) {
        JobJournal journal(store(), "RENAME");
        WriteJob job(*unit.proxy, cancel);
        job.setJournal(&journal);
        return job.run([&](UnitBackup &image) { image.bank(1).name = name; }, bankOne);
    };

    const QString first = rename("ONE").snapshotPath;
    QCOMPARE(store().snapshots(), QStringList{first});
    // Jobs that write nothing keep nothing, and push nothing out.
    for (int i = 0; i < 10; ++i)
        QVERIFY(rename("ONE").snapshotPath.isEmpty());
    QCOMPARE(store().snapshots(), QStringList{first});
    // The state the first job found comes again: one snapshot of it, the newest.
    rename("CRUNCH 1");
    const QString again = rename("ONE").snapshotPath;
    QCOMPARE(store().snapshots().size(), 2);
    QCOMPARE(store().snapshots().first(), again);
    // Only the program's own snapshots give way to newer states, the oldest first.
    for (int i = 0; i < SnapshotStore::kept + 5; ++i)
        rename("NAME " + std::to_string(i));
    QCOMPARE(store().snapshots().size(), SnapshotStore::kept);
    QVERIFY(QFile::exists(own));
    QVERIFY(QFile::exists(ownNamedLikeOurs));
}

void TestWriteJob::journalsOfOneSecondHaveNamesOfTheirOwn()
{
    UnitBackup image;
    RecordSet one, other;
    one.addBank(1);
    other.addBank(2);
    JobJournal first(store(), "FIRST"), second(store(), "SECOND");
    QString error;
    QVERIFY(first.open(SetupFile::factorySetup(), one, one, {}, error));
    QVERIFY(second.open(SetupFile::factorySetup(), other, other, {}, error));
    QVERIFY(first.path() != second.path());
    QCOMPARE(store().journals().size(), 2);
    // Both jobs run: neither is a job cut short.
    QVERIFY(PendingJob::findAll(store()).empty());
    first.close();
    second.close();
    QCOMPARE(store().snapshots().size(), 2);
    QCOMPARE(store().journals(), QStringList());
}

QTEST_GUILESS_MAIN(TestWriteJob)
#include "TestWriteJob.moc"
