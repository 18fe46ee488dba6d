/*
 * Checks the page that sets six switch outputs for each of a bank's ten presets, with an in-memory
 * model in place of a unit. A test hands the model to the page, calls the reply slot as if the
 * bank had just been read, then changes a combo box and looks at both the box and
 * changeSwitchType. A choice the preset can take is emitted with its bank, preset and output; one
 * it cannot take must be put back without a signal.
 */
#include "TabTestSupport.h"
#include "ui/tabs/TabSwitch.h"

#include <QScopeGuard>
#include <QTest>

using namespace TabTest;

namespace {

// The position here is the number that choice() casts to FootswitchType, so the order has to
// follow the enum.
const char *const functionNames[] = {"P - PRESET", "S - SWITCH MODIFIER", "L - LOOP MODIFIER",
                                     "M - MIDI MODIFIER"};
// In the order of the combo box entries. The SwitchType value is the position plus one, so TOGGLE
// at 2 is sent as 3.
const char *const stateNames[] = {"ON", "OFF", "TOGGLE", "INACTIVE"};
const char *const colors[] = {"#8b0000", "#5c7728", "#0005f3", "#fa830f"};

struct SwitchPage
{
    SwitchPage()
        : table(1, 10)
        , page(&table)
    {
    }

    // Switch combo box c (0 to 5) of preset p.
    QComboBox *output(int p, int c) { return cell<QComboBox>(table, p + 1, 4 + c); }

    // setText alone does not emit editingFinished, so it is emitted by hand, as if the user had
    // left the field.
    void showBank(int bank)
    {
        QLineEdit *field = cell<QLineEdit>(table, 10, 0);
        field->setText(QString::number(bank));
        emit field->editingFinished();
    }

    // Plays the controller's reply by calling the slot directly. The slot gets the address of a
    // local, which is valid just for the length of the call.
    void answer(int bank)
    {
        int number = bank;
        page.gotBankAndPresetData(&number);
    }

    // Declared before page, whose constructor takes its address; it is also destroyed after page.
    QTableWidget table;
    TabSwitch page;
};

} // namespace

class TestTabSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerPointerTypes(); }
    void choice_data();
    void choice();
    void toggleFirstSwitchOfFirstPreset();
    void refreshFollowsModel();
    void withoutModelEveryChoiceReturnsToOff();
    void choiceTheUnitCannotTakeIsUndone();
};

void TestTabSwitch::choice_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("sent");

    for (int function = 0; function < 4; ++function) {
        for (int output : {0, 5}) {
            for (int chosen = 0; chosen < 4; ++chosen) {
                const bool onOff = chosen < 2;
                // A switch modifier takes all four states, a plain preset just ON and OFF, the
                // other two functions none: 8 + 4 = 12 of the 32 rows are sent.
                const bool sent = function == 1 || (function == 0 && onOff);
                QTest::addRow("%s, SWITCH %d, %s", functionNames[function], output + 1,
                              stateNames[chosen])
                    << function << output << chosen << sent;
            }
        }
    }
}

void TestTabSwitch::choice()
{
    QFETCH(int, function);
    QFETCH(int, output);
    QFETCH(int, chosen);
    QFETCH(bool, sent);

    // Two places from the choice, so that the box really changes: chosen 3 gives 1, and the model
    // then holds SwitchType 2, shown as OFF.
    const int cachedIndex = (chosen + 2) % 4;
    PresetData data = preset(FootswitchType(function));
    data.switches.fill(SwitchType(cachedIndex + 1));
    DataFromDevice model;
    putPreset(model, 61, 7, data);

    SwitchPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy requests(&fixture.page, &TabSwitch::getBankAndPresetData);
    fixture.showBank(61);
    takeRequests(requests);
    fixture.answer(61);
    QComboBox *comboBox = fixture.output(7, output);
    QCOMPARE(comboBox->currentIndex(), cachedIndex);
    // What the unit would refuse is offered disabled, naming the functions that may take it.
    QCOMPARE(isOffered(comboBox, chosen), sent);
    const QString tip = comboBox->itemData(chosen, Qt::ToolTipRole).toString();
    QCOMPARE(tip.isEmpty(), sent);
    if (function == 0 && chosen == 2)
        QCOMPARE(tip, QString("ONLY FOR A PRESET WITH S - SWITCH MODIFIER"));
    if (function == 3 && chosen == 0)
        QCOMPARE(tip, QString("ONLY FOR A PRESET WITH P - PRESET OR S - SWITCH MODIFIER"));

    QSignalSpy changes(&fixture.page, &TabSwitch::changeSwitchType);
    // A disabled entry stops the user but not setCurrentIndex, so this reaches the page's own
    // check even for a choice it does not offer.
    comboBox->setCurrentIndex(chosen);

    if (!sent) {
        QCOMPARE(changes.count(), 0);
        QCOMPARE(comboBox->currentIndex(), cachedIndex);
        return;
    }
    QCOMPARE(comboBox->currentIndex(), chosen);
    QCOMPARE(changes.count(), 1);
    const QList<QVariant> args = changes.takeFirst();
    QCOMPARE(int(take<SwitchType>(args.at(0))), chosen + 1);
    QCOMPARE(take<int>(args.at(1)), 61);
    QCOMPARE(take<int>(args.at(2)), 7);
    QCOMPARE(take<int>(args.at(3)), output);
}

void TestTabSwitch::toggleFirstSwitchOfFirstPreset()
{
    DataFromDevice model;
    putPreset(model, 42, 0, preset(FOOTSWITCH_SWITCH_MODIFIER));
    SwitchPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy requests(&fixture.page, &TabSwitch::getBankAndPresetData);
    fixture.showBank(42);
    QCOMPARE(takeRequests(requests), QVector<int>{42});
    fixture.answer(42);
    QSignalSpy changes(&fixture.page, &TabSwitch::changeSwitchType);

    QCOMPARE(fixture.table.horizontalHeaderItem(4)->text(), QString("SWITCH 1"));
    cell<QComboBox>(fixture.table, 1, 4)->setCurrentIndex(2);

    QCOMPARE(changes.count(), 1);
    const QList<QVariant> args = changes.takeFirst();
    QCOMPARE(int(take<SwitchType>(args.at(0))), 3);
    QCOMPARE(take<int>(args.at(1)), 42);
    QCOMPARE(take<int>(args.at(2)), 0);
    QCOMPARE(take<int>(args.at(3)), 0);
}

void TestTabSwitch::refreshFollowsModel()
{
    DataFromDevice model;
    for (int p = 0; p < 10; ++p) {
        PresetData data = preset(FootswitchType(p % 4));
        for (int c = 0; c < 6; ++c)
            data.switches[size_t(c)] = SwitchType((p + c) % 4 + 1);
        putPreset(model, 0, p, data);
    }
    // Set to null after the delete, so that the slot reads as a preset not loaded instead of a
    // dangling pointer.
    delete model.presets[0][5];
    model.presets[0][5] = nullptr;

    SwitchPage fixture;
    fixture.page.loadDataFromDevice(&model);
    QSignalSpy changes(&fixture.page, &TabSwitch::changeSwitchType);
    fixture.answer(0);

    for (int p = 0; p < 10; ++p) {
        for (int c = 0; c < 6; ++c) {
            QComboBox *comboBox = fixture.output(p, c);
            // A preset not in the model has nothing to show.
            if (p == 5) {
                QCOMPARE(comboBox->currentIndex(), -1);
                QCOMPARE(shownColor(comboBox), QString("#000000"));
                continue;
            }
            // For preset 7 and box 5, (7 + 5) % 4 = 0 is ON, in the colour of function 7 % 4 = 3.
            QCOMPARE(comboBox->currentIndex(), (p + c) % 4);
            QCOMPARE(shownColor(comboBox), QString(colors[p % 4]));
        }
    }
    // Filling the boxes must not count as user choices, or a refresh would write the bank back to
    // the unit.
    QCOMPARE(changes.count(), 0);
}

void TestTabSwitch::withoutModelEveryChoiceReturnsToOff()
{
    SwitchPage fixture;
    QSignalSpy changes(&fixture.page, &TabSwitch::changeSwitchType);
    for (int c : {0, 5}) {
        // Index 1 is left out: it is OFF itself, so a return would not show.
        for (int chosen : {0, 2, 3}) {
            fixture.output(9, c)->setCurrentIndex(chosen);
            QCOMPARE(fixture.output(9, c)->currentText(), QString("OFF"));
        }
    }
    QCOMPARE(changes.count(), 0);
}

void TestTabSwitch::choiceTheUnitCannotTakeIsUndone()
{
    PresetData data = preset(FOOTSWITCH_SWITCH_MODIFIER);
    data.switches[5] = SWITCH_ON;
    DataFromDevice model;
    putPreset(model, 0, 8, data);
    SwitchPage fixture;
    // The requests the page makes on its own are not what this is about.
    QSignalSpy requests(&fixture.page, &TabSwitch::getBankAndPresetData);
    fixture.page.loadDataFromDevice(&model);
    fixture.answer(0);
    QSignalSpy changes(&fixture.page, &TabSwitch::changeSwitchType);
    // Runs even when a failed QCOMPARE returns early, and before requests is destroyed, because it
    // is declared after that spy.
    const auto dropRequests = qScopeGuard([&] { takeRequests(requests); });

    fixture.page.deviceDisconnected();
    fixture.output(8, 5)->setCurrentIndex(3);
    QCOMPARE(fixture.output(8, 5)->currentText(), QString("ON"));

    // An empty model stands for a unit found again whose bank 0 has not been read, so there is no
    // preset to change yet.
    DataFromDevice found;
    fixture.page.loadDataFromDevice(&found);
    fixture.output(8, 5)->setCurrentIndex(3);
    QCOMPARE(fixture.output(8, 5)->currentText(), QString("ON"));
    QCOMPARE(changes.count(), 0);

    putPreset(found, 0, 8, data);
    fixture.answer(0);
    fixture.output(8, 5)->setCurrentIndex(3);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(take<SwitchType>(changes.at(0).at(0)), SWITCH_INACTIVE);
    for (int argument = 1; argument < 4; ++argument)
        take<int>(changes.at(0).at(argument));
}

QTEST_MAIN(TestTabSwitch)
#include "TestTabSwitch.moc"
