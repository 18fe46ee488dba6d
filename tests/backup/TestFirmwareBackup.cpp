// The backup before a firmware upgrade: the whole unit, kept as a snapshot the history restores
// whole, or nothing kept at all and the reason.

#include "BackupFixtures.h"
#include "SmallDisk.h"
#include "UnitOnPty.h"
#include "control/files/BackupFile.h"
#include "control/jobs/FirmwareBackup.h"
#include "control/jobs/RestoreJob.h"
#include "control/jobs/SnapshotFile.h"
#include "control/jobs/SnapshotStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

// Lets the status be stored in a test data column and fetched with QFETCH.
Q_DECLARE_METATYPE(JobOutcome::Status)

class TestFirmwareBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsTheWholeUnitAsASnapshot();
    void keepsNothingWhenItCannot_data();
    void keepsNothingWhenItCannot();

private:
    // Starts a simulator holding the given backup, with the caller's own options in front. Returns
    // null if it does not start, so callers check the pointer first.
    std::unique_ptr<UnitOnPty> unitHolding(const UnitBackup &backup, QStringList args = {});

    // An unmodified simulator's state, read once in initTestCase(); simulatorState() combines it
    // with a backup for each unit.
    QJsonObject factoryState;
    QTemporaryDir dir;
    // Counts the units asked for, which keeps their state files apart in the one shared folder.
    int units = 0;
};

void TestFirmwareBackup::initTestCase()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    factoryState = unit.sim.readState();
}

std::unique_ptr<UnitOnPty> TestFirmwareBackup::unitHolding(const UnitBackup &backup,
                                                           QStringList args)
{
    const QString statePath = dir.filePath(QString("state-%1.json").arg(++units));
    writeFile(statePath, QJsonDocument(simulatorState(factoryState, backup)).toJson());
    auto unit = std::make_unique<UnitOnPty>(args << "--state" << statePath);
    if (!unit->start())
        return nullptr;
    return unit;
}

void TestFirmwareBackup::keepsTheWholeUnitAsASnapshot()
{
    const UnitBackup held = variedBackup();
    std::unique_ptr<UnitOnPty> unit = unitHolding(held);
    QVERIFY(unit);
    const SnapshotStore store(dir.filePath("kept"));
    std::atomic<bool> cancel{false};
    FirmwareBackup backup(*unit->proxy, cancel);
    backup.setStore(store);

    // No such image exists, and none is needed: run() gets the path and the size, and the file
    // name and size come back in the snapshot's list of changes.
    const JobOutcome outcome = backup.run("/somewhere/keltra-2.14.bin", 983040);

    QCOMPARE(outcome.status, JobOutcome::Completed);
    // Exactly one snapshot, and the outcome names that one.
    QCOMPARE(store.snapshots(), QStringList{outcome.snapshotPath});
    QVERIFY(store.journals().isEmpty());
    QStringList problems;
    const std::optional<SnapshotFile> kept = SnapshotFile::load(outcome.snapshotPath, problems);
    QVERIFY2(kept, qPrintable(problems.join('\n')));
    QCOMPARE(kept->job, QString("FIRMWARE UPGRADE"));
    QCOMPARE(kept->changes,
             QStringList{"firmware image \"keltra-2.14.bin\" (983040 bytes) sent to the unit"});
    QVERIFY(kept->isOf(unit->proxy->getDeviceInfo()));
    QCOMPARE(BackupFile::writableDifferences(held, kept->before), QStringList());
    // The history's RESTORE writes every record back, and the upgrade itself wrote none.
    const std::optional<RestoreJob::Restorable> restorable =
        RestoreJob::load(outcome.snapshotPath, problems);
    QVERIFY(restorable);
    // Comparing the number of exchanges with that of a whole unit shows that restoring this
    // snapshot skips no record.
    QCOMPARE(restorable->records.readExchanges(), RecordSet::wholeUnit().readExchanges());
    QVERIFY(kept->changed.isEmpty());
    // Commands that read start with R and those that write with W, so a journal of R commands
    // alone means the backup changed nothing.
    for (const QString &command : unit->sim.journal())
        QVERIFY2(command.startsWith('R'), qPrintable(command));
}

void TestFirmwareBackup::keepsNothingWhenItCannot_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<QString>("where"); // "disk": a full one; "file": a folder that is a file
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<JobOutcome::Status>("status");
    QTest::addColumn<QString>("reason");

    // The unit stops answering when bank 50 preset 3 is read, so about half of the presets have
    // arrived by then.
    QTest::newRow("unit silent half-way") << QStringList{"--silent-on", "RBP/A50/B3"} << "" << false
                                          << JobOutcome::Failed << "Receiving timeout";
    QTest::newRow("cancelled") << QStringList() << "" << true << JobOutcome::Cancelled << "";
    QTest::newRow("snapshot folder is a file")
        << QStringList() << "file" << false << JobOutcome::FileProblem
        << "cannot create the folder";
    QTest::newRow("disk full") << QStringList() << "disk" << false << JobOutcome::FileProblem
                               << "No space left on device";
}

void TestFirmwareBackup::keepsNothingWhenItCannot()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(QString, where);
    QFETCH(bool, cancelled);
    QFETCH(JobOutcome::Status, status);
    QFETCH(QString, reason);

    std::unique_ptr<SmallDisk> disk;
    // unitHolding() raises the counter after this, so the next row gets a new name: kept-1 is
    // followed by kept-2. A leftover from one row cannot spoil the next.
    QString folder = dir.filePath(QString("kept-%1").arg(units));
    if (where == "disk") {
        // The disk is not filled beforehand; it runs out of room while the snapshot is being
        // saved. Declared ahead of the unit and the store, it is also destroyed after them.
        disk = std::make_unique<SmallDisk>();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->whyNot()));
        folder = disk->filePath("snapshots");
    } else if (where == "file") {
        // A path below a regular file cannot be created by any user, whereas a folder without
        // write permission would not stop root.
        writeFile(dir.filePath("not-a-folder"), "x");
        folder = dir.filePath("not-a-folder/snapshots");
    }
    std::unique_ptr<UnitOnPty> unit = unitHolding(variedBackup(), unitArgs);
    QVERIFY(unit);
    const SnapshotStore store(folder);
    std::atomic<bool> cancel{cancelled};
    FirmwareBackup backup(*unit->proxy, cancel);
    backup.setStore(store);

    const JobOutcome outcome = backup.run("keltra.bin", 1100);

    QCOMPARE(outcome.status, status);
    // The reason may stand in the message or in the list of problems, depending on the kind of
    // failure, so both are searched.
    QVERIFY2((outcome.message + outcome.problems.join('\n')).contains(reason),
             qPrintable(outcome.message + outcome.problems.join('\n')));
    QVERIFY(outcome.snapshotPath.isEmpty());
    QVERIFY(store.snapshots().isEmpty());
    // Nothing left behind that a later connection would offer as a job cut short.
    QVERIFY(store.journals().isEmpty());
    // On the full disk the half-written file must be gone too, not merely absent from the lists of
    // snapshots and journals.
    if (disk)
        QCOMPARE(QDir(store.pendingFolder()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(TestFirmwareBackup)
#include "TestFirmwareBackup.moc"
