/*
 * Drives the footswitch function page through its table cells and slots, and reads its answers
 * from signal spies. A test fills a model, hands it over with loadDataFromDevice, takes the page's
 * request for the shown bank and answers it with gotBankAndPresetData. After that a new choice in
 * a box must go out as a change signal. Before it, or with the unit lost, the box must fall back
 * instead. The numbers in these signals travel as pointers, which takeRequests and take read and
 * release.
 */
#include "TabTestSupport.h"
#include "ui/tabs/TabFootswitchFunction.h"
#include "ui/tabs/TabLoops.h"
#include "ui/tabs/TabSwitch.h"
#include "ui/tabs/TabWahPads.h"

#include <QTest>

using namespace TabTest;

namespace {

// Indexed by footswitch type, which is also the item index in the function box: 2 is both
// FOOTSWITCH_LOOP_MODIFIER and "#0005f3".
const char *const colors[] = {"#8b0000", "#5c7728", "#0005f3", "#fa830f"};

// The page under test together with the table it builds its cells in. The table starts with one
// row; the page adds the preset rows that function() reads.
struct FootswitchPage
{
    FootswitchPage()
        : table(1, 5)
        , page(&table)
    {
    }

    // Row 0 lies above the presets, so preset p, counted from 0, sits in row p + 1; preset 9 is in
    // row 10.
    QComboBox *function(int p) { return cell<QComboBox>(table, p + 1, 2); }

    // Enters a bank as a user would. setText alone does not emit editingFinished, so the signal is
    // emitted by hand to make the page take the number.
    void showBank(int bank)
    {
        QLineEdit *field = cell<QLineEdit>(table, 1, 0);
        field->setText(QString::number(bank));
        emit field->editingFinished();
    }

    // Must stay declared before the page: members are built in this order and destroyed in
    // reverse, so the table exists for as long as the page points to it.
    QTableWidget table;
    TabFootswitchFunction page;
};

// Stands in for the controller's answer signal, so that receivers run in connection order.
class Answerer : public QObject
{
    Q_OBJECT

signals:
    // One pointer goes to all receivers, so a receiver that frees it has to run after those that
    // still read it.
    void gotBankAndPresetData(int *);
};

} // namespace

class TestTabFootswitchFunction : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. A QSignalSpy stores arguments as QVariant, which needs the
    // pointer types known to the meta-type system.
    void initTestCase() { registerPointerTypes(); }
    void functionsListedOnTheirColours();
    void connectionAsksForShownBank();
    void refreshRecoloursWithoutSending();
    void choosingAFunction_data();
    void choosingAFunction();
    void withoutModelChoiceReturnsToPreset();
    void lastReceiverReleasesBankNumber();
    void choiceTheUnitCannotTakeIsUndone();
};

void TestTabFootswitchFunction::functionsListedOnTheirColours()
{
    FootswitchPage fixture;
    const QStringList texts = {"P - PRESET", "S - SWITCH MODIFIER", "L - LOOP MODIFIER",
                               "M - MIDI MODIFIER"};
    for (int p = 0; p < 10; ++p) {
        QComboBox *comboBox = fixture.function(p);
        QCOMPARE(comboBox->count(), 4);
        // Until a unit's bank is here, no function is shown, nor its colour.
        QCOMPARE(comboBox->currentIndex(), -1);
        QVERIFY(!comboBox->isEnabled());
        QCOMPARE(shownColor(comboBox), QString("#000000"));
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(comboBox->itemText(index), texts[index]);
            // An item without a background gives a default QBrush, whose style is NoBrush;
            // checking the style keeps a missing brush from passing for a colour.
            const QBrush brush = comboBox->itemData(index, Qt::BackgroundRole).value<QBrush>();
            QCOMPARE(brush.style(), Qt::SolidPattern);
            QCOMPARE(brush.color().name(), QString(colors[index]));
        }
    }
}

void TestTabFootswitchFunction::connectionAsksForShownBank()
{
    FootswitchPage fixture;
    QSignalSpy requests(&fixture.page, &TabFootswitchFunction::getBankAndPresetData);
    fixture.showBank(23); // without a device: shown, not asked for
    QCOMPARE(requests.count(), 0);

    DataFromDevice model;
    fixture.page.loadDataFromDevice(&model);
    // Bank 23 was typed before there was a model, so the request shows that the page kept the
    // number. Taking it empties the spy for the second search below.
    QCOMPARE(takeRequests(requests), QVector<int>{23});

    // A new search hands over a new model; the page asks again.
    DataFromDevice newModel;
    fixture.page.loadDataFromDevice(&newModel);
    QCOMPARE(takeRequests(requests), QVector<int>{23});
}

// Gives nine presets the types (p + 1) % 4 and leaves preset 4 out, so that one refresh covers all
// four functions as well as a preset the model does not hold.
void TestTabFootswitchFunction::refreshRecoloursWithoutSending()
{
    DataFromDevice model;
    for (int p = 0; p < 10; ++p) {
        if (p != 4)
            putPreset(model, 0, p, preset(FootswitchType((p + 1) % 4)));
    }
    FootswitchPage fixture;
    QSignalSpy requests(&fixture.page, &TabFootswitchFunction::getBankAndPresetData);
    fixture.page.loadDataFromDevice(&model);
    takeRequests(requests);
    fixture.function(4)->setCurrentIndex(3); // nothing shown yet: the choice is undone
    // Created after the choice above, so its count covers the refresh alone: setting boxes from
    // the model must not look like a user's choice.
    QSignalSpy changes(&fixture.page, &TabFootswitchFunction::changeFootswitchFunctionSignal);

    // Allocated with new because this page frees the number it is handed; the address of a local
    // variable would not do here.
    fixture.page.gotBankAndPresetData(new int(0));

    for (int p = 0; p < 10; ++p) {
        // Preset 6 expects 7 % 4 = 3, the MIDI modifier. Preset 4, absent from the model, stays at
        // the 0 its undone choice fell back to.
        const int expected = p == 4 ? 0 : (p + 1) % 4;
        QCOMPARE(fixture.function(p)->currentIndex(), expected);
        QCOMPARE(shownColor(fixture.function(p)), QString(colors[expected]));
    }
    QCOMPARE(changes.count(), 0);
    QCOMPARE(requests.count(), 0);
}

// Gives 12 rows for the pairs of different functions, 4 x 4 less the 4 equal ones, and one row for
// a choice that matches the model.
void TestTabFootswitchFunction::choosingAFunction_data()
{
    QTest::addColumn<int>("cached");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("sent");

    const char *const names[] = {"P - PRESET", "S - SWITCH MODIFIER", "L - LOOP MODIFIER",
                                 "M - MIDI MODIFIER"};
    for (int cached = 0; cached < 4; ++cached) {
        for (int chosen = 0; chosen < 4; ++chosen) {
            if (cached != chosen)
                QTest::addRow("%s to %s", names[cached], names[chosen]) << cached << chosen << true;
        }
    }
    // The combo box shows another function than the device holds (a write that failed).
    QTest::newRow("back to the cached function") << 1 << 1 << false;
}

// Works on preset 3 of bank 12, two different numbers other than zero, so that swapped or
// defaulted bank and preset arguments fail the comparison.
void TestTabFootswitchFunction::choosingAFunction()
{
    QFETCH(int, cached);
    QFETCH(int, chosen);
    QFETCH(bool, sent);

    DataFromDevice model;
    putPreset(model, 12, 3, preset(FootswitchType(cached)));
    FootswitchPage fixture;
    QSignalSpy requests(&fixture.page, &TabFootswitchFunction::getBankAndPresetData);
    fixture.page.loadDataFromDevice(&model);
    fixture.showBank(12);
    takeRequests(requests);
    fixture.page.gotBankAndPresetData(new int(12));
    QSignalSpy changes(&fixture.page, &TabFootswitchFunction::changeFootswitchFunctionSignal);
    // First moves the box away from the cached function: with cached 1 it goes to (1 + 1) % 4 = 2,
    // which is sent. Nothing writes the model, so it still holds 1, and choosing 1 again has
    // nothing to send.
    if (!sent) {
        fixture.function(3)->setCurrentIndex((cached + 1) % 4);
        QCOMPARE(changes.count(), 1); // not under test here, only released
        // The list is removed from the spy, so the count checked after the second choice starts at
        // zero again.
        const QList<QVariant> first = changes.takeFirst();
        take<FootswitchType>(first.at(0));
        take<int>(first.at(1));
        take<int>(first.at(2));
    }

    fixture.function(3)->setCurrentIndex(chosen);

    // The box keeps the choice, in its colour, until the answer.
    QCOMPARE(fixture.function(3)->currentIndex(), chosen);
    QCOMPARE(shownColor(fixture.function(3)), QString(colors[chosen]));
    if (!sent) {
        QCOMPARE(changes.count(), 0);
        return;
    }
    QCOMPARE(changes.count(), 1);
    const QList<QVariant> args = changes.takeFirst();
    // The arguments are the function, the bank and the preset, each behind its own pointer, so
    // each is taken separately.
    QCOMPARE(int(take<FootswitchType>(args.at(0))), chosen);
    QCOMPARE(take<int>(args.at(1)), 12);
    QCOMPARE(take<int>(args.at(2)), 3);
}

// With no model there is no preset to fall back to, and the box must land on index 0. That value
// is left out of the loop, as choosing it could not show a fallback.
void TestTabFootswitchFunction::withoutModelChoiceReturnsToPreset()
{
    FootswitchPage fixture;
    QSignalSpy changes(&fixture.page, &TabFootswitchFunction::changeFootswitchFunctionSignal);
    for (int chosen : {1, 2, 3}) {
        fixture.function(6)->setCurrentIndex(chosen);
        QCOMPARE(fixture.function(6)->currentIndex(), 0);
        QCOMPARE(shownColor(fixture.function(6)), QString(colors[0]));
    }
    QCOMPARE(changes.count(), 0);
}

// Every page reads the number of one answer; only the footswitch page, connected last, frees it.
// Freed twice or never shows under the address sanitizer.
void TestTabFootswitchFunction::lastReceiverReleasesBankNumber()
{
    DataFromDevice model;
    putBank(model, 0, BankData("SHARED", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    // Preset 0 of the answered bank is a loop modifier, which is why its function box must end at
    // index 2.
    for (int p = 0; p < 10; ++p)
        putPreset(model, 0, p, preset(FOOTSWITCH_LOOP_MODIFIER, "P"));
    QTableWidget loopsTable(1, 11), switchTable(1, 10), wahPadsTable(1, 5);
    TabLoops loops(&loopsTable);
    TabSwitch switches(&switchTable);
    TabWahPads wahPads(&wahPadsTable);
    FootswitchPage footswitch;
    Answerer controller;
    connect(&controller, &Answerer::gotBankAndPresetData, &loops, &TabLoops::gotBankAndPresetData);
    connect(&controller, &Answerer::gotBankAndPresetData, &switches,
            &TabSwitch::gotBankAndPresetData);
    connect(&controller, &Answerer::gotBankAndPresetData, &wahPads,
            &TabWahPads::gotBankAndPresetData);
    // Direct connections run in the order they were made. Moving this one up would free the number
    // before the remaining pages read it.
    connect(&controller, &Answerer::gotBankAndPresetData, &footswitch.page,
            &TabFootswitchFunction::gotBankAndPresetData);
    loops.loadDataFromDevice(&model);
    switches.loadDataFromDevice(&model);
    wahPads.loadDataFromDevice(&model);
    QSignalSpy requests(&footswitch.page, &TabFootswitchFunction::getBankAndPresetData);
    footswitch.page.loadDataFromDevice(&model);
    takeRequests(requests);

    emit controller.gotBankAndPresetData(new int(0));  // the bank every page shows
    // A page that ignores a bank it does not show must still release the number, so the second
    // answer tests the early way out.
    emit controller.gotBankAndPresetData(new int(57)); // a bank none shows

    // Each page has its bank name in its own column. The shared name in all four fields proves
    // that every receiver read the number while it was valid.
    QCOMPARE(cell<QLineEdit>(loopsTable, 1, 2)->text(), QString("SHARED"));
    QCOMPARE(cell<QLineEdit>(switchTable, 1, 2)->text(), QString("SHARED"));
    QCOMPARE(cell<QLineEdit>(wahPadsTable, 1, 1)->text(), QString("SHARED"));
    QCOMPARE(cell<QLineEdit>(footswitch.table, 1, 3)->text(), QString("SHARED"));
    QCOMPARE(footswitch.function(0)->currentIndex(), 2);
}

// With the unit lost, a new function goes nowhere: the box returns to the preset's function, in
// its colour. Found again, the page waits for the bank before it sends one.
void TestTabFootswitchFunction::choiceTheUnitCannotTakeIsUndone()
{
    DataFromDevice model;
    putPreset(model, 0, 6, preset(FOOTSWITCH_SWITCH_MODIFIER));
    FootswitchPage fixture;
    QSignalSpy requests(&fixture.page, &TabFootswitchFunction::getBankAndPresetData);
    fixture.page.loadDataFromDevice(&model);
    fixture.page.gotBankAndPresetData(new int(0));
    takeRequests(requests);
    QSignalSpy changes(&fixture.page, &TabFootswitchFunction::changeFootswitchFunctionSignal);

    fixture.page.deviceDisconnected();
    fixture.function(6)->setCurrentIndex(3);
    // The fallback is the preset's 1, not the 0 used when no model was ever loaded.
    QCOMPARE(fixture.function(6)->currentIndex(), 1);
    QCOMPARE(shownColor(fixture.function(6)), QString(colors[1]));

    // An empty model: it holds no preset 6, so the 1 expected below has to come from what the page
    // showed before.
    DataFromDevice found;
    fixture.page.loadDataFromDevice(&found);
    QCOMPARE(takeRequests(requests), QVector<int>{0});
    fixture.function(6)->setCurrentIndex(3);
    QCOMPARE(fixture.function(6)->currentIndex(), 1);
    QCOMPARE(takeRequests(requests), QVector<int>{}); // asked already
    // Covers both choices made so far, the one with the unit lost and the one before the bank was
    // read.
    QCOMPARE(changes.count(), 0);

    // Once the preset is in the new model and the bank is answered, the same choice that was
    // undone twice goes out, for bank 0 and preset 6.
    putPreset(found, 0, 6, preset(FOOTSWITCH_SWITCH_MODIFIER));
    fixture.page.gotBankAndPresetData(new int(0));
    fixture.function(6)->setCurrentIndex(3);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(take<FootswitchType>(changes.at(0).at(0)), FOOTSWITCH_MIDI_MODIFIER);
    QCOMPARE(take<int>(changes.at(0).at(1)), 0);
    QCOMPARE(take<int>(changes.at(0).at(2)), 6);
}

QTEST_MAIN(TestTabFootswitchFunction)
#include "TestTabFootswitchFunction.moc"
