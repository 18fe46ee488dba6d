/*
 * Checks the page that gives each of two wah pads an action and a preset number within a bank.
 * Most tests fill bank 4 of an in-memory model, show that bank, deliver the reply by a direct slot
 * call and then change a box. Each pad has its own pair of signals, so the tests also watch that a
 * choice on one pad does not come out on the other. Without a connected model that holds the bank,
 * a choice has to be put back and nothing emitted.
 */
#include "TabTestSupport.h"
#include "ui/tabs/TabWahPads.h"

#include <QScopeGuard>
#include <QTest>

using namespace TabTest;

namespace {

// Pad n has its boxes in row n, the action in column 3 and the preset list in column 4; the bank
// field is in row 2, column 0.
struct WahPadsPage
{
    WahPadsPage()
        : table(1, 5)
        , page(&table)
    {
    }

    // Pad 1 or 2.
    QComboBox *action(int pad) { return cell<QComboBox>(table, pad, 3); }
    QComboBox *presetList(int pad) { return cell<QComboBox>(table, pad, 4); }

    void showBank(int bank)
    {
        QLineEdit *field = cell<QLineEdit>(table, 2, 0);
        field->setText(QString::number(bank));
        emit field->editingFinished();
    }

    void answer(int bank)
    {
        int number = bank;
        page.gotBankAndPresetData(&number);
    }

    QStringList items(int pad)
    {
        QStringList texts;
        for (int i = 0; i < presetList(pad)->count(); ++i)
            texts.append(presetList(pad)->itemText(i));
        return texts;
    }

    // Has to come before page, which is built on its address and must be destroyed first.
    QTableWidget table;
    TabWahPads page;
};

// Bank 4: pad 1 turns a loop on for preset 7, pad 2 adds preset 2; preset 5 was never read.
void fillBankFour(DataFromDevice &model)
{
    putBank(model, 4, BankData("FOUR", WAH_PAD_TURN_LOOP_ON, 7, WAH_PAD_ADD, 2));
    for (int p = 0; p < 10; ++p) {
        // The gap at 5 lets the tests see how a preset without data is listed and whether it can
        // still be chosen.
        if (p != 5)
            putPreset(model, 4, p, preset(FOOTSWITCH_PRESET, "NAME " + std::to_string(p)));
    }
}

} // namespace

class TestTabWahPads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerPointerTypes(); }
    void startsEmpty();
    void answerListsPresetsAndShowsSettings();
    void actionChoice_data();
    void actionChoice();
    void presetChoice_data();
    void presetChoice();
    void withoutModelActionReturnsToAdd();
    void choiceTheUnitCannotTakeIsUndone();
};

void TestTabWahPads::startsEmpty()
{
    WahPadsPage fixture;
    for (int pad : {1, 2}) {
        QCOMPARE(fixture.action(pad)->currentIndex(), -1);
        QVERIFY(!fixture.action(pad)->isEnabled());
        QVERIFY(!fixture.presetList(pad)->isEnabled());
        // The three actions are fixed and there from the start, while the preset lists stay empty
        // until a bank is answered.
        QCOMPARE(fixture.action(pad)->count(), 3);
        QCOMPARE(fixture.presetList(pad)->count(), 0);
        QCOMPARE(shownColor(fixture.action(pad)), QString("#000000"));
        QCOMPARE(shownColor(fixture.presetList(pad)), QString("#000000"));
    }
    QCOMPARE(fixture.action(1)->itemText(1), QString("TURN LOOP ON"));
    QCOMPARE(fixture.action(1)->itemText(2), QString("CHANGE TO PRESET"));
}

void TestTabWahPads::answerListsPresetsAndShowsSettings()
{
    DataFromDevice model;
    fillBankFour(model);
    WahPadsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy requests(&fixture.page, &TabWahPads::getBankAndPresetData);
    fixture.showBank(4);
    QCOMPARE(takeRequests(requests), QVector<int>{4});
    QSignalSpy actions1(&fixture.page, &TabWahPads::changePresetWahPad1);
    QSignalSpy actions2(&fixture.page, &TabWahPads::changePresetWahPad2);
    QSignalSpy numbers1(&fixture.page, &TabWahPads::changePresetNumberWahPad1);
    QSignalSpy numbers2(&fixture.page, &TabWahPads::changePresetNumberWahPad2);

    fixture.answer(4);

    const QStringList expected = {"0: NAME 0", "1: NAME 1", "2: NAME 2", "3: NAME 3", "4: NAME 4",
                                  "5: ",       "6: NAME 6", "7: NAME 7", "8: NAME 8", "9: NAME 9"};
    QCOMPARE(fixture.items(1), expected);
    QCOMPARE(fixture.items(2), expected);
    // The list index is the preset number itself, so the model's 7 and 2 are expected unchanged.
    QCOMPARE(fixture.presetList(1)->currentIndex(), 7);
    QCOMPARE(fixture.presetList(2)->currentIndex(), 2);
    QCOMPARE(fixture.action(1)->currentText(), QString("TURN LOOP ON"));
    QCOMPARE(fixture.action(2)->currentText(), QString("ADD"));
    QCOMPARE(cell<QLineEdit>(fixture.table, 1, 1)->text(), QString("FOUR"));
    // Showing the stored settings moves all four boxes, yet none of that may go out as a write.
    QCOMPARE(actions1.count() + actions2.count() + numbers1.count() + numbers2.count(), 0);

    // A second answer rebuilds the lists instead of adding to them.
    model.presets[4][5] = new PresetData(preset(FOOTSWITCH_PRESET, "LATE"));
    fixture.answer(4);
    // Appending to the old list would give 20 entries here.
    QCOMPARE(fixture.presetList(1)->count(), 10);
    QCOMPARE(fixture.presetList(2)->itemText(5), QString("5: LATE"));
    QCOMPARE(fixture.presetList(1)->currentIndex(), 7);
}

// A row is not sent when its choice equals what fillBankFour() stored: TURN LOOP ON (index 1) for
// pad 1, ADD (index 0) for pad 2.
void TestTabWahPads::actionChoice_data()
{
    QTest::addColumn<int>("pad");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("sent");
    QTest::newRow("pad 2 CHANGE TO PRESET") << 2 << 2 << true;
    QTest::newRow("pad 1 ADD") << 1 << 0 << true;
    QTest::newRow("pad 1 CHANGE TO PRESET") << 1 << 2 << true;
    QTest::newRow("pad 1 back to TURN LOOP ON") << 1 << 1 << false;
    QTest::newRow("pad 2 back to ADD") << 2 << 0 << false;
}

void TestTabWahPads::actionChoice()
{
    QFETCH(int, pad);
    QFETCH(int, chosen);
    QFETCH(bool, sent);
    DataFromDevice model;
    fillBankFour(model);
    WahPadsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy requests(&fixture.page, &TabWahPads::getBankAndPresetData);
    fixture.showBank(4);
    takeRequests(requests);
    fixture.answer(4);
    QSignalSpy actions1(&fixture.page, &TabWahPads::changePresetWahPad1);
    QSignalSpy actions2(&fixture.page, &TabWahPads::changePresetWahPad2);
    QSignalSpy &mine = pad == 1 ? actions1 : actions2;
    QSignalSpy &other = pad == 1 ? actions2 : actions1;

    // A box set to the index it already shows emits nothing, so it is moved away first. For pad 1
    // with chosen 1 it goes to (1 + 1) % 3 = 2, which is sent, while the model keeps TURN LOOP ON.
    // Going back to 1 then matches the model and must not be sent.
    if (!sent) {
        // The box shows another action than the device holds (a write that failed).
        fixture.action(pad)->setCurrentIndex((chosen + 1) % 3);
        QCOMPARE(mine.count(), 1);
        take<int>(mine.at(0).at(0));
        take<WahPadAction>(mine.at(0).at(1));
        // Drops the preparatory write, so that the count below covers just the choice under test.
        mine.clear();
    }
    fixture.action(pad)->setCurrentIndex(chosen);

    QCOMPARE(fixture.action(pad)->currentIndex(), chosen);
    QCOMPARE(other.count(), 0);
    QCOMPARE(mine.count(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(take<int>(mine.at(0).at(0)), 4);
        // Actions count from one and the box from zero: index 2, CHANGE TO PRESET, is sent as 3.
        QCOMPARE(int(take<WahPadAction>(mine.at(0).at(1))), chosen + 1);
    }
}

// Each number differs from the stored one (7 for pad 1, 2 for pad 2), so that the box really
// changes.
void TestTabWahPads::presetChoice_data()
{
    QTest::addColumn<int>("pad");
    QTest::addColumn<int>("chosen");
    QTest::newRow("pad 1 preset 0") << 1 << 0;
    QTest::newRow("pad 2 preset 9") << 2 << 9;
    QTest::newRow("pad 2 preset never read") << 2 << 5;
}

void TestTabWahPads::presetChoice()
{
    QFETCH(int, pad);
    QFETCH(int, chosen);
    DataFromDevice model;
    fillBankFour(model);
    WahPadsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy requests(&fixture.page, &TabWahPads::getBankAndPresetData);
    fixture.showBank(4);
    takeRequests(requests);
    fixture.answer(4);
    QSignalSpy numbers1(&fixture.page, &TabWahPads::changePresetNumberWahPad1);
    QSignalSpy numbers2(&fixture.page, &TabWahPads::changePresetNumberWahPad2);
    QSignalSpy &mine = pad == 1 ? numbers1 : numbers2;
    QSignalSpy &other = pad == 1 ? numbers2 : numbers1;

    fixture.presetList(pad)->setCurrentIndex(chosen);

    QCOMPARE(other.count(), 0);
    QCOMPARE(mine.count(), 1);
    QCOMPARE(take<int>(mine.at(0).at(0)), 4);
    // Unlike the action, the preset number goes out without an offset.
    QCOMPARE(take<int>(mine.at(0).at(1)), chosen);
    QCOMPARE(fixture.presetList(pad)->currentIndex(), chosen);
}

void TestTabWahPads::withoutModelActionReturnsToAdd()
{
    WahPadsPage fixture;
    QSignalSpy actions1(&fixture.page, &TabWahPads::changePresetWahPad1);
    QSignalSpy actions2(&fixture.page, &TabWahPads::changePresetWahPad2);
    for (int pad : {1, 2}) {
        // Done with no loadDataFromDevice() call before it, so the page has no stored action to
        // return to and falls back to index 0.
        fixture.action(pad)->setCurrentIndex(2);
        QCOMPARE(fixture.action(pad)->currentText(), QString("ADD"));
    }
    QCOMPARE(actions1.count() + actions2.count(), 0);
}

// Lost or found again before the bank was read, the pad's choices go back to the bank shown.
void TestTabWahPads::choiceTheUnitCannotTakeIsUndone()
{
    DataFromDevice model;
    fillBankFour(model);
    WahPadsPage fixture;
    // The requests the page makes on its own are not what this is about.
    QSignalSpy requests(&fixture.page, &TabWahPads::getBankAndPresetData);
    // Set up before the page gets its model, so that the requests made from there on are taken
    // even if a check fails and returns early.
    const auto dropRequests = qScopeGuard([&] { takeRequests(requests); });
    fixture.page.loadDataFromDevice(&model);
    fixture.showBank(4);
    fixture.answer(4);
    QSignalSpy actions(&fixture.page, &TabWahPads::changePresetWahPad1);
    QSignalSpy presets(&fixture.page, &TabWahPads::changePresetNumberWahPad1);

    // The bank stays on screen after the unit is lost, so both boxes have stored values to return
    // to.
    fixture.page.deviceDisconnected();
    fixture.action(1)->setCurrentIndex(2);
    fixture.presetList(1)->setCurrentIndex(3);
    QCOMPARE(fixture.action(1)->currentIndex(), int(WAH_PAD_TURN_LOOP_ON) - 1);
    QCOMPARE(fixture.presetList(1)->currentIndex(), 7);

    DataFromDevice found;
    // Connected again, but bank 4 is not in this model, so the action still cannot be changed.
    fixture.page.loadDataFromDevice(&found);
    fixture.action(1)->setCurrentIndex(2);
    QCOMPARE(fixture.action(1)->currentIndex(), int(WAH_PAD_TURN_LOOP_ON) - 1);
    QCOMPARE(actions.count() + presets.count(), 0);

    fillBankFour(found);
    fixture.answer(4);
    // The same choice as the two undone above; it goes out now that the bank is in the model and
    // has been answered.
    fixture.action(1)->setCurrentIndex(2);
    QCOMPARE(actions.count(), 1);
    QCOMPARE(take<int>(actions.at(0).at(0)), 4);
    QCOMPARE(take<WahPadAction>(actions.at(0).at(1)), WAH_PAD_CHANGE_TO_PRESET);
    // Changing the action sends the action alone; the preset number is not written with it.
    QCOMPARE(presets.count(), 0);
}

QTEST_MAIN(TestTabWahPads)
#include "TestTabWahPads.moc"
