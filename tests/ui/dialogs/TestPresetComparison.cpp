/*
 * Builds pairs of presets that differ in known settings, opens the comparison window on them and
 * checks the differences it lists, the rows it marks and its count label. The data rows carry each
 * change as a function, so a single test body serves every kind of setting: it applies the
 * function to two default presets and expects exactly one difference. Controller names come from a
 * model filled once, before the tests, with a device stored under number 2. The last test gives
 * the window no model and checks the button that hides equal rows.
 */
#include "control/DataFromDevice.h"
#include "device/MidiDevice.h"
#include "ui/dialogs/PresetComparisonWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <functional>

using Change = std::function<void(PresetData &left, PresetData &right)>;
// Lets a function travel through the test table: addColumn and QFETCH need the type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(Change)

// Two presets side by side: each setting named and valued as the pages show it, a controller by
// its name in the device's list, and exactly the rows that differ marked.
class TestPresetComparison : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesEveryValueAsThePagesDo_data();
    void namesEveryValueAsThePagesDo();
    void onlyDifferencesHidesTheRest();

private:
    // Filled once and then read by each window through a pointer; as a member it outlives them
    // all.
    DataFromDevice model;
};

void TestPresetComparison::initTestCase()
{
    auto *device = new MidiDevice;
    device->name = "DELAY";
    // The presets refer to a controller by its place in this list, counted from 1, and not by its
    // number: controller 1 is controllers[0], VOLUME, though its number is 7.
    device->controllers[0].name = "VOLUME";
    device->controllers[0].number = 7;
    model.storeMidiDevice(2, device);
}

void TestPresetComparison::namesEveryValueAsThePagesDo_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("difference");
    QTest::newRow("footswitch function") << Change([](PresetData &, PresetData &right) {
        right.footswitchType = FOOTSWITCH_SWITCH_MODIFIER;
    }) << "FOOTSWITCH FUNCTION: P - PRESET | S - SWITCH MODIFIER";
    // Indexes count from 0 and the names shown from 1: loops[2] is LOOP 3, switches[5] below is
    // SWITCH 6 and programChangeNumbers[3] is MIDI 4.
    QTest::newRow("a loop") << Change([](PresetData &, PresetData &right) {
        right.loops[2] = LOOP_TOGGLE;
    }) << "LOOP 3: OFF | TOGGLE";
    QTest::newRow("a switch") << Change([](PresetData &left, PresetData &) {
        left.switches[5] = SWITCH_INACTIVE;
    }) << "SWITCH 6: INACTIVE | OFF";
    QTest::newRow("no program change")
        << Change([](PresetData &left, PresetData &) { left.programChangeNumbers[3] = 5; })
        << "MIDI 4 PROGRAM CHANGE: 5 | INACTIVE";
    QTest::newRow("a control change by its controller's name")
        << Change([](PresetData &, PresetData &right) {
               // Device 2, controller 1 and value 12 read VOLUME 12. Controller 3 was given no
               // name in initTestCase, so its place stands in for it, and the value 254 reads
               // TOGGLE.
               right.controlChanges = {{2, 1, 12}, {2, 3, 254}};
           })
        << "MIDI 2 CONTROL CHANGES: NONE | VOLUME 12, CONTROLLER 3 (UNNAMED) TOGGLE";
    QTest::newRow("the expression pedal") << Change([](PresetData &, PresetData &right) {
        right.expressionPedal = {2, 1, CHARACTERISTIC_LINEAR, 0, 0};
    }) << "EXPRESSION PEDAL: INACTIVE | MIDI 2 VOLUME";
    QTest::newRow("names") << Change([](PresetData &left, PresetData &right) {
        left.name = "VERSE";
        right.name = "CHORUS";
    }) << "NAME: VERSE | CHORUS";
}

void TestPresetComparison::namesEveryValueAsThePagesDo()
{
    QFETCH(Change, change);
    QFETCH(QString, difference);
    // Both start from the same defaults, so whatever the window finds comes from the change alone.
    PresetData left, right;
    change(left, right);
    PresetComparisonWindow window({"BANK 1 PRESET 2", left}, {"BANK 3 PRESET 4", right}, &model);
    QCOMPARE(window.differences(), QStringList{difference});
    QCOMPARE(window.findChild<QLabel *>("label_count")->text(), QString("1 DIFFERENCE, MARKED"));
    auto *table = window.findChild<QTableWidget *>("tableWidget_values");
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("BANK 1 PRESET 2"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QString("BANK 3 PRESET 4"));
    // The marked row is the one that differs, and no other.
    for (int row = 0; row < table->rowCount(); ++row) {
        // A row counts as marked when its left cell has a background brush. The colon added to the
        // row's name makes the whole name match, not merely a beginning that another setting
        // shares.
        const bool marked = table->item(row, 1)->background().style() != Qt::NoBrush;
        QCOMPARE(marked, difference.startsWith(table->item(row, 0)->text() + ':'));
    }
}

void TestPresetComparison::onlyDifferencesHidesTheRest()
{
    PresetData left, right;
    right.loops[0] = LOOP_ON;
    right.switches[0] = SWITCH_ON;
    // No setting that differs here needs a controller's name, so the window has to do without a
    // model.
    PresetComparisonWindow window({"A", left}, {"B", right}, nullptr);
    window.show();
    auto *only = window.findChild<QPushButton *>("pushButton_onlyDifferences");
    auto *table = window.findChild<QTableWidget *>("tableWidget_values");
    const auto shownRows = [table] {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            if (!table->isRowHidden(row))
                shown << table->item(row, 0)->text();
        return shown;
    };
    // The button starts switched off, with every row in view; the first click hides the equal ones
    // and the second brings them back.
    QCOMPARE(shownRows().size(), table->rowCount());
    QTest::mouseClick(only, Qt::LeftButton);
    QCOMPARE(shownRows(), QStringList({"LOOP 1", "SWITCH 1"}));
    QTest::mouseClick(only, Qt::LeftButton);
    QCOMPARE(shownRows().size(), table->rowCount());

    // The same preset on both sides leaves nothing to narrow down to, so the button is disabled.
    PresetComparisonWindow same({"A", left}, {"B", left}, nullptr);
    QCOMPARE(same.findChild<QLabel *>("label_count")->text(), QString("THE PRESETS ARE THE SAME"));
    QVERIFY(!same.findChild<QPushButton *>("pushButton_onlyDifferences")->isEnabled());
}

QTEST_MAIN(TestPresetComparison)
#include "TestPresetComparison.moc"
