// The pieces of setup files that need no controller: the factory setup built
// into the program, the difference lines, and bank and device piece files.

#include "BackupFixtures.h"
#include "UnitOnPty.h"
#include "control/BackupFile.h"
#include "control/BackupJob.h"
#include "control/SetupDifferences.h"
#include "control/SetupFile.h"
#include "control/SetupPiece.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Most tests need no unit and work on UnitBackup values and files in a temporary folder; the
// factory setup test alone reads a simulated unit.
class TestSetupFilePieces : public QObject
{
    Q_OBJECT

private slots:
    void factorySetupIsWhatAFreshUnitHolds();
    void membersAreNamedAsOnThePages_data();
    void membersAreNamedAsOnThePages();
    void differencesReadUnitToFile();
    void piecesGoIntoAnySlot();
    void badPiecesAreRefused_data();
    void badPiecesAreRefused();
};

// Reads a simulator started without arguments and holds the result against the built-in setup. The
// list of differences comes first because it names the members that differ; the JSON comparison
// then requires the two files to be equal to the last byte.
void TestSetupFilePieces::factorySetupIsWhatAFreshUnitHolds()
{
    UnitOnPty unit;
    // Must come before the proxy is used: start() creates it, and the pointer is null until then.
    QVERIFY(unit.start());
    std::atomic<bool> cancel{false};
    BackupJob read(*unit.proxy, cancel);
    QCOMPARE(int(read.read().status), int(JobOutcome::Completed));
    const UnitBackup factory = SetupFile::factorySetup();
    QCOMPARE(BackupFile::writableDifferences(read.backup(), factory), QStringList());
    QCOMPARE(BackupFile::toJson(factory), BackupFile::toJson(read.backup()));
}

// Each row pairs a member's path in the backup file with the words shown for it. The string
// literals are stored as QString, which the column type and QFETCH have to match.
void TestSetupFilePieces::membersAreNamedAsOnThePages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("words");
    // Banks and presets keep their index from the path, so banks[3] reads as bank 3.
    QTest::newRow("bank name") << "banks[3].name"
                               << "bank 3: name";
    QTest::newRow("wah pad") << "banks[0].wahPad2PresetNumber"
                             << "bank 0: wah pad 2 preset number";
    QTest::newRow("preset name") << "banks[3].presets[2].name"
                                 << "bank 3 preset 2: name";
    // Loops count from 1 in the words and from 0 in the path: loops[3] is loop 4.
    QTest::newRow("loop") << "banks[9].presets[0].loops[3]"
                          << "bank 9 preset 0: loop 4";
    // The index of a program change picks the MIDI device, so entry 0 belongs to device 1.
    QTest::newRow("program change") << "banks[9].presets[1].programChangeNumbers[0]"
                                    << "bank 9 preset 1: program change for MIDI device 1";
    QTest::newRow("control change") << "banks[1].presets[7].controlChanges[19].value"
                                    << "bank 1 preset 7: control change 20 value";
    QTest::newRow("preset pedal") << "banks[1].presets[1].expressionPedal.toeUp"
                                  << "bank 1 preset 1: expression pedal toe up";
    // MIDI devices count from 1 in the words, unlike banks: midiDevices[3] is device 4.
    QTest::newRow("device channel") << "midiDevices[3].channel"
                                    << "MIDI device 4: channel";
    QTest::newRow("send CC first") << "midiDevices[0].sendFirstCC"
                                   << "MIDI device 1: send first CC";
    QTest::newRow("controller") << "midiDevices[9].controllers[19].name"
                                << "MIDI device 10: controller 20 name";
    QTest::newRow("setting") << "settings.loopsSplit"
                             << "other settings: loops split";
    QTest::newRow("switch output") << "switchOut.outputs[5]"
                                   << "switch outputs: output 6";
    QTest::newRow("MIDI in") << "midiIn.pcFunction"
                             << "MIDI in: PC function";
    QTest::newRow("pedal") << "expressionPedal.midiDeviceNumber"
                           << "expression pedal: MIDI device number";
}

void TestSetupFilePieces::membersAreNamedAsOnThePages()
{
    QFETCH(QString, path);
    QFETCH(QString, words);
    QCOMPARE(SetupDifferences::describe(path), words);
}

// Changes three members of a copy and expects one line for each, with the unit's value left of the
// arrow and the file's value right of it.
void TestSetupFilePieces::differencesReadUnitToFile()
{
    const UnitBackup unit = variedBackup();
    UnitBackup file = unit;
    file.preset(3, 2).name = "CHORUS";
    // midiDevice() takes the number from 1, the same number the expected line shows.
    file.midiDevice(4).channel = 5;
    // A list of another length gives one line with the two counts, 20 and 19, and none for its
    // entries.
    file.preset(7, 7).controlChanges.pop_back();
    // The lines follow the order of the setup, not of the edits: the preset changed last comes
    // before the MIDI device.
    QCOMPARE(SetupDifferences::between(unit, file),
             QStringList({QString::fromUtf8("bank 3 preset 2: name \"P32\" \u2192 \"CHORUS\""),
                          QString::fromUtf8("bank 7 preset 7: control changes 20 entries \u2192 "
                                            "19 entries"),
                          QString::fromUtf8("MIDI device 4: channel 4 \u2192 5")}));
    QCOMPARE(SetupDifferences::between(unit, unit), QStringList());
}

// Saves bank 42 and MIDI device 7, then loads them into slots 0 and 10, so a piece cannot depend
// on the slot it came from.
void TestSetupFilePieces::piecesGoIntoAnySlot()
{
    QTemporaryDir dir;
    const UnitBackup source = variedBackup();
    QString error;
    QVERIFY(SetupPiece::saveBank(dir.filePath("bank.json"), source, 42, error));
    QVERIFY(SetupPiece::saveMidiDevice(dir.filePath("device.json"), source, 7, error));

    const UnitBackup other = changedEverywhere(source);
    QStringList problems;
    const std::optional<UnitBackup> withBank =
        SetupPiece::loadBank(dir.filePath("bank.json"), other, 0, problems);
    QVERIFY2(withBank, qPrintable(problems.join('\n')));
    // The expected setup is the receiving one with a single slot replaced, so a load that also
    // touched another bank would show up as a difference.
    UnitBackup expected = other;
    expected.bank(0) = source.bank(42);
    // The presets are reached through preset(), apart from bank(), and are copied one by one.
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
        expected.preset(0, p) = source.preset(42, p);
    QCOMPARE(BackupFile::writableDifferences(expected, *withBank), QStringList());

    const std::optional<UnitBackup> withDevice =
        SetupPiece::loadMidiDevice(dir.filePath("device.json"), other, 10, problems);
    QVERIFY2(withDevice, qPrintable(problems.join('\n')));
    // Starts again from the receiving setup, because the device was loaded into that and not into
    // the result of the bank load.
    expected = other;
    expected.midiDevice(10) = source.midiDevice(7);
    QCOMPARE(BackupFile::writableDifferences(expected, *withDevice), QStringList());
}

// The problem column holds the start of the first problem reported, so rows with several faults
// also fix which one is named first.
void TestSetupFilePieces::badPiecesAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not JSON") << QByteArray("{") << "not a JSON document";
    QTest::newRow("a backup file")
        << BackupFile::toJson(variedBackup()) << "format: not a keltra-bank file";
    // The bank is empty as well, yet the version is the problem expected first.
    QTest::newRow("a newer version")
        << QByteArray("{\"format\": \"keltra-bank\", \"version\": 2, \"bank\": {}}")
        << "version: not supported";
    QTest::newRow("a bank without presets")
        << QByteArray("{\"format\": \"keltra-bank\", \"version\": 1, \"bank\": {\"name\": \"A\", "
                      "\"wahPad1Action\": 1, \"wahPad1PresetNumber\": 0, \"wahPad2Action\": 1, "
                      "\"wahPad2PresetNumber\": 0}}")
        << "bank.presets: missing";
    QTest::newRow("a name the unit refuses")
        << QByteArray("{\"format\": \"keltra-bank\", \"version\": 1, \"bank\": {\"name\": "
                      "\"A\\u007f\"}}")
        << "bank.name: holds the reserved byte 0x7f";
}

void TestSetupFilePieces::badPiecesAreRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QStringList problems;
    const std::optional<UnitBackup> loaded = SetupPiece::loadBank(
        writeFile(dir.filePath("piece.json"), text), variedBackup(), 3, problems);
    QVERIFY(!loaded);
    // The check for an empty list comes first because first() must not be called on one.
    QVERIFY2(!problems.isEmpty() && problems.first().startsWith(problem),
             qPrintable(problems.join('\n')));
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSetupFilePieces)
#include "TestSetupFilePieces.moc"
