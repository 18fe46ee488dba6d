/*
 * Runs an editor window against a simulated unit in its own process, operating the editor through
 * its widgets and judging each step by the unit's saved JSON state. The slots form one continuous
 * story: Qt Test runs them in declaration order, and later ones rely on the names, pages and banks
 * that earlier ones left behind. The shared baseline is `confirmed`: expected texts are read from
 * it, and `expectChanges` compares the state with it and then moves it forward. An edit therefore
 * has to be followed by `expectChanges` before the next step reads names or numbers from the
 * baseline.
 */
#include "DrivenMainWindow.h"
#include "FirmwareImage.h"
#include "SimulatorProcess.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include "control/jobs/UnitJob.h"
#include "ui/tabs/MidiEditorWindow.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

using namespace UserGestures;

namespace {

// A read of the whole unit, or a restore of it, over a pseudo-terminal: seconds, under the
// sanitizers many of them.
constexpr int jobMs = 120000;

// Bitwise CRC-32 with the reflected polynomial, giving the checksum the unit should report for an
// installed image. The text "123456789" yields 0xCBF43926, and empty data yields 0.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits as well.
        crc ^= quint8(byte);
        // The subtraction turns the low bit into a mask: 1 becomes 0xFFFFFFFF and lets the
        // polynomial through, 0 stays 0 and leaves a plain shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// One editor and one simulated unit for the whole run, used the way a musician would: each step
// presses the editor's own widgets and then requires the unit's saved state to show exactly the
// change asked for and nothing else.
class TestWalkthrough : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these in the order they are declared, so moving a slot changes what the
    // following ones start from. The `_data` function is not a test of its own; it supplies the
    // rows for the slot of the same name.
    void initTestCase();
    void cleanupTestCase();
    void connects();
    void showsTheUnitsPedalControllerOnTheFirstVisit();
    void renamesBankFive();
    void setsAFootswitchFunctionThenALoop();
    void renamesAMidiDeviceSeenOnTheMidiPage();
    void editsWhatAPresetSendsInTheMidiEditor();
    void changesEverySettingsPage_data();
    void changesEverySettingsPage();
    void upgradesTheFirmwareAfterABackup();

private:
    // Waits until the unit's state differs from the last confirmed one by exactly `expected`
    // ("path=value" entries), then takes the new state as confirmed.
    void expectChanges(QStringList expected);
    QString bankName(int bank) const;
    QString presetName(int bank, int preset) const;
    QTableWidget *table(const QString &name) const;
    QPushButton *button(const QString &name) const;
    // Brings bank `bank` onto a bank table through its bank number field.
    void showBank(QTableWidget *bankTable, int bank, int nameColumn);

    // Declared before the process and the window, so it is destroyed after them and the state
    // file's directory outlives its users.
    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<DrivenMainWindow> window;
    std::unique_ptr<UnitStateDiff> state;
    // The unit's state as of the last `expectChanges`, not the live one. Reading a value here
    // before that call gives the value from before the edit, which the firmware step makes use of.
    QJsonObject confirmed;
};

void TestWalkthrough::initTestCase()
{
    DataFromDevice::initFonts();
    QVERIFY(dir.isValid());
    // The state file lies in a fresh temporary directory, so nothing saved by an earlier run can
    // influence this one.
    unit = std::make_unique<SimulatorProcess>(QStringList{"--state", dir.filePath("unit.json")});
    QVERIFY(unit->start());
    state = std::make_unique<UnitStateDiff>(unit->statePath());
    // This first snapshot is what the first comparison is made against; an empty one would leave
    // no names or numbers to check the editor's pages with.
    confirmed = state->confirmed();
    QVERIFY(!confirmed.isEmpty());
}

void TestWalkthrough::cleanupTestCase()
{
    // The window is still null if the run ended before `connects` built it. It is closed and
    // destroyed before the unit, so the editor never outlives the process it talks to.
    if (window)
        window->close();
    window.reset();
    unit.reset();
}

void TestWalkthrough::expectChanges(QStringList expected)
{
    // The lists are compared entry by entry, so sorting lets callers name their changes in
    // whatever order reads best.
    expected.sort();
    // Whatever the outcome, the next step is judged against the state this one left.
    const auto confirmLater = qScopeGuard([this] {
        state->confirm();
        confirmed = state->confirmed();
    });
    // Polls until the lists are equal or the time runs out, since an edit reaches the saved state
    // some time after the click. On a mismatch the macro returns from this function, which is why
    // confirming is left to the scope guard.
    QTRY_COMPARE_WITH_TIMEOUT(state->changes(), expected, answerMs);
    // A message box still on record fails the step. A step that expects a box has to take it out
    // of `boxes` before it calls this function.
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

QString TestWalkthrough::bankName(int bank) const
{
    // Indices are zero-based, as in the state file. A missing bank gives an empty string instead
    // of an error, because indexing a constant JSON value yields undefined when there is nothing
    // there.
    return std::as_const(confirmed)["banks"][bank]["name"].toString();
}

QString TestWalkthrough::presetName(int bank, int preset) const
{
    return std::as_const(confirmed)["banks"][bank]["presets"][preset]["name"].toString();
}

QTableWidget *TestWalkthrough::table(const QString &name) const
{
    return window->widget<QTableWidget>(name);
}

QPushButton *TestWalkthrough::button(const QString &name) const
{
    return window->widget<QPushButton>(name);
}

// `nameColumn` is the column of the bank's name, and the preset's name is expected one column to
// its right. The loops page passes 2 and so has its preset names compared in column 3; the
// footswitch page passes 3 and uses column 4.
void TestWalkthrough::showBank(QTableWidget *bankTable, int bank, int nameColumn)
{
    QVERIFY(bankTable);
    // The bank number is typed into the first preset's row, and the other nine rows must follow.
    // Each row is waited for separately, as its text may arrive later than that of the row before.
    retype(cell<QLineEdit>(bankTable, presetRow(0), 0), QString::number(bank));
    for (int preset = 0; preset < 10; ++preset)
        QTRY_COMPARE_WITH_TIMEOUT(cellText(bankTable, presetRow(preset), nameColumn + 1),
                                  presetName(bank, preset), answerMs);
    QCOMPARE(cellText(bankTable, presetRow(9), 0), QString::number(bank));
}

void TestWalkthrough::connects()
{
    // The window gets the simulator's port as its sole candidate, so no other serial device on the
    // machine comes into play.
    window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{unit->portPath()});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              answerMs);
    // The expected version comes from the unit's own state, so the check holds whatever firmware
    // number the simulator starts with.
    const QJsonObject info = std::as_const(confirmed)["deviceInfo"].toObject();
    QCOMPARE(window->text("label_deviceFirmware"), QString("FIRMWARE %1.%2")
                                                       .arg(info["firmwareVersionMajor"].toInt())
                                                       .arg(info["firmwareVersionMinor"].toInt()));

    // The front page shows bank 0 without being asked.
    QTableWidget *footswitch = table("tableWidget_footswitchFunction");
    // The wait is for the bank's name in the first row. The preset names and footswitch types
    // below are compared without waiting, so they must be in place by then.
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch, presetRow(0), 3), bankName(0), answerMs);
    for (int preset = 0; preset < 10; ++preset) {
        QCOMPARE(cellText(footswitch, presetRow(preset), 4), presetName(0, preset));
        // The box's index equals the stored type number, with no offset. This is why picking the
        // entry at index 2 later shows up as `footswitchType=2`.
        QCOMPARE(cell<QComboBox>(footswitch, presetRow(preset), 2)->currentIndex(),
                 std::as_const(confirmed)["banks"][0]["presets"][preset]["footswitchType"].toInt());
    }
    // Reading changes nothing.
    expectChanges({});
}

// The controller list is that of the pedal's device, so the first look at the page must name
// the controller the unit holds, and never leave the box empty.
void TestWalkthrough::showsTheUnitsPedalControllerOnTheFirstVisit()
{
    const QJsonObject pedal = std::as_const(confirmed)["expressionPedal"].toObject();
    const int device = pedal["midiDeviceNumber"].toInt();
    const int slot = pedal["controllerNumber"].toInt();
    // Both numbers count from 1 while the JSON arrays count from 0, hence the `- 1` in the lookups
    // below. Without the range check, a stored 0 would become index -1.
    QVERIFY(device >= 1 && device <= 10 && slot >= 1 && slot <= 20);
    const QJsonObject held = std::as_const(confirmed)["midiDevices"][device - 1].toObject();
    const QString controllerName = held["controllers"][slot - 1]["name"].toString();
    QVERIFY(!controllerName.isEmpty());

    auto *devices = window->widget<QComboBox>("comboBox_midiDeviceNumber");
    auto *controllers = window->widget<QComboBox>("comboBox_controllerNumber");
    QVERIFY(devices && controllers);
    // Nothing is selected before the page is first opened. An earlier slot that opened this page
    // would break the check.
    QCOMPARE(controllers->currentIndex(), -1);
    click(button("pushButton_midiExpressionPedal"));
    QVERIFY(controllers->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(devices->currentText(), held["name"].toString(), answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(controllers->currentText(), controllerName, answerMs);
    // Entry 0 of the list is not a slot, so slot n sits at index n, and 20 slots make the 21
    // entries counted next.
    QCOMPARE(controllers->currentIndex(), slot);
    // Every slot of the device is listed by a name, its unnamed ones too.
    QCOMPARE(controllers->count(), 21);
    for (int index = 0; index < controllers->count(); ++index)
        QVERIFY2(!controllers->itemText(index).isEmpty(), qPrintable(QString::number(index)));
    expectChanges({});
    // Goes back to the presets page, where the next slot types into the footswitch table.
    click(button("pushButton_presetsTab"));
}

void TestWalkthrough::renamesBankFive()
{
    QTableWidget *footswitch = table("tableWidget_footswitchFunction");
    showBank(footswitch, 5, 3);
    QCOMPARE(cellText(footswitch, presetRow(0), 3), bankName(5));

    // The name is edited in the fifth preset's row, yet it belongs to the bank: the state must
    // show one changed bank name and no preset change.
    retype(cell<QLineEdit>(footswitch, presetRow(4), 3), "Rock");
    expectChanges({"banks[5].name=\"Rock\""});
    // Every row of the page names the bank.
    for (int preset = 0; preset < 10; ++preset)
        QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch, presetRow(preset), 3), QString("Rock"),
                                  answerMs);
}

void TestWalkthrough::setsAFootswitchFunctionThenALoop()
{
    QTableWidget *footswitch = table("tableWidget_footswitchFunction");
    // The table still shows bank 5 from the previous slot, so row 2 is preset 2 of that bank, as
    // the expected path says.
    auto *function = cell<QComboBox>(footswitch, presetRow(2), 2);
    QVERIFY(function);
    function->setCurrentIndex(function->findText("L - LOOP MODIFIER"));
    expectChanges({"banks[5].presets[2].footswitchType=2"});

    click(button("pushButton_loopsTab"));
    QTableWidget *loops = table("tableWidget_loops");
    QVERIFY(loops->isVisible());
    // The loops table has its own bank field and has to be brought to bank 5 separately. The name
    // "Rock" must then appear here too, although it was typed on another page.
    showBank(loops, 5, 2);
    QCOMPARE(cellText(loops, presetRow(2), 2), QString("Rock"));

    // Columns: buffer at 4, loop n at 4 + n.
    auto *loop3 = cell<QComboBox>(loops, presetRow(2), 7);
    QVERIFY(loop3);
    loop3->setCurrentIndex(loop3->findText("TOGGLE"));
    expectChanges({"banks[5].presets[2].loops[2]=3"});
    // The unit saves before it answers, and an earlier bank answer may still show the cached
    // state for a moment; the page settles on the unit's answer.
    QTRY_COMPARE_WITH_TIMEOUT(loop3->currentText(), QString("TOGGLE"), answerMs);
}

void TestWalkthrough::renamesAMidiDeviceSeenOnTheMidiPage()
{
    click(button("pushButton_midiDevicesTab"));
    QTableWidget *devices = table("tableWidget_midiDevices");
    QVERIFY(devices->isVisible());
    // Row 3 is the fourth device, `midiDevices[3]` in the state. The MIDI page shows the same
    // device in column 7.
    auto *name = cell<QLineEdit>(devices, 3, 0);
    QVERIFY(name);
    QTRY_COMPARE_WITH_TIMEOUT(
        name->text(), std::as_const(confirmed)["midiDevices"][3]["name"].toString(), answerMs);

    // Later slots depend on this name: the pedal page is asked to select its device by the text
    // "WAH WAH".
    retype(name, "WAH WAH");
    expectChanges({"midiDevices[3].name=\"WAH WAH\""});
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("WAH WAH"), answerMs);

    click(button("pushButton_presetsTab"));
    click(button("pushButton_midiTab"));
    QTableWidget *midi = table("tableWidget_midi");
    QVERIFY(midi->isVisible());
    // Device d has column 3 + d; every preset row carries its name.
    for (int preset = 0; preset < 10; ++preset)
        QTRY_COMPARE_WITH_TIMEOUT(cellText(midi, presetRow(preset), 7), QString("WAH WAH"),
                                  answerMs);
    QCOMPARE(cellText(midi, presetRow(0), 6),
             std::as_const(confirmed)["midiDevices"][2]["name"].toString());
    expectChanges({});
}

void TestWalkthrough::editsWhatAPresetSendsInTheMidiEditor()
{
    // Earlier slots moved the footswitch and loops tables to bank 5 but did not touch this table's
    // bank field, so it is expected to show bank 0 still. The two checks below pin the starting
    // values that the list of changes at the end is worked out from.
    QTableWidget *midi = table("tableWidget_midi");
    // Bank 0, preset 4 sends only program change 10 to device 3 (REVERB, slots 1 to 9).
    QCOMPARE(std::as_const(confirmed)["banks"][0]["presets"][4]["programChangeNumbers"][2].toInt(),
             10);
    QCOMPARE(std::as_const(confirmed)["banks"][0]["presets"][4]["controlChanges"].toArray().size(),
             0);

    bool filledIn = false;
    // Does all the editing inside the dialog and then presses OK, so the unit receives the
    // complete set of choices. `filledIn` is set just before OK and proves to the outer code that
    // the dialog really appeared.
    const std::function<void(MidiEditorWindow *)> fillIn = [&filledIn](MidiEditorWindow *editor) {
        auto combo = [editor](const char *name) { return editor->findChild<QComboBox *>(name); };
        QTableWidget *controllers =
            editor->findChild<QTableWidget *>("tableWidget_controllersListTable");
        // Row k - 1 holds slot k.
        cell<QComboBox>(controllers, 1, 1)->setCurrentIndex(64);
        // Row 4 is slot 5. The choice TOGGLE is stored as 254, whereas the box above, set to index
        // 64, is stored as the value 64.
        cell<QComboBox>(controllers, 4, 1)->setCurrentText("TOGGLE");
        combo("comboBox_programChangeNumber")->setCurrentText("20");
        // NONE comes first, then slot 1.
        combo("comboBox_controllers")->setCurrentIndex(1);
        combo("comboBox_characteristic")->setCurrentText("SLOW/FAST");
        combo("comboBox_toeUpValue")->setCurrentText("5");
        combo("comboBox_toeDownValue")->setCurrentText("120");
        filledIn = true;
        click(editor->findChild<QPushButton *>("pushButton_ok"));
    };
    // Two routes lead to `fillIn`: dialogs the window hands to its handler, and an editor noticed
    // by the watch once it is shown. Both must be in place before the click, because the dialog is
    // dealt with while the click is still running.
    window->dialogHandler = [fillIn](QDialog *dialog) {
        if (auto *editor = qobject_cast<MidiEditorWindow *>(dialog))
            fillIn(editor);
    };
    const std::unique_ptr<QTimer> watch = whenShown(fillIn);

    // Column 6 is device 3, by the rule that device d has column 3 + d. The flag is checked
    // straight after the click without a wait, so the editor has to open and be accepted within
    // it.
    click(cell<QPushButton>(midi, presetRow(4), 6));
    QVERIFY(filledIn);
    // The empty `controlChanges` array counted as an entry of its own; it is reported as absent
    // once the array has elements. The elements follow slot order: slot 2 with 64 first, then slot
    // 5 with 254.
    expectChanges({
        "banks[0].presets[4].programChangeNumbers[2]=20",
        "banks[0].presets[4].controlChanges=<absent>",
        "banks[0].presets[4].controlChanges[0].midiDeviceNumber=3",
        "banks[0].presets[4].controlChanges[0].controllerNumber=2",
        "banks[0].presets[4].controlChanges[0].value=64",
        "banks[0].presets[4].controlChanges[1].midiDeviceNumber=3",
        "banks[0].presets[4].controlChanges[1].controllerNumber=5",
        "banks[0].presets[4].controlChanges[1].value=254",
        "banks[0].presets[4].expressionPedal.midiDeviceNumber=3",
        "banks[0].presets[4].expressionPedal.controllerNumber=1",
        "banks[0].presets[4].expressionPedal.characteristic=3",
        "banks[0].presets[4].expressionPedal.toeUp=5",
        "banks[0].presets[4].expressionPedal.toeDown=120",
    });
}

// Each row becomes one run of the slot below, in the order given here. Rows for the same page
// stand together, so the first one opens the page and the others find it open. The pedal's device
// row must stay ahead of its controller row, which picks from the list of the new device.
void TestWalkthrough::changesEverySettingsPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("comboBox");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("change");

    const char *settings = "pushButton_settingsTab";
    QTest::newRow("loops split") << settings << "comboBox_loopsSplit"
                                 << "YES"
                                 << "settings.loopsSplit=true";
    QTest::newRow("keyboard") << settings << "comboBox_keyboardType"
                              << "AZERTY"
                              << "settings.keyboardType=2";
    QTest::newRow("click protection") << settings << "comboBox_clickProtection"
                                      << "HIGH"
                                      << "settings.clickProtection=3";
    QTest::newRow("one-time MIDI") << settings << "comboBox_oneTimeModeMidiSend"
                                   << "NO"
                                   << "settings.oneTimeModeMidiSend=false";
    QTest::newRow("recall user banks") << settings << "comboBox_recallUserBanksOnly"
                                       << "YES"
                                       << "settings.recallUsersBankOnly=true";
    QTest::newRow("change mode") << settings << "comboBox_bankPresetChangeMode"
                                 << "INDIRECT"
                                 << "settings.bankPresetChangeMode=2";
    QTest::newRow("preset change name") << settings << "comboBox_presetChangeName"
                                        << "ALWAYS"
                                        << "settings.presetChangeName=1";
    QTest::newRow("wah pad 1") << settings << "comboBox_wahPad1"
                               << "LOOP 1"
                               << "settings.wahPad1=1";
    QTest::newRow("wah pad 2") << settings << "comboBox_wahPad2"
                               << "LOOP 4"
                               << "settings.wahPad2=4";

    const char *midiIn = "pushButton_midiMidiIn";
    QTest::newRow("MIDI in channel") << midiIn << "comboBox_channel"
                                     << "5"
                                     << "midiIn.channel=5";
    QTest::newRow("MIDI in PC") << midiIn << "comboBox_PCFunction"
                                << "BANK + PRESET"
                                << "midiIn.pcFunction=3";
    QTest::newRow("MIDI in CC") << midiIn << "comboBox_CCFunction"
                                << "NUMBER-BANK, VALUE-PRESET"
                                << "midiIn.ccFunction=2";

    const char *pedal = "pushButton_midiExpressionPedal";
    QTest::newRow("pedal characteristic") << pedal << "comboBox_characteristic"
                                          << "FAST/SLOW"
                                          << "expressionPedal.characteristic=1";
    QTest::newRow("pedal period") << pedal << "comboBox_period"
                                  << "64 [ms]"
                                  << "expressionPedal.period=5";
    QTest::newRow("pedal toe up") << pedal << "comboBox_toeUpValue"
                                  << "10"
                                  << "expressionPedal.toeUp=10";
    QTest::newRow("pedal toe down") << pedal << "comboBox_toeDownValue"
                                    << "100"
                                    << "expressionPedal.toeDown=100";
    // Device 4 was renamed above; its controllers fill the next list after INACTIVE.
    QTest::newRow("pedal device") << pedal << "comboBox_midiDeviceNumber"
                                  << "WAH WAH"
                                  << "expressionPedal.midiDeviceNumber=4";
    QTest::newRow("pedal controller") << pedal << "comboBox_controllerNumber"
                                      << "#7"
                                      << "expressionPedal.controllerNumber=7";

    const char *switchOut = "pushButton_midiSwitchOut";
    // Ordered by the factory setting being replaced, not by stored number: PULSE replaces 1 and is
    // stored as 2, MOMENTARY replaces 2 and is stored as 3, LATCHING replaces 3 and is stored as
    // 1.
    const char *settingOfOutput[] = {"PULSE", "MOMENTARY", "LATCHING"};
    for (int output = 1; output <= 6; ++output) {
        // Factory outputs are 1, 2, 3, 1, 2, 3; each moves one setting on.
        const int setting = (output - 1) % 3;
        // Output 3 has `setting` 2, so it chooses LATCHING and expects `switchOut[2]=1`: (2 + 1) %
        // 3 + 1. Output 4 starts over with PULSE and expects `switchOut[3]=2`.
        QTest::addRow("switch out %d", output)
            << switchOut << QString("comboBox_switchOut%1").arg(output) << settingOfOutput[setting]
            << QString("switchOut[%1]=%2").arg(output - 1).arg((setting + 1) % 3 + 1);
    }
}

void TestWalkthrough::changesEverySettingsPage()
{
    QFETCH(QString, page);
    QFETCH(QString, comboBox);
    QFETCH(QString, choice);
    QFETCH(QString, change);

    auto *combo = window->widget<QComboBox>(comboBox);
    QVERIFY(combo);
    // The box is found even while its page is hidden, so its visibility tells whether the page
    // still has to be opened.
    if (!combo->isVisible()) {
        click(button(page));
        QVERIFY(combo->isVisible());
        // The page shows the unit's values once its record has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(combo->currentIndex() >= 0, answerMs);
        // Showing a page sends nothing back to the unit.
        expectChanges({});
    }

    // "#n" picks the n-th entry, for lists whose texts depend on earlier steps.
    const int index = choice.startsWith('#') ? choice.mid(1).toInt() : combo->findText(choice);
    // A text that is not in the list gives -1 and fails here, before it could clear the box's
    // selection.
    QVERIFY2(index >= 0, qPrintable(choice));
    // Choosing the entry already selected emits no change signal, so nothing would be sent and the
    // wait for a change would run out. Each row must therefore ask for something other than the
    // current value.
    QVERIFY(index != combo->currentIndex());
    combo->setCurrentIndex(index);
    expectChanges({change});
}

// The upgrade as a musician meets it: the question names the image, the unit is kept in the
// history before the first chunk, the band shows the new firmware once the unit is back, and the
// settings from before come back from MENU, HISTORY... after the new firmware changed one.
void TestWalkthrough::upgradesTheFirmwareAfterABackup()
{
    // Three chunks, the last one short.
    const QByteArray image = firmwareImage(1100);
    // The question shows this name in capitals, while the history entry checked at the end repeats
    // it as written here.
    QFile file(dir.filePath("keltra-2.14.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    QStringList asked;
    window->dialogHandler = [&](QDialog *dialog) {
        dialog->show();
        asked << dialog->metaObject()->className();
        for (const char *label : {"label_image", "label_size"})
            asked << dialog->findChild<QLabel *>(label)->text();
        // The box is read but not clicked, so the "1" expected below means that the backup is
        // ticked by default.
        asked << QString::number(dialog->findChild<QCheckBox *>("checkBox_backup")->isChecked());
        click(dialog->findChild<QPushButton *>("pushButton_upload"));
    };
    // The path and the menu choice have to be set before the click, which runs through the menu
    // and the question before it returns.
    window->firmwarePath = file.fileName();
    window->menuChoice = "FIRMWARE UPGRADE";
    click(button("pushButton_menu"));
    QCOMPARE(asked, (QStringList{"FirmwareQuestion", "KELTRA-2.14.BIN",
                                 QLocale().toString(1100) + " BYTES", "1"}));
    // The click returns while the job is still at work, so the overlay and its backup text can be
    // checked here, before the completion box is waited for.
    QVERIFY(window->overlayShown());
    QCOMPARE(window->text("label_loadingText"),
             QString("SAVING A BACKUP OF THE UNIT FIRST. PLEASE WAIT"));

    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    // Taking the box out of the list matters: one left there would fail the next `expectChanges`.
    const DrivenMainWindow::Box box = window->boxes.takeFirst();
    QCOMPARE(box.title, QString("UPLOAD COMPLETE"));
    QVERIFY2(box.text.endsWith("THE UNIT'S SETTINGS FROM BEFORE ARE KEPT IN MENU, HISTORY..."),
             qPrintable(box.text));
    QVERIFY(box.overlayShown);
    QVERIFY(!window->overlayShown());
    // Every record was read before the first chunk went out.
    const QStringList commands = unit->journal();
    // This search must match a whole command, hence the trailing `.*`; the filters below match
    // anywhere and need the `^`. Without any chunk the result is -1, which the next check rejects.
    const int firstChunk = int(commands.indexOf(QRegularExpression("WFD .*")));
    QVERIFY(firstChunk >= UnitJob::readExchanges);
    // Cuts out the commands directly before the first chunk, as many as a full read takes. All of
    // them must begin with R, so no other command may slip in between the backup and the upload.
    const QStringList backup =
        commands.mid(firstChunk - UnitJob::readExchanges, UnitJob::readExchanges);
    QCOMPARE(backup.filter(QRegularExpression("^RBP ")).size(), 1000);
    QCOMPARE(backup.filter(QRegularExpression("^R")).size(), UnitJob::readExchanges);

    // `confirmed` has not moved since before the upload, so it still holds the old version. The
    // unit is expected to come back with the minor number raised by one, whatever the file name
    // says.
    const QJsonObject info = std::as_const(confirmed)["deviceInfo"].toObject();
    const int minor = info["firmwareVersionMinor"].toInt();
    QTRY_COMPARE_WITH_TIMEOUT(
        window->text("label_deviceFirmware"),
        QString("FIRMWARE %1.%2").arg(info["firmwareVersionMajor"].toInt()).arg(minor + 1),
        answerMs);
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"));
    expectChanges({
        QString("deviceInfo.firmwareVersionMinor=%1").arg(minor + 1),
        "firmware.installedSize=1100",
        QString("firmware.installedCrc32=%1").arg(crc32(image)),
        "firmware.installCount=1",
    });

    // Read before the panel change is confirmed, since `expectChanges` replaces the baseline with
    // the new name.
    const QString nameBefore = bankName(7);
    // Alters the unit without the editor's help, standing for a setting that the new firmware
    // changed. It gives the restore something to put back.
    QVERIFY(unit->changeOnPanel("banks/7/name", QString("RESET BY FIRMWARE")));
    expectChanges({"banks[7].name=\"RESET BY FIRMWARE\""});
    QStringList kept;
    // A failed check inside the lambda returns from the lambda alone. `kept` then stays empty, and
    // the size check after the click stops the test.
    window->dialogHandler = [&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>("listWidget_snapshots");
        QVERIFY(list && list->count() > 0);
        // The snapshot is selected first so that the list of changes read next belongs to it. Its
        // label is checked below to be the one from before the upgrade.
        list->setCurrentRow(0);
        kept << list->item(0)->text();
        auto *changes = dialog->findChild<QListWidget *>("listWidget_changes");
        for (int row = 0; row < changes->count(); ++row)
            kept << changes->item(row)->text();
        click(dialog->findChild<QPushButton *>("pushButton_restore"));
    };
    window->menuChoice = "HISTORY...";
    click(button("pushButton_menu"));
    // One entry is the snapshot's label, so the snapshot must list exactly one change.
    QCOMPARE(kept.size(), 2);
    QVERIFY2(kept[0].endsWith("   BEFORE FIRMWARE UPGRADE"), qPrintable(kept[0]));
    QCOMPARE(kept[1], QString("firmware image \"keltra-2.14.bin\" (1100 bytes) sent to the unit"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    const DrivenMainWindow::Box restored = window->boxes.takeFirst();
    QCOMPARE(restored.title, QString("RESTORE"));
    QVERIFY2(restored.text.startsWith("RESTORE COMPLETE"), qPrintable(restored.text));
    // The bank name is the single difference: the restore leaves the firmware version and install
    // record as they are, and the edits of earlier slots were already part of the backup.
    expectChanges({QString("banks[7].name=\"%1\"").arg(nameBefore)});
}

// Supplies `main` with the application object that widgets need. The moc file is included below
// because the class with `Q_OBJECT` is declared in this source file and not in a header.
QTEST_MAIN(TestWalkthrough)
#include "TestWalkthrough.moc"
