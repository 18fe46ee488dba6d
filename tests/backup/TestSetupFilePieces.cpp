// The pieces of setup files that need no controller: the factory setup built
// into the program, the difference lines, and bank and device piece files.

#include "BackupFixtures.h"
#include "UnitOnPty.h"
#include "control/files/BackupFile.h"
#include "control/files/SetupDifferences.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"
#include "control/jobs/BackupJob.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

using Edit = std::function<void(UnitBackup &)>;
// Makes the edit function a metatype, so that QTest can keep it in a table column and QFETCH can
// hand it back.
Q_DECLARE_METATYPE(Edit)

class TestSetupFilePieces : public QObject
{
    Q_OBJECT

private slots:
    void factorySetupIsWhatAFreshUnitHolds();
    // QTest runs a slot ending in _data first, then the slot of the same name without that ending
    // once per row. The two names must stay in step, or the test finds no table to fetch from.
    void membersAreNamedAsOnThePages_data();
    void membersAreNamedAsOnThePages();
    void differencesNameValuesAsThePages_data();
    void differencesNameValuesAsThePages();
    void changesOfSomeRecordsOnly();
    void piecesGoIntoAnySlot();
    void badPiecesAreRefused_data();
    void badPiecesAreRefused();
};

// Reads a freshly started simulated unit over its link and holds the result against the setup
// built into the program, so the two cannot drift apart unnoticed.
void TestSetupFilePieces::factorySetupIsWhatAFreshUnitHolds()
{
    UnitOnPty unit;
    QVERIFY(unit.start());
    // Stays false, so the read runs to its end. An atomic cannot be copied and the job works with
    // this very flag, hence its place before the job.
    std::atomic<bool> cancel{false};
    BackupJob read(*unit.proxy, cancel);
    QCOMPARE(int(read.read().status), int(JobOutcome::Completed));
    const UnitBackup factory = SetupFile::factorySetup();
    // On failure this shows an entry of the difference list, which is easier to read than two long
    // JSON texts. The next comparison then asks for the same file text as a whole.
    QCOMPARE(BackupFile::writableDifferences(read.backup(), factory), QStringList());
    QCOMPARE(BackupFile::toJson(factory), BackupFile::toJson(read.backup()));
}

// Paths count from 0 throughout, but the words do not: banks and presets keep their index, while
// loops, MIDI devices, controllers, control changes and switch outputs count from 1. So
// banks[9].presets[0].loops[3] becomes "bank 9 preset 0: loop 4".
void TestSetupFilePieces::membersAreNamedAsOnThePages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("words");
    QTest::newRow("bank name") << "banks[3].name"
                               << "bank 3: name";
    QTest::newRow("wah pad") << "banks[0].wahPad2PresetNumber"
                             << "bank 0: wah pad 2 preset number";
    QTest::newRow("preset name") << "banks[3].presets[2].name"
                                 << "bank 3 preset 2: name";
    QTest::newRow("loop") << "banks[9].presets[0].loops[3]"
                          << "bank 9 preset 0: loop 4";
    // The index of this array is a device, not a position in a list: entry 0 belongs to MIDI
    // device 1.
    QTest::newRow("program change") << "banks[9].presets[1].programChangeNumbers[0]"
                                    << "bank 9 preset 1: program change for MIDI device 1";
    QTest::newRow("control change") << "banks[1].presets[7].controlChanges[19].value"
                                    << "bank 1 preset 7: control change 20 value";
    QTest::newRow("preset pedal") << "banks[1].presets[1].expressionPedal.toeUp"
                                  << "bank 1 preset 1: expression pedal toe up";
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
    // The words are more than the member name split at its capitals: "Number" is dropped here,
    // while the wah pad's preset number above keeps it.
    QTest::newRow("pedal") << "expressionPedal.midiDeviceNumber"
                           << "expression pedal: MIDI device";
}

// Only the path goes in, without a setup, so these words cannot carry device names or values.
// Those appear in the lines that between() makes.
void TestSetupFilePieces::membersAreNamedAsOnThePages()
{
    QFETCH(QString, path);
    QFETCH(QString, words);
    QCOMPARE(SetupDifferences::describe(path), words);
}

// Each edit changes one thing in a copy of variedBackup(), and the old values and names in the
// expected lines come from that fixture. A change to the fixture means changing these lines too.
void TestSetupFilePieces::differencesNameValuesAsThePages_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("line");
    // Taking an Edit turns each lambda into the exact type of the column; a lambda streamed
    // directly would have a type of its own that the column does not match. The text goes through
    // fromUtf8 because of the arrow in it.
    const auto row = [](const char *name, Edit edit, const char *line) {
        QTest::newRow(name) << edit << QString::fromUtf8(line);
    };
    // Text values stand in quotes, while numbers and choices stand bare.
    row(
        "name", [](UnitBackup &b) { b.preset(3, 2).name = "CHORUS"; },
        "bank 3 preset 2: name \"P32\" \u2192 \"CHORUS\"");
    row(
        "footswitch function",
        [](UnitBackup &b) { b.preset(3, 2).footswitchType = FOOTSWITCH_LOOP_MODIFIER; },
        "bank 3 preset 2: footswitch function P - PRESET \u2192 L - LOOP MODIFIER");
    row(
        "loop", [](UnitBackup &b) { b.preset(3, 2).loops[3] = LOOP_TOGGLE; },
        "bank 3 preset 2: loop 4 INACTIVE \u2192 TOGGLE");
    // Entry 4 of the array is MIDI device 5, and the device's name from the setup follows in
    // brackets.
    row(
        "program change of a named device",
        [](UnitBackup &b) { b.preset(3, 2).programChangeNumbers[4] = 12; },
        "bank 3 preset 2: program change for MIDI device 5 (DEVICE 5) INACTIVE \u2192 12");
    // Control change 10 of bank 7 preset 7 goes to device 10, whose slot 10 is "CC 9".
    row(
        "control change controller by its device's names",
        [](UnitBackup &b) { b.preset(7, 7).controlChanges[9].controllerNumber = 12; },
        "bank 7 preset 7: control change 10 controller 10 (CC 9) \u2192 12 (CC 11)");
    row(
        "control change value toggle",
        [](UnitBackup &b) { b.preset(7, 7).controlChanges[19].value = 64; },
        "bank 7 preset 7: control change 20 value TOGGLE \u2192 64");
    // Lists of unequal length give one line with the two counts, 20 and 19, and no line for the
    // entry that went.
    row(
        "control changes of another length",
        [](UnitBackup &b) { b.preset(7, 7).controlChanges.pop_back(); },
        "bank 7 preset 7: control changes 20 entries \u2192 19 entries");
    // The controller's name is looked up at the device this pedal is assigned to, device 2, as the
    // next row shows.
    row(
        "preset pedal controller",
        [](UnitBackup &b) { b.preset(0, 1).expressionPedal.controllerNumber = 1; },
        "bank 0 preset 1: expression pedal controller 2 (CC 1) \u2192 1 (CC 0)");
    // 255 in the device number is shown as INACTIVE. The controller number did not change, so it
    // gets no line of its own.
    row(
        "preset pedal switched off",
        [](UnitBackup &b) { b.preset(0, 1).expressionPedal.midiDeviceNumber = 255; },
        "bank 0 preset 1: expression pedal MIDI device 2 (DEVICE 2) \u2192 INACTIVE");
    // The number is a preset of the same bank: 5 in bank 3 is shown with the name of bank 3 preset
    // 5, "P35".
    row(
        "wah pad preset by its name", [](UnitBackup &b) { b.bank(3).wahPad1PresetNumber = 5; },
        "bank 3: wah pad 1 preset number 3 (P33) \u2192 5 (P35)");
    row(
        "wah pad action", [](UnitBackup &b) { b.bank(3).wahPad1Action = WAH_PAD_TURN_LOOP_ON; },
        "bank 3: wah pad 1 action ADD \u2192 TURN LOOP ON");
    // midiDevice() counts from 1 as the pages do, unlike the raw arrays such as loops, where entry
    // 3 is loop 4.
    row(
        "device channel", [](UnitBackup &b) { b.midiDevice(10).channel = 3; },
        "MIDI device 10 (DEVICE 10): channel INACTIVE \u2192 3");
    // The heading keeps the name the unit holds, "DEVICE 4", although the file calls the device
    // "AMP"; the new name appears only as the new value.
    row(
        "device renamed", [](UnitBackup &b) { b.midiDevice(4).name = "AMP"; },
        "MIDI device 4 (DEVICE 4): name \"DEVICE 4\" \u2192 \"AMP\"");
    row(
        "flag", [](UnitBackup &b) { b.midiDevice(1).sendFirstCC = true; },
        "MIDI device 1 (DEVICE 1): send first CC NO \u2192 YES");
    row(
        "tap tempo", [](UnitBackup &b) { b.midiDevice(1).tapTempo = TAP_TEMPO_NOTE; },
        "MIDI device 1 (DEVICE 1): tap tempo UNUSED \u2192 TAP TEMPO NOTE");
    // One byte has two special meanings here: the fixture's value reads TOGGLE, while 255 reads
    // INACTIVE.
    row(
        "tap controller value", [](UnitBackup &b) { b.midiDevice(1).tapControllerValue = 255; },
        "MIDI device 1 (DEVICE 1): tap controller value TOGGLE \u2192 INACTIVE");
    row(
        "setting", [](UnitBackup &b) { b.settings.clickProtection = CLICK_PROTECTION_HIGH; },
        "other settings: click protection MID \u2192 HIGH");
    row(
        "wah pad setting", [](UnitBackup &b) { b.settings.wahPad2 = WAH_PAD_LOOP_1; },
        "other settings: wah pad 2 INACTIVE \u2192 LOOP 1");
    row(
        "switch output", [](UnitBackup &b) { b.switchOut.outputs[0] = SWITCH_OUT_PULSE; },
        "switch outputs: output 1 LATCHING \u2192 PULSE");
    row(
        "MIDI in channel", [](UnitBackup &b) { b.midiIn.channel = 255; },
        "MIDI in: channel 16 \u2192 INACTIVE");
    // The period is given by a constant but shown in milliseconds, with its unit after both
    // values.
    row(
        "pedal period", [](UnitBackup &b) { b.expressionPedal.period = PERIOD_4_MS; },
        "expression pedal: period 64 [ms] \u2192 4 [ms]");
    // The global pedal's device 4 names slot 5 "CC 4"; its slot 17 has no name.
    row(
        "pedal controller", [](UnitBackup &b) { b.expressionPedal.controllerNumber = 5; },
        "expression pedal: controller 17 \u2192 5 (CC 4)");
}

// Each line as the pages name the values, the unit's first; only what a send would write.
void TestSetupFilePieces::differencesNameValuesAsThePages()
{
    QFETCH(Edit, edit);
    QFETCH(QString, line);
    const UnitBackup unit = variedBackup();
    UnitBackup file = unit;
    edit(file);
    // The unit goes first and the file second, which sets the direction of the arrow. The whole
    // list is compared, so one edit must give exactly one line.
    QCOMPARE(SetupDifferences::between(unit, file), QStringList{line});
    QCOMPARE(SetupDifferences::between(unit, unit), QStringList());
}

// What a change did, told for its records alone.
void TestSetupFilePieces::changesOfSomeRecordsOnly()
{
    const UnitBackup before = variedBackup();
    UnitBackup after = before;
    after.preset(3, 2).loops[3] = LOOP_TOGGLE;
    // Changed but left out of the records below, so a line about this preset would fail the test.
    after.preset(5, 0).name = "ELSEWHERE";
    after.midiDevice(2).channel = 9;
    RecordSet records;
    records.addPreset(3, 2);
    records.addMidiDevice(2);
    QStringList lines;
    for (const SetupDifferences::Change &change : SetupDifferences::changes(before, after, records))
        lines << change.line();
    // The order counts as well: the preset's line comes before the device's.
    QCOMPARE(lines,
             QStringList({QString::fromUtf8("bank 3 preset 2: loop 4 INACTIVE \u2192 TOGGLE"),
                          QString::fromUtf8("MIDI device 2 (DEVICE 2): channel 2 \u2192 9")}));
}

// A piece file does not tie its content to the slot it came from: bank 42 is loaded into bank 0,
// and device 7 into device 10. Each load returns a whole setup, made of the given one with only
// that slot replaced.
void TestSetupFilePieces::piecesGoIntoAnySlot()
{
    QTemporaryDir dir;
    const UnitBackup source = variedBackup();
    QString error;
    QVERIFY(SetupPiece::saveBank(dir.filePath("bank.json"), source, 42, error));
    QVERIFY(SetupPiece::saveMidiDevice(dir.filePath("device.json"), source, 7, error));

    // The target is an altered copy of the source, so a value that was not taken from the piece
    // file can show up as a difference.
    const UnitBackup other = changedEverywhere(source);
    QStringList problems;
    const std::optional<UnitBackup> withBank =
        SetupPiece::loadBank(dir.filePath("bank.json"), other, 0, problems);
    QVERIFY2(withBank, qPrintable(problems.join('\n')));
    UnitBackup expected = other;
    expected.bank(0) = source.bank(42);
    // The presets are reached separately from their bank, so they are copied one by one besides
    // the bank's own values.
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
        expected.preset(0, p) = source.preset(42, p);
    // Compares whole setups, so a load that also touched another bank, a device or the settings
    // would be noticed.
    QCOMPARE(BackupFile::writableDifferences(expected, *withBank), QStringList());

    const std::optional<UnitBackup> withDevice =
        SetupPiece::loadMidiDevice(dir.filePath("device.json"), other, 10, problems);
    QVERIFY2(withDevice, qPrintable(problems.join('\n')));
    // Starts again from the target, because the device was loaded into it and not into the setup
    // that already had the new bank.
    expected = other;
    expected.midiDevice(10) = source.midiDevice(7);
    QCOMPARE(BackupFile::writableDifferences(expected, *withDevice), QStringList());
}

// The rows go from the outside in: the text as JSON, then the format, the version and last the
// members of the bank.
void TestSetupFilePieces::badPiecesAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not JSON") << QByteArray("{") << "not a JSON document";
    QTest::newRow("a backup file")
        << BackupFile::toJson(variedBackup()) << "format: not a keltra-bank file";
    // The bank is empty too, yet the version must be the first problem told, before any missing
    // member.
    QTest::newRow("a newer version")
        << QByteArray("{\"format\": \"keltra-bank\", \"version\": 2, \"bank\": {}}")
        << "version: not supported";
    QTest::newRow("a bank without presets")
        << QByteArray("{\"format\": \"keltra-bank\", \"version\": 1, \"bank\": {\"name\": \"A\", "
                      "\"wahPad1Action\": 1, \"wahPad1PresetNumber\": 0, \"wahPad2Action\": 1, "
                      "\"wahPad2PresetNumber\": 0}}")
        << "bank.presets: missing";
    // The doubled backslash leaves a JSON escape in the text, which the parser turns into the byte
    // 0x7f. The wah pad values and presets are missing as well, so the name has to be reported
    // ahead of them.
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
    // The check for an empty list comes first because first() may not be called on one. Only the
    // start of the text is compared, so detail may follow it.
    QVERIFY2(!problems.isEmpty() && problems.first().startsWith(problem),
             qPrintable(problems.join('\n')));
}

// Needs no display: the test runs with a core application, without widgets.
QTEST_GUILESS_MAIN(TestSetupFilePieces)
#include "TestSetupFilePieces.moc"
