/*
 * Checks the JSON form of a unit backup from both sides: records turned into text must come back
 * unchanged, and a document with a bad member must be refused with a message that starts with that
 * member's path. The tests start from variedBackup() and alter either the records before saving or
 * the parsed JSON, which is then rendered again. Others compare two backups member by member, or
 * write real files in temporary folders to see what saving and loading leave behind. Many expected
 * numbers and names come from the fixture's values, so a change to the fixture changes them too.
 */
#include "BackupFixtures.h"
#include "control/files/BackupFile.h"
#include "device/UnitLayout.h"

#include <climits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each private slot as a test and takes a slot ending in _data as the table of rows
// for the test of the same name without that ending, so the two names of such a pair must change
// together.
class TestBackupFile : public QObject
{
    Q_OBJECT

private slots:
    void everyMemberSurvivesTheFile();
    void membersAreStoredAsNumbersAndUtf8();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void problemsAreCollectedAcrossTheFile();
    void differencesNameOnlyWritableMembers();
    void saveReplacesTheFileWhole();
    void fileIsTheTextQtRenders();
    void refusedValuesAreWhatLoadingFinds_data();
    void refusedValuesAreWhatLoadingFinds();
    void anythingTheUnitHoldsLoadsAgain();
};

// A change made to a backup before it is saved.
using Change = void (*)(UnitBackup &);
// Lets a test table hold this function pointer type as a column; addColumn and QFETCH need the
// metatype.
Q_DECLARE_METATYPE(Change)

namespace {

// Parses what toJson() gives instead of building an object by hand, so the tests that break one
// member start from exactly what the program writes.
QJsonObject validObject()
{
    return QJsonDocument::fromJson(BackupFile::toJson(variedBackup())).object();
}

} // namespace

void TestBackupFile::everyMemberSurvivesTheFile()
{
    const UnitBackup original = variedBackup();
    const QByteArray text = BackupFile::toJson(original);
    QStringList problems;
    std::optional<UnitBackup> read = BackupFile::fromJson(text, problems);
    // Ends the test here when reading failed, so the dereferences below have a value.
    QVERIFY2(read, qPrintable(problems.join('\n')));
    // Text against text covers whatever the file stores, but would not show a member that toJson()
    // itself leaves out.
    QCOMPARE(BackupFile::toJson(*read), text);
    // The members a restore cannot write are compared here, because the
    // comparison of writable members skips them.
    QCOMPARE(read->deviceInfo.text2, std::string("SN 17"));
    QCOMPARE(read->deviceInfo.value2, 42);
    QCOMPARE(int(read->expressionPedal.calibrationDown), 3987);
    QVERIFY(read->expressionPedal.calibrationInversion);
    QVERIFY(read->expressionPedal.onTheFlyMode);
    // Twenty entries is the most a preset may hold. The last one's value, 254, lies outside 0 to
    // 127 and is one of the two extra values accepted there.
    QCOMPARE(read->preset(7, 7).controlChanges.size(), std::size_t(20));
    QCOMPARE(int(read->preset(7, 7).controlChanges[19].value), 254);
    QCOMPARE(read->banks[98].name, std::string("CAF\xC3\x89 \xE2\x99\xAA"));
}

void TestBackupFile::membersAreStoredAsNumbersAndUtf8()
{
    const QJsonObject o = validObject();
    QCOMPARE(o.value("format").toString(), QString("keltra-backup"));
    QCOMPARE(o.value("version").toInt(), 1);
    QCOMPARE(o.value("firmwareVersion").toString(), QString("2.13"));
    const QJsonObject preset =
        o["banks"].toArray()[1].toObject()["presets"].toArray()[3].toObject();
    // Bank 1, preset 3 is number 1 * 10 + 3 = 13 counted through the unit, and the fixture derives
    // its values from that number: here 13 % 4 = 1.
    QCOMPARE(preset.value("footswitchType").toInt(), 13 % 4);
    // The loop's index is added before the remainder, (13 + 2) % 4 = 3, and 1 is added after it
    // because loop values run from 1 to 4: the result is 4.
    QCOMPARE(preset.value("loops").toArray()[2].toInt(), 1 + 15 % 4);
    QCOMPARE(o["settings"].toObject().value("wahPad2").toInt(), 7);
    QCOMPARE(o["banks"].toArray()[98].toObject().value("name").toString(),
             QString::fromUtf8("CAF\xC3\x89 \xE2\x99\xAA"));
    QVERIFY(BackupFile::toJson(variedBackup()).contains("\"name\": \"CAF\xC3\x89 \xE2\x99\xAA\""));
}

void TestBackupFile::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    // Holds the beginning of the message, so a row may stop at the part that matters, such as
    // "format:".
    QTest::addColumn<QString>("firstProblem");

    const QJsonObject valid = validObject();
    // Renders the valid object with one member replaced or removed. `valid` itself stays as it is,
    // so the rows do not build on each other's damage.
    auto changed = [&valid](QVariantList path, const QJsonValue &value) {
        return QJsonDocument(withMember(valid, path, value).toObject()).toJson();
    };
    const QByteArray full = QJsonDocument(valid).toJson();

    QTest::newRow("truncated JSON") << full.left(full.size() / 2) << "not a JSON document";
    QTest::newRow("not an object")
        << QByteArray("[1, 2]") << "not a backup file: the document is not an object";
    QTest::newRow("another format") << changed({"format"}, "keltra-state") << "format:";
    QTest::newRow("newer version") << changed({"version"}, 2) << "version: 2 is not supported";
    // An undefined value removes the key, and the message then says "nothing" where the number
    // would stand.
    QTest::newRow("version missing")
        << changed({"version"}, QJsonValue::Undefined) << "version: nothing is not supported";
    QTest::newRow("loop out of range") << changed({"banks", 5, "presets", 2, "loops", 3}, 9)
                                       << "banks[5].presets[2].loops[3]: 9 is outside 1 to 4";
    QTest::newRow("footswitch type below range")
        << changed({"banks", 0, "presets", 0, "footswitchType"}, -1)
        << "banks[0].presets[0].footswitchType: -1 is outside 0 to 3";
    QTest::newRow("program change 0")
        << changed({"banks", 9, "presets", 9, "programChangeNumbers", 0}, 0)
        << "banks[9].presets[9].programChangeNumbers[0]: 0 is outside 1 to 128 or 255";
    QTest::newRow("control change value 200")
        << changed({"banks", 0, "presets", 1, "controlChanges", 0, "value"}, 200)
        << "banks[0].presets[1].controlChanges[0].value: 200 is outside 0 to 127 or 254 or 255";
    QTest::newRow("MIDI channel 17") << changed({"midiDevices", 2, "channel"}, 17)
                                     << "midiDevices[2].channel: 17 is outside 1 to 16 or 255";
    QTest::newRow("wah pad setting 0")
        << changed({"settings", "wahPad1"}, 0) << "settings.wahPad1: 0 is outside 1 to 7";
    QTest::newRow("period 6") << changed({"expressionPedal", "period"}, 6)
                              << "expressionPedal.period: 6 is outside 1 to 5";
    QTest::newRow("fraction") << changed({"midiIn", "channel"}, 2.5)
                              << "midiIn.channel: not a whole number";
    // Types are matched strictly: the text "1" is no number here, and in the next row the number 1
    // does not stand for true.
    QTest::newRow("number as text")
        << changed({"switchOut", "outputs", 0}, "1") << "switchOut.outputs[0]: not a whole number";
    QTest::newRow("flag as number")
        << changed({"settings", "loopsSplit"}, 1) << "settings.loopsSplit: not true or false";
    // The literal is in two pieces because a hex escape takes in all hex digits that follow it; in
    // one piece, the B would become part of the escape.
    QTest::newRow("bank name with 0x1D") << changed({"banks", 3, "name"}, QString("A\x1D"
                                                                                  "B"))
                                         << "banks[3].name: holds the reserved byte 0x1d";
    QTest::newRow("controller name with STX")
        << changed({"midiDevices", 4, "controllers", 0, "name"}, QString("\x02"))
        << "midiDevices[4].controllers[0].name: holds the reserved byte 0x02";
    // The one name rule of the program: what the unit would refuse half-way through a restore.
    QTest::newRow("preset name with 0x01")
        << changed({"banks", 7, "presets", 1, "name"}, QString("A\x01"))
        << "banks[7].presets[1].name: holds the reserved byte 0x01";
    QTest::newRow("MIDI device name with a line feed")
        << changed({"midiDevices", 0, "name"}, QString("AMP\nHEAD"))
        << "midiDevices[0].name: holds the reserved byte 0x0a";
    QTest::newRow("bank name with DEL") << changed({"banks", 0, "name"}, QString("\x7F"))
                                        << "banks[0].name: holds the reserved byte 0x7f";
    // 0xD834 is the first half of a surrogate pair; without the second half it is no character and
    // has no UTF-8 form.
    QTest::newRow("controller name with a lone surrogate")
        << changed({"midiDevices", 9, "controllers", 19, "name"}, QString(QChar(0xD834)))
        << "midiDevices[9].controllers[19].name: holds a lone surrogate U+D834";
    QTest::newRow("preset name missing")
        << changed({"banks", 5, "presets", 2, "name"}, QJsonValue::Undefined)
        << "banks[5].presets[2].name: missing";
    QTest::newRow("group missing")
        << changed({"midiIn"}, QJsonValue::Undefined) << "midiIn: missing";
    QTest::newRow("device information missing")
        << changed({"deviceInfo"}, QJsonValue::Undefined) << "deviceInfo: missing";
    // Computed as a double because INT_MIN - 1 overflows an int. The result, -2147483649, is whole
    // but does not fit 32 bits, and it gets the same message as a fraction.
    QTest::newRow("device information beyond 32 bits")
        << changed({"deviceInfo", "value1"}, double(INT_MIN) - 1)
        << "deviceInfo.value1: not a whole number";
    // Removing the last entry shortens the list, so the length is reported and not a missing
    // member.
    QTest::newRow("99 banks") << changed({"banks", 99}, QJsonValue::Undefined)
                              << "banks: has 99 entries instead of 100";
    QJsonArray many;
    for (int j = 0; j < 21; ++j)
        many.append(QJsonObject{{"midiDeviceNumber", 1}, {"controllerNumber", 1}, {"value", 0}});
    QTest::newRow("21 control changes")
        << changed({"banks", 0, "presets", 0, "controlChanges"}, many)
        << "banks[0].presets[0].controlChanges: has 21 entries, at most 20 allowed";
}

void TestBackupFile::badFilesAreRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, firstProblem);
    QStringList problems;
    QVERIFY(!BackupFile::fromJson(text, problems));
    // The list starts empty, so a refusal that gives no reason fails here.
    QVERIFY(!problems.isEmpty());
    // The whole path from the document's top: a member there is named alone.
    QVERIFY2(problems.first().startsWith(firstProblem), qPrintable(problems.first()));
}

void TestBackupFile::problemsAreCollectedAcrossTheFile()
{
    QJsonValue root = validObject();
    // Gives fifteen banks one bad value each, 10 where 0 to 9 is accepted, which is more than the
    // list of problems takes.
    for (int bank = 0; bank < 15; ++bank)
        root = withMember(root, {"banks", bank, "wahPad1PresetNumber"}, 10);
    QStringList problems;
    QVERIFY(!BackupFile::fromJson(QJsonDocument(root.toObject()).toJson(), problems));
    QCOMPARE(problems.size(), BackupFile::maxProblems);
    QCOMPARE(problems.first(), QString("banks[0].wahPad1PresetNumber: 10 is outside 0 to 9"));
    // With one problem per bank, the last one listed being bank 9 means that ten were kept, those
    // of banks 0 to 9, and banks 10 to 14 were dropped.
    QVERIFY(problems.last().startsWith("banks[9]."));
}

void TestBackupFile::differencesNameOnlyWritableMembers()
{
    const UnitBackup wanted = variedBackup();
    UnitBackup found = wanted;
    // Members no command writes: never a difference.
    found.deviceInfo.firmwareVersionMinor = 99;
    found.expressionPedal.calibrationUp = 1;
    // The fixture holds true for both flags, so false is a real change that still must not be
    // reported.
    found.expressionPedal.calibrationInversion = false;
    found.expressionPedal.onTheFlyMode = false;
    // A pedal without a controller is written with 255 for the 0 it reads as.
    QCOMPARE(int(wanted.preset(0, 0).expressionPedal.controllerNumber), 0);
    found.preset(0, 0).expressionPedal.controllerNumber = 255;
    // Bytes that are no UTF-8 are U+FFFD in the file, whichever they were.
    UnitBackup wantedLatin = wanted;
    // Compared byte by byte these two names would differ, though the file cannot tell them apart.
    wantedLatin.banks[10].name = "CAF\xE9";
    found.banks[10].name = "CAF\xE8";
    QVERIFY(BackupFile::writableDifferences(wantedLatin, found).isEmpty());
    // Put back because the comparison below uses `wanted`, whose bank 10 kept its first name;
    // otherwise one more difference would appear.
    found.banks[10].name = wanted.banks[10].name;

    // The changes are made with bank 42 before bank 7, while the expected list follows the
    // document: banks with their presets, then MIDI devices, then switch outputs.
    found.banks[3].name = "OTHER";
    found.preset(42, 1).loops[4] = LOOP_ON;
    found.preset(7, 7).controlChanges.pop_back();
    found.midiDevices[9].sendFirstCC = !wanted.midiDevices[9].sendFirstCC;
    found.switchOut.outputs[5] = SwitchOutSetting(3);
    const QStringList differences = BackupFile::writableDifferences(wanted, found);
    // Bank 42, preset 1 is number 421, so the file's loops[4] is 1 + 425 % 4 = 2 against the
    // unit's 1. A list of another length gives one line for its size, not one for each entry.
    QCOMPARE(differences,
             QStringList({"banks[3].name: unit has \"OTHER\", file has \"BANK 3\"",
                          "banks[7].presets[7].controlChanges: unit has 19 entries, file has 20",
                          QString("banks[42].presets[1].loops[4]: unit has 1, file has %1")
                              .arg(1 + (421 + 4) % 4),
                          "midiDevices[9].sendFirstCC: unit has false, file has true",
                          "switchOut.outputs[5]: unit has 3, file has 1"}));
}

void TestBackupFile::saveReplacesTheFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    QString error;
    QVERIFY2(BackupFile::save(path, variedBackup(), error), qPrintable(error));
    QStringList problems;
    QVERIFY2(BackupFile::load(path, problems), qPrintable(problems.join('\n')));
    // The folder was empty before saving, so a second name here would be a leftover of the saving.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"unit.json"});

    // save() does not create a missing folder: it fails and says why in `error`.
    QVERIFY(!BackupFile::save(dir.filePath("missing/unit.json"), variedBackup(), error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!BackupFile::load(dir.filePath("missing/unit.json"), problems));
    // A file that cannot be opened is one problem, not one for each member it fails to supply.
    QCOMPARE(problems.size(), 1);
}

// What the program writes, it reads: a backup of a unit holding the longest
// names its frames allow, each byte escaped in the file, and the device
// information's numbers at both ends of their 32 bits.
void TestBackupFile::anythingTheUnitHoldsLoadsAgain()
{
    UnitBackup held = variedBackup();
    // Room for the names of one reply beside its other fields.
    const std::size_t room = UnitLayout::longestFrame - 512;
    // A quotation mark is written as \" in the file, so these names take twice their length there.
    const std::string longest(room, '"');
    for (BankData &bank : held.banks)
        bank.name = longest;
    for (PresetData &preset : held.presets)
        preset.name = longest;
    // A MIDI device's name and its controllers' share one reply.
    const std::string share((room / (UnitLayout::controllersPerDevice + 1)), '\\');
    // The device's own name and one name per controller make controllersPerDevice + 1 equal shares
    // of the room. A backslash also doubles when escaped.
    for (MidiDevice &device : held.midiDevices) {
        device.name = share;
        for (Controller &controller : device.controllers)
            controller.name = share;
    }
    held.deviceInfo = DeviceInfo(std::string(room / 2, '\x01'), std::string(room / 2, '\x01'),
                                 INT_MIN, INT_MAX, INT_MIN, INT_MAX);

    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    QString error;
    QStringList refused;
    QVERIFY2(BackupFile::save(path, held, error, &refused), qPrintable(error));
    QCOMPARE(refused, QStringList());
    // load() refuses larger files, so the limit has to leave room for the case built above; a
    // lower one would shut out the program's own backups.
    QVERIFY(QFileInfo(path).size() <= BackupFile::maxFileBytes);
    QStringList problems;
    const std::optional<UnitBackup> loaded = BackupFile::load(path, problems);
    QVERIFY2(loaded, qPrintable(problems.join('\n')));
    QCOMPARE(BackupFile::writableDifferences(held, *loaded), QStringList());
    QCOMPARE(loaded->deviceInfo.text1, held.deviceInfo.text1);
    QCOMPARE(loaded->deviceInfo.value1, INT_MIN);
    QCOMPARE(loaded->deviceInfo.value2, INT_MAX);
    QCOMPARE(loaded->deviceInfo.firmwareVersionMajor, INT_MIN);
}

// The file is written straight from the records; Qt, reading it and writing
// it again, must give the very same bytes: the members in its order, its
// layout and its escapes, also for texts that are no UTF-8.
void TestBackupFile::fileIsTheTextQtRenders()
{
    UnitBackup b = variedBackup();
    // The length 13 counts the literal's bytes and must follow any change to it. The zero byte is
    // appended as a string of its own, which makes 14.
    b.deviceInfo.text1 = std::string("Q\"B\\S\b\f\n\r\t\x01\x1f\x7f", 13) + std::string(1, '\0');
    // A lone byte, a three-byte sequence cut after two, and a four-byte character that QString
    // holds as a surrogate pair.
    b.deviceInfo.text2 = "LATIN \xE9, CUT \xE2\x99, EMOJI \xF0\x9F\x8E\xB8";
    b.deviceInfo.value1 = INT_MIN;
    b.deviceInfo.value2 = -1;
    b.preset(3, 4).name = "SOLO \"LEAD\"";
    const QByteArray text = BackupFile::toJson(b);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject keeps its keys sorted, so toJson() has to write members in key order; a new
    // member placed elsewhere fails here.
    QCOMPARE(document.toJson(QJsonDocument::Indented), text);
    QCOMPARE(document.object(), BackupFile::toDocument(b));
}

void TestBackupFile::refusedValuesAreWhatLoadingFinds_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("firstRefused"); // empty when nothing is

    // The cast to Change is needed: the stream operator takes the column's type from its argument,
    // and a bare lambda has a type of its own.
    QTest::newRow("nothing wrong") << Change([](UnitBackup &) {}) << QString();
    QTest::newRow("32-bit extremes in the device information") << Change([](UnitBackup &b) {
        b.deviceInfo = DeviceInfo("\x01", "", INT_MIN, INT_MAX, 0, 0);
    }) << QString();
    // Loads although the name changes on the way: the stray bytes become U+FFFD, which the rule
    // for names accepts.
    QTest::newRow("name that is no UTF-8")
        << Change([](UnitBackup &b) { b.banks[4].name = "\xE9T\xE9"; }) << QString();
    QTest::newRow("loop out of range")
        << Change([](UnitBackup &b) { b.preset(5, 2).loops[3] = LoopType(9); })
        << "banks[5].presets[2].loops[3]: 9 is outside 1 to 4";
    QTest::newRow("footswitch type past the last")
        << Change([](UnitBackup &b) { b.preset(0, 9).footswitchType = FootswitchType(4); })
        << "banks[0].presets[9].footswitchType: 4 is outside 0 to 3";
    QTest::newRow("control change value 200")
        << Change([](UnitBackup &b) { b.preset(7, 7).controlChanges[3].value = 200; })
        << "banks[7].presets[7].controlChanges[3].value: 200 is outside 0 to 127 or 254 or 255";
    // This preset already holds the 20 entries allowed, so one more is enough.
    QTest::newRow("21 control changes") << Change([](UnitBackup &b) {
        b.preset(7, 7).controlChanges.push_back(b.preset(7, 7).controlChanges.front());
    }) << "banks[7].presets[7].controlChanges: has 21 entries, at most 20 allowed";
    QTest::newRow("preset pedal device 11")
        << Change([](UnitBackup &b) { b.preset(2, 1).expressionPedal.midiDeviceNumber = 11; })
        << "banks[2].presets[1].expressionPedal.midiDeviceNumber: 11 is outside 1 to 10 or 255";
    QTest::newRow("bank name with a line feed")
        << Change([](UnitBackup &b) { b.banks[3].name = "A\nB"; })
        << "banks[3].name: holds the reserved byte 0x0a";
    QTest::newRow("controller name with DEL")
        << Change([](UnitBackup &b) { b.midiDevices[4].controllers[19].name = "\x7F"; })
        << "midiDevices[4].controllers[19].name: holds the reserved byte 0x7f";
    QTest::newRow("MIDI channel 0") << Change([](UnitBackup &b) { b.midiDevices[0].channel = 0; })
                                    << "midiDevices[0].channel: 0 is outside 1 to 16 or 255";
    QTest::newRow("switch output 4")
        << Change([](UnitBackup &b) { b.switchOut.outputs[5] = SwitchOutSetting(4); })
        << "switchOut.outputs[5]: 4 is outside 1 to 3";
    // The pedal is broken first, yet the bank's problem is expected first: the order is that of
    // the document, not that of the changes.
    QTest::newRow("pedal period 9, after a bank's") << Change([](UnitBackup &b) {
        b.expressionPedal.period = ExpressionPedalPeriod(9);
        b.banks[99].wahPad2PresetNumber = 10;
    }) << "banks[99].wahPad2PresetNumber: 10 is outside 0 to 9";
}

// What a backup reports as values a restore would refuse is found on the
// records themselves; it must be exactly what reading the file finds.
void TestBackupFile::refusedValuesAreWhatLoadingFinds()
{
    QFETCH(Change, change);
    QFETCH(QString, firstRefused);

    UnitBackup b = variedBackup();
    change(b);
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    QString error;
    // Filled beforehand, so a save() that leaves the list untouched fails the comparison even in
    // the rows without a problem.
    QStringList refused{"not set"};
    // Saving succeeds in these rows with bad values too: they are reported through `refused`, and
    // the file is still written.
    QVERIFY2(BackupFile::save(path, b, error, &refused), qPrintable(error));
    QStringList problems;
    const bool loads = BackupFile::load(path, problems).has_value();
    // Compares the whole lists, wording and order included, so a rule changed in one of the two
    // checks but not in the other shows here.
    QCOMPARE(refused, problems);
    QCOMPARE(loads, firstRefused.isEmpty());
    // value(0) gives an empty string for an empty list, which matches the rows that expect no
    // problem.
    QCOMPARE(refused.value(0), firstRefused);
}

// Runs the tests without a GUI application object. The include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackupFile)
#include "TestBackupFile.moc"
