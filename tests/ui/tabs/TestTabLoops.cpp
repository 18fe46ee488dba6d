/*
 * Checks the loops page: which loop states each footswitch function may take, what is sent for a
 * choice, and what the boxes show after a refresh. Tests fill a model, load it into the page and
 * answer for a bank; the page then fills its boxes from the model. A choice leaves as
 * changeBufferLoop for the first box of a row and as changeLoopType for the other six. A choice
 * that cannot be sent must put the box back to the state it had.
 */
#include "TabTestSupport.h"
#include "ui/tabs/TabLoops.h"

#include <QTest>

using namespace TabTest;

namespace {

const char *const functionNames[] = {"P - PRESET", "S - SWITCH MODIFIER", "L - LOOP MODIFIER",
                                     "M - MIDI MODIFIER"};
// Item i stands for LoopType i + 1, so TOGGLE at index 2 is stored and sent as 3. Comparisons
// below add or subtract that 1.
const char *const stateNames[] = {"ON", "OFF", "TOGGLE", "INACTIVE"};
const char *const colors[] = {"#8b0000", "#5c7728", "#0005f3", "#fa830f"};

// Column of loop combo box c (0 the buffer, 1 to 6 loops 1 to 6).
int columnOf(int c)
{
    // The buffer is in column 4 and loop 6 in column 10, the last of the table's 11 columns.
    return 4 + c;
}

// The page with its table, which is declared first because the page is built on it and has to be
// destroyed before it.
struct LoopsPage
{
    LoopsPage()
        : table(1, 11)
        , page(&table)
    {
    }

    QComboBox *loop(int p, int c) { return cell<QComboBox>(table, p + 1, columnOf(c)); }

    // The page reacts to editingFinished, which setText does not emit, so the helper emits it
    // after writing the number.
    void showBank(int bank)
    {
        QLineEdit *field = cell<QLineEdit>(table, 1, 0);
        field->setText(QString::number(bank));
        emit field->editingFinished();
    }

    // Plays the controller's answer for a bank.
    void answer(int bank)
    {
        // A local variable is enough: this page reads the number and leaves it to its caller, so
        // freeing it there would break this helper.
        int number = bank;
        page.gotBankAndPresetData(&number);
    }

    QTableWidget table;
    TabLoops page;
};

} // namespace

class TestTabLoops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerPointerTypes(); }
    void choice_data();
    void choice();
    void inactiveLoopSixOfLastPreset();
    void refreshFollowsModel();
    void withoutModelEveryChoiceReturnsToOff();
    void choiceTheUnitCannotTakeIsUndone_data();
    void choiceTheUnitCannotTakeIsUndone();
};

// Builds 4 functions x 3 columns x 4 states = 48 rows. Columns 0, 3 and 6 stand for the buffer, a
// middle loop and the last loop.
void TestTabLoops::choice_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("sent");

    for (int function = 0; function < 4; ++function) {
        for (int column : {0, 3, 6}) {
            for (int chosen = 0; chosen < 4; ++chosen) {
                const bool onOff = chosen < 2;
                // A loop modifier takes all four states, a plain preset takes ON and OFF, and the
                // switch and MIDI modifiers take none. That makes 12 + 6 = 18 rows that send.
                const bool sent = function == 2 || (function == 0 && onOff);
                const QString where = column == 0 ? "BUFFER" : QString("LOOP %1").arg(column);
                QTest::addRow("%s, %s, %s", functionNames[function], qPrintable(where),
                              stateNames[chosen])
                    << function << column << chosen << sent;
            }
        }
    }
}

void TestTabLoops::choice()
{
    QFETCH(int, function);
    QFETCH(int, column);
    QFETCH(int, chosen);
    QFETCH(bool, sent);

    // Every loop of preset 2 in bank 5 holds a state other than the one chosen.
    const int cachedIndex = (chosen + 2) % 4;
    // For chosen 3 the cached index is (3 + 2) % 4 = 1, stored as LoopType 2. Being two steps
    // away, it differs from the choice in every row, so setCurrentIndex is a real change.
    PresetData data = preset(FootswitchType(function));
    data.bufferLoop = LoopType(cachedIndex + 1);
    data.loops.fill(LoopType(cachedIndex + 1));
    DataFromDevice model;
    putPreset(model, 5, 2, data);

    LoopsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy requests(&fixture.page, &TabLoops::getBankAndPresetData);
    fixture.showBank(5);
    // Typing bank 5 makes the page ask for it. The request is released here, and the answer below
    // is what fills the boxes.
    takeRequests(requests);
    fixture.answer(5);
    QComboBox *comboBox = fixture.loop(2, column);
    QCOMPARE(comboBox->currentIndex(), cachedIndex);
    // What the unit would refuse is offered disabled, naming the functions that may take it.
    QCOMPARE(isOffered(comboBox, chosen), sent);
    const QString tip = comboBox->itemData(chosen, Qt::ToolTipRole).toString();
    // A tool tip is there exactly when the state is refused; an offered state carries none.
    QCOMPARE(tip.isEmpty(), sent);
    if (function == 0 && chosen == 2)
        QCOMPARE(tip, QString("ONLY FOR A PRESET WITH L - LOOP MODIFIER"));
    if (function == 3 && chosen == 0)
        QCOMPARE(tip, QString("ONLY FOR A PRESET WITH P - PRESET OR L - LOOP MODIFIER"));

    QSignalSpy loopChanges(&fixture.page, &TabLoops::changeLoopType);
    QSignalSpy bufferChanges(&fixture.page, &TabLoops::changeBufferLoop);
    // setCurrentIndex does not look at whether an item is enabled, so it also reaches the refused
    // states and tests the page's own check behind the disabled items.
    comboBox->setCurrentIndex(chosen);

    if (!sent) {
        QCOMPARE(loopChanges.count() + bufferChanges.count(), 0);
        QCOMPARE(comboBox->currentIndex(), cachedIndex);
        return;
    }
    QCOMPARE(comboBox->currentIndex(), chosen);
    if (column == 0) {
        QCOMPARE(loopChanges.count(), 0);
        QCOMPARE(bufferChanges.count(), 1);
        const QList<QVariant> args = bufferChanges.takeFirst();
        QCOMPARE(int(take<LoopType>(args.at(0))), chosen + 1);
        QCOMPARE(take<int>(args.at(1)), 5);
        QCOMPARE(take<int>(args.at(2)), 2);
    } else {
        QCOMPARE(bufferChanges.count(), 0);
        QCOMPARE(loopChanges.count(), 1);
        const QList<QVariant> args = loopChanges.takeFirst();
        QCOMPARE(int(take<LoopType>(args.at(0))), chosen + 1);
        QCOMPARE(take<int>(args.at(1)), 5);
        QCOMPARE(take<int>(args.at(2)), 2);
        // Loops are numbered from 0 in the signal: column 3, shown as LOOP 3, is sent as 2.
        QCOMPARE(take<int>(args.at(3)), column - 1);
    }
}

// Takes the far corner of the table, where an index off by one would leave the valid range: row 10
// and column 10 must give preset 9 and loop 5, with INACTIVE sent as 4.
void TestTabLoops::inactiveLoopSixOfLastPreset()
{
    DataFromDevice model;
    putPreset(model, 0, 9, preset(FOOTSWITCH_LOOP_MODIFIER));
    LoopsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    fixture.answer(0);
    QSignalSpy loopChanges(&fixture.page, &TabLoops::changeLoopType);

    QCOMPARE(fixture.table.horizontalHeaderItem(10)->text(), QString("LOOP 6"));
    cell<QComboBox>(fixture.table, 10, 10)->setCurrentIndex(3);

    QCOMPARE(loopChanges.count(), 1);
    const QList<QVariant> args = loopChanges.takeFirst();
    QCOMPARE(int(take<LoopType>(args.at(0))), 4);
    QCOMPARE(take<int>(args.at(1)), 0);
    QCOMPARE(take<int>(args.at(2)), 9);
    QCOMPARE(take<int>(args.at(3)), 5);
}

void TestTabLoops::refreshFollowsModel()
{
    DataFromDevice model;
    for (int p = 0; p < 10; ++p) {
        PresetData data = preset(FootswitchType(p % 4));
        // The offsets make neighbours differ, so a box filled from the wrong place shows. Preset 1
        // gets buffer 2 % 4 + 1 = 3, and its first loop gets 1 % 4 + 1 = 2.
        data.bufferLoop = LoopType((p + 1) % 4 + 1);
        for (int loop = 0; loop < 6; ++loop)
            data.loops[size_t(loop)] = LoopType((p + loop) % 4 + 1);
        putPreset(model, 0, p, data);
    }
    delete model.presets[0][8];
    // The page reads this slot during the refresh, so it must be null and not point to the deleted
    // preset.
    model.presets[0][8] = nullptr;
    model.presets[0][9]->footswitchType = FootswitchType(7); // a type without a colour

    LoopsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy loopChanges(&fixture.page, &TabLoops::changeLoopType);
    QSignalSpy bufferChanges(&fixture.page, &TabLoops::changeBufferLoop);
    fixture.answer(0);

    for (int p = 0; p < 10; ++p) {
        for (int c = 0; c < 7; ++c) {
            QComboBox *comboBox = fixture.loop(p, c);
            // A preset not in the model has nothing to show.
            if (p == 8) {
                QCOMPARE(comboBox->currentIndex(), -1);
                QCOMPARE(shownColor(comboBox), QString("#000000"));
                continue;
            }
            const PresetData &data = *model.presets[0][p];
            // Box 0 reads the buffer, box c reads loops[c - 1], and the final 1 turns a LoopType
            // into an item index.
            const int expected = int(c == 0 ? data.bufferLoop : data.loops[size_t(c - 1)]) - 1;
            QCOMPARE(comboBox->currentIndex(), expected);
            // A type without a colour stays as the box was: black, before any preset.
            QCOMPARE(shownColor(comboBox), p == 9 ? QString("#000000") : QString(colors[p % 4]));
        }
    }
    // Filling the boxes changes their indexes too; none of those changes may be sent to the unit
    // as a choice.
    QCOMPARE(loopChanges.count() + bufferChanges.count(), 0);

    // A new footswitch function of preset 1 recolours its whole row.
    model.presets[0][1]->footswitchType = FOOTSWITCH_LOOP_MODIFIER;
    // The page is not told of the changed type; it must pick it up from the model at the next
    // answer for the bank.
    fixture.answer(0);
    for (int c = 0; c < 7; ++c)
        QCOMPARE(shownColor(fixture.loop(1, c)), QString(colors[2]));
    QCOMPARE(loopChanges.count() + bufferChanges.count(), 0);
}

// Without a model the fallback is OFF at index 1, so the loop tries the three other states.
void TestTabLoops::withoutModelEveryChoiceReturnsToOff()
{
    LoopsPage fixture;
    QSignalSpy loopChanges(&fixture.page, &TabLoops::changeLoopType);
    QSignalSpy bufferChanges(&fixture.page, &TabLoops::changeBufferLoop);

    for (int c : {0, 3, 6}) {
        for (int chosen : {0, 2, 3}) {
            fixture.loop(4, c)->setCurrentIndex(chosen);
            QCOMPARE(fixture.loop(4, c)->currentText(), QString("OFF"));
        }
    }
    QCOMPARE(loopChanges.count() + bufferChanges.count(), 0);
}

void TestTabLoops::choiceTheUnitCannotTakeIsUndone_data()
{
    QTest::addColumn<bool>("unitLost");
    QTest::newRow("unit lost") << true;
    QTest::newRow("unit found again, bank not read yet") << false;
}

// The case of the bug report: LOOPS showed TOGGLE while the unit kept OFF.
void TestTabLoops::choiceTheUnitCannotTakeIsUndone()
{
    QFETCH(bool, unitLost);
    PresetData data = preset(FOOTSWITCH_LOOP_MODIFIER);
    // loops[1] is loop 2, found in box 2 of the row. OFF differs from the TOGGLE chosen below.
    data.loops[1] = LOOP_OFF;
    DataFromDevice model;
    putPreset(model, 0, 4, data);
    LoopsPage fixture;
    fixture.page.loadDataFromDevice(&model);
    fixture.answer(0);
    QSignalSpy changes(&fixture.page, &TabLoops::changeLoopType);
    QSignalSpy requests(&fixture.page, &TabLoops::getBankAndPresetData);

    // Holds no preset yet. In the second row it replaces the filled model, so the OFF the box
    // returns to cannot be read from it.
    DataFromDevice found;
    if (unitLost)
        fixture.page.deviceDisconnected();
    else
        fixture.page.loadDataFromDevice(&found);
    fixture.loop(4, 2)->setCurrentIndex(2);
    QCOMPARE(fixture.loop(4, 2)->currentText(), QString("OFF"));
    QCOMPARE(changes.count(), 0);
    // Found again, the page asks for what it shows; lost, there is no one to ask.
    QCOMPARE(takeRequests(requests), unitLost ? QVector<int>{} : QVector<int>{0});

    // The other row loaded this model already. From here both rows are alike: the bank is read,
    // and the choice undone before must now go out.
    if (unitLost)
        fixture.page.loadDataFromDevice(&found);
    putPreset(found, 0, 4, data);
    fixture.answer(0);
    fixture.loop(4, 2)->setCurrentIndex(2);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(take<LoopType>(changes.at(0).at(0)), LOOP_TOGGLE);
    // The bank, the preset and the loop are taken just to release them; the choice test checks
    // their values.
    for (int argument = 1; argument < 4; ++argument)
        take<int>(changes.at(0).at(argument));
}

QTEST_MAIN(TestTabLoops)
#include "TestTabLoops.moc"
