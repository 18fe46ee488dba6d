#include "BackupFixtures.h"
#include "UnitOnPty.h"
#include "control/BackupFile.h"
#include "control/BackupJob.h"
#include "control/DataFromDevice.h"
#include "control/RestoreJob.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void restoreUndoesChangesToEveryGroup();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void restoreStoppedBySilentUnitSaysWhere();
    void cancelledBackupKeepsTheOldFile();
};

void TestBackupRestore::restoreUndoesChangesToEveryGroup()
{
    QTemporaryDir dir;
    const QString statePath = dir.filePath("state.json");
    const QString path = dir.filePath("unit.json");
    std::atomic<bool> cancel{false};
    DataFromDevice model;
    QJsonObject original;
    UnitBackup backedUp;
    {
        UnitOnPty unit({"--state", statePath});
        QVERIFY(unit.start());
        original = unit.sim.readState();
        int lastDone = 0;
        BackupJob backup(*unit.proxy, cancel, [&](int done, int total) {
            QCOMPARE(done, lastDone + 1);
            QCOMPARE(total, 1115);
            lastDone = done;
        });
        JobOutcome saved = backup.run(path, &model);
        QVERIFY2(saved.status == JobOutcome::Completed, qPrintable(saved.text("BACKUP")));
        QCOMPARE(saved.done, 1115);
        QVERIFY2(saved.warnings.isEmpty(), qPrintable(saved.warnings.join('\n')));
        backedUp = backup.backup();
        // The reads filled the model as well.
        QCOMPARE(model.presetCopy(99, 9)->name, backedUp.preset(99, 9).name);
        QCOMPARE(model.expressionPedalCopy()->toeDown, backedUp.expressionPedal.toeDown);
    }

    // The same unit after many changes to every group, made while it is off.
    const QJsonObject state = simulatorState(original, changedEverywhere(backedUp));
    writeFile(statePath, QJsonDocument(state).toJson());

    UnitOnPty unit({"--state", statePath});
    QVERIFY(unit.start());
    QCOMPARE(unit.sim.readState()["banks"], state["banks"]);
    QVERIFY(unit.sim.readState() != original);

    RestoreJob restore(*unit.proxy, cancel);
    JobOutcome outcome = restore.run(path, &model);
    QVERIFY2(outcome.status == JobOutcome::Completed && outcome.differences.isEmpty(),
             qPrintable(outcome.text("RESTORE")));
    QCOMPARE(outcome.text("RESTORE"), QString("RESTORE COMPLETE"));
    QCOMPARE(outcome.done, RestoreJob::writeExchanges(backedUp) + 1115);
    QCOMPARE(pedalNoneAs255(unit.sim.readState()), pedalNoneAs255(original));
    QCOMPARE(model.midiDeviceCopy(10)->name, backedUp.midiDevices[9].name);
}

void TestBackupRestore::badFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray good = BackupFile::toJson(variedBackup());
    QStringList problems;
    QVERIFY(BackupFile::fromJson(good, problems));
    QTest::newRow("truncated") << good.left(good.size() - 40);
    QTest::newRow("wrong version") << QByteArray(good).replace("\"version\": 1", "\"version\": 0");
    QTest::newRow("name with 0x1D")
        << QByteArray(good).replace("\"name\": \"BANK 3\"", "\"name\": \"A\\u001dB\"");
}

void TestBackupRestore::badFileSendsNothing()
{
    QFETCH(QByteArray, text);
    UnitOnPty unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    std::atomic<bool> cancel{false};
    int exchanges = 0;
    RestoreJob restore(*unit.proxy, cancel, [&](int, int) { ++exchanges; });
    const QJsonObject before = unit.sim.readState();
    JobOutcome outcome = restore.run(writeFile(dir.filePath("bad.json"), text));
    QCOMPARE(int(outcome.status), int(JobOutcome::FileProblem));
    QVERIFY(!outcome.problems.isEmpty());
    QVERIFY(outcome.text("RESTORE").startsWith("RESTORE REFUSED, NOTHING WAS SENT:\n"));
    QCOMPARE(exchanges, 0);
    QCOMPARE(unit.sim.readState(), before);
}

void TestBackupRestore::restoreStoppedBySilentUnitSaysWhere()
{
    // Ten MIDI devices (9 writes each), bank 0 (5), then three writes of
    // bank 0 preset 0 are answered; the fourth is not.
    const int answered = 90 + 5 + 3;
    UnitOnPty unit({"--silent-after", QString::number(answered)}, 100);
    QVERIFY(unit.start());
    std::atomic<bool> cancel{false};
    RestoreJob restore(*unit.proxy, cancel);
    const UnitBackup backup = variedBackup();
    JobOutcome outcome = restore.run(backup);
    QCOMPARE(int(outcome.status), int(JobOutcome::Failed));
    QCOMPARE(outcome.message, QString("Receiving timeout"));
    QVERIFY(outcome.linkLost());
    QCOMPARE(outcome.position, QString("writing bank 0 preset 0"));
    QCOMPARE(outcome.done, answered);
    QCOMPARE(outcome.text("RESTORE"),
             QString("RESTORE FAILED AT WRITING BANK 0 PRESET 0 AFTER %1 OF %2 EXCHANGES:\n"
                     "Receiving timeout")
                 .arg(answered)
                 .arg(RestoreJob::writeExchanges(backup) + 1115));
}

void TestBackupRestore::cancelledBackupKeepsTheOldFile()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("unit.json"), "old");
    std::atomic<bool> cancel{false};
    BackupJob backup(*unit.proxy, cancel, [&](int done, int) {
        if (done == 500)
            cancel = true;
    });
    JobOutcome outcome = backup.run(path);
    QCOMPARE(int(outcome.status), int(JobOutcome::Cancelled));
    QCOMPARE(outcome.done, 500);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"unit.json"});
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "TestBackupRestore.moc"
