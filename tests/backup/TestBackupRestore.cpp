#include "BackupFile.h"
#include "BackupFixtures.h"
#include "BackupJob.h"
#include "DataFromDevice.h"
#include "RestoreJob.h"
#include "UnitOnPty.h"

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

namespace {

// Every writable member changed to another value the unit accepts. A preset
// pedal without an assignment stays so: the unit cannot be given that back.
UnitBackup changedEverywhere(UnitBackup b)
{
    for (int bank = 0; bank < 100; ++bank) {
        BankData &d = b.banks[std::size_t(bank)];
        d.name = "CHANGED " + std::to_string(bank);
        d.wahPad1Action = WahPadAction(1 + d.wahPad1Action % 3);
        d.wahPad2PresetNumber = (unsigned char)((d.wahPad2PresetNumber + 1) % 10);
        for (int preset = 0; preset < 10; ++preset) {
            PresetData &p = b.preset(bank, preset);
            p.name += "*";
            p.footswitchType = FootswitchType((p.footswitchType + 1) % 4);
            p.bufferLoop = LoopType(1 + p.bufferLoop % 4);
            p.loops[5] = LoopType(1 + p.loops[5] % 4);
            p.switches[0] = SwitchType(1 + p.switches[0] % 4);
            if (p.controlChanges.empty())
                p.controlChanges.emplace_back(3, 7, 99);
            else
                p.controlChanges.pop_back();
            p.programChangeNumbers[9] = p.programChangeNumbers[9] == 255 ? 128 : 255;
            if (p.expressionPedal.midiDeviceNumber != 255)
                p.expressionPedal.toeDown = (unsigned char)((p.expressionPedal.toeDown + 1) % 128);
        }
    }
    for (MidiDevice &m : b.midiDevices) {
        m.name += "*";
        m.channel = m.channel == 255 ? 1 : 255;
        m.sendFirstCC = !m.sendFirstCC;
        m.controllers[19] = Controller("LAST", 119);
        m.noteNumber = (unsigned char)((m.noteNumber + 1) % 128);
        m.noteType = TapTempoNote(1 + m.noteType % 3);
    }
    b.settings.loopsSplit = !b.settings.loopsSplit;
    b.settings.wahPad2 = WahPadSetting(1 + b.settings.wahPad2 % 7);
    b.switchOut.outputs[2] = SwitchOutSetting(1 + b.switchOut.outputs[2] % 3);
    b.midiIn.channel = 9;
    b.expressionPedal.period = ExpressionPedalPeriod(1 + b.expressionPedal.period % 5);
    b.expressionPedal.controllerNumber = 20;
    return b;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

} // namespace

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

    // The same unit after many changes to every group: its state file is
    // rewritten while it is off (the file uses the member names of the records).
    const QJsonObject changed =
        QJsonDocument::fromJson(BackupFile::toJson(changedEverywhere(backedUp))).object();
    QJsonObject state = original;
    for (const char *group : {"banks", "midiDevices", "midiIn"})
        state[group] = changed[group];
    state["switchOut"] = changed["switchOut"].toObject()["outputs"];
    QJsonObject settings = changed["settings"].toObject();
    settings["onTheFlyMode"] = original["settings"].toObject()["onTheFlyMode"];
    state["settings"] = settings;
    QJsonObject pedal = changed["expressionPedal"].toObject();
    pedal.remove("onTheFlyMode");
    state["expressionPedal"] = pedal;
    QFile file(statePath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(state).toJson());
    file.close();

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
    QCOMPARE(unit.sim.readState(), original);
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
    JobOutcome outcome = restore.run(writeFile(dir, "bad.json", text));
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
    const QString path = writeFile(dir, "unit.json", "old");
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
