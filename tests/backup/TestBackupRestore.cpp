/*
 * Runs whole backups and restores against a simulated unit behind a serial port, and reads the
 * simulator's own state to judge the result without relying on the jobs. initTestCase() keeps the
 * factory state, unitHolding() turns it into a unit with chosen values, and restoreJob() prepares
 * a job on that unit's link. Several tests put changed values into the unit and restore the varied
 * backup over them, so that each kind of record has something to write. Exchange counts show what
 * was sent and mark the points at which to cancel or fall silent. The tests share one temporary
 * folder and one cancel flag.
 */
#include "BackupFixtures.h"
#include "UnitOnPty.h"
#include "control/DataFromDevice.h"
#include "control/files/BackupFile.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/RestoreJob.h"
#include "control/jobs/SnapshotStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

// Whole-unit jobs on the simulated unit: a restore is one transaction that
// writes only what differs and never leaves the unit half-written.
class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void restoreWritesOnlyWhatDiffersAndKeepsTheUnitsState();
    void restoreOfTheUnitsOwnBackupWritesNothing();
    void everyValueWritesEveryGroup();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void stopHalfWayReturnsTheUnitToItsStateBefore_data();
    void stopHalfWayReturnsTheUnitToItsStateBefore();
    void lostLinkNamesTheSnapshotToLoadLater();
    void secondProgramIsRefusedWhileAJobRuns();
    void cancelledBackupKeepsTheOldFile();
    void backupToAFolderThatDoesNotExistReadsNothing();

private:
    // A simulated unit whose writable members hold `backup`.
    std::unique_ptr<UnitOnPty> unitHolding(const UnitBackup &backup, QStringList args = {},
                                           unsigned int timeoutMs = 2000);
    std::unique_ptr<RestoreJob> restoreJob(UnitOnPty &unit, UnitJob::Progress progress = {});

    QJsonObject factoryState;
    // Shared by the tests for state files, backups and snapshots, so file names must not clash; it
    // is deleted with the test object.
    QTemporaryDir dir;
    // Keeps its value from one test to the next; restoreJob() clears it.
    std::atomic<bool> cancel{false};
    // Numbers the state files, so that each unit gets one of its own.
    int units = 0;
};

// Qt Test calls this before the other tests. The state comes from a unit started without arguments
// and supplies everything a backup does not hold.
void TestBackupRestore::initTestCase()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    factoryState = unit.sim.readState();
}

std::unique_ptr<UnitOnPty> TestBackupRestore::unitHolding(const UnitBackup &backup,
                                                          QStringList args, unsigned int timeoutMs)
{
    const QString statePath = dir.filePath(QString("state-%1.json").arg(++units));
    writeFile(statePath, QJsonDocument(simulatorState(factoryState, backup)).toJson());
    // `args` is this function's own copy, so appending to it leaves the caller's list alone.
    auto unit = std::make_unique<UnitOnPty>(args << "--state" << statePath, timeoutMs);
    // QVERIFY returns without a value and cannot be used in this function, so the callers check
    // the pointer.
    if (!unit->start())
        return nullptr;
    return unit;
}

std::unique_ptr<RestoreJob> TestBackupRestore::restoreJob(UnitOnPty &unit,
                                                          UnitJob::Progress progress)
{
    // A cancelling test leaves the flag set, and the next job would otherwise start out cancelled.
    cancel = false;
    auto job = std::make_unique<RestoreJob>(*unit.proxy, cancel, std::move(progress));
    job->setSnapshotFolder(dir.filePath("snapshots"));
    return job;
}

void TestBackupRestore::restoreWritesOnlyWhatDiffersAndKeepsTheUnitsState()
{
    const UnitBackup file = variedBackup();
    const UnitBackup changed = changedEverywhere(file);
    std::unique_ptr<UnitOnPty> unit = unitHolding(changed);
    QVERIFY(unit);
    const QJsonObject before = unit->sim.readState();

    DataFromDevice model;
    int lastDone = 0;
    // Requires the count to rise by exactly one per call. A failed QCOMPARE leaves just the
    // lambda: the failure is recorded while the job goes on.
    auto job = restoreJob(*unit, [&](int done, int) {
        QCOMPARE(done, lastDone + 1);
        lastDone = done;
    });
    const JobOutcome outcome = job->run(file, &model);
    QVERIFY2(outcome.status == JobOutcome::Completed && outcome.differences.isEmpty(),
             qPrintable(outcome.text("RESTORE")));
    // A preset pedal without a controller reads as 0 but is written as 255, so both sides are
    // brought to the same form before they are compared.
    QCOMPARE(pedalNoneAs255(unit->sim.readState()), pedalNoneAs255(simulatorState(before, file)));

    // Every bank, preset and MIDI device differs in several groups and takes one write; the
    // six global values that differ go one command each.
    QCOMPARE(outcome.writes, 100 + 1000 + 10 + 6);
    QCOMPARE(outcome.done, lastDone);
    QCOMPARE(outcome.total, outcome.done);
    // The writes are 1116, and 1000 + 100 + 10 + 4 = 1114 more exchanges come on top of the first
    // reading, 2230 in all. A restore that writes nothing ends at readExchanges.
    QCOMPARE(outcome.done, UnitJob::readExchanges + outcome.writes + 1000 + 100 + 10 + 4);

    // The unit as it was, kept as a snapshot that restores it whole; the outcome names it.
    QStringList problems;
    const std::optional<RestoreJob::Restorable> kept =
        RestoreJob::load(outcome.snapshotPath, problems);
    QVERIFY2(kept, qPrintable(problems.join('\n')));
    // The snapshot must hold the values from before the writes, hence `changed` and not `file`.
    QCOMPARE(BackupFile::writableDifferences(kept->values, changed), QStringList());
    QCOMPARE(kept->records.readExchanges(), RecordSet::wholeUnit().readExchanges());
    QVERIFY(SnapshotStore::isOwnSnapshot(QFileInfo(outcome.snapshotPath).fileName()));
    QCOMPARE(outcome.text("RESTORE"),
             QString("RESTORE COMPLETE\n%1 CHANGES WRITTEN. THE UNIT AS IT WAS BEFORE THE RESTORE "
                     "IS KEPT IN %2")
                 .arg(outcome.writes)
                 .arg(QDir::toNativeSeparators(outcome.snapshotPath)));

    // The model holds what the unit holds now.
    QVERIFY(model.presetCopy(99, 9));
    QCOMPARE(model.presetCopy(99, 9)->name, file.preset(99, 9).name);
    // The model counts MIDI devices from 1 and the backup's list from 0, so number 10 is
    // midiDevices[9].
    QCOMPARE(model.midiDeviceCopy(10)->name, file.midiDevices[9].name);
    QCOMPARE(int(model.expressionPedalCopy()->period), int(file.expressionPedal.period));
}

void TestBackupRestore::restoreOfTheUnitsOwnBackupWritesNothing()
{
    std::unique_ptr<UnitOnPty> unit = unitHolding(variedBackup());
    QVERIFY(unit);
    const QString path = dir.filePath("own.json");
    BackupJob backup(*unit->proxy, cancel);
    QCOMPARE(int(backup.run(path).status), int(JobOutcome::Completed));
    const QJsonObject before = unit->sim.readState();

    const JobOutcome outcome = restoreJob(*unit)->run(path);
    QVERIFY2(outcome.status == JobOutcome::Completed && outcome.differences.isEmpty(),
             qPrintable(outcome.text("RESTORE")));
    QCOMPARE(outcome.writes, 0);
    // Reading the unit once is enough to find that nothing differs, and no exchange follows it.
    QCOMPARE(outcome.done, UnitJob::readExchanges);
    QCOMPARE(unit->sim.readState(), before);
}

void TestBackupRestore::everyValueWritesEveryGroup()
{
    std::unique_ptr<UnitOnPty> unit = unitHolding(variedBackup());
    QVERIFY(unit);
    auto job = restoreJob(*unit);
    // File and unit hold the same values here, so without this setting there would be nothing to
    // write.
    job->setEveryField(true);
    const JobOutcome outcome = job->run(variedBackup());
    QVERIFY2(outcome.status == JobOutcome::Completed && outcome.differences.isEmpty(),
             qPrintable(outcome.text("RESTORE")));
    QCOMPARE(outcome.writes, RestoreJob::writeExchanges());
    // One write for each MIDI device, bank and preset, and 24 for the rest, 1134 in all.
    QCOMPARE(RestoreJob::writeExchanges(), 10 + 100 + 1000 + 24);
}

void TestBackupRestore::badFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("size"); // the file grown to this size; 0: as it is
    const QByteArray good = BackupFile::toJson(variedBackup());
    QStringList problems;
    // Makes sure the unaltered text loads, so that a refusal in the rows below comes from the
    // change made there.
    QVERIFY(BackupFile::fromJson(good, problems));
    QTest::newRow("truncated") << good.left(good.size() - 40) << qint64(0);
    // The text searched for must match the file's layout, down to the space after the colon;
    // otherwise nothing is replaced and the file stays valid.
    QTest::newRow("wrong version")
        << QByteArray(good).replace("\"version\": 1", "\"version\": 0") << qint64(0);
    // The closing quotation mark in the search keeps BANK 30 to BANK 39 out of it. The doubled
    // backslash puts the JSON escape into the file, and the parser turns that into the byte.
    QTest::newRow("name with 0x1D")
        << QByteArray(good).replace("\"name\": \"BANK 3\"", "\"name\": \"A\\u001dB\"") << qint64(0);
    // What the unit refuses half-way through otherwise.
    QTest::newRow("name with a line feed")
        << QByteArray(good).replace("\"name\": \"BANK 97\"", "\"name\": \"A\\nB\"") << qint64(0);
    // Sparse: refused by its size, it is never read.
    QTest::newRow("larger than any backup") << good << BackupFile::maxFileBytes + 1;
}

void TestBackupRestore::badFileSendsNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, size);
    const QString path = writeFile(dir.filePath("bad.json"), text);
    if (size > 0)
        QVERIFY(QFile::resize(path, size));
    UnitOnPty unit;
    QVERIFY(unit.start());
    int exchanges = 0;
    // Counts the progress calls. None may come, not even for the reading that a snapshot needs,
    // because the file is checked first.
    auto restore = restoreJob(unit, [&](int, int) { ++exchanges; });
    const QJsonObject before = unit.sim.readState();
    JobOutcome outcome = restore->run(path);
    QCOMPARE(int(outcome.status), int(JobOutcome::FileProblem));
    QVERIFY(!outcome.problems.isEmpty());
    QVERIFY(outcome.text("RESTORE").startsWith("RESTORE REFUSED, NOTHING WAS SENT:\n"));
    QCOMPARE(exchanges, 0);
    QCOMPARE(unit.sim.readState(), before);
}

void TestBackupRestore::stopHalfWayReturnsTheUnitToItsStateBefore_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<bool>("cancelled");
    // The file's name for bank 50, refused after the MIDI devices and fifty
    // banks with their presets were written.
    QTest::newRow("a write refused in the middle")
        << QStringList{"--error-on", "WBB/A50/BBANK 50:9:INVALID NAME"} << false;
    // The unit itself works normally in this row; the test's progress callback sets the cancel
    // flag.
    QTest::newRow("cancel in the middle") << QStringList{} << true;
}

void TestBackupRestore::stopHalfWayReturnsTheUnitToItsStateBefore()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(bool, cancelled);
    std::unique_ptr<UnitOnPty> unit = unitHolding(changedEverywhere(variedBackup()), unitArgs);
    QVERIFY(unit);
    const QJsonObject before = unit->sim.readState();
    DataFromDevice model;
    auto job = restoreJob(*unit, [&](int done, int) {
        // By then the reading is over, and 500 further exchanges lie well inside the 1116 writes
        // of such a restore, so some records are written and others not.
        if (cancelled && done == UnitJob::readExchanges + 500)
            cancel = true;
    });
    const JobOutcome outcome = job->run(variedBackup(), &model);

    QCOMPARE(int(outcome.status), int(cancelled ? JobOutcome::Cancelled : JobOutcome::Failed));
    // In the cancelled row the flag is still set while the old values are written back, and that
    // must run to its end regardless.
    QCOMPARE(int(outcome.rollback), int(JobOutcome::RolledBack));
    QVERIFY2(outcome.text("RESTORE").endsWith(
                 "\nTHE UNIT WAS RETURNED TO ITS STATE BEFORE THE RESTORE, WHICH IS ALSO KEPT IN " +
                 QDir::toNativeSeparators(outcome.snapshotPath) + "."),
             qPrintable(outcome.text("RESTORE")));
    if (!cancelled) {
        QCOMPARE(outcome.position, QString("writing bank 50"));
        QCOMPARE(outcome.message, QString("INVALID NAME"));
    }
    QCOMPARE(pedalNoneAs255(unit->sim.readState()), pedalNoneAs255(before));
    // The pages see what the unit holds again.
    QVERIFY(model.bankCopy(0) && model.midiDeviceCopy(1));
    // The restore had already written this bank, so the model must show the returned name and not
    // the file's.
    QCOMPARE(model.bankCopy(0)->name, std::string("CHANGED 0"));
    QCOMPARE(model.midiDeviceCopy(1)->name, changedEverywhere(variedBackup()).midiDevices[0].name);
}

// The unit answers long enough for the snapshot and at most thirty writes. The timeout is 100 ms
// instead of the default 2000 because silence is noticed by waiting it out.
void TestBackupRestore::lostLinkNamesTheSnapshotToLoadLater()
{
    // The snapshot, then a few writes; the unit falls silent before the rest.
    std::unique_ptr<UnitOnPty> unit =
        unitHolding(changedEverywhere(variedBackup()),
                    {"--silent-after", QString::number(UnitJob::readExchanges + 30)}, 100);
    QVERIFY(unit);
    DataFromDevice model;
    const JobOutcome outcome = restoreJob(*unit)->run(variedBackup(), &model);
    QCOMPARE(int(outcome.status), int(JobOutcome::Failed));
    // Failed alone would also fit a unit that refuses a value, as in the test above; this tells
    // the two apart.
    QVERIFY(outcome.linkLost());
    QCOMPARE(int(outcome.rollback), int(JobOutcome::RollbackFailed));
    QVERIFY(QFileInfo::exists(outcome.snapshotPath));
    QVERIFY(outcome.snapshotPending);
    QVERIFY2(outcome.text("RESTORE").endsWith(
                 QString("\nTHE UNIT COULD NOT BE RETURNED TO ITS STATE BEFORE THE RESTORE. "
                         "THAT STATE IS KEPT IN %1: ONCE THE UNIT ANSWERS AGAIN, THE EDITOR "
                         "OFFERS TO RETURN IT THERE.")
                     .arg(QDir::toNativeSeparators(outcome.snapshotPath))),
             qPrintable(outcome.text("RESTORE")));
    // What the unit holds now is unknown: a page reads it again.
    QVERIFY(!model.midiDeviceCopy(1));
    // MIDI devices are written first, and thirty writes do not reach bank 99, so the model's copy
    // of that bank still holds.
    QVERIFY(model.bankCopy(99));
}

void TestBackupRestore::secondProgramIsRefusedWhileAJobRuns()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    // Tries the port as another program would. `other` closes it when the lambda returns, so a
    // successful try does not block the job.
    const auto otherProgramOpens = [&] {
        QSerialPort other(unit.sim.portPath());
        return other.open(QIODevice::ReadWrite);
    };
    // An idle link leaves the port free, so the refusals counted below come from the running job.
    QVERIFY(otherProgramOpens());
    int refused = 0;
    BackupJob backup(*unit.proxy, cancel, [&](int done, int) {
        if (done % 100 == 0 && !otherProgramOpens())
            ++refused;
    });
    const JobOutcome outcome = backup.run(dir.filePath("held.json"));
    QVERIFY2(outcome.status == JobOutcome::Completed, qPrintable(outcome.text("BACKUP")));
    // One try is made at each full hundred exchanges and all must be refused. The division drops
    // the remainder: 1150 exchanges would mean 11 tries.
    QCOMPARE(refused, UnitJob::readExchanges / 100);
    QVERIFY(otherProgramOpens());
}

void TestBackupRestore::cancelledBackupKeepsTheOldFile()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    // A folder of its own, because `dir` collects other tests' files and the listing below must
    // show a single name.
    QTemporaryDir here;
    const QString path = writeFile(here.filePath("unit.json"), "old");
    // This job is built directly, without the reset that restoreJob() makes.
    cancel = false;
    BackupJob backup(*unit.proxy, cancel, [&](int done, int) {
        if (done == 500)
            cancel = true;
    });
    JobOutcome outcome = backup.run(path);
    QCOMPARE(int(outcome.status), int(JobOutcome::Cancelled));
    // The flag is set during the report of exchange 500, and no further exchange may follow it.
    QCOMPARE(outcome.done, 500);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content must survive, so the target may not be opened for writing before the reading
    // is complete.
    QCOMPARE(file.readAll(), QByteArray("old"));
    QCOMPARE(QDir(here.path()).entryList(QDir::Files), QStringList{"unit.json"});
}

// The folder is checked before the first exchange; otherwise the whole unit would be read before
// the saving fails.
void TestBackupRestore::backupToAFolderThatDoesNotExistReadsNothing()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    int exchanges = 0;
    BackupJob backup(*unit.proxy, cancel, [&](int, int) { ++exchanges; });
    const JobOutcome outcome = backup.run(dir.filePath("no such folder/unit.json"));
    QCOMPARE(int(outcome.status), int(JobOutcome::FileProblem));
    QCOMPARE(exchanges, 0);
    QVERIFY(outcome.text("BACKUP").startsWith("BACKUP NOT SAVED:\n"));
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "TestBackupRestore.moc"
