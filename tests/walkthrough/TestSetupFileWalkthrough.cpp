/*
 * Drives the editor's main window through its widgets to test setup files, first with no unit
 * attached and then against a simulated one. The first class edits a factory file on disk and,
 * after each Ctrl+S, diffs the saved JSON against the previous save. The second reads the
 * simulator into a new file, edits it, sends it back and checks both the simulator's journal and
 * its state file. Test functions within a class share one window and run in declaration order,
 * each starting from the page, file and contents the earlier ones left. Dialogs and menus are
 * answered by handlers and choices set on the window before the click that opens them.
 */
#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include "control/files/BackupFile.h"
#include "control/files/SetupFile.h"
#include "ui/dialogs/ComparisonWindow.h"
#include "ui/dialogs/SaveQuestion.h"
#include "ui/tabs/MidiEditorWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QListWidget>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using namespace UserGestures;

namespace {

// A whole unit read, as GET FROM UNIT and COMPARE make, is some thousand exchanges.
constexpr int wholeUnitMs = 60000;

QTableWidget *table(const DrivenMainWindow &window, const QString &name)
{
    return window.widget<QTableWidget>(name);
}

// Brings bank `bank` onto a bank table through the bank-number field of `row`, and waits until
// the table names it `name` in `nameColumn`.
bool showBank(DrivenMainWindow &window, const QString &tableName, int bank, int nameColumn,
              const QString &name, int row = presetRow(0))
{
    // Returns false if the name does not appear within answerMs. The name is the only sign that
    // the bank has arrived, so the caller must pass the one the bank holds now, including any
    // rename made earlier in the run.
    QTableWidget *bankTable = table(window, tableName);
    retype(cell<QLineEdit>(bankTable, row, 0), QString::number(bank));
    return QTest::qWaitFor([&] { return cellText(bankTable, row, nameColumn) == name; }, answerMs);
}

// Opens the MIDI editor of a preset and device on the MIDI table and lets `fillIn` finish it.
void editInMidiEditor(DrivenMainWindow &window, int preset, int device,
                      const std::function<void(MidiEditorWindow *)> &fillIn)
{
    // Set by the callback, so that an editor that never opened fails the check at the end instead
    // of passing unnoticed.
    bool filledIn = false;
    const std::function<void(MidiEditorWindow *)> once = [&filledIn, fillIn](MidiEditorWindow *e) {
        fillIn(e);
        filledIn = true;
        click(e->findChild<QPushButton *>("pushButton_ok"));
    };
    // The editor can be reached in two ways, through the window's dialog handler or through the
    // whenShown timer, and both run the same callback. Other kinds of dialog are ignored here.
    window.dialogHandler = [once](QDialog *dialog) {
        if (auto *editor = qobject_cast<MidiEditorWindow *>(dialog))
            once(editor);
    };
    // Held in a local so that the timer lives across the click below and is gone when the function
    // returns.
    const std::unique_ptr<QTimer> watch = whenShown(once);
    // MIDI device d (1 to 10) has column 3 + d.
    click(cell<QPushButton>(table(window, "tableWidget_midi"), presetRow(preset), 3 + device));
    QVERIFY(filledIn);
}

} // namespace

// A setup file opened without a unit and edited through the widgets of every page as a unit is;
// each step is saved with Ctrl+S, and the saved file must differ from the last save by exactly
// the step's change, leaf by leaf.
class TestFileWithoutUnit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in this order, and the order matters: the file must be open before it
    // is edited, and the comparison with the factory setup needs every edit made and saved.
    void initTestCase();
    void cleanupTestCase();
    void opensTheFileFromTheMenu();
    void editsEveryBankTable();
    void editsTheMidiDevicesPage();
    void editsEverySettingsPage_data();
    void editsEverySettingsPage();
    void savedFileDiffersFromTheFactoryByTheEditsAlone();
    void closesTheFile();

private:
    // Waits for the unsaved mark, saves with Ctrl+S, and requires the saved file to differ from
    // the last saved one by exactly `expected` ("path=value" entries).
    void expectSaved(QStringList expected);

    QTemporaryDir dir;
    QString path;
    // The setup as first written to disk, kept unchanged as the source of expected names and as
    // the baseline of the final comparison.
    QJsonObject factory;
    std::unique_ptr<DrivenMainWindow> window;
    // Compares the file on disk with its last confirmed contents; expectSaved moves that baseline
    // forward after each step.
    std::unique_ptr<UnitStateDiff> saved;
    // Collects the expected entries of all steps. Each step must change a leaf no other step
    // touches: a leaf edited twice would be listed here with both values, while the final diff
    // shows only the last.
    QStringList everyChange;
};

void TestFileWithoutUnit::initTestCase()
{
    DataFromDevice::initFonts();
    QVERIFY(dir.isValid());
    path = dir.filePath("set.json");
    QString error;
    QVERIFY2(BackupFile::save(path, SetupFile::factorySetup(), error), qPrintable(error));
    // Created only once the file exists. The factory copy is then taken from what was read back,
    // so later comparisons set file contents against file contents.
    saved = std::make_unique<UnitStateDiff>(path);
    factory = saved->confirmed();
    window = std::make_unique<DrivenMainWindow>();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestFileWithoutUnit::cleanupTestCase()
{
    window.reset();
}

void TestFileWithoutUnit::expectSaved(QStringList expected)
{
    // String lists compare in order, so the expected entries are sorted to match the order in
    // which the changes are listed.
    expected.sort();
    everyChange << expected;
    // The guard confirms on every way out, including the early return of a failed check. Without
    // it, one wrong step would show up again as an extra difference in all the steps after it.
    const auto confirmLater = qScopeGuard([this] { saved->confirm(); });
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceFirmware"), QString("SET.JSON *"),
                              answerMs);
    // Pressed only after the title shows the asterisk, which proves that the edit has reached the
    // open file; an earlier save could miss it. The asterisk must then go before the file is
    // compared.
    press(window.get(), QKeySequence::Save);
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceFirmware"), QString("SET.JSON"), answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(saved->changes(), expected, answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

void TestFileWithoutUnit::opensTheFileFromTheMenu()
{
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
    // The path and the menu choice are set before the click, because the click opens the menu and
    // the window takes its answers from these members.
    window->filePaths[MainWindow::FileKind::SetupFile] = path;
    window->menuChoice = "OPEN SETUP FILE...";
    click(window->widget<QPushButton>("pushButton_menu"));

    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("EDITING FILE"),
                              answerMs);
    QCOMPARE(window->text("label_deviceFirmware"), QString("SET.JSON"));
    // The front page shows the file's bank 0 as it would show a unit's.
    QTableWidget *footswitch = table(*window, "tableWidget_footswitchFunction");
    // Column 4 holds the preset names. The const view of the factory object matters: indexing a
    // non-const QJsonObject by a missing key inserts it, which would alter the baseline.
    for (int preset = 0; preset < 10; ++preset)
        QTRY_COMPARE_WITH_TIMEOUT(
            cellText(footswitch, presetRow(preset), 4),
            std::as_const(factory)["banks"][0]["presets"][preset]["name"].toString(), answerMs);
    QVERIFY(window->boxes.isEmpty());
}

void TestFileWithoutUnit::editsEveryBankTable()
{
    QTableWidget *footswitch = table(*window, "tableWidget_footswitchFunction");
    QVERIFY(showBank(*window, "tableWidget_footswitchFunction", 5, 3,
                     std::as_const(factory)["banks"][5]["name"].toString()));
    // The bank's name is read on the row of preset 0 but edited in the field on the row of preset
    // 4. The later tables are recognised by this new name, so their showBank calls also check that
    // the rename reached them.
    retype(cell<QLineEdit>(footswitch, presetRow(4), 3), "SET ONE");
    expectSaved({"banks[5].name=\"SET ONE\""});

    auto *function = cell<QComboBox>(footswitch, presetRow(2), 2);
    // Has to come before the loop step below, which picks a choice that a loop modifier offers.
    // The function is stored as a number, here 2.
    function->setCurrentIndex(function->findText("L - LOOP MODIFIER"));
    expectSaved({"banks[5].presets[2].footswitchType=2"});

    click(window->widget<QPushButton>("pushButton_loopsTab"));
    QVERIFY(showBank(*window, "tableWidget_loops", 5, 2, "SET ONE"));
    // Loop n at column 4 + n; the loop modifier may toggle it.
    auto *loop3 = cell<QComboBox>(table(*window, "tableWidget_loops"), presetRow(2), 7);
    // Column 7 is loop 3 (4 + 3), stored at index 2 because the file counts loops from 0; TOGGLE
    // is stored as 3.
    loop3->setCurrentIndex(loop3->findText("TOGGLE"));
    expectSaved({"banks[5].presets[2].loops[2]=3"});

    click(window->widget<QPushButton>("pushButton_switchTab"));
    QTableWidget *switches = table(*window, "tableWidget_switch");
    QVERIFY(showBank(*window, "tableWidget_switch", 5, 2, "SET ONE"));
    // Preset 3 is a switch modifier whose switch 1 toggles; switch n at column 3 + n.
    auto *switch1 = cell<QComboBox>(switches, presetRow(3), 4);
    // Waits for the factory value, so that the table is known to be filled and ON is a real
    // change. Column 4 is switch 1, index 0 in the file.
    QTRY_COMPARE_WITH_TIMEOUT(switch1->currentText(), QString("TOGGLE"), answerMs);
    switch1->setCurrentIndex(switch1->findText("ON"));
    expectSaved({"banks[5].presets[3].switches[0]=1"});

    click(window->widget<QPushButton>("pushButton_wahPads"));
    QTableWidget *wahPads = table(*window, "tableWidget_wahPads");
    // Rows 1 and 2 are the pads.
    QVERIFY(showBank(*window, "tableWidget_wahPads", 5, 1, "SET ONE", 1));
    // Row 1 is pad 1 and column 3 its action. Waiting for the old action first makes sure that ADD
    // changes something, since without a change the unsaved mark would never appear.
    auto *pad1 = cell<QComboBox>(wahPads, 1, 3);
    QTRY_COMPARE_WITH_TIMEOUT(pad1->currentText(), QString("CHANGE TO PRESET"), answerMs);
    pad1->setCurrentIndex(pad1->findText("ADD"));
    expectSaved({"banks[5].wahPad1Action=1"});

    click(window->widget<QPushButton>("pushButton_midiTab"));
    QVERIFY(showBank(*window, "tableWidget_midi", 5, 2, "SET ONE"));
    // Preset 1 is a MIDI modifier, which sends what its editor sets.
    editInMidiEditor(*window, 1, 1, [](MidiEditorWindow *editor) {
        // Device 1 is entry 0 of the preset's program change numbers, and the number is stored as
        // shown, 20.
        editor->findChild<QComboBox *>("comboBox_programChangeNumber")->setCurrentText("20");
    });
    expectSaved({"banks[5].presets[1].programChangeNumbers[0]=20"});
}

void TestFileWithoutUnit::editsTheMidiDevicesPage()
{
    click(window->widget<QPushButton>("pushButton_midiDevicesTab"));
    QTableWidget *devices = table(*window, "tableWidget_midiDevices");
    // Rows here start at device 1 without a header offset, so row 3 is device 4 and midiDevices[3]
    // in the file. Column 0 is the name and column 1 the channel.
    auto *name = cell<QLineEdit>(devices, 3, 0);
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("MODULATION"), answerMs);
    retype(name, "WAH WAH");
    expectSaved({"midiDevices[3].name=\"WAH WAH\""});
    cell<QComboBox>(devices, 3, 1)->setCurrentText("9");
    expectSaved({"midiDevices[3].channel=9"});
}

void TestFileWithoutUnit::editsEverySettingsPage_data()
{
    // Each row gives the button that opens the page, the combo box, the text to choose and the
    // leaf expected in the file. The stored number need not be the one shown: "100" is stored as
    // 100, but "64 [ms]" as 5.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("comboBox");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("change");

    QTest::newRow("keyboard") << "pushButton_settingsTab"
                              << "comboBox_keyboardType"
                              << "AZERTY"
                              << "settings.keyboardType=2";
    QTest::newRow("wah pad 2") << "pushButton_settingsTab"
                               << "comboBox_wahPad2"
                               << "LOOP 4"
                               << "settings.wahPad2=4";
    QTest::newRow("MIDI in channel") << "pushButton_midiMidiIn"
                                     << "comboBox_channel"
                                     << "5"
                                     << "midiIn.channel=5";
    QTest::newRow("MIDI in CC") << "pushButton_midiMidiIn"
                                << "comboBox_CCFunction"
                                << "NUMBER-BANK, VALUE-PRESET"
                                << "midiIn.ccFunction=2";
    QTest::newRow("pedal period") << "pushButton_midiExpressionPedal"
                                  << "comboBox_period"
                                  << "64 [ms]"
                                  << "expressionPedal.period=5";
    QTest::newRow("pedal toe down") << "pushButton_midiExpressionPedal"
                                    << "comboBox_toeDownValue"
                                    << "100"
                                    << "expressionPedal.toeDown=100";
    QTest::newRow("switch out 3") << "pushButton_midiSwitchOut"
                                  << "comboBox_switchOut3"
                                  << "LATCHING"
                                  << "switchOut.outputs[2]=1";
    QTest::newRow("switch out 6") << "pushButton_midiSwitchOut"
                                  << "comboBox_switchOut6"
                                  << "PULSE"
                                  << "switchOut.outputs[5]=2";
}

void TestFileWithoutUnit::editsEverySettingsPage()
{
    QFETCH(QString, page);
    QFETCH(QString, comboBox);
    QFETCH(QString, choice);
    QFETCH(QString, change);

    auto *combo = window->widget<QComboBox>(comboBox);
    QVERIFY(combo);
    // Rows that share a page follow one another, so the second one finds its combo box already
    // visible and needs no click.
    if (!combo->isVisible())
        click(window->widget<QPushButton>(page));
    QVERIFY(combo->isVisible());
    // A combo box with nothing selected has index -1, so this waits until the page shows the
    // file's value.
    QTRY_VERIFY_WITH_TIMEOUT(combo->currentIndex() >= 0, answerMs);
    const int index = combo->findText(choice);
    // A negative index means the text is not among the choices. Choosing the current entry would
    // change nothing, and expectSaved would then wait in vain for the unsaved mark.
    QVERIFY(index >= 0 && index != combo->currentIndex());
    combo->setCurrentIndex(index);
    expectSaved({change});
}

void TestFileWithoutUnit::savedFileDiffersFromTheFactoryByTheEditsAlone()
{
    // The step checks each look at one save only; this one sets the last save against the first,
    // so an edit undone by a later step is caught too.
    everyChange.sort();
    QCOMPARE(UnitStateDiff::changes(UnitStateDiff::leaves(factory),
                                    UnitStateDiff::leaves(saved->confirmed())),
             everyChange);
}

void TestFileWithoutUnit::closesTheFile()
{
    window->menuChoice = "CLOSE SETUP FILE";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              answerMs);
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    // Nothing was unsaved, so nothing was asked.
    QCOMPARE(window->unhandledDialogs, QStringList());
}

// The unit's setup taken into a new file, a handful of changes made there, and the file sent:
// the comparison names the changes, the send writes only those, and the unit then matches.
class TestSendToUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void getsTheUnitAsANewFile();
    void editsTheFileAndLeavesTheUnitAlone();
    void sendsOnlyTheChanges();
    void comparesEqualAfterwards();
    void closingDiscardsAndShowsTheUnit();

private:
    // The W lines of the simulator's journal from index `mark` on; `mark` is a journal size noted
    // earlier, and 0 takes the whole run.
    QStringList writesSince(int mark) const;

    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<DrivenMainWindow> window;
    std::unique_ptr<UnitStateDiff> state;
    // The unit's state at the start, used to look up the names it held before anything was sent.
    QJsonObject confirmed;
};

void TestSendToUnit::initTestCase()
{
    QVERIFY(dir.isValid());
    unit = std::make_unique<SimulatorProcess>(QStringList{"--state", dir.filePath("unit.json")});
    QVERIFY(unit->start());
    state = std::make_unique<UnitStateDiff>(unit->statePath());
    confirmed = state->confirmed();
    window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{unit->portPath()});
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              answerMs);
}

void TestSendToUnit::cleanupTestCase()
{
    // The editor goes first, so that it is closed before the unit it is connected to disappears.
    window.reset();
    unit.reset();
}

QStringList TestSendToUnit::writesSince(int mark) const
{
    QStringList writes;
    const QStringList journal = unit->journal();
    // Keeps entries such as "WBP A3 B2 -> 0" and drops reads such as "RMD A10 -> 0".
    for (int i = mark; i < journal.size(); ++i)
        if (journal[i].startsWith('W'))
            writes << journal[i];
    return writes;
}

void TestSendToUnit::getsTheUnitAsANewFile()
{
    window->menuChoice = "GET FROM UNIT";
    click(window->widget<QPushButton>("pushButton_menu"));
    // Checked straight after the click: the read goes on in the background, and the overlay must
    // be up while it does.
    QVERIFY(window->overlayShown());
    // The new file has never been saved, so it carries the unsaved mark from the start.
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceFirmware"), QString("UNTITLED *"),
                              wholeUnitMs);
    QCOMPARE(window->text("label_deviceStatus"), QString("EDITING FILE"));
    QVERIFY(!window->overlayShown());
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    QCOMPARE(state->changes(), QStringList());
}

void TestSendToUnit::editsTheFileAndLeavesTheUnitAlone()
{
    QTableWidget *footswitch = table(*window, "tableWidget_footswitchFunction");
    QVERIFY(showBank(*window, "tableWidget_footswitchFunction", 3, 3,
                     std::as_const(confirmed)["banks"][3]["name"].toString()));
    retype(cell<QLineEdit>(footswitch, presetRow(2), 4), "CHORUS");
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch, presetRow(2), 4), QString("CHORUS"), answerMs);

    click(window->widget<QPushButton>("pushButton_midiDevicesTab"));
    auto *channel = cell<QComboBox>(table(*window, "tableWidget_midiDevices"), 3, 1);
    // Waiting for the old value, here and for the output below, shows that the page is filled
    // before it is edited. The same old values appear later on the left of the comparison's
    // arrows.
    QTRY_COMPARE_WITH_TIMEOUT(channel->currentText(), QString("4"), answerMs);
    channel->setCurrentText("5");

    click(window->widget<QPushButton>("pushButton_midiSwitchOut"));
    auto *output1 = window->widget<QComboBox>("comboBox_switchOut1");
    QTRY_COMPARE_WITH_TIMEOUT(output1->currentText(), QString("LATCHING"), answerMs);
    output1->setCurrentText("MOMENTARY");
    QTRY_COMPARE_WITH_TIMEOUT(output1->currentText(), QString("MOMENTARY"), answerMs);

    // The file holds the changes; the unit was not written.
    QCOMPARE(writesSince(0), QStringList());
    QCOMPARE(state->changes(), QStringList());
}

void TestSendToUnit::sendsOnlyTheChanges()
{
    // Stays -1 until the handler has run. A failed check inside the handler leaves only the
    // handler, so the wait for `mark` below then times out and fails the test.
    int mark = -1;
    QStringList offered;
    QString count;
    QStringList found;
    window->dialogHandler = [&](QDialog *dialog) {
        auto *comparison = qobject_cast<ComparisonWindow *>(dialog);
        QVERIFY(comparison);
        // The lines and the count are taken before the search text is typed, so they cover all the
        // changes.
        offered = comparison->shownLines();
        count = comparison->findChild<QLabel *>("label_count")->text();
        retype(comparison->findChild<QLineEdit *>("lineEdit_search"), "midi");
        found = comparison->shownLines();
        // Noted just before Send is clicked, which keeps the reads made for the comparison out of
        // the writes checked later. The search is still narrowed to one line at this point, yet
        // all three changes are expected to be written: the search limits what is shown, not what
        // is sent.
        mark = unit->journal().size();
        click(comparison->findChild<QPushButton *>("pushButton_send"));
    };
    window->menuChoice = "SEND TO UNIT...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_VERIFY_WITH_TIMEOUT(mark >= 0, wholeUnitMs);
    QCOMPARE(count, QString("3 CHANGES WILL BE WRITTEN"));
    // Banks and presets are numbered from 0 in these lines, but MIDI devices and outputs from 1:
    // device 4 is midiDevices[3] and output 1 is switchOut[0] in the unit's state.
    QCOMPARE(
        offered,
        QStringList({QString::fromUtf8("bank 3 preset 2: name \"OUTRO 3\" \u2192 \"CHORUS\""),
                     QString::fromUtf8("MIDI device 4 (MODULATION): channel 4 \u2192 5"),
                     QString::fromUtf8("switch outputs: output 1 LATCHING \u2192 MOMENTARY")}));
    QCOMPARE(found,
             QStringList{QString::fromUtf8("MIDI device 4 (MODULATION): channel 4 \u2192 5")});

    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, wholeUnitMs);
    QCOMPARE(window->boxes[0].title, QString("SEND TO UNIT"));
    QVERIFY2(window->boxes[0].text.startsWith("UNIT MATCHES FILE\n3 CHANGES WRITTEN."),
             qPrintable(window->boxes[0].text));
    window->boxes.clear();
    // One write for each changed item and no others. They come in the order of sending, with the
    // MIDI device before the preset, which differs from the order of the comparison.
    QCOMPARE(writesSince(mark), QStringList({"WMD A4 -> 0", "WBP A3 B2 -> 0", "WSO -> 0"}));
    // The unit's state keeps the outputs directly under switchOut, while the setup file has them
    // under switchOut.outputs, so the paths differ from those in the file tests.
    QTRY_COMPARE_WITH_TIMEOUT(state->changes(),
                              QStringList({"banks[3].presets[2].name=\"CHORUS\"",
                                           "midiDevices[3].channel=5", "switchOut[0]=3"}),
                              answerMs);
    // Makes the state after the send the new baseline, so the remaining tests can require that
    // nothing has changed since.
    state->confirm();
}

void TestSendToUnit::comparesEqualAfterwards()
{
    QString count;
    // Starts with a placeholder, so that the empty list expected below can only have come from the
    // comparison window.
    QStringList lines{"<not shown>"};
    window->dialogHandler = [&](QDialog *dialog) {
        auto *comparison = qobject_cast<ComparisonWindow *>(dialog);
        QVERIFY(comparison);
        count = comparison->findChild<QLabel *>("label_count")->text();
        lines = comparison->shownLines();
    };
    window->menuChoice = "COMPARE WITH UNIT...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(count, QString("UNIT MATCHES FILE"), wholeUnitMs);
    QCOMPARE(lines, QStringList());
    QVERIFY(!window->overlayShown());
    QCOMPARE(state->changes(), QStringList());
}

void TestSendToUnit::closingDiscardsAndShowsTheUnit()
{
    QString asked;
    window->dialogHandler = [&](QDialog *dialog) {
        auto *question = qobject_cast<SaveQuestion *>(dialog);
        QVERIFY(question);
        asked = question->findChild<QLabel *>("label_question")->text();
        click(question->findChild<QPushButton *>("pushButton_discard"));
    };
    window->menuChoice = "CLOSE SETUP FILE";
    click(window->widget<QPushButton>("pushButton_menu"));
    // Compared without waiting, so the question must have been asked and answered by the time the
    // click returns.
    QCOMPARE(asked, QString("UNTITLED HAS CHANGES THAT ARE NOT SAVED. SAVE THEM?"));
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              answerMs);
    // This label shows the file's name while a file is edited and the firmware once the unit is
    // back.
    QVERIFY(window->text("label_deviceFirmware").startsWith("FIRMWARE "));
    // The pages show the unit again, which now holds what was sent.
    QTRY_COMPARE_WITH_TIMEOUT(
        cellText(table(*window, "tableWidget_footswitchFunction"), presetRow(2), 4),
        QString("CHORUS"), answerMs);
    QCOMPARE(state->changes(), QStringList());
}

int main(int argc, char *argv[])
{
    // Written out instead of QTEST_MAIN because two test objects share one application. It is
    // created first and so outlives both objects and their widgets.
    QApplication app(argc, argv);
    // QTEST_MAIN sets this as well; it keeps font sizes independent of the screen's own
    // resolution.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TestFileWithoutUnit withoutUnit;
    TestSendToUnit send;
    // The second class runs even if the first fails, and the exit code is the sum of both failure
    // counts, zero only when both pass. The first also calls DataFromDevice::initFonts, which the
    // second does not do itself.
    const int failed = QTest::qExec(&withoutUnit, argc, argv);
    return failed + QTest::qExec(&send, argc, argv);
}

#include "TestSetupFileWalkthrough.moc"
