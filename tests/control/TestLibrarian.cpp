// The librarian on the simulated unit: each step changes exactly what it
// should on the unit, nothing else, and undo and redo take it back and again.

#include "ControllerRig.h"
#include "SimulatorState.h"
#include "control/files/SetupFile.h"
#include "control/jobs/PresetSetting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Request = std::function<void(DeviceController *)>;
using Expect = std::function<QJsonArray(QJsonArray)>;
// Test table columns need a metatype, and these function types have none of their own.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Expect)

namespace {

// Longest wait in milliseconds, given to qWaitFor and to the rig's sync. qWaitFor returns as soon
// as its condition holds, so a generous value costs time only when something fails.
const int answerMs = 20000;

QJsonArray banksOf(const QJsonObject &state)
{
    return state["banks"].toArray();
}

QJsonObject withBanks(QJsonObject state, const QJsonArray &banks)
{
    state["banks"] = banks;
    return state;
}

// The unit's state as the librarian compares it: a preset without a pedal is
// the same whichever way it says so, and the firmware is not its business.
QJsonObject normalised(QJsonObject state)
{
    state.remove("firmware");
    return pedalNoneAs255(state);
}

// `banks` with member `key` of the presets `numbers` of bank `bank` set to `value`, or element
// `index` of that member when it is a list.
QJsonArray withPresetMember(QJsonArray banks, int bank, const QVector<int> &numbers,
                            const QString &key, int index, int value)
{
    // QJson values are copies: each level is taken out, changed and put back, preset into presets,
    // presets into record, record into banks. Leaving out one of these steps would lose the
    // change.
    QJsonObject record = banks[bank].toObject();
    QJsonArray presets = record["presets"].toArray();
    for (int number : numbers) {
        QJsonObject preset = presets[number].toObject();
        // With index -1 the member itself is set, as for footswitchType. With "loops" and index 2,
        // only the third element of the list changes.
        if (index < 0) {
            preset[key] = value;
        } else {
            QJsonArray list = preset[key].toArray();
            list[index] = value;
            preset[key] = list;
        }
        presets[number] = preset;
    }
    record["presets"] = presets;
    banks[bank] = record;
    return banks;
}

// Builds a request and runs nothing yet. The values are captured by copy, as the row's arguments
// are gone by the time the request is posted.
Request setOnPresets(int bank, QVector<int> numbers, PresetSetting setting)
{
    return [=](DeviceController *c) {
        c->setOnPresets(new int(bank), new QVector<int>(numbers), new PresetSetting(setting));
    };
}

} // namespace

// Each test function builds and connects its own rig, so a test or row does not build on the steps
// of an earlier one. Requests go through the rig's post; results are read from the recorded
// signals, the last status report, the unit's state and its journal.
class TestLibrarian : public QObject
{
    Q_OBJECT

private slots:
    void stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack_data();
    void stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack();
    void undoIsRefusedWhenTheUnitChangedBehindTheEditor();
    void aPageEditIsAStepToo();
    void midiDeviceStepsAreNamedByTheDevice();
    void requestsThatCannotBeCarriedOutEndWithAnOutcome_data();
    void requestsThatCannotBeCarriedOutEndWithAnOutcome();
    void undoTakesTheStepItNamesOrNone();
    void aValueSomePresetsCannotTakeIsRefusedBeforeAnyWrite_data();
    void aValueSomePresetsCannotTakeIsRefusedBeforeAnyWrite();
    void swapWithACopyThatMovedIsRefused();

private:
    // Runs `request` and waits for its job to end.
    static bool run(ControllerRig &rig, std::function<void(DeviceController *)> request);
    // Undoes or redoes the step the history last named for it.
    static bool undo(ControllerRig &rig);
    static bool redo(ControllerRig &rig);
};

// historyChanged carries pointers: at 0 the label of the step to undo, at 1 that of the step to
// redo, at 2 and 3 the numbers of those steps. The number is copied before the request is posted.
// At least one historyChanged has to have been recorded, as last() needs an entry.
bool TestLibrarian::undo(ControllerRig &rig)
{
    const int step = *rig.spy("historyChanged").last().at(2).value<int *>();
    return run(rig, [step](DeviceController *c) { c->undo(new int(step)); });
}

// Meaningful only after an undo, when the last historyChanged names a step to redo at 3.
bool TestLibrarian::redo(ControllerRig &rig)
{
    const int step = *rig.spy("historyChanged").last().at(3).value<int *>();
    return run(rig, [step](DeviceController *c) { c->redo(new int(step)); });
}

bool TestLibrarian::run(ControllerRig &rig, std::function<void(DeviceController *)> request)
{
    // Counted before posting: the job may end before the wait begins, and a count taken later
    // would miss it.
    const int before = rig.spy("jobFinished").count();
    rig.post(std::move(request));
    // True means that the job ended, not that it succeeded; a refused request ends with
    // jobFinished too. Callers that care compare the outcome. The sync afterwards has to succeed
    // as well.
    return QTest::qWaitFor([&] { return rig.spy("jobFinished").count() > before; }, answerMs) &&
           rig.sync(answerMs);
}

void TestLibrarian::stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack_data()
{
    QTest::addColumn<Request>("request");
    // Turns the banks before the step into the banks expected after it, so a row states just the
    // change.
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("done");

    // The pasted presets come from the factory setup, while the expectations take them from the
    // unit's own state. The paste rows hold only while the unit starts with that setup.
    const UnitBackup factory = SetupFile::factorySetup();
    QTest::newRow("paste a preset") << Request([factory](DeviceController *c) {
        // The last flag is false for the whole preset and true for its settings without the name.
        // No origin is passed here, so the status line cannot name one.
        c->pastePreset(new int(4), new int(7), new PresetData(factory.preset(0, 2)),
                       new bool(false));
    }) << Expect([](QJsonArray banks) {
        QJsonObject bank = banks[4].toObject();
        QJsonArray presets = bank["presets"].toArray();
        presets[7] = banks[0].toObject()["presets"].toArray()[2];
        bank["presets"] = presets;
        banks[4] = bank;
        return banks;
    }) << "PASTE PRESET TO BANK 4 PRESET 7"
                                    << "PASTED PRESET TO BANK 4 PRESET 7";
    QTest::newRow("paste a preset copied from the same bank")
        << Request([factory](DeviceController *c) {
               // The two numbers at the end are the origin, bank 4 preset 1. As the bank is also
               // the target, the status line names the preset alone.
               c->pastePreset(new int(4), new int(7), new PresetData(factory.preset(4, 1)),
                              new bool(false), new int(4), new int(1));
           })
        << Expect([](QJsonArray banks) {
               QJsonObject bank = banks[4].toObject();
               QJsonArray presets = bank["presets"].toArray();
               presets[7] = presets[1];
               bank["presets"] = presets;
               banks[4] = bank;
               return banks;
           })
        << "PASTE PRESET TO BANK 4 PRESET 7"
        << "PASTED PRESET 1 TO BANK 4 PRESET 7";
    QTest::newRow("paste the settings only")
        << Request([factory](DeviceController *c) {
               c->pastePreset(new int(4), new int(7), new PresetData(factory.preset(0, 2)),
                              new bool(true), new int(0), new int(2));
           })
        << Expect([](QJsonArray banks) {
               QJsonObject bank = banks[4].toObject();
               QJsonArray presets = bank["presets"].toArray();
               QJsonObject pasted = banks[0].toObject()["presets"].toArray()[2].toObject();
               // The target keeps its own name; it has to be taken over before presets[7] is
               // overwritten.
               pasted["name"] = presets[7].toObject()["name"];
               presets[7] = pasted;
               bank["presets"] = presets;
               banks[4] = bank;
               return banks;
           })
        << "PASTE SETTINGS TO BANK 4 PRESET 7"
        << "PASTED THE SETTINGS OF BANK 0 PRESET 2 TO BANK 4 PRESET 7";
    QTest::newRow("swap two banks")
        << Request([](DeviceController *c) { c->swapBanks(new int(2), new int(9)); })
        << Expect([](QJsonArray banks) {
               // A QJsonValue, not auto: indexing a non-const array gives a reference into it,
               // which would show bank 9's record after the next line.
               const QJsonValue two = banks[2];
               banks[2] = banks[9];
               banks[9] = two;
               return banks;
           })
        << "SWAP BANKS 2 AND 9"
        << "SWAPPED BANKS 2 AND 9";
    QTest::newRow("move a bank down across others")
        << Request([](DeviceController *c) { c->moveBank(new int(1), new int(4)); })
        << Expect([](QJsonArray banks) {
               // Banks 2, 3 and 4 move to 1, 2 and 3. Once bank 1 is removed, inserting at 4 puts
               // it exactly at its final number.
               const QJsonValue moved = banks[1];
               banks.removeAt(1);
               banks.insert(4, moved);
               return banks;
           })
        << "MOVE BANK 1 TO 4"
        << "MOVED BANK 1 TO 4";
    QTest::newRow("move a bank up across others")
        << Request([](DeviceController *c) { c->moveBank(new int(6), new int(3)); })
        << Expect([](QJsonArray banks) {
               const QJsonValue moved = banks[6];
               banks.removeAt(6);
               banks.insert(3, moved);
               return banks;
           })
        << "MOVE BANK 6 TO 3"
        << "MOVED BANK 6 TO 3";

    // Bank 2 holds a plain preset at 0 and 4, the loop modifier at 2, the switch modifier at 1.
    using Kind = PresetSetting::Kind;
    // The presets are given as 4, 0, 2, so the row also shows that their order does not matter.
    // Loop index 2 is LOOP 3 in the text: loops, switches and program changes count from 1 there,
    // banks and presets from 0.
    QTest::newRow("one loop on three presets")
        << setOnPresets(2, {4, 0, 2}, {Kind::Loop, 2, LOOP_OFF}) << Expect([](QJsonArray banks) {
               return withPresetMember(banks, 2, {0, 2, 4}, "loops", 2, LOOP_OFF);
           })
        << "SET LOOP 3 TO OFF IN 3 PRESETS OF BANK 2"
        << "SET LOOP 3 TO OFF IN 3 PRESETS OF BANK 2";
    QTest::newRow("a switch state only the switch modifier takes")
        << setOnPresets(2, {1}, {Kind::Switch, 4, SWITCH_INACTIVE}) << Expect([](QJsonArray banks) {
               return withPresetMember(banks, 2, {1}, "switches", 4, SWITCH_INACTIVE);
           })
        << "SET SWITCH 5 TO INACTIVE IN PRESET 1 OF BANK 2"
        << "SET SWITCH 5 TO INACTIVE IN PRESET 1 OF BANK 2";
    // The function is a single member, not a list, so index 0 does not appear in the text and the
    // expectation passes -1.
    QTest::newRow("the footswitch function of two presets")
        << setOnPresets(5, {3, 8}, {Kind::FootswitchFunction, 0, FOOTSWITCH_LOOP_MODIFIER})
        << Expect([](QJsonArray banks) {
               return withPresetMember(banks, 5, {3, 8}, "footswitchType", -1,
                                       FOOTSWITCH_LOOP_MODIFIER);
           })
        << "SET FOOTSWITCH FUNCTION TO L - LOOP MODIFIER IN 2 PRESETS OF BANK 5"
        << "SET FOOTSWITCH FUNCTION TO L - LOOP MODIFIER IN 2 PRESETS OF BANK 5";
    QTest::newRow("a program change on every preset of a bank")
        << setOnPresets(7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {Kind::ProgramChange, 3, 12})
        << Expect([](QJsonArray banks) {
               return withPresetMember(banks, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                       "programChangeNumbers", 3, 12);
           })
        << "SET MIDI 4 PROGRAM CHANGE TO 12 IN 10 PRESETS OF BANK 7"
        << "SET MIDI 4 PROGRAM CHANGE TO 12 IN 10 PRESETS OF BANK 7";
}

void TestLibrarian::stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack()
{
    QFETCH(Request, request);
    QFETCH(Expect, expect);
    QFETCH(QString, label);
    QFETCH(QString, done);

    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    const QJsonObject before = normalised(rig.unit().readState());
    // The expectation covers the whole state, with the banks replaced, so a change outside the
    // intended place fails the comparison as well. It is worked out before the step runs.
    const QJsonObject after = withBanks(before, expect(banksOf(before)));

    QVERIFY(run(rig, request));
    QCOMPARE(*rig.spy("historyChanged").last().at(0).value<QString *>(), label);
    QCOMPARE(normalised(rig.unit().readState()), after);
    QCOMPARE(rig.lastReport().text, done);
    QCOMPARE(int(rig.lastReport().kind), int(StatusReport::Done));

    QVERIFY(undo(rig));
    QCOMPARE(normalised(rig.unit().readState()), before);
    // After the undo the label has moved to the redo side, at 1.
    QCOMPARE(*rig.spy("historyChanged").last().at(1).value<QString *>(), label);
    QCOMPARE(rig.lastReport().text, "UNDONE: " + label);
    QCOMPARE(int(rig.lastReport().kind), int(StatusReport::Undone));

    QVERIFY(redo(rig));
    QCOMPARE(normalised(rig.unit().readState()), after);
    QCOMPARE(rig.lastReport().text, "REDONE: " + label);
    QCOMPARE(int(rig.lastReport().kind), int(StatusReport::Redone));
    QCOMPARE(rig.spy("error").count(), 0);
}

void TestLibrarian::undoIsRefusedWhenTheUnitChangedBehindTheEditor()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    QVERIFY(run(rig, [](DeviceController *c) { c->swapBanks(new int(2), new int(9)); }));
    // Someone renames bank 2 on the unit's own panel while the editor sits idle; no other
    // program can, as the editor holds the port.
    QVERIFY(rig.unit().changeOnPanel("banks/2/name", "SOMEONE ELSE"));
    // Taken as it is, without normalising, because a refused undo must not write even an
    // equivalent value.
    const QJsonObject changedBehind = rig.unit().readState();
    QVERIFY(undo(rig));
    // jobFinished carries the outcome text at 0 and whether it succeeded at 1.
    const QString outcome = *rig.spy("jobFinished").last().at(0).value<QString *>();
    // The outcome names the value that differs, so its start and that entry are checked; the
    // status line below gives a count instead, here 1 value.
    QVERIFY2(outcome.startsWith("UNDO SWAP BANKS 2 AND 9 REFUSED: THE UNIT NO LONGER HOLDS") &&
                 outcome.contains("banks[2].name: unit has \"SOMEONE ELSE\""),
             qPrintable(outcome));
    QCOMPARE(rig.unit().readState(), changedBehind);
    QCOMPARE(rig.lastReport().text,
             QString("UNDO SWAP BANKS 2 AND 9 REFUSED: THE UNIT WAS CHANGED SINCE, IN 1 VALUE; "
                     "NOTHING WAS WRITTEN"));
    QCOMPARE(int(rig.lastReport().kind), int(StatusReport::Refused));
    // The step stays, to be tried again once the unit holds what it left.
    QCOMPARE(*rig.spy("historyChanged").last().at(0).value<QString *>(),
             QString("SWAP BANKS 2 AND 9"));
}

void TestLibrarian::aPageEditIsAStepToo()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    // Reads bank 3 before it is edited; its old name, AMBIENT 1, then appears in the status line
    // and comes back with the undo.
    rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(3)); });
    QVERIFY(rig.sync(answerMs));
    const QJsonObject before = rig.unit().readState();
    // A page edit is posted and followed by sync, not sent through run, which waits for a
    // jobFinished.
    rig.post([](DeviceController *c) { c->changeBankName(new QString("SET ONE"), new int(3)); });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(*rig.spy("historyChanged").last().at(0).value<QString *>(), QString("RENAME BANK 3"));
    QCOMPARE(rig.lastReport().text,
             QString::fromUtf8("RENAME BANK 3: NAME \"AMBIENT 1\" \u2192 \"SET ONE\""));
    // Journal length before the undo; mid(mark) then leaves just the exchanges that came after
    // this point.
    const int mark = rig.unit().journal().size();
    QVERIFY(undo(rig));
    QCOMPARE(rig.unit().readState(), before);
    // The bank's snapshot, the one write and its read-back.
    QCOMPARE(rig.unit().journal().mid(mark),
             QStringList({"RBB A3 -> 0", "WBB A3 -> 0", "RBB A3 -> 0"}));
    QCOMPARE(rig.model()->bankCopy(3)->name, std::string("AMBIENT 1"));
}

// The history and the status line name a MIDI device by its name before the change, and its
// values as the page shows them.
void TestLibrarian::midiDeviceStepsAreNamedByTheDevice()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    rig.post([](DeviceController *c) { c->getMidiDevicesData(); });
    // Channel 255 is shown as INACTIVE. The other number, 4, is the device.
    rig.post([](DeviceController *c) { c->changeMidiDeviceChannel(new int(255), new int(4)); });
    QVERIFY(rig.sync(answerMs));
    // Reads the last recorded signal at each call, so it has to be called after the sync.
    const auto undoLabel = [&] {
        return *rig.spy("historyChanged").last().at(0).value<QString *>();
    };
    QCOMPARE(undoLabel(), QString("MIDI DEVICE 4 (MODULATION)"));
    QCOMPARE(rig.lastReport().text,
             QString::fromUtf8("MIDI DEVICE 4 (MODULATION): CHANNEL 4 \u2192 INACTIVE"));

    // The label keeps the old name MODULATION, while the step after it is labelled with the new
    // one, AMP.
    rig.post([](DeviceController *c) { c->changeMidiDeviceName(new QString("AMP"), new int(4)); });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(undoLabel(), QString("RENAME MIDI DEVICE 4 (MODULATION)"));
    rig.post([](DeviceController *c) {
        c->changeTapTempo(new MidiDeviceTapTempo(TAP_TEMPO_NOTE), new int(4));
    });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(undoLabel(), QString("MIDI DEVICE 4 (AMP)"));
    QVERIFY2(rig.lastReport().text.endsWith(QString::fromUtf8("\u2192 TAP TEMPO NOTE")),
             qPrintable(rig.lastReport().text));
    QVERIFY(undo(rig));
    QCOMPARE(rig.lastReport().text, QString("UNDONE: MIDI DEVICE 4 (AMP)"));
    QCOMPARE(rig.spy("error").count(), 0);
}

void TestLibrarian::requestsThatCannotBeCarriedOutEndWithAnOutcome_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("outcome");
    const UnitBackup factory = SetupFile::factorySetup();
    QTest::newRow("paste to a bank outside the unit")
        << Request([factory](DeviceController *c) {
               c->pastePreset(new int(120), new int(3), new PresetData(factory.preset(0, 0)),
                              new bool(false));
           })
        << "PASTE PRESET TO BANK 120 PRESET 3 REFUSED: BANK 120 IS NOT A BANK OF THE UNIT (0 TO "
           "99)";
    QTest::newRow("swap with a preset outside a bank")
        << Request([](DeviceController *c) {
               c->swapPresets(new int(1), new int(2), new int(1), new int(-1));
           })
        << "SWAP BANK 1 PRESET 2 WITH BANK 1 PRESET -1 REFUSED: PRESET -1 IS NOT A PRESET OF A "
           "BANK (0 TO 9)";
    QTest::newRow("paste a bank of nine presets") << Request([factory](DeviceController *c) {
        c->pasteBank(new int(4), new BankData(factory.bank(0)), new QVector<PresetData>(9));
    }) << "PASTE BANK 4 REFUSED: A BANK HOLDS TEN PRESETS";
    QTest::newRow("move a bank onto itself")
        << Request([](DeviceController *c) { c->moveBank(new int(5), new int(5)); })
        << "MOVE BANK 5 TO 5 REFUSED: THE BANK IS THERE ALREADY";
    // 100 is one past the last bank, 99.
    QTest::newRow("move a bank past the last")
        << Request([](DeviceController *c) { c->moveBank(new int(5), new int(100)); })
        << "MOVE BANK 5 TO 100 REFUSED: BANK 100 IS NOT A BANK OF THE UNIT (0 TO 99)";
    // Preset 3 would be valid, yet 12 makes the whole request fail; the text still counts both.
    QTest::newRow("a value on a preset outside a bank")
        << setOnPresets(1, {3, 12}, {PresetSetting::Kind::Loop, 0, LOOP_ON})
        << "SET LOOP 1 TO ON IN 2 PRESETS OF BANK 1 REFUSED: PRESET 12 IS NOT A PRESET OF A BANK "
           "(0 TO 9)";
    QTest::newRow("a value on no preset")
        << setOnPresets(1, {}, {PresetSetting::Kind::Loop, 0, LOOP_ON})
        << "SET LOOP 1 TO ON IN 0 PRESETS OF BANK 1 REFUSED: NO PRESET WAS CHOSEN";
    // Program change 0 is refused, while 12 is taken in the step table above.
    QTest::newRow("a value the setting does not have")
        << setOnPresets(1, {3}, {PresetSetting::Kind::ProgramChange, 0, 0})
        << "SET MIDI 1 PROGRAM CHANGE TO 0 IN PRESET 3 OF BANK 1 REFUSED: MIDI 1 PROGRAM CHANGE "
           "HAS NO VALUE 0";
    QTest::newRow("undo with nothing to undo")
        << Request([](DeviceController *c) { c->undo(new int(1)); })
        << "UNDO REFUSED: THERE IS NOTHING TO UNDO";
}

// Each refusal has to end its job, or run would wait until it times out. Outcome, success flag,
// report and unit state are then compared: nothing may have changed.
void TestLibrarian::requestsThatCannotBeCarriedOutEndWithAnOutcome()
{
    QFETCH(Request, request);
    QFETCH(QString, outcome);
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    const QJsonObject before = rig.unit().readState();
    QVERIFY(run(rig, request));
    QCOMPARE(*rig.spy("jobFinished").last().at(0).value<QString *>(), outcome);
    QCOMPARE(*rig.spy("jobFinished").last().at(1).value<bool *>(), false);
    QCOMPARE(rig.lastReport().text, outcome);
    QCOMPARE(int(rig.lastReport().kind), int(StatusReport::Refused));
    QCOMPARE(rig.unit().readState(), before);
}

void TestLibrarian::undoTakesTheStepItNamesOrNone()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    QVERIFY(run(rig, [](DeviceController *c) { c->swapBanks(new int(2), new int(9)); }));
    // The number of the swap as a menu would have seen it, kept while a newer step arrives.
    const int swap = *rig.spy("historyChanged").last().at(2).value<int *>();
    // A page edit that reaches the controller between the menu and the request.
    rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(3)); });
    rig.post([](DeviceController *c) { c->changeBankName(new QString("SET ONE"), new int(3)); });
    QVERIFY(rig.sync(answerMs));
    const QJsonObject edited = rig.unit().readState();
    // Step `swap` is still in the history, but the rename now lies above it. Undoing by number
    // must neither skip the rename nor take it back in place of the swap.
    QVERIFY(run(rig, [swap](DeviceController *c) { c->undo(new int(swap)); }));
    QCOMPARE(*rig.spy("jobFinished").last().at(0).value<QString *>(),
             QString("UNDO REFUSED: THE NEXT STEP TO UNDO IS NOW \"RENAME BANK 3\", NOT THE ONE "
                     "ASKED FOR; NOTHING WAS CHANGED"));
    QCOMPARE(rig.unit().readState(), edited);
}

// TOGGLE only on loop modifier presets: bank 2 holds a plain preset at 0, the switch modifier
// at 1 and the loop modifier at 2. The pages' model tells before anything goes to the unit; a
// preset the model has not read yet is judged by what the unit holds, read but not written.
void TestLibrarian::aValueSomePresetsCannotTakeIsRefusedBeforeAnyWrite_data()
{
    QTest::addColumn<bool>("modelHoldsTheBank");
    QTest::addColumn<QStringList>("exchanges");
    QTest::newRow("the model holds the presets") << true << QStringList();
    // One read for each of presets 0, 1 and 2, and no write.
    QTest::newRow("the model does not hold them")
        << false << QStringList{"RBP A2 B0 -> 0", "RBP A2 B1 -> 0", "RBP A2 B2 -> 0"};
}

void TestLibrarian::aValueSomePresetsCannotTakeIsRefusedBeforeAnyWrite()
{
    QFETCH(bool, modelHoldsTheBank);
    QFETCH(QStringList, exchanges);
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    if (modelHoldsTheBank) {
        // With bank 2 in the model, the presets can be judged without asking the unit.
        rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(2)); });
        QVERIFY(rig.sync(answerMs));
    }
    const QJsonObject before = rig.unit().readState();
    const int mark = rig.unit().journal().size();
    // A refused value must not touch the history either, so the count of historyChanged has to
    // stay the same.
    const int steps = rig.spy("historyChanged").count();
    // Preset 2 could take TOGGLE, but one unsuitable preset is enough to refuse the request. The
    // outcome lists just the unsuitable ones, 0 and 1.
    QVERIFY(run(rig, setOnPresets(2, {0, 1, 2}, {PresetSetting::Kind::Loop, 2, LOOP_TOGGLE})));
    QCOMPARE(*rig.spy("jobFinished").last().at(0).value<QString *>(),
             QString("SET LOOP 3 TO TOGGLE IN 3 PRESETS OF BANK 2 REFUSED: LOOP 3 CAN BE TOGGLE "
                     "ONLY ON L - LOOP MODIFIER PRESETS; PRESET 0 IS P - PRESET, PRESET 1 IS S - "
                     "SWITCH MODIFIER"));
    QCOMPARE(rig.unit().journal().mid(mark), exchanges);
    QCOMPARE(rig.unit().readState(), before);
    QCOMPARE(rig.spy("historyChanged").count(), steps);
}

void TestLibrarian::swapWithACopyThatMovedIsRefused()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(0)); });
    QVERIFY(rig.sync(answerMs));
    // A copy of the value, independent of what the swaps below do to the model. It stands for what
    // a user copied from bank 0 preset 1.
    const PresetData copied = *rig.model()->presetCopy(0, 1);
    // The copy went to preset 3 with a swap, which was then undone: preset 3 holds its own again.
    QVERIFY(run(rig, [copied](DeviceController *c) {
        // The last argument is what the second place, here bank 0 preset 1, is expected to hold.
        // It does, so the swap goes ahead.
        c->swapPresets(new int(0), new int(3), new int(0), new int(1), new PresetData(copied));
    }));
    QVERIFY(undo(rig));
    const QJsonObject before = rig.unit().readState();
    // The undo put the copy back at preset 1, so naming preset 3 as its place is out of date and
    // must be refused.
    QVERIFY(run(rig, [copied](DeviceController *c) {
        c->swapPresets(new int(0), new int(5), new int(0), new int(3), new PresetData(copied));
    }));
    QCOMPARE(*rig.spy("jobFinished").last().at(0).value<QString *>(),
             QString("SWAP BANK 0 PRESET 5 WITH BANK 0 PRESET 3 REFUSED: BANK 0 PRESET 3 NO LONGER "
                     "HOLDS THE COPIED PRESET; NOTHING WAS CHANGED. COPY IT AGAIN."));
    QCOMPARE(rig.unit().readState(), before);
    // Where the copy is, the swap goes through.
    QVERIFY(run(rig, [copied](DeviceController *c) {
        c->swapPresets(new int(0), new int(5), new int(0), new int(1), new PresetData(copied));
    }));
    QCOMPARE(*rig.spy("jobFinished").last().at(1).value<bool *>(), true);
}

// Runs with a QCoreApplication: qWaitFor needs an event loop, but no display is needed.
QTEST_GUILESS_MAIN(TestLibrarian)
#include "TestLibrarian.moc"
