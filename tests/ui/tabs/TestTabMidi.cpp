/*
 * Tests the MIDI page and the editor window its buttons open. MidiPage fills a model, loads it
 * into the page and answers for bank 0; a click on a button then opens the editor through a dialog
 * runner that edits and closes it inside the test. OK turns the window's choices into up to three
 * signals: program change, control change list and expression pedal. The fixture copies their
 * contents into Emitted and frees what they point to. The last tests build the window directly, or
 * lose and find the unit while it is open.
 */
#include "TabTestSupport.h"
#include "ui/UiResources.h"
#include "ui/tabs/MidiEditorWindow.h"
#include "ui/tabs/TabMidi.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <functional>

using namespace TabTest;

// Control changes as (device, slot, value) triples.
using Entries = QVector<QVector<int>>;
// Lets QTest carry the type in a data column and fetch it again by name.
Q_DECLARE_METATYPE(Entries)

namespace {

// Builds a device in which all 20 slots have a name, but just the listed ones have a controller
// number; 255 marks a slot as undefined. A slot must therefore be recognised by its number, not by
// its name.
MidiDevice deviceWith(const std::string &name, const QVector<int> &definedSlots)
{
    MidiDevice device;
    device.name = name;
    for (int slot = 1; slot <= 20; ++slot) {
        Controller &controller = device.controllers[size_t(slot - 1)];
        controller.name = "CTRL " + std::to_string(slot);
        // Slot 4 gets 20 and slot 20 gets 100, so a slot mistaken for its controller number shows
        // up as a wrong value.
        controller.number = definedSlots.contains(slot) ? (slot * 5) % 128 : 255;
    }
    return device;
}

// Copies the values out, so that the result outlives the list, which the receiver frees right
// afterwards.
Entries entriesOf(const QVector<ControlChangeData *> &list)
{
    Entries entries;
    for (const ControlChangeData *change : list)
        entries.append({change->midiDeviceNumber, change->controllerNumber, change->value});
    return entries;
}

// Pads the expected list to the 20 entries that are sent. A filler's slot is its place in the
// list, counted from 1: after a head of one entry the first filler is {device, 2, 255}. A head
// that is already full comes back unchanged.
Entries withFillers(Entries head, int fillerDevice)
{
    while (head.size() < 20)
        head.append({fillerDevice, int(head.size()) + 1, 255});
    return head;
}

// Finds an editor box by its object name; the names used by the tests have to match those set in
// the window.
QComboBox *formComboBox(MidiEditorWindow &window, const char *name)
{
    return window.findChild<QComboBox *>(name);
}

// Keeps the last emission of each signal by value, and a count for each, so that a test can tell
// "sent nothing" from "sent twice".
struct Emitted
{
    QVector<int> programChange; // bank, preset, column, number
    Entries controlChanges;
    QVector<int> controlChangeTarget; // bank, preset
    QVector<int> pedal;               // bank, preset, device, slot, characteristic, up, down
    int programChanges = 0;
    int controlChangeLists = 0;
    int pedals = 0;
};

// The page, its table and its model, with receivers that stand in for the controller. Each signal
// hands over ownership of its arguments, so the receivers delete them after copying. A second
// receiver on the same signal would have to read them before that.
struct MidiPage
{
    MidiPage()
        : table(1, 14)
        , page(&table)
    {
        QObject::connect(&page, &TabMidi::changeProgramChangeNumber,
                         [this](int *bank, int *p, int *d, int *number) {
                             ++emitted.programChanges;
                             emitted.programChange = {*bank, *p, *d, *number};
                             delete bank;
                             delete p;
                             delete d;
                             delete number;
                         });
        QObject::connect(&page, &TabMidi::changeControlChangeData,
                         [this](int *bank, int *p, QVector<ControlChangeData *> *list) {
                             ++emitted.controlChangeLists;
                             emitted.controlChangeTarget = {*bank, *p};
                             // Must come before the entries are deleted. The list itself holds
                             // just pointers, hence qDeleteAll for the entries and a separate
                             // delete for the list.
                             emitted.controlChanges = entriesOf(*list);
                             qDeleteAll(*list);
                             delete list;
                             delete bank;
                             delete p;
                         });
        QObject::connect(&page, &TabMidi::changePresetExpressionPedal,
                         [this](int *bank, int *p, PresetExpressionPedal *pedal) {
                             ++emitted.pedals;
                             emitted.pedal = {*bank,
                                              *p,
                                              pedal->midiDeviceNumber,
                                              pedal->controllerNumber,
                                              int(pedal->characteristic),
                                              pedal->toeUp,
                                              pedal->toeDown};
                             delete bank;
                             delete p;
                             delete pedal;
                         });
    }

    // Ten device columns start at column 4, so device column 9 is column 13, the last of the
    // table's 14.
    QPushButton *button(int p, int d) { return cell<QPushButton>(table, p + 1, 4 + d); }

    // Replaces a device. The model holds it by pointer, so the old one is deleted before the slot
    // gets a new copy.
    void putDevice(int d, const MidiDevice &device)
    {
        delete model.midiDevices[d];
        model.midiDevices[d] = new MidiDevice(device);
    }

    // The model arrives and the controller answers for bank 0, which the rows then show.
    void connect()
    {
        // Loading a model must also make the page ask for the MIDI devices, once.
        QSignalSpy devicesAsked(&page, &TabMidi::getMidiDevicesData);
        page.loadDataFromDevice(&model);
        QCOMPARE(devicesAsked.count(), 1);
        int bank = 0;
        // The page reads the number during the call and does not keep or free it, so a local
        // variable is enough.
        page.gotBankAndPresetData(&bank);
    }

    // Clicks the button of preset p and column d; `edit` runs on the open window, which
    // then closes through `finish`. Returns whether a window was opened.
    bool open(int p, int d, const std::function<void(MidiEditorWindow &)> &edit,
              const std::function<void(MidiEditorWindow &)> &finish)
    {
        bool opened = false;
        // The runner takes the place of the dialog's own event loop, so the test does not wait for
        // a user. It is called while the click is being handled.
        page.setDialogRunner([&](QDialog *dialog) {
            opened = true;
            auto *window = qobject_cast<MidiEditorWindow *>(dialog);
            QVERIFY(window != nullptr);
            edit(*window);
            finish(*window);
        });
        // click() returns after the runner has finished, so `opened` is settled by then. It stays
        // false when the page refuses to open a window.
        button(p, d)->click();
        return opened;
    }

    // Static, so that it can be passed to open() as the `finish` step.
    static void pressOk(MidiEditorWindow &window)
    {
        window.findChild<QPushButton *>("pushButton_ok")->click();
    }

    QTableWidget table;
    TabMidi page;
    DataFromDevice model;
    Emitted emitted;
};

} // namespace

class TestTabMidi : public QObject
{
    Q_OBJECT

private slots:
    // Prepares what the tests share: pointer types for the signal spies, then the resources and
    // fonts, before the first page or window is built.
    void initTestCase()
    {
        registerPointerTypes();
        initUiResources();
        DataFromDevice::initFonts();
    }
    void controlChangeList_data();
    void controlChangeList();
    void programChange_data();
    void programChange();
    void expressionPedal_data();
    void expressionPedal();
    void opensOnlyForPresetsAndMidiModifiers_data();
    void opensOnlyForPresetsAndMidiModifiers();
    void cancelOrCloseSendsNothing_data();
    void cancelOrCloseSendsNothing();
    void buttonsShowDeviceNamesAndPresetColours();
    void editorShowsDeviceAndColour_data();
    void editorShowsDeviceAndColour();
    void editorNamesUnnamedSlotsAndThePedalsDevice();
    void okKeepsTheWindowOpenUntilTheUnitCanTakeIt();
};

// Each row states what the model holds, what the window must show and what OK must send. In a
// value list the indexes 0 to 127 are the values themselves, 128 is INACTIVE, sent as 255, and 129
// is TOGGLE, sent as 254. Device column c is device c + 1 in an entry.
void TestTabMidi::controlChangeList_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVector<int>>("definedSlots");
    QTest::addColumn<Entries>("stored");
    QTest::addColumn<QVector<int>>("openedAt"); // value index of each controller row
    QTest::addColumn<QVector<int>>("chosen");   // new value index per row, -1 leaves it
    QTest::addColumn<Entries>("sent");

    // The list is sent even when there is nothing to say, filled with 20 inactive entries whose
    // device is the preset's number.
    QTest::newRow("nothing defined, preset 3: fillers of device 3")
        << 3 << 0 << QVector<int>{} << Entries{} << QVector<int>{} << QVector<int>{}
        << withFillers({}, 3);
    // Preset 0 has no device number 0 to borrow, so its fillers take device 20.
    QTest::newRow("nothing defined, preset 0: fillers of device 20")
        << 0 << 4 << QVector<int>{} << Entries{} << QVector<int>{} << QVector<int>{}
        << withFillers({}, 20);
    QTest::newRow("stored value sent again unchanged")
        << 6 << 0 << QVector<int>{4} << Entries{{1, 4, 99}} << QVector<int>{99} << QVector<int>{-1}
        << withFillers({{1, 4, 99}}, 6);
    // Column 2 is device 3. The stored 254 opens at index 129; going to 128 does not just drop the
    // entry but sends it as 255, so that the unit clears it.
    QTest::newRow("toggle set to inactive heads the list as 255")
        << 1 << 2 << QVector<int>{2} << Entries{{3, 2, 254}} << QVector<int>{129}
        << QVector<int>{128} << withFillers({{3, 2, 255}}, 1);
    // The order is removals, then entries of other devices as they were stored, then this device's
    // live entries. Slot 1 goes from 40 to inactive and moves to the front, 5 and 7 keep their
    // order, and slot 3 with 20 follows.
    QTest::newRow("other devices kept in order after the removals")
        << 2 << 0 << QVector<int>{1, 3} << Entries{{5, 1, 10}, {1, 1, 40}, {7, 4, 254}, {1, 3, 20}}
        << QVector<int>{40, 20} << QVector<int>{128, -1}
        << withFillers({{1, 1, 255}, {5, 1, 10}, {7, 4, 254}, {1, 3, 20}}, 2);
    // A row in the window is not a slot: row 0 is slot 2 and row 1 is slot 5. Index 129 chosen in
    // the second row is sent as 254.
    QTest::newRow("controllers in slots 2 and 5 only")
        << 4 << 1 << QVector<int>{2, 5} << Entries{} << QVector<int>{128, 128}
        << QVector<int>{7, 129} << withFillers({{2, 2, 7}, {2, 5, 254}}, 4);
    // Slot 9 has no controller and thus no row, so its entry is left out. Slot 2 was not stored
    // and stays inactive, which needs no removal entry.
    QTest::newRow("entry of an undefined slot is dropped")
        << 7 << 0 << QVector<int>{2} << Entries{{1, 9, 30}} << QVector<int>{128} << QVector<int>{-1}
        << withFillers({}, 7);

    // Eighteen entries of device 2 leave room for two more. All 20 slots of device 1 are set to 1,
    // but just slots 1 and 2 fit, and the other 18 are left out.
    Entries others;
    for (int slot = 1; slot <= 18; ++slot)
        others.append({2, slot, slot});
    QVector<int> allSlots;
    for (int slot = 1; slot <= 20; ++slot)
        allSlots.append(slot);
    Entries full = others;
    full.append({{1, 1, 1}, {1, 2, 1}});
    QTest::newRow("never more than 20 entries")
        << 5 << 0 << allSlots << others << QVector<int>(20, 128) << QVector<int>(20, 1) << full;
}

void TestTabMidi::controlChangeList()
{
    QFETCH(int, preset);
    QFETCH(int, column);
    QFETCH(QVector<int>, definedSlots);
    QFETCH(Entries, stored);
    QFETCH(QVector<int>, openedAt);
    QFETCH(QVector<int>, chosen);
    QFETCH(Entries, sent);

    MidiPage midi;
    // Qualified because the fetched variable `preset` hides the helper of that name.
    PresetData data = TabTest::preset(FOOTSWITCH_PRESET);
    for (const QVector<int> &entry : stored)
        data.controlChanges.emplace_back(entry[0], entry[1], entry[2]);
    putPreset(midi.model, 0, preset, data);
    midi.putDevice(column, deviceWith("AMP", definedSlots));
    midi.connect();

    QVERIFY(midi.open(
        preset, column,
        [&](MidiEditorWindow &window) {
            // The window must list the defined slots in rising order, since the rows of openedAt
            // and chosen are matched to them by position.
            QCOMPARE(window.controllerNumbers(), definedSlots);
            QVector<int> shown;
            for (QComboBox *value : window.valueComboBoxes())
                shown.append(value->currentIndex());
            QCOMPARE(shown, openedAt);
            // A shorter or empty `chosen` leaves the remaining rows alone, and -1 skips a single
            // row.
            for (int row = 0; row < chosen.size(); ++row) {
                if (chosen[row] >= 0)
                    window.valueComboBoxes()[row]->setCurrentIndex(chosen[row]);
            }
        },
        MidiPage::pressOk));

    QCOMPARE(midi.emitted.controlChangeLists, 1);
    QCOMPARE(midi.emitted.controlChangeTarget, (QVector<int>{0, preset}));
    QCOMPARE(midi.emitted.controlChanges, sent);
}

// Item n of the list is program number n, and item 0 is INACTIVE, stored as 255. A number is sent
// only if the selection stands for something other than what is stored.
void TestTabMidi::programChange_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("openedAt");
    QTest::addColumn<int>("chosen"); // -1 leaves the list alone
    QTest::addColumn<int>("sent");   // -1: no program change

    QTest::newRow("255 opens at INACTIVE, unchanged sends nothing") << 255 << 0 << -1 << -1;
    QTest::newRow("255, choosing 5 sends 5") << 255 << 0 << 5 << 5;
    QTest::newRow("12 opens at 12, INACTIVE sends 255") << 12 << 12 << 0 << 255;
    QTest::newRow("12 unchanged sends nothing") << 12 << 12 << -1 << -1;
    QTest::newRow("128 opens at the last item") << 128 << 128 << 1 << 1;
    // Neither 1 to 128 nor 255, so no item fits. With nothing selected, OK must not overwrite the
    // stored number.
    QTest::newRow("unreadable 200 opens unselected and sends nothing") << 200 << -1 << -1 << -1;
    QTest::newRow("unreadable 0 opens unselected, a choice is sent") << 0 << -1 << 3 << 3;
}

void TestTabMidi::programChange()
{
    QFETCH(int, stored);
    QFETCH(int, openedAt);
    QFETCH(int, chosen);
    QFETCH(int, sent);

    MidiPage midi;
    PresetData data = TabTest::preset(FOOTSWITCH_MIDI_MODIFIER);
    data.programChangeNumbers[3] = stored;
    // The neighbouring column holds another number, so reading the wrong column would open the
    // list at 77.
    data.programChangeNumbers[4] = 77;
    putPreset(midi.model, 0, 8, data);
    midi.putDevice(3, deviceWith("SYNTH", {1}));
    midi.connect();

    QVERIFY(midi.open(
        8, 3,
        [&](MidiEditorWindow &window) {
            QComboBox *list = formComboBox(window, "comboBox_programChangeNumber");
            // INACTIVE and the numbers 1 to 128.
            QCOMPARE(list->count(), 129);
            QCOMPARE(list->itemText(0), QString("INACTIVE"));
            QCOMPARE(list->currentIndex(), openedAt);
            if (chosen >= 0)
                list->setCurrentIndex(chosen);
        },
        MidiPage::pressOk));

    if (sent < 0) {
        QCOMPARE(midi.emitted.programChanges, 0);
    } else {
        QCOMPARE(midi.emitted.programChanges, 1);
        QCOMPARE(midi.emitted.programChange, (QVector<int>{0, 8, 3, sent}));
    }
    // The control changes go out on every confirmation.
    QCOMPARE(midi.emitted.controlChangeLists, 1);
}

// The pedal belongs to one device at a time, and 255 as its slot means that it drives no
// controller. With slots 3 and 7 defined, the controller list is NONE, CTRL 3, CTRL 7, so choosing
// index 2 means slot 7.
void TestTabMidi::expressionPedal_data()
{
    QTest::addColumn<QVector<int>>("definedSlots");
    QTest::addColumn<QVector<int>>("pedal"); // device, slot, characteristic, toe up, toe down
    QTest::addColumn<QString>("controllerShown");
    QTest::addColumn<int>("chooseController"); // -1 leaves it
    QTest::addColumn<int>("chooseToeDown");    // -1 leaves it
    QTest::addColumn<QVector<int>>("sent");    // empty: nothing sent

    // The toe down value is changed, yet without a controller on this device there is nothing the
    // pedal could be set to here.
    QTest::newRow("no controllers defined: nothing sent")
        << QVector<int>{} << QVector<int>{1, 3, 2, 5, 6} << "NO CONTROLLERS DEFINED" << -1 << 64
        << QVector<int>{};
    // The list opens unselected because the pedal is on device 4. A new toe value alone must not
    // move it here, so nothing is sent.
    QTest::newRow("pedal on another device stays untouched")
        << QVector<int>{3, 7} << QVector<int>{4, 3, 1, 10, 100} << "" << -1 << 64 << QVector<int>{};
    // Choosing a controller is what moves the pedal: device 4 becomes 1 and slot 3 becomes 7,
    // while characteristic and toe values stay.
    QTest::newRow("choosing a controller moves the pedal here")
        << QVector<int>{3, 7} << QVector<int>{4, 3, 1, 10, 100} << "" << 2 << -1
        << QVector<int>{1, 7, 1, 10, 100};
    QTest::newRow("pedal here: toe down changed")
        << QVector<int>{3, 7} << QVector<int>{1, 7, 3, 0, 127} << "CTRL 7" << -1 << 64
        << QVector<int>{1, 7, 3, 0, 64};
    QTest::newRow("pedal here without controller keeps its settings")
        << QVector<int>{3, 7} << QVector<int>{1, 255, 2, 3, 4} << "NONE" << -1 << -1
        << QVector<int>{1, 255, 2, 3, 4};
    QTest::newRow("NONE takes the pedal away")
        << QVector<int>{3, 7} << QVector<int>{1, 7, 3, 0, 127} << "CTRL 7" << 0 << -1
        << QVector<int>{1, 255, 3, 0, 127};
    // Taking the pedal away changes the slot to 255 and leaves the device at 4; writing device 1
    // here would move a pedal that was meant to be released.
    QTest::newRow("NONE takes away a pedal on another device")
        << QVector<int>{3, 7} << QVector<int>{4, 3, 1, 10, 100} << "" << 0 << -1
        << QVector<int>{4, 255, 1, 10, 100};
    // Slot 5 has no controller, so no item matches. The pedal is on this device, so OK sends it,
    // with 255 in place of the slot that is gone.
    QTest::newRow("pedal's controller no longer defined opens unselected")
        << QVector<int>{3, 7} << QVector<int>{1, 5, 2, 3, 4} << "" << -1 << -1
        << QVector<int>{1, 255, 2, 3, 4};
}

// Opens preset 2 on device column 0, which is device 1 in the pedal's data, checks the controller
// shown and applies the row's choices.
void TestTabMidi::expressionPedal()
{
    QFETCH(QVector<int>, definedSlots);
    QFETCH(QVector<int>, pedal);
    QFETCH(QString, controllerShown);
    QFETCH(int, chooseController);
    QFETCH(int, chooseToeDown);
    QFETCH(QVector<int>, sent);

    MidiPage midi;
    PresetData data = TabTest::preset(FOOTSWITCH_PRESET);
    data.expressionPedal = PresetExpressionPedal(
        pedal[0], pedal[1], ExpressionPedalCharacteristic(pedal[2]), pedal[3], pedal[4]);
    putPreset(midi.model, 0, 2, data);
    midi.putDevice(0, deviceWith("FX", definedSlots));
    midi.connect();

    QVERIFY(midi.open(
        2, 0,
        [&](MidiEditorWindow &window) {
            QComboBox *controllers = formComboBox(window, "comboBox_controllers");
            QCOMPARE(controllers->currentText(), controllerShown);
            if (chooseController >= 0)
                controllers->setCurrentIndex(chooseController);
            if (chooseToeDown >= 0)
                formComboBox(window, "comboBox_toeDownValue")->setCurrentIndex(chooseToeDown);
        },
        MidiPage::pressOk));

    if (sent.isEmpty()) {
        QCOMPARE(midi.emitted.pedals, 0);
    } else {
        QCOMPARE(midi.emitted.pedals, 1);
        // The row gives the pedal's five values; bank 0 and preset 2 are put in front to match the
        // order in Emitted.
        QCOMPARE(midi.emitted.pedal, (QVector<int>{0, 2} + sent));
    }
}

// The window needs both a preset whose function allows MIDI editing and a device that has been
// read; the last two rows take away one of them at a time.
void TestTabMidi::opensOnlyForPresetsAndMidiModifiers_data()
{
    QTest::addColumn<int>("footswitchType"); // -1: preset not read
    QTest::addColumn<bool>("deviceRead");
    QTest::addColumn<bool>("opens");

    QTest::newRow("P - PRESET") << 0 << true << true;
    QTest::newRow("M - MIDI MODIFIER") << 3 << true << true;
    QTest::newRow("S - SWITCH MODIFIER refused") << 1 << true << false;
    QTest::newRow("L - LOOP MODIFIER refused") << 2 << true << false;
    QTest::newRow("preset not read") << -1 << true << false;
    QTest::newRow("device not read") << 0 << false << false;
}

// Uses preset 9 and device 9, the last button of the table.
void TestTabMidi::opensOnlyForPresetsAndMidiModifiers()
{
    QFETCH(int, footswitchType);
    QFETCH(bool, deviceRead);
    QFETCH(bool, opens);

    MidiPage midi;
    if (footswitchType >= 0)
        putPreset(midi.model, 0, 9, TabTest::preset(FootswitchType(footswitchType)));
    if (deviceRead)
        midi.putDevice(9, deviceWith("LAST", {1, 2}));
    midi.connect();

    QCOMPARE(midi.open(
                 9, 9, [](MidiEditorWindow &) {}, MidiPage::pressOk),
             opens);
    // The control change list is sent on each OK, so it shows whether the window was confirmed.
    // The program number was not touched, so none is sent in any row.
    QCOMPARE(midi.emitted.controlChangeLists, opens ? 1 : 0);
    QCOMPARE(midi.emitted.programChanges, 0);
}

void TestTabMidi::cancelOrCloseSendsNothing_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("CANCEL") << 0;
    QTest::newRow("closed by the window system") << 1;
    QTest::newRow("Escape") << 2;
}

// Changes a program number, a control change and a toe value, so that each of the three signals
// would have something to send if the window were taken as confirmed.
void TestTabMidi::cancelOrCloseSendsNothing()
{
    QFETCH(int, way);

    MidiPage midi;
    PresetData data = TabTest::preset(FOOTSWITCH_PRESET);
    // On device 1 and slot 1, the very device being edited; on another device the toe change would
    // send nothing even with OK.
    data.expressionPedal = PresetExpressionPedal(1, 1, CHARACTERISTIC_LINEAR, 0, 0);
    putPreset(midi.model, 0, 0, data);
    midi.putDevice(0, deviceWith("AMP", {1}));
    midi.connect();

    const bool opened = midi.open(
        0, 0,
        [](MidiEditorWindow &window) {
            formComboBox(window, "comboBox_programChangeNumber")->setCurrentIndex(9);
            window.valueComboBoxes()[0]->setCurrentIndex(3);
            formComboBox(window, "comboBox_toeUpValue")->setCurrentIndex(50);
        },
        [way](MidiEditorWindow &window) {
            // Three ways out that bypass OK: the button, close() as a window manager would ask for
            // it, and the Escape key.
            if (way == 0)
                window.findChild<QPushButton *>("pushButton_cancel")->click();
            else if (way == 1)
                window.close();
            else
                QTest::keyClick(&window, Qt::Key_Escape);
        });

    QVERIFY(opened);
    // Asks the page for the window after it has closed, so the page must not have destroyed it by
    // then.
    QVERIFY(!midi.page.lastEditor()->isAccepted());
    QCOMPARE(midi.emitted.programChanges, 0);
    QCOMPARE(midi.emitted.controlChangeLists, 0);
    QCOMPARE(midi.emitted.pedals, 0);
}

// Gives names to devices 1, 6 and 9 and types to presets 4 and 5, then checks whole columns for
// the names and whole rows for the colours.
void TestTabMidi::buttonsShowDeviceNamesAndPresetColours()
{
    MidiPage midi;
    // No preset shown yet: black, as the empty name fields.
    const QString black = "#000000";
    // Checked before connect(), while no bank has been answered for.
    QCOMPARE(shownColor(midi.button(0, 0)), black);
    QVERIFY(midi.button(0, 0)->text().isEmpty());

    midi.putDevice(1, deviceWith("DELAY", {}));
    midi.putDevice(6, deviceWith("REVERB", {}));
    const QString longName = "PEDALBOARD TUNER WITH DISPLAY";
    midi.putDevice(9, deviceWith(longName.toStdString(), {}));
    putPreset(midi.model, 0, 4, TabTest::preset(FOOTSWITCH_MIDI_MODIFIER));
    putPreset(midi.model, 0, 5, TabTest::preset(FootswitchType(7)));
    midi.connect();
    // The controller's two answers, devices and bank, arrive separately; names come with the first
    // and colours with the second.
    midi.page.gotMidiDevicesData();
    int bank = 0;
    midi.page.gotBankAndPresetData(&bank);

    for (int p = 0; p < 10; ++p) {
        QCOMPARE(midi.button(p, 1)->text(), QString("DELAY"));
        QCOMPARE(midi.button(p, 6)->text(), QString("REVERB"));
        QCOMPARE(midi.button(p, 6)->toolTip(), QString("REVERB"));
        QVERIFY(midi.button(p, 0)->text().isEmpty());
        // A name longer than its column ends in an ellipsis; the whole name is the tool tip.
        const QString shown = midi.button(p, 9)->text();
        // chopped(1) removes the ellipsis. What is left must be the start of the long name, so
        // text cut in the middle would fail.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && longName.startsWith(shown.chopped(1)),
                 qPrintable(shown));
        // Measured with the button's own font, as the text must fit the column the button is drawn
        // in.
        QVERIFY(midi.button(p, 9)->fontMetrics().horizontalAdvance(shown) <
                midi.table.columnWidth(4 + 9));
        QCOMPARE(midi.button(p, 9)->toolTip(), longName);
    }
    for (int d = 0; d < 10; ++d) {
        QCOMPARE(shownColor(midi.button(4, d)), QString("#fa830f"));
        // A type without a colour and a preset not read keep the colour they had.
        QCOMPARE(shownColor(midi.button(5, d)), black);
        QCOMPARE(shownColor(midi.button(6, d)), black);
    }
}

void TestTabMidi::editorShowsDeviceAndColour_data()
{
    QTest::addColumn<int>("footswitchType");
    QTest::addColumn<QString>("color");
    QTest::newRow("P - PRESET") << 0 << "#8b0000";
    QTest::newRow("M - MIDI MODIFIER") << 3 << "#fa830f";
    QTest::newRow("type without a colour drawn as a plain preset") << 9 << "#8b0000";
}

// Builds the window without the page, for bank 12, preset 1 and device column 2, and checks the
// colour in the style sheets.
void TestTabMidi::editorShowsDeviceAndColour()
{
    QFETCH(int, footswitchType);
    QFETCH(QString, color);

    DataFromDevice model;
    putPreset(model, 12, 1, TabTest::preset(FootswitchType(footswitchType)));
    model.midiDevices[2] = new MidiDevice(deviceWith("WAH", {6, 8}));

    MidiEditorWindow window(&model, 12, 1, 2);
    // Device columns count from 0 and the label from 1, so column 2 is shown as MIDI 3.
    QCOMPARE(window.findChild<QLabel *>("label_midiDeviceName")->text(), QString("MIDI 3 : WAH"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    auto *table = window.findChild<QTableWidget *>("tableWidget_controllersListTable");
    // Slots 6 and 8 are defined, so there are two rows, and row 1 names slot 8.
    QCOMPARE(table->rowCount(), 2);
    auto *name = qobject_cast<QPushButton *>(table->cellWidget(1, 0));
    QCOMPARE(name->text(), QString("CTRL 8"));
    QVERIFY(name->styleSheet().endsWith("background-color: " + color));
    // The values 0 to 127, INACTIVE at 128 and TOGGLE at 129.
    QCOMPARE(window.valueComboBoxes()[1]->count(), 130);
    QCOMPARE(window.valueComboBoxes()[1]->itemText(129), QString("TOGGLE"));
    for (QComboBox *comboBox :
         {window.valueComboBoxes()[0], formComboBox(window, "comboBox_controllers"),
          formComboBox(window, "comboBox_programChangeNumber"),
          formComboBox(window, "comboBox_characteristic"),
          formComboBox(window, "comboBox_toeUpValue"),
          formComboBox(window, "comboBox_toeDownValue")})
        QVERIFY2(comboBox->styleSheet().contains("background-color: " + color + ";\n"),
                 qPrintable(comboBox->objectName()));
}

// A defined controller without a name is listed by its slot, in the table and the pedal's list,
// and a pedal driving another device is named before a choice would move it.
void TestTabMidi::editorNamesUnnamedSlotsAndThePedalsDevice()
{
    DataFromDevice model;
    PresetData preset = TabTest::preset(FOOTSWITCH_PRESET);
    // The pedal drives slot 2 of device 5, which is midiDevices[4]; the window is opened for
    // device 1, midiDevices[0].
    preset.expressionPedal = PresetExpressionPedal(5, 2, ExpressionPedalCharacteristic(1), 0, 127);
    putPreset(model, 3, 1, preset);
    MidiDevice here = deviceWith("WAH", {4, 7});
    // controllers[6] is slot 7. It keeps its number, so it still counts as defined and has to be
    // listed.
    here.controllers[6].name.clear();
    model.midiDevices[0] = new MidiDevice(here);
    model.midiDevices[4] = new MidiDevice(deviceWith("AMP", {2}));

    MidiEditorWindow window(&model, 3, 1, 0);
    auto *table = window.findChild<QTableWidget *>("tableWidget_controllersListTable");
    QCOMPARE(qobject_cast<QPushButton *>(table->cellWidget(1, 0))->text(),
             QString("CONTROLLER 7 (UNNAMED)"));
    QComboBox *controllers = formComboBox(window, "comboBox_controllers");
    QStringList items;
    for (int index = 0; index < controllers->count(); ++index)
        items << controllers->itemText(index);
    QCOMPARE(items, (QStringList{"NONE", "CTRL 4", "CONTROLLER 7 (UNNAMED)"}));
    // A QComboBox shows its placeholder text while the index is -1, so the pedal's device is
    // visible without being an item that could be chosen.
    QCOMPARE(controllers->currentIndex(), -1);
    QCOMPARE(controllers->placeholderText(), QString("ON MIDI 5 (AMP)"));
    QVERIFY2(controllers->toolTip().startsWith("THE PEDAL DRIVES CTRL 2 OF MIDI 5 (AMP)") &&
                 controllers->toolTip().contains("MOVES IT TO MIDI 1"),
             qPrintable(controllers->toolTip()));
}

// OK with the unit gone while the window was open, or found again but this bank not read yet,
// sends nothing and keeps the window open with the choices, saying why; once the bank is read, OK
// in the same window sends.
void TestTabMidi::okKeepsTheWindowOpenUntilTheUnitCanTakeIt()
{
    MidiPage midi;
    putPreset(midi.model, 0, 2, TabTest::preset(FOOTSWITCH_PRESET));
    midi.putDevice(0, deviceWith("AMP", {1}));
    midi.connect();
    DataFromDevice found;
    // Created after connect(), so it holds just the requests made while the window is open.
    QSignalSpy requests(&midi.page, &TabMidi::getBankAndPresetData);

    QStringList boxes;
    QVector<bool> acceptedAfterOk;
    midi.page.setDialogRunner([&](QDialog *dialog) {
        // The page shows its message boxes through the same runner as the editor. Returning at
        // once stands for the user closing the box, and the first line of its text is kept for the
        // comparison at the end.
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            boxes << box->windowTitle() + ": " + box->text().section('\n', 0, 0);
            return;
        }
        auto *window = qobject_cast<MidiEditorWindow *>(dialog);
        QVERIFY(window);
        // Made once, before the unit is lost; the two refused attempts must not reset it.
        window->findChild<QComboBox *>("comboBox_programChangeNumber")->setCurrentIndex(5);
        midi.page.deviceDisconnected();
        MidiPage::pressOk(*window);
        acceptedAfterOk << window->isAccepted();

        // The new model has no presets yet, so this OK is refused for another reason than the one
        // before.
        midi.page.loadDataFromDevice(&found);
        MidiPage::pressOk(*window);
        acceptedAfterOk << window->isAccepted();
        // Loading the model asks for bank 0, and pressing OK while that request is open must not
        // ask again.
        QCOMPARE(takeRequests(requests), QVector<int>{0});

        // The bank arrives as it would from the controller: the model is filled first, then the
        // page is told.
        putPreset(found, 0, 2, TabTest::preset(FOOTSWITCH_PRESET));
        delete found.midiDevices[0];
        found.midiDevices[0] = new MidiDevice(deviceWith("AMP", {1}));
        int bank = 0;
        midi.page.gotBankAndPresetData(&bank);
        MidiPage::pressOk(*window);
        acceptedAfterOk << window->isAccepted();
        QCOMPARE(window->findChild<QComboBox *>("comboBox_programChangeNumber")->currentIndex(), 5);
    });
    midi.button(2, 0)->click();

    // Two refusals and then success, all in one window. Two boxes below for three presses also
    // show that the last OK raised no message.
    QCOMPARE(acceptedAfterOk, (QVector<bool>{false, false, true}));
    QCOMPARE(boxes, (QStringList{"Error: DEVICE DISCONNECTED: NOTHING WAS SENT.",
                                 "Error: THIS PRESET IS STILL BEING READ FROM THE DEVICE: NOTHING "
                                 "WAS SENT."}));
    QCOMPARE(midi.emitted.programChanges, 1);
    // One program change in total, carrying the 5 chosen before the unit was lost, for bank 0,
    // preset 2 and device column 0.
    QCOMPARE(midi.emitted.programChange, (QVector<int>{0, 2, 0, 5}));
}

QTEST_MAIN(TestTabMidi)
#include "TestTabMidi.moc"
