// Setup files in the controller: edited through the very requests the unit
// is, saved, compared with the unit and sent to it, and banks and MIDI
// devices in files of their own.

#include "ControllerRig.h"
#include "GuardedFifo.h"
#include "control/files/BackupFile.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper limit in milliseconds for a wait on a signal or a sync. A wait ends as soon as its answer
// is there, so a larger value only delays a failure.
const int answerMs = 10000;

// The journal's writes since `mark`, without their replies' status.
QStringList writesSince(ControllerRig &rig, int mark)
{
    QStringList writes;
    const QStringList journal = rig.unit().journal();
    // `mark` is the journal's size taken before the step under test, so writes made earlier are
    // left out. A mark equal to the present size gives an empty list.
    for (int i = mark; i < journal.size(); ++i) {
        if (journal[i].startsWith('W'))
            writes << journal[i];
    }
    return writes;
}

// The text of the newest jobFinished signal, which carries a pointer to it. The placeholder keeps
// last() from being called on an empty list, and a failed check then shows that no job ended.
QString lastOutcome(ControllerRig &rig)
{
    QSignalSpy &finished = rig.spy("jobFinished");
    return finished.isEmpty() ? QString("<no outcome>") : *finished.last().at(0).value<QString *>();
}

} // namespace

// Each test builds its own rig and posts its requests to the controller, so results may be read
// only after a signal or a sync has shown that the requests ran.
class TestSetupFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileIsEditedAndSavedWithoutAUnit();
    void badFileIsRefusedWhole_data();
    void badFileIsRefusedWhole();
    void modelOfAFileThatGaveWayIsDeletedAfterItsSuccessorArrived();
    void sendWritesOnlyTheChangesAndTheUnitMatches();
    void bankAndDeviceTravelThroughFilesOfTheirOwn();

private:
    // Shared by the tests of this class and deleted with it. File names must therefore differ
    // between tests; the "snapshots" folder is used by two of them.
    QTemporaryDir dir;
};

void TestSetupFiles::fileIsEditedAndSavedWithoutAUnit()
{
    ControllerRig rig;
    rig.setSystemPortsProbed(false);
    rig.startThread();
    rig.prepareForSetupFile();
    rig.post([](DeviceController *c) { c->newSetupFile(); });
    QVERIFY(rig.spy("setupFileOpened").wait(answerMs));
    // The signal carries the model first and the title second. A setup that was never saved has no
    // file name to show.
    QCOMPARE(*rig.spy("setupFileOpened").at(0).at(1).value<QString *>(), QString("UNTITLED"));
    auto *model = rig.spy("setupFileOpened").at(0).at(0).value<DataFromDevice *>();
    QVERIFY(model);
    // Every record is there at once, as the factory leaves it.
    QCOMPARE(model->bankCopy(5)->name, std::string("METAL 1"));
    QCOMPARE(model->midiDeviceCopy(4)->name, std::string("MODULATION"));

    // Four kinds of record are touched: a bank, a preset, a MIDI device and the settings. The new
    // value comes first, then the numbers from the outside in: the loop change means bank 5,
    // preset 2, loop 0.
    rig.post([](DeviceController *c) {
        c->changeBankName(new QString("SET 1"), new int(5));
        c->changeLoopType(new LoopType(LOOP_OFF), new int(5), new int(2), new int(0));
        c->changeMidiDeviceChannel(new int(12), new int(4));
        c->changeLoopsSplit(new bool(true));
    });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(model->bankCopy(5)->name, std::string("SET 1"));
    // The second argument tells of unsaved changes: true after the edits, false once the file is
    // saved.
    QCOMPARE(*rig.spy("setupFileChanged").last().at(1).value<bool *>(), true);

    const QString path = dir.filePath("set.json");
    rig.post([path](DeviceController *c) { c->saveSetupFile(new QString(path)); });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(*rig.spy("setupFileChanged").last().at(0).value<QString *>(), QString("set.json"));
    QCOMPARE(*rig.spy("setupFileChanged").last().at(1).value<bool *>(), false);

    // The saved file is the factory setup with exactly those four changes.
    UnitBackup expected = SetupFile::factorySetup();
    expected.bank(5).name = "SET 1";
    expected.preset(5, 2).loops[0] = LOOP_OFF;
    expected.midiDevice(4).channel = 12;
    expected.settings.loopsSplit = true;
    QStringList problems;
    // The file is read back by the loader instead of being compared as text, so the check does not
    // depend on its layout. `problems` says why when nothing could be loaded.
    const std::optional<UnitBackup> saved = BackupFile::load(path, problems);
    QVERIFY2(saved, qPrintable(problems.join('\n')));
    QCOMPARE(BackupFile::writableDifferences(expected, *saved), QStringList());
    QCOMPARE(saved->deviceInfo.text1, expected.deviceInfo.text1);
    QCOMPARE(rig.spy("error").count(), 0);
}

void TestSetupFiles::badFileIsRefusedWhole_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("problem"); // PATH stands for the file's path

    // The file stays well-formed JSON, since the line break is written as an escape. It is the
    // decoded value that gets refused, and the message names its place.
    QTest::newRow("name with a line break")
        << false << "banks[5].name: holds the reserved byte 0x0a";
    // Opened, it would hold the worker until a writer came.
    QTest::newRow("FIFO") << true << "PATH is not a file";
}

void TestSetupFiles::badFileIsRefusedWhole()
{
    QFETCH(bool, fifo);
    QFETCH(QString, problem);

    ControllerRig rig;
    rig.setSystemPortsProbed(false);
    rig.startThread();
    const QString path = dir.filePath(fifo ? "fifo.json" : "bad.json");
    // Declared outside the branch so that the FIFO is still there while the controller tries to
    // open the path.
    std::unique_ptr<GuardedFifo> guarded;
    if (fifo) {
        guarded = std::make_unique<GuardedFifo>(path);
        QVERIFY(guarded->isValid());
    } else {
        // The file object ends with this block, which closes the file and writes out its buffer
        // before the controller is asked to open it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One name in an otherwise good factory file is replaced, so a single bad value has to
        // stop the whole file. METAL 1 is the name of bank 5, hence banks[5] in the expected
        // message.
        file.write(BackupFile::toJson(SetupFile::factorySetup())
                       .replace("\"name\": \"METAL 1\"", "\"name\": \"A\\nB\""));
    }
    rig.prepareForSetupFile();
    rig.post([path](DeviceController *c) { c->openSetupFile(new QString(path)); });
    QVERIFY(rig.spy("setupFileProblem").wait(answerMs));
    const QString shown = QDir::toNativeSeparators(path);
    QCOMPARE(*rig.spy("setupFileProblem").at(0).at(0).value<QString *>(),
             shown + " CANNOT BE OPENED:\n" + problem.replace("PATH", shown));
    QCOMPARE(rig.spy("setupFileOpened").count(), 0);
}

// A file's model is read by the pages until the signal that hands them another one reaches
// them, and no longer: then it is deleted. The unit's model stays.
void TestSetupFiles::modelOfAFileThatGaveWayIsDeletedAfterItsSuccessorArrived()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    // A QPointer turns null when its object is deleted, so the checks below can ask about a model
    // without touching freed memory.
    const QPointer<DataFromDevice> unitModel =
        rig.spy("found").at(0).at(0).value<DataFromDevice *>();
    QList<QPointer<DataFromDevice>> files;
    // Whether the file's model that gives way can still be read when its successor arrives.
    QList<bool> readableOnArrival;
    // Looks at the file before, then remembers the new one. The first file records nothing, the
    // second records the state of the first, and closing records the state of the second: two
    // entries and two files in all.
    const auto arrived = [&](DataFromDevice *next) {
        if (!files.isEmpty())
            readableOnArrival << (files.last() && files.last()->bankCopy(5).has_value());
        if (next)
            files << next;
    };
    QObject::connect(&rig.relayed(), &DeviceController::setupFileOpened,
                     [&](DataFromDevice *model, QString *) { arrived(model); });
    QObject::connect(&rig.relayed(), &DeviceController::setupFileClosed,
                     [&](DataFromDevice *) { arrived(nullptr); });

    rig.prepareForSetupFile();
    // The three requests run in one function, so a file is replaced while the signal that
    // announced it may still be on its way to its receivers.
    rig.post([](DeviceController *c) {
        c->newSetupFile();
        c->newSetupFile();
        c->closeSetupFile();
    });
    QVERIFY(rig.sync(answerMs));
    QTRY_COMPARE_WITH_TIMEOUT(rig.spy("setupFileClosed").count(), 1, answerMs);
    QCOMPARE(readableOnArrival, QList<bool>({true, true}));
    QCOMPARE(files.size(), 2);
    // A model may be deleted a little after the signal that replaced it, so this is polled instead
    // of checked once.
    QTRY_VERIFY_WITH_TIMEOUT(files[0].isNull() && files[1].isNull(), answerMs);
    QVERIFY(unitModel);
    QCOMPARE(rig.spy("setupFileClosed").at(0).at(0).value<DataFromDevice *>(), unitModel.data());
}

void TestSetupFiles::sendWritesOnlyTheChangesAndTheUnitMatches()
{
    ControllerRig rig;
    // Keeps the snapshots of this test inside the temporary folder.
    rig.setSnapshotFolder(dir.filePath("snapshots"));
    QVERIFY(rig.connectToUnit());
    rig.prepareForSetupFile();
    rig.post([](DeviceController *c) { c->setupFromUnit(); });
    QVERIFY(rig.spy("setupFileOpened").wait(answerMs));

    rig.post([](DeviceController *c) {
        c->changePresetName(new QString("CHORUS"), new int(3), new int(2));
        c->changeMidiDeviceChannel(new int(5), new int(4));
        c->changeSwitchOut(new SwitchOutSetting(SWITCH_OUT_MOMENTARY), new int(1));
        c->compareWithUnit();
    });
    QVERIFY(rig.spy("comparisonReady").wait(answerMs));
    QCOMPARE(
        *rig.spy("comparisonReady").at(0).at(0).value<QStringList *>(),
        QStringList({QString::fromUtf8("bank 3 preset 2: name \"OUTRO 3\" \u2192 \"CHORUS\""),
                     QString::fromUtf8("MIDI device 4 (MODULATION): channel 4 \u2192 5"),
                     QString::fromUtf8("switch outputs: output 1 LATCHING \u2192 MOMENTARY")}));

    // Taken just before sending, so what connecting and comparing did is not counted.
    const int mark = rig.unit().journal().size();
    rig.post([](DeviceController *c) { c->sendSetupToUnit(); });
    QVERIFY(rig.spy("jobFinished").wait(answerMs));
    QVERIFY2(lastOutcome(rig).startsWith("UNIT MATCHES FILE\n3 CHANGES WRITTEN."),
             qPrintable(lastOutcome(rig)));
    // One write for each changed record and no more. The MIDI device goes before the preset here,
    // although the comparison lists the preset first. A3 B2 is bank 3, preset 2.
    QCOMPARE(writesSince(rig, mark), QStringList({"WMD A4 -> 0", "WBP A3 B2 -> 0", "WSO -> 0"}));

    rig.post([](DeviceController *c) { c->compareWithUnit(); });
    QVERIFY(rig.spy("comparisonReady").wait(answerMs));
    // Index 1 is the second comparison, as the spy still holds the first. An empty list shows that
    // the send left no difference.
    QCOMPARE(*rig.spy("comparisonReady").at(1).at(0).value<QStringList *>(), QStringList());
}

void TestSetupFiles::bankAndDeviceTravelThroughFilesOfTheirOwn()
{
    ControllerRig rig;
    rig.setSnapshotFolder(dir.filePath("snapshots"));
    QVERIFY(rig.connectToUnit());
    const QString bankFile = dir.filePath("bank.json");
    const QString deviceFile = dir.filePath("device.json");
    // The exports must come before the rig is prepared for a setup file, because they are meant to
    // take their records from the unit.
    rig.post([bankFile, deviceFile](DeviceController *c) {
        c->exportBank(new int(5), new QString(bankFile));
        c->exportMidiDevice(new int(3), new QString(deviceFile));
    });
    QVERIFY(rig.sync(answerMs));
    // The expected names come from the factory setup, so the test relies on the simulated unit
    // starting in that state.
    const UnitBackup factory = SetupFile::factorySetup();

    // Into a file: bank 5 of the unit becomes bank 7 of the file, device 3 becomes device 9.
    rig.prepareForSetupFile();
    rig.post([bankFile, deviceFile](DeviceController *c) {
        c->newSetupFile();
        c->importBank(new QString(bankFile), new int(7));
        c->importMidiDevice(new QString(deviceFile), new int(9));
    });
    QVERIFY(rig.sync(answerMs));
    auto *model = rig.spy("setupFileOpened").at(0).at(0).value<DataFromDevice *>();
    QCOMPARE(model->bankCopy(7)->name, factory.bank(5).name);
    QCOMPARE(model->presetCopy(7, 9)->name, factory.preset(5, 9).name);
    QCOMPARE(model->midiDeviceCopy(9)->name, factory.midiDevice(3).name);
    QCOMPARE(model->midiDeviceCopy(9)->controllers[0].name,
             factory.midiDevice(3).controllers[0].name);
    // The neighbour of the target bank must be left as the factory has it.
    QCOMPARE(model->bankCopy(6)->name, factory.bank(6).name);

    // A piece of the wrong kind is refused before anything is written.
    const int mark = rig.unit().journal().size();
    rig.post(
        [deviceFile](DeviceController *c) { c->importBank(new QString(deviceFile), new int(1)); });
    QVERIFY(rig.sync(answerMs));
    QVERIFY2(lastOutcome(rig).startsWith("IMPORT REFUSED, NOTHING WAS SENT:\nformat: not a "
                                         "keltra-bank file"),
             qPrintable(lastOutcome(rig)));
    QCOMPARE(writesSince(rig, mark), QStringList());
}

QTEST_GUILESS_MAIN(TestSetupFiles)
#include "TestSetupFiles.moc"
