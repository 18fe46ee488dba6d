// The librarian on the simulated unit: each step changes exactly what it
// should on the unit, nothing else, and undo and redo take it back and again.

#include "ControllerRig.h"
#include "SimulatorState.h"
#include "control/SetupFile.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Request = std::function<void(DeviceController *)>;
using Expect = std::function<QJsonArray(QJsonArray)>;
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Expect)

namespace {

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

} // namespace

class TestLibrarian : public QObject
{
    Q_OBJECT

private slots:
    void stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack_data();
    void stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack();
    void undoIsRefusedWhenTheUnitChangedBehindTheEditor();
    void aPageEditIsAStepToo();
    void requestsThatCannotBeCarriedOutEndWithAnOutcome_data();
    void requestsThatCannotBeCarriedOutEndWithAnOutcome();
    void undoTakesTheStepItNamesOrNone();
    void swapWithACopyThatMovedIsRefused();

private:
    // Runs `request` and waits for its job to end.
    static bool run(ControllerRig &rig, std::function<void(DeviceController *)> request);
    // Undoes or redoes the step the history last named for it.
    static bool undo(ControllerRig &rig);
    static bool redo(ControllerRig &rig);
};

bool TestLibrarian::undo(ControllerRig &rig)
{
    const int step = *rig.spy("historyChanged").last().at(2).value<int *>();
    return run(rig, [step](DeviceController *c) { c->undo(new int(step)); });
}

bool TestLibrarian::redo(ControllerRig &rig)
{
    const int step = *rig.spy("historyChanged").last().at(3).value<int *>();
    return run(rig, [step](DeviceController *c) { c->redo(new int(step)); });
}

bool TestLibrarian::run(ControllerRig &rig, std::function<void(DeviceController *)> request)
{
    const int before = rig.spy("jobFinished").count();
    rig.post(std::move(request));
    return QTest::qWaitFor([&] { return rig.spy("jobFinished").count() > before; }, answerMs) &&
           rig.sync(answerMs);
}

void TestLibrarian::stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QString>("label");

    const UnitBackup factory = SetupFile::factorySetup();
    QTest::newRow("paste a preset") << Request([factory](DeviceController *c) {
        c->pastePreset(new int(4), new int(7), new PresetData(factory.preset(0, 2)),
                       new bool(false));
    }) << Expect([](QJsonArray banks) {
        QJsonObject bank = banks[4].toObject();
        QJsonArray presets = bank["presets"].toArray();
        presets[7] = banks[0].toObject()["presets"].toArray()[2];
        bank["presets"] = presets;
        banks[4] = bank;
        return banks;
    }) << "PASTE PRESET TO BANK 4 PRESET 7";
    QTest::newRow("paste the settings only") << Request([factory](DeviceController *c) {
        c->pastePreset(new int(4), new int(7), new PresetData(factory.preset(0, 2)),
                       new bool(true));
    }) << Expect([](QJsonArray banks) {
        QJsonObject bank = banks[4].toObject();
        QJsonArray presets = bank["presets"].toArray();
        QJsonObject pasted = banks[0].toObject()["presets"].toArray()[2].toObject();
        pasted["name"] = presets[7].toObject()["name"];
        presets[7] = pasted;
        bank["presets"] = presets;
        banks[4] = bank;
        return banks;
    }) << "PASTE SETTINGS TO BANK 4 PRESET 7";
    QTest::newRow("swap two banks") << Request([](DeviceController *c) {
        c->swapBanks(new int(2), new int(9));
    }) << Expect([](QJsonArray banks) {
        const QJsonValue two = banks[2];
        banks[2] = banks[9];
        banks[9] = two;
        return banks;
    }) << "SWAP BANKS 2 AND 9";
    QTest::newRow("move a bank down across others") << Request([](DeviceController *c) {
        c->moveBank(new int(1), new int(4));
    }) << Expect([](QJsonArray banks) {
        const QJsonValue moved = banks[1];
        banks.removeAt(1);
        banks.insert(4, moved);
        return banks;
    }) << "MOVE BANK 1 TO 4";
    QTest::newRow("move a bank up across others") << Request([](DeviceController *c) {
        c->moveBank(new int(6), new int(3));
    }) << Expect([](QJsonArray banks) {
        const QJsonValue moved = banks[6];
        banks.removeAt(6);
        banks.insert(3, moved);
        return banks;
    }) << "MOVE BANK 6 TO 3";
}

void TestLibrarian::stepsChangeOnlyWhatTheyShouldAndUndoRedoTakeThemBack()
{
    QFETCH(Request, request);
    QFETCH(Expect, expect);
    QFETCH(QString, label);

    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    const QJsonObject before = normalised(rig.unit().readState());
    const QJsonObject after = withBanks(before, expect(banksOf(before)));

    QVERIFY(run(rig, request));
    QCOMPARE(*rig.spy("historyChanged").last().at(0).value<QString *>(), label);
    QCOMPARE(normalised(rig.unit().readState()), after);

    QVERIFY(undo(rig));
    QCOMPARE(normalised(rig.unit().readState()), before);
    QCOMPARE(*rig.spy("historyChanged").last().at(1).value<QString *>(), label);

    QVERIFY(redo(rig));
    QCOMPARE(normalised(rig.unit().readState()), after);
    QCOMPARE(rig.spy("error").count(), 0);
}

void TestLibrarian::undoIsRefusedWhenTheUnitChangedBehindTheEditor()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    QVERIFY(run(rig, [](DeviceController *c) { c->swapBanks(new int(2), new int(9)); }));
    // Another program renames bank 2 while the editor sits idle.
    {
        KELTRA other(std::make_shared<Connection>(rig.unit().portPath(), 2000));
        other.changeBankName("SOMEONE ELSE", 2);
    }
    const QJsonObject changedBehind = rig.unit().readState();
    QVERIFY(undo(rig));
    const QString outcome = *rig.spy("jobFinished").last().at(0).value<QString *>();
    QVERIFY2(outcome.startsWith("UNDO SWAP BANKS 2 AND 9 REFUSED: THE UNIT NO LONGER HOLDS") &&
                 outcome.contains("banks[2].name: unit has \"SOMEONE ELSE\""),
             qPrintable(outcome));
    QCOMPARE(rig.unit().readState(), changedBehind);
    // The step stays, to be tried again once the unit holds what it left.
    QCOMPARE(*rig.spy("historyChanged").last().at(0).value<QString *>(),
             QString("SWAP BANKS 2 AND 9"));
}

void TestLibrarian::aPageEditIsAStepToo()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(3)); });
    QVERIFY(rig.sync(answerMs));
    const QJsonObject before = rig.unit().readState();
    rig.post([](DeviceController *c) { c->changeBankName(new QString("SET ONE"), new int(3)); });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(*rig.spy("historyChanged").last().at(0).value<QString *>(), QString("RENAME BANK 3"));
    const int mark = rig.unit().journal().size();
    QVERIFY(undo(rig));
    QCOMPARE(rig.unit().readState(), before);
    // The bank's snapshot, the one write and its read-back.
    QCOMPARE(rig.unit().journal().mid(mark),
             QStringList({"RBB A3 -> 0", "WBB A3 -> 0", "RBB A3 -> 0"}));
    QCOMPARE(rig.model()->bankCopy(3)->name, std::string("AMBIENT 1"));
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
    QTest::newRow("move a bank past the last")
        << Request([](DeviceController *c) { c->moveBank(new int(5), new int(100)); })
        << "MOVE BANK 5 TO 100 REFUSED: BANK 100 IS NOT A BANK OF THE UNIT (0 TO 99)";
    QTest::newRow("undo with nothing to undo")
        << Request([](DeviceController *c) { c->undo(new int(1)); })
        << "UNDO REFUSED: THERE IS NOTHING TO UNDO";
}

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
    QCOMPARE(rig.unit().readState(), before);
}

void TestLibrarian::undoTakesTheStepItNamesOrNone()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    QVERIFY(run(rig, [](DeviceController *c) { c->swapBanks(new int(2), new int(9)); }));
    const int swap = *rig.spy("historyChanged").last().at(2).value<int *>();
    // A page edit that reaches the controller between the menu and the request.
    rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(3)); });
    rig.post([](DeviceController *c) { c->changeBankName(new QString("SET ONE"), new int(3)); });
    QVERIFY(rig.sync(answerMs));
    const QJsonObject edited = rig.unit().readState();
    QVERIFY(run(rig, [swap](DeviceController *c) { c->undo(new int(swap)); }));
    QCOMPARE(*rig.spy("jobFinished").last().at(0).value<QString *>(),
             QString("UNDO REFUSED: THE NEXT STEP TO UNDO IS NOW \"RENAME BANK 3\", NOT THE ONE "
                     "ASKED FOR; NOTHING WAS CHANGED"));
    QCOMPARE(rig.unit().readState(), edited);
}

void TestLibrarian::swapWithACopyThatMovedIsRefused()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    rig.post([](DeviceController *c) { c->getBankAndPresetData(new int(0)); });
    QVERIFY(rig.sync(answerMs));
    const PresetData copied = *rig.model()->presetCopy(0, 1);
    // The copy went to preset 3 with a swap, which was then undone: preset 3 holds its own again.
    QVERIFY(run(rig, [copied](DeviceController *c) {
        c->swapPresets(new int(0), new int(3), new int(0), new int(1), new PresetData(copied));
    }));
    QVERIFY(undo(rig));
    const QJsonObject before = rig.unit().readState();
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

QTEST_GUILESS_MAIN(TestLibrarian)
#include "TestLibrarian.moc"
