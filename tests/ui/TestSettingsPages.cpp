#include "ObservedMainWindow.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every MIDI device is named "DEVICE n" and its controller slot k "Dn C k".
MidiDevice midiDevice(int number)
{
    MidiDevice device;
    device.name = "DEVICE " + std::to_string(number);
    // Slots count from 1 but the array counts from 0: controllers[4] of device 2 holds slot 5 and
    // is named "D2 C5", the text the pedal cases look for.
    for (int slot = 1; slot <= 20; ++slot)
        device.controllers[static_cast<size_t>(slot - 1)] =
            Controller("D" + std::to_string(number) + " C" + std::to_string(slot),
                       static_cast<unsigned char>(slot));
    return device;
}

// A model as the controller leaves it after reading every global record, with values that all
// lie inside the lists; a row changes one of them.
std::unique_ptr<DataFromDevice> fullModel()
{
    auto model = std::make_unique<DataFromDevice>();
    // The model holds its records through raw pointers, and a null pointer stands for a record
    // that was not read.
    auto *settings = new Settings;
    settings->loopsSplit = true;
    settings->keyboardType = KeyboardType(2);
    settings->clickProtection = ClickProtection(2);
    settings->oneTimeModeMidiSend = false;
    settings->recallUsersBankOnly = true;
    settings->bankPresetChangeMode = BankPresetChangeMode(1);
    settings->presetChangeName = PresetChangeName(2);
    settings->wahPad1 = WahPadSetting(3);
    settings->wahPad2 = WahPadSetting(7);
    model->settings = settings;
    model->midiIn = new MidiInData(5, MidiInPCFunction(2), MidiInCCFunction(1));
    // Several cases depend on these numbers: period 3 shows as "16 [ms]", calibration down is
    // 4000, and the pedal uses device 2 with controller 5. Changing them means changing the
    // expected texts further down.
    model->expressionPedal =
        new ExpressionPedalData(ExpressionPedalCharacteristic(2), ExpressionPedalPeriod(3), 10, 120,
                                100, 4000, false, 2, 5, false);
    model->switchOut =
        new SwitchOutData({SwitchOutSetting(1), SwitchOutSetting(2), SwitchOutSetting(3),
                           SwitchOutSetting(1), SwitchOutSetting(2), SwitchOutSetting(3)});
    // Device n sits at index n - 1, so the pedal's device 2 is midiDevices[1].
    for (int number = 1; number <= 10; ++number)
        model->midiDevices[number - 1] = new MidiDevice(midiDevice(number));
    return model;
}

using Setter = std::function<void(DataFromDevice &, int)>;

// How a row stores its value, per combo box.
const QMap<QString, Setter> &setters()
{
    // The keys are the object names used in the rows of storedValueIsShown_data(). The map is
    // const, so looking up a missing name yields an empty function, and calling that throws; a row
    // for another box therefore needs an entry here first. Outputs count from 0 in the record, so
    // comboBox_switchOut3 writes outputs[2].
    static const QMap<QString, Setter> map = {
        {"comboBox_loopsSplit", [](DataFromDevice &m, int v) { m.settings->loopsSplit = v; }},
        {"comboBox_keyboardType",
         [](DataFromDevice &m, int v) { m.settings->keyboardType = KeyboardType(v); }},
        {"comboBox_clickProtection",
         [](DataFromDevice &m, int v) { m.settings->clickProtection = ClickProtection(v); }},
        {"comboBox_oneTimeModeMidiSend",
         [](DataFromDevice &m, int v) { m.settings->oneTimeModeMidiSend = v; }},
        {"comboBox_recallUserBanksOnly",
         [](DataFromDevice &m, int v) { m.settings->recallUsersBankOnly = v; }},
        {"comboBox_bankPresetChangeMode",
         [](DataFromDevice &m, int v) {
             // The cast accepts numbers that are not in the list, which is how a row can store an
             // outside value and expect no entry.
             m.settings->bankPresetChangeMode = BankPresetChangeMode(v);
         }},
        {"comboBox_presetChangeName",
         [](DataFromDevice &m, int v) { m.settings->presetChangeName = PresetChangeName(v); }},
        {"comboBox_wahPad1",
         [](DataFromDevice &m, int v) { m.settings->wahPad1 = WahPadSetting(v); }},
        {"comboBox_wahPad2",
         [](DataFromDevice &m, int v) { m.settings->wahPad2 = WahPadSetting(v); }},
        {"comboBox_channel", [](DataFromDevice &m, int v) { m.midiIn->channel = v; }},
        {"comboBox_PCFunction",
         [](DataFromDevice &m, int v) { m.midiIn->pcFunction = MidiInPCFunction(v); }},
        {"comboBox_CCFunction",
         [](DataFromDevice &m, int v) { m.midiIn->ccFunction = MidiInCCFunction(v); }},
        {"comboBox_characteristic",
         [](DataFromDevice &m, int v) {
             m.expressionPedal->characteristic = ExpressionPedalCharacteristic(v);
         }},
        {"comboBox_period",
         [](DataFromDevice &m, int v) { m.expressionPedal->period = ExpressionPedalPeriod(v); }},
        {"comboBox_toeUpValue", [](DataFromDevice &m, int v) { m.expressionPedal->toeUp = v; }},
        {"comboBox_toeDownValue", [](DataFromDevice &m, int v) { m.expressionPedal->toeDown = v; }},
        {"comboBox_calibrationUpValue",
         [](DataFromDevice &m, int v) { m.expressionPedal->calibrationUp = v; }},
        {"comboBox_calibrationDownValue",
         [](DataFromDevice &m, int v) { m.expressionPedal->calibrationDown = v; }},
        {"comboBox_calibrationInversion",
         [](DataFromDevice &m, int v) { m.expressionPedal->calibrationInversion = v; }},
        {"comboBox_midiDeviceNumber",
         [](DataFromDevice &m, int v) { m.expressionPedal->midiDeviceNumber = v; }},
        {"comboBox_controllerNumber",
         [](DataFromDevice &m, int v) { m.expressionPedal->controllerNumber = v; }},
        {"comboBox_switchOut3",
         [](DataFromDevice &m, int v) { m.switchOut->outputs[2] = SwitchOutSetting(v); }},
        {"comboBox_switchOut6",
         [](DataFromDevice &m, int v) { m.switchOut->outputs[5] = SwitchOutSetting(v); }},
    };
    return map;
}

} // namespace

// The four global settings pages: what each stored value shows, what each choice sends, and which
// fills write back. The window's own controller finds no unit; its answers are played here.
class TestSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once at the start, init() before each test function and again
    // before each data row, and cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // A slot ending in _data supplies the rows for the slot of the same name without that ending.
    void storedValueIsShown_data();
    void storedValueIsShown();
    void choiceIsSent_data();
    void choiceIsSent();

    void choiceThatReachesNoUnitIsUndone_data();
    void choiceThatReachesNoUnitIsUndone();
    void settingsFillSendsNothing();
    void otherPagesFillWithoutSending();
    void pedalListsFollowTheMidiDevices();
    void pedalListsWithMissingDeviceRecords();
    void choosingADeviceRebuildsItsControllers();
    void pagesStayEmptyWithoutModelOrRecord();

private:
    // Hands over the current model and opens every page once.
    void fillAll();

    // One window serves every case (building one with its pages is slow); init() empties its
    // pages. Every model it was given stays alive as long as the window.
    std::vector<std::unique_ptr<DataFromDevice>> models;
    // Borrowed from the last element of models; init() points it at a new model for each case.
    DataFromDevice *model = nullptr;
    // Declared after models so that it would also be destroyed before them, since the window keeps
    // a pointer to the model it was given.
    std::unique_ptr<ObservedMainWindow> window;
    // One text per emitted signal, in order of emission: the signal's name, then its value, as in
    // "changeChannel 255".
    QStringList sent;
};

void TestSettingsPages::initTestCase()
{
    DataFromDevice::initFonts();
    window = std::make_unique<ObservedMainWindow>();
    MainWindow *w = window.get();
    // Builds a receiver that remembers the signal's name. The signals carry pointers to different
    // types, so the inner lambda is generic; it reads the value at once and converts it to int,
    // which makes bools and enums print as numbers, true as 1.
    auto record = [this](const QString &name) {
        return [this, name](auto *value) { sent << QString("%1 %2").arg(name).arg(int(*value)); };
    };
    // Only signals connected here can appear in sent, so a check that nothing was sent covers just
    // these. The text given to record() must match the names in the expected column.
    connect(w, &MainWindow::changeLoopsSplit, this, record("changeLoopsSplit"));
    connect(w, &MainWindow::changeKeyboardType, this, record("changeKeyboardType"));
    connect(w, &MainWindow::changeClickProtection, this, record("changeClickProtection"));
    connect(w, &MainWindow::changeOneTimeMidiModeSend, this, record("changeOneTimeMidiModeSend"));
    connect(w, &MainWindow::changeRecallUserBanksOnly, this, record("changeRecallUserBanksOnly"));
    connect(w, &MainWindow::changeBankPresetChangeMode, this, record("changeBankPresetChangeMode"));
    connect(w, &MainWindow::changePresetChangeName, this, record("changePresetChangeName"));
    connect(w, &MainWindow::changeWahPad1, this, record("changeWahPad1"));
    connect(w, &MainWindow::changeWahPad2, this, record("changeWahPad2"));
    connect(w, &MainWindow::changeChannel, this, record("changeChannel"));
    connect(w, &MainWindow::changePCFunction, this, record("changePCFunction"));
    connect(w, &MainWindow::changeCCFunction, this, record("changeCCFunction"));
    connect(w, &MainWindow::changeCharacteristic, this, record("changeCharacteristic"));
    connect(w, &MainWindow::changePeriod, this, record("changePeriod"));
    connect(w, &MainWindow::changeToeUp, this, record("changeToeUp"));
    connect(w, &MainWindow::changeToeDown, this, record("changeToeDown"));
    connect(w, &MainWindow::changeMidiDeviceNumber, this, record("changeMidiDeviceNumber"));
    connect(w, &MainWindow::changeControllerNumber, this, record("changeControllerNumber"));
    // This signal has a second argument, the output's number counted from 1. Setting 2 on output 3
    // is recorded as "changeSwitchOut 2 3".
    connect(w, &MainWindow::changeSwitchOut, this, [this](SwitchOutSetting *setting, int *output) {
        sent << QString("changeSwitchOut %1 %2").arg(int(*setting)).arg(*output);
    });
}

// Back to the state after construction: every box shows no entry, the two name lists hold only
// INACTIVE, and no model has been handed in.
void TestSettingsPages::init()
{
    // When the vector grows it moves the owning pointers, not the models, so addresses already
    // given to the window stay valid.
    models.push_back(fullModel());
    model = models.back().get();
    // Detaches the window from the previous case's model before its boxes are emptied.
    window->deviceFound(nullptr);
    for (QWidget *page :
         {window->widget("widget_settings"), window->widget("widget_midiIn"),
          window->widget("widget_expressionPedal"), window->widget("widget_switchOut")})
        for (QComboBox *combo : page->findChildren<QComboBox *>()) {
            // With signals blocked, moving the box to no entry does not look like a choice to the
            // window. The block ends with each pass of the loop.
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(-1);
        }
    for (const char *name : {"comboBox_midiDeviceNumber", "comboBox_controllerNumber"}) {
        QComboBox *combo = window->combo(name);
        const QSignalBlocker blocker(combo);
        // Each removal moves the next entry up to index 1, so the loop repeats that index until
        // only entry 0 is left.
        while (combo->count() > 1)
            combo->removeItem(1);
    }
    // Comes last so that nothing recorded while resetting counts in the case that follows.
    sent.clear();
}

void TestSettingsPages::cleanupTestCase()
{
    // The window goes first because it may still point at one of the models.
    window.reset();
    models.clear();
}

void TestSettingsPages::fillAll()
{
    // The model has to be set before the other calls, which fill from it. The MIDI devices come
    // before the pedal so that the device names are already listed when the pedal's device number
    // is selected.
    window->deviceFound(model);
    window->gotMidiDevicesData();
    window->gotSettings();
    window->gotMidiIn();
    window->gotExpressionPedal();
    window->gotSwitchOut();
}

void TestSettingsPages::storedValueIsShown_data()
{
    QTest::addColumn<QString>("comboBox");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown"); // empty: no entry (index -1)

    // The names and texts are passed as C strings and stored in the QString columns.
    auto row = [](const char *name, const char *combo, int stored, const char *shown) {
        QTest::newRow(name) << combo << stored << shown;
    };
    // Bools are stored as 0 or 1 and match the list index. The enum lists start at 1 instead, so
    // keyboard type 2 is the entry at index 1 and a click protection of 0 has no entry.
    row("loop split off", "comboBox_loopsSplit", 0, "NO");
    row("loop split on", "comboBox_loopsSplit", 1, "YES");
    row("keyboard AZERTY", "comboBox_keyboardType", 2, "AZERTY");
    row("keyboard type outside", "comboBox_keyboardType", 3, "");
    row("click protection high", "comboBox_clickProtection", 3, "HIGH");
    row("click protection 0", "comboBox_clickProtection", 0, "");
    row("one time send on", "comboBox_oneTimeModeMidiSend", 1, "YES");
    row("recall user banks off", "comboBox_recallUserBanksOnly", 0, "NO");
    row("change mode indirect", "comboBox_bankPresetChangeMode", 2, "INDIRECT");
    row("preset change name always", "comboBox_presetChangeName", 1, "ALWAYS");
    // For the wah pads 1 to 6 are loops and 7 is INACTIVE, the last entry; 8 is the first value
    // past the list.
    row("wah pad 1 loop 1", "comboBox_wahPad1", 1, "LOOP 1");
    row("wah pad 1 loop 6", "comboBox_wahPad1", 6, "LOOP 6");
    row("wah pad 1 inactive", "comboBox_wahPad1", 7, "INACTIVE");
    row("wah pad 2 inactive", "comboBox_wahPad2", 7, "INACTIVE");
    row("wah pad 2 outside", "comboBox_wahPad2", 8, "");

    // INACTIVE is stored as 255 but stands at index 0, while channels 1 to 16 stand at the index
    // equal to their number. A stored 0 must therefore show no entry rather than be taken as an
    // index.
    row("channel inactive", "comboBox_channel", 255, "INACTIVE");
    row("channel 1", "comboBox_channel", 1, "1");
    row("channel 16", "comboBox_channel", 16, "16");
    row("channel 17", "comboBox_channel", 17, "");
    row("channel 0", "comboBox_channel", 0, "");
    row("pc function bank and preset", "comboBox_PCFunction", 3, "BANK + PRESET");
    row("cc function number-bank", "comboBox_CCFunction", 2, "NUMBER-BANK, VALUE-PRESET");

    row("characteristic slow/fast", "comboBox_characteristic", 3, "SLOW/FAST");
    // The blank at the end belongs to the entry's text, and the comparison is exact.
    row("period 4 ms", "comboBox_period", 1, "4 [ms] ");
    row("period 64 ms", "comboBox_period", 5, "64 [ms]");
    row("period outside", "comboBox_period", 6, "");
    // Toe and calibration values equal their list index. The toe lists end at 127 and the
    // calibration lists at 4095, so 4096 is just outside.
    row("toe up 127", "comboBox_toeUpValue", 127, "127");
    row("toe down 0", "comboBox_toeDownValue", 0, "0");
    row("toe down outside", "comboBox_toeDownValue", 200, "");
    row("calibration up 4095", "comboBox_calibrationUpValue", 4095, "4095");
    row("calibration down outside", "comboBox_calibrationDownValue", 4096, "");
    row("calibration inverted", "comboBox_calibrationInversion", 1, "YES");
    // Device and controller numbers follow the channel's scheme: 255 is INACTIVE at index 0, other
    // numbers are their own index. The name for controller 20 comes from device 2, which the model
    // assigns to the pedal.
    row("pedal device inactive", "comboBox_midiDeviceNumber", 255, "INACTIVE");
    row("pedal device 10", "comboBox_midiDeviceNumber", 10, "DEVICE 10");
    row("pedal device 11", "comboBox_midiDeviceNumber", 11, "");
    row("pedal controller inactive", "comboBox_controllerNumber", 255, "INACTIVE");
    row("pedal controller 20", "comboBox_controllerNumber", 20, "D2 C20");

    row("switch out 3 pulse", "comboBox_switchOut3", 2, "PULSE");
    row("switch out 6 momentary", "comboBox_switchOut6", 3, "MOMENTARY");
    row("switch out 3 outside", "comboBox_switchOut3", 4, "");
}

void TestSettingsPages::storedValueIsShown()
{
    QFETCH(QString, comboBox);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    // The value is stored before the pages are filled, so the fill itself has to show it.
    setters()[comboBox](*model, stored);

    fillAll();
    // The controller names are listed once the page has been opened a second time.
    window->gotMidiDevicesData();
    // Selects the stored controller number now that its name exists. For controller 20 the first
    // fill found only INACTIVE in the list and left the box at no entry.
    window->gotExpressionPedal();

    QComboBox *combo = window->combo(comboBox);
    QCOMPARE(combo->currentText(), shown);
    // An entry without a name also has empty text, as an unread device does, so only the index
    // proves that nothing is selected.
    if (shown.isEmpty())
        QCOMPARE(combo->currentIndex(), -1);
}

void TestSettingsPages::choiceIsSent_data()
{
    QTest::addColumn<QString>("comboBox");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // empty: nothing is sent

    // The row name is built from box and index, for example "comboBox_channel 16", which keeps
    // rows for the same box apart.
    auto row = [](const char *combo, int index, const char *expected) {
        QTest::addRow("%s %d", combo, index) << combo << index << expected;
    };
    // The index goes out unchanged for the yes/no lists, and as index + 1 for the enum lists:
    // keyboard index 1 sends 2, wah pad index 6 sends 7.
    row("comboBox_loopsSplit", 0, "changeLoopsSplit 0");
    row("comboBox_loopsSplit", 1, "changeLoopsSplit 1");
    row("comboBox_keyboardType", 0, "changeKeyboardType 1");
    row("comboBox_keyboardType", 1, "changeKeyboardType 2");
    row("comboBox_clickProtection", 2, "changeClickProtection 3");
    row("comboBox_oneTimeModeMidiSend", 1, "changeOneTimeMidiModeSend 1");
    row("comboBox_recallUserBanksOnly", 0, "changeRecallUserBanksOnly 0");
    row("comboBox_bankPresetChangeMode", 1, "changeBankPresetChangeMode 2");
    row("comboBox_presetChangeName", 0, "changePresetChangeName 1");
    row("comboBox_wahPad1", 0, "changeWahPad1 1");
    row("comboBox_wahPad1", 6, "changeWahPad1 7");
    row("comboBox_wahPad2", 5, "changeWahPad2 6");

    // Index 0 sends 255 for INACTIVE; from index 1 on the index is the channel number.
    row("comboBox_channel", 0, "changeChannel 255");
    row("comboBox_channel", 1, "changeChannel 1");
    row("comboBox_channel", 16, "changeChannel 16");
    row("comboBox_PCFunction", 2, "changePCFunction 3");
    row("comboBox_CCFunction", 1, "changeCCFunction 2");

    row("comboBox_characteristic", 0, "changeCharacteristic 1");
    row("comboBox_period", 4, "changePeriod 5");
    row("comboBox_toeUpValue", 0, "changeToeUp 0");
    row("comboBox_toeUpValue", 127, "changeToeUp 127");
    row("comboBox_toeDownValue", 64, "changeToeDown 64");
    // The box can be changed, yet no recorded signal may follow.
    row("comboBox_calibrationInversion", 1, "");
    row("comboBox_midiDeviceNumber", 0, "changeMidiDeviceNumber 255");
    row("comboBox_midiDeviceNumber", 10, "changeMidiDeviceNumber 10");
    row("comboBox_controllerNumber", 0, "changeControllerNumber 255");
    // Index 20 exists only once the controller names of the pedal's device are listed.
    row("comboBox_controllerNumber", 20, "changeControllerNumber 20");

    // The first number is index + 1, the second the output: index 1 on output 3 gives 2 and 3.
    row("comboBox_switchOut1", 0, "changeSwitchOut 1 1");
    row("comboBox_switchOut3", 1, "changeSwitchOut 2 3");
    row("comboBox_switchOut6", 2, "changeSwitchOut 3 6");
}

void TestSettingsPages::choiceIsSent()
{
    QFETCH(QString, comboBox);
    QFETCH(int, index);
    QFETCH(QString, expected);
    fillAll();
    // Controller names of the pedal's device are listed after the second opening.
    window->gotMidiDevicesData();
    QComboBox *combo = window->combo(comboBox);

    // Going to no entry never sends: an invented 0 or true would reach the unit.
    sent.clear();
    // Leaving the filled entry also makes the next step a real change. The model's keyboard type 2
    // already selects index 1, and choosing index 1 again would emit nothing.
    combo->setCurrentIndex(-1);
    QCOMPARE(combo->currentIndex(), -1);
    QVERIFY(sent.isEmpty());

    combo->setCurrentIndex(index);

    // Comparing the whole list also catches a signal sent twice or an extra one from another box.
    QCOMPARE(sent, expected.isEmpty() ? QStringList() : QStringList{expected});
}

void TestSettingsPages::choiceThatReachesNoUnitIsUndone_data()
{
    QTest::addColumn<QString>("comboBox");
    QTest::addColumn<bool>(
        "lostFirst"); // the unit was lost before the choice, or went silent on it

    for (const char *combo :
         {"comboBox_loopsSplit", "comboBox_channel", "comboBox_period", "comboBox_switchOut3"}) {
        QTest::addRow("%s, unit lost before", combo) << combo << true;
        QTest::addRow("%s, no answer to it", combo) << combo << false;
    }
}

// The page shows what the unit holds, not a choice it never took: chosen while no unit is
// connected, nothing is sent; sent to a unit that then did not answer, the answer's absence
// (the lost link) puts the page back.
void TestSettingsPages::choiceThatReachesNoUnitIsUndone()
{
    QFETCH(QString, comboBox);
    QFETCH(bool, lostFirst);
    fillAll();
    QComboBox *combo = window->combo(comboBox);
    const int stored = combo->currentIndex();
    QVERIFY(stored >= 0);
    const int other = stored == 0 ? 1 : 0;
    if (lostFirst)
        window->gotError(new QString("Receiving timeout"));
    sent.clear();

    combo->setCurrentIndex(other);
    QCOMPARE(sent.size(), lostFirst ? 0 : 1);
    if (!lostFirst)
        window->gotError(new QString("Receiving timeout"));

    QCOMPARE(combo->currentIndex(), stored);
    QCOMPARE(sent.size(), lostFirst ? 0 : 1);
}

void TestSettingsPages::settingsFillSendsNothing()
{
    // wah pad 2 holds a value outside its list and shows no entry.
    model->settings->wahPad2 = WahPadSetting(0);
    window->deviceFound(model);

    window->gotSettings();
    QVERIFY(sent.isEmpty());
    // Stored 2 is index 1, because this list starts at 1.
    QCOMPARE(window->combo("comboBox_keyboardType")->currentIndex(), 1);
    QCOMPARE(window->combo("comboBox_wahPad2")->currentIndex(), -1);

    // The user's choice goes out; a fill from a copy taken before the unit took it shows the
    // old value again but must not send it, or it would undo the choice on the unit.
    window->combo("comboBox_clickProtection")->setCurrentIndex(2);
    QCOMPARE(sent, QStringList{"changeClickProtection 3"});
    // Removes the user's choice from the record so that the next check concerns the fill alone.
    sent.clear();
    window->gotSettings();
    QVERIFY(sent.isEmpty());
    // The model still holds 2, since the choice was only emitted and not written into it; the fill
    // therefore returns the box from index 2 to index 1.
    QCOMPARE(window->combo("comboBox_clickProtection")->currentIndex(), 1);

    // A later value outside a list moves the box to no entry and sends nothing.
    model->settings->keyboardType = KeyboardType(9);
    // A valid value next to the invalid one shows that one box without an entry does not stop the
    // others from being filled.
    model->settings->clickProtection = ClickProtection(3);
    window->gotSettings();
    QVERIFY(sent.isEmpty());
    QCOMPARE(window->combo("comboBox_keyboardType")->currentIndex(), -1);
    QCOMPARE(window->combo("comboBox_clickProtection")->currentIndex(), 2);
}

void TestSettingsPages::otherPagesFillWithoutSending()
{
    window->deviceFound(model);
    window->gotMidiDevicesData();
    window->gotMidiIn();
    window->gotExpressionPedal();
    window->gotSwitchOut();
    // Second opening, needed for the controller name checked below.
    window->gotMidiDevicesData();
    window->gotExpressionPedal();

    QVERIFY(sent.isEmpty());
    QCOMPARE(window->combo("comboBox_channel")->currentText(), QString("5"));
    QCOMPARE(window->combo("comboBox_period")->currentText(), QString("16 [ms]"));
    QCOMPARE(window->combo("comboBox_calibrationDownValue")->currentText(), QString("4000"));
    QCOMPARE(window->combo("comboBox_switchOut6")->currentText(), QString("MOMENTARY"));
    QCOMPARE(window->combo("comboBox_controllerNumber")->currentText(), QString("D2 C5"));
    // The calibration values are displayed but cannot be chosen by the user.
    QVERIFY(!window->combo("comboBox_calibrationUpValue")->isEnabled());
    QVERIFY(!window->combo("comboBox_calibrationDownValue")->isEnabled());
    // isHidden() reports whether the box itself was hidden, so the result does not depend on its
    // page being on screen.
    QVERIFY(window->combo("comboBox_onTheFlyMode")->isHidden());
}

void TestSettingsPages::pedalListsFollowTheMidiDevices()
{
    QComboBox *devices = window->combo("comboBox_midiDeviceNumber");
    QComboBox *controllers = window->combo("comboBox_controllerNumber");
    window->deviceFound(model);

    // First opening: device names arrive before the pedal record, whose device's controllers
    // are listed once it is here, so its controller is shown at once.
    window->gotMidiDevicesData();
    QCOMPARE(devices->count(), 11);
    QCOMPARE(devices->itemText(0), QString("INACTIVE"));
    QCOMPARE(devices->itemText(10), QString("DEVICE 10"));
    QCOMPARE(controllers->count(), 1);
    window->gotExpressionPedal();
    QCOMPARE(devices->currentText(), QString("DEVICE 2"));
    QCOMPARE(controllers->count(), 21);
    QCOMPARE(controllers->itemText(1), QString("D2 C1"));
    QCOMPARE(controllers->currentText(), QString("D2 C5"));

    // Second opening: the same.
    window->gotMidiDevicesData();
    QCOMPARE(controllers->count(), 21);
    window->gotExpressionPedal();
    QCOMPARE(controllers->currentText(), QString("D2 C5"));

    // A renamed device shows its new name and keeps the choice.
    model->midiDevices[1]->name = "RENAMED";
    model->midiDevices[1]->controllers[4].name = "WAH";
    window->gotMidiDevicesData();
    QCOMPARE(devices->currentText(), QString("RENAMED"));
    QCOMPARE(controllers->currentText(), QString("WAH"));
    QVERIFY(sent.isEmpty());
}

void TestSettingsPages::pedalListsWithMissingDeviceRecords()
{
    // A partial load: device 2 (the pedal's) and device 7 were never read.
    delete model->midiDevices[1];
    // The pointer is cleared right after the delete, so the model shows the record as missing and
    // does not point at freed memory.
    model->midiDevices[1] = nullptr;
    delete model->midiDevices[6];
    model->midiDevices[6] = nullptr;
    QComboBox *devices = window->combo("comboBox_midiDeviceNumber");
    QComboBox *controllers = window->combo("comboBox_controllerNumber");
    window->deviceFound(model);
    window->gotMidiDevicesData();
    window->gotExpressionPedal();
    window->gotMidiDevicesData();

    QCOMPARE(devices->count(), 11);
    // A missing device keeps a blank line so that index and device number stay equal. If the two
    // blanks were left out, DEVICE 8 would move up to index 6 and choosing it would send the wrong
    // number.
    QCOMPARE(devices->itemText(2), QString());
    QCOMPARE(devices->itemText(7), QString());
    QCOMPARE(devices->itemText(8), QString("DEVICE 8"));
    // The pedal's device stays selected although its line is blank.
    QCOMPARE(devices->currentIndex(), 2);
    QCOMPARE(controllers->count(), 1);
    QCOMPARE(controllers->currentIndex(), -1);

    // Choosing an unread device still sends its number and lists no controller names.
    devices->setCurrentIndex(7);
    // The list was not cleared after the fills above, so this also shows that they sent nothing.
    QCOMPARE(sent, QStringList{"changeMidiDeviceNumber 7"});
    QCOMPARE(controllers->count(), 1);
}

void TestSettingsPages::choosingADeviceRebuildsItsControllers()
{
    QComboBox *devices = window->combo("comboBox_midiDeviceNumber");
    QComboBox *controllers = window->combo("comboBox_controllerNumber");
    fillAll();
    window->gotMidiDevicesData();
    window->gotExpressionPedal();
    QCOMPARE(controllers->currentText(), QString("D2 C5"));
    sent.clear();

    // The same controller number stays chosen on the new device, and rebuilding sends nothing.
    devices->setCurrentIndex(9);
    // A single entry means that changeControllerNumber was not emitted while the controller list
    // was rebuilt.
    QCOMPARE(sent, QStringList{"changeMidiDeviceNumber 9"});
    QCOMPARE(controllers->count(), 21);
    QCOMPARE(controllers->currentText(), QString("D9 C5"));

    // INACTIVE leaves only INACTIVE; the remembered position lies outside and shows no entry.
    sent.clear();
    devices->setCurrentIndex(0);
    QCOMPARE(sent, QStringList{"changeMidiDeviceNumber 255"});
    // Position 5 no longer exists in a list of one entry, and the box must not fall back to
    // INACTIVE by itself.
    QCOMPARE(controllers->count(), 1);
    QCOMPARE(controllers->currentIndex(), -1);
}

void TestSettingsPages::pagesStayEmptyWithoutModelOrRecord()
{
    // No model: nothing is filled and no list is rebuilt.
    window->gotSettings();
    window->gotMidiIn();
    window->gotExpressionPedal();
    window->gotSwitchOut();
    window->gotMidiDevicesData();
    // The one line is INACTIVE, left by init().
    QCOMPARE(window->combo("comboBox_midiDeviceNumber")->count(), 1);

    // A model without the page's record: the page keeps showing nothing.
    DataFromDevice empty;
    // This model lives on the stack and must not stay with the window beyond this function.
    window->deviceFound(&empty);
    window->gotSettings();
    window->gotMidiIn();
    window->gotExpressionPedal();
    window->gotSwitchOut();
    for (const char *name : {"comboBox_loopsSplit", "comboBox_wahPad2", "comboBox_channel",
                             "comboBox_period", "comboBox_switchOut1"})
        QCOMPARE(window->combo(name)->currentIndex(), -1);
    QVERIFY(sent.isEmpty());
    // With no records at all the device list still has its eleven lines.
    window->gotMidiDevicesData();
    // INACTIVE plus ten lines for the missing records, as in the case with two unread devices.
    QCOMPARE(window->combo("comboBox_midiDeviceNumber")->count(), 11);
    // Replaces the local model with one that outlives the window before the local one is
    // destroyed.
    window->deviceFound(model);
}

// Creates the QApplication that widgets need before the test object runs. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsPages)
#include "TestSettingsPages.moc"
