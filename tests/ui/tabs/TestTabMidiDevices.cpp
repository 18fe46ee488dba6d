/*
 * Drives the MIDI devices page through real widgets in a table and checks both directions of its
 * data flow. Records put into a shared model appear in the widgets once the page is told to
 * refresh, and edits leave the page as signals carrying a new value and a device number counted
 * from 1. The tests act as the controller: they catch signals with spies, swap records under the
 * model's lock and refresh again. Apart from the tap controller value box, an edited widget falls
 * back to the stored value until the model changes. The controller list dialog runs through an
 * injected function, so no test waits for a user.
 */
#include "TabTestSupport.h"
#include "ui/UiResources.h"
#include "ui/tabs/ControllerListWindow.h"
#include "ui/tabs/TabMidi.h"
#include "ui/tabs/TabMidiDevices.h"

#include <QTest>

#include <functional>

using namespace TabTest;

namespace {

// The values are the page's table column indexes, 0 to 8, so their order must follow the table.
// The data rows of comboBoxHandlers give the same columns as plain numbers.
enum Column
{
    NameColumn,
    ChannelColumn,
    SendFirstColumn,
    TapTempoColumn,
    EditColumn,
    TapControllerColumn,
    TapValueColumn,
    NoteNumberColumn,
    NoteTypeColumn
};

// Builds a record whose fields differ from the page's initial state, so a test can tell a loaded
// row from an untouched one.
MidiDevice device(const std::string &name)
{
    MidiDevice device;
    device.name = name;
    device.channel = 5;
    device.sendFirstCC = true;
    device.tapTempo = TAP_TEMPO_NOTE;
    for (int i = 0; i < 20; ++i) {
        device.controllers[size_t(i)].name = "C" + std::to_string(i + 1);
        // Slots 4, 8, 12, 16 and 20 get 255, the number for an undefined controller. The others
        // get i * 6, so slot 3 has 12 and the highest is 108 in slot 19, still within the MIDI
        // range of 0 to 127.
        device.controllers[size_t(i)].number = i % 4 == 3 ? 255 : i * 6;
    }
    // Counts slots from 1, so 7 means controllers[6] and index 6 in the combo box.
    device.tapController = 7;
    device.tapControllerValue = 100;
    device.noteNumber = 60;
    device.noteType = TAP_NOTE_ON;
    return device;
}

// QIcon has no comparison operator, so both icons are rendered at the same size and their pixels
// compared.
bool showsIcon(QPushButton *button, const char *path)
{
    return button->icon().pixmap(17, 17).toImage() == QIcon(path).pixmap(17, 17).toImage();
}

// Bundles the table, the page built on it and the model it reads. A fresh instance has no model
// attached, which withoutModelWidgetsReturnToDefaults relies on.
struct DevicesPage
{
    DevicesPage()
        : table(0, 9)
        , page(&table)
    {
    }

    template <class W>
    W *widget(int d, Column column)
    {
        return cell<W>(table, d, column);
    }

    // Stores a copy of the record and frees the previous one, so a pointer taken earlier from
    // midiDevices[d] is dead after this call. The page shows the new record after the next
    // gotMidiDevicesData.
    void putDevice(int d, const MidiDevice &record)
    {
        QWriteLocker locker(&model.lock);
        delete model.midiDevices[d];
        model.midiDevices[d] = new MidiDevice(record);
    }

    // Fills all ten records before the page is given the model and told to read it. Index d holds
    // the name with d + 1, so row 3 shows DEVICE 4.
    void connectWithDevices()
    {
        for (int d = 0; d < 10; ++d)
            putDevice(d, device("DEVICE " + std::to_string(d + 1)));
        page.loadDataFromDevice(&model);
        page.gotMidiDevicesData();
    }

    // Must stay declared before the page: members are built in this order, and the page's
    // constructor already works on the table. In reverse order, the table also outlives the page.
    QTableWidget table;
    TabMidiDevices page;
    DataFromDevice model;
};

// Reads the value and device number of one emission of a (value, device) signal.
template <class T>
QVector<int> valueAndDevice(const QList<QVariant> &arguments)
{
    // Bools and enums become int here, so one QVector<int> comparison covers every signal of this
    // shape.
    const int value = int(take<T>(arguments.at(0)));
    return {value, take<int>(arguments.at(1))};
}

} // namespace

class TestTabMidiDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSignalSpy can record an argument only if the meta-type system knows its type. The
        // signals pass pointers, so the pointer types are registered, under the names used in the
        // signal signatures.
        registerPointerTypes();
        qRegisterMetaType<bool *>("bool*");
        qRegisterMetaType<MidiDeviceTapTempo *>("MidiDeviceTapTempo*");
        qRegisterMetaType<TapTempoNote *>("TapTempoNote*");
        qRegisterMetaType<QVector<QString *> *>("QVector<QString*>*");
        qRegisterMetaType<QVector<int *> *>("QVector<int*>*");
        initUiResources();
    }
    void refreshShowsEveryColumn();
    void comboBoxHandlers_data();
    void comboBoxHandlers();
    void sendCCFirstTogglesCachedFlag();
    void renamedDeviceShowsOnMidiPage();
    void nameFieldsRefuseControlCharacters();
    void withoutModelWidgetsReturnToDefaults();
    void controllerListOkSendsAllTwenty();
    void controllerListCancelOrCloseSendsNothing_data();
    void controllerListCancelOrCloseSendsNothing();
};

void TestTabMidiDevices::refreshShowsEveryColumn()
{
    DevicesPage devices;
    // The table was created with no rows and no model is loaded yet, so the ten rows come from the
    // page's constructor.
    QCOMPARE(devices.table.rowCount(), 10);
    QCOMPARE(devices.table.horizontalHeaderItem(TapValueColumn)->text(),
             QString("TAP CONTROLLER VALUE"));
    QCOMPARE(devices.table.columnWidth(TapValueColumn), 170);

    MidiDevice inactive = device("QUIET");
    inactive.channel = 255;
    inactive.sendFirstCC = false;
    inactive.tapControllerValue = 254;
    inactive.noteType = TAP_NOTE_TOGGLE;
    // Rows 4 and 7 alone get records, leaving the others to show what the page does with a device
    // that has not been read.
    devices.putDevice(4, inactive);
    MidiDevice loud = device("LOUD");
    loud.controllers[6].name.clear();
    devices.putDevice(7, loud);
    devices.page.loadDataFromDevice(&devices.model);
    devices.page.gotMidiDevicesData();

    QCOMPARE(devices.widget<QLineEdit>(7, NameColumn)->text(), QString("LOUD"));
    // Index 0 of the channel box is INACTIVE, so channel n sits at index n and the stored 255 of
    // row 4 appears as index 0.
    QCOMPARE(devices.widget<QComboBox>(7, ChannelColumn)->currentIndex(), 5);
    QVERIFY(showsIcon(devices.widget<QPushButton>(7, SendFirstColumn),
                      ":/images/checkbox_checked.png"));
    QCOMPARE(devices.widget<QComboBox>(7, TapTempoColumn)->currentIndex(), 2);
    QComboBox *tapController = devices.widget<QComboBox>(7, TapControllerColumn);
    QCOMPARE(tapController->count(), 20);
    QCOMPARE(tapController->itemText(3), QString("C4")); // undefined, listed all the same
    QCOMPARE(tapController->currentIndex(), 6);
    // The chosen slot has no name: it shows as a slot, not as a blank.
    QCOMPARE(tapController->currentText(), QString("SLOT 7"));
    QCOMPARE(devices.widget<QComboBox>(7, TapValueColumn)->currentIndex(), 100);
    QCOMPARE(devices.widget<QComboBox>(7, NoteNumberColumn)->currentIndex(), 60);
    QCOMPARE(devices.widget<QComboBox>(7, NoteTypeColumn)->currentIndex(), 0);

    QCOMPARE(devices.widget<QComboBox>(4, ChannelColumn)->currentIndex(), 0);
    QVERIFY(showsIcon(devices.widget<QPushButton>(4, SendFirstColumn),
                      ":/images/checkbox_unchecked.png"));
    // Values 0 to 127 sit at their own index, followed by INACTIVE (255) at 128 and TOGGLE (254)
    // at 129.
    QCOMPARE(devices.widget<QComboBox>(4, TapValueColumn)->currentIndex(), 129);
    QCOMPARE(devices.widget<QComboBox>(4, NoteTypeColumn)->currentIndex(), 2);

    // A device not read keeps the initial state.
    QVERIFY(devices.widget<QLineEdit>(0, NameColumn)->text().isEmpty());
    QCOMPARE(devices.widget<QComboBox>(0, TapValueColumn)->currentIndex(), 128);
    QCOMPARE(devices.widget<QComboBox>(0, NoteTypeColumn)->currentIndex(), 1);
}

// Qt Test calls this first, then runs comboBoxHandlers once per row. QFETCH finds a column by its
// name, so the names must match there. "chosen" is a combo box index, while "sent" is the value in
// the signal.
void TestTabMidiDevices::comboBoxHandlers_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("shownAfter");

    // Each device starts on channel 5, TAP TEMPO NOTE, tap controller 7, value 100, note 60, ON.
    QTest::newRow("channel INACTIVE sends 255, shows 5") << 1 << 0 << 255 << 5;
    QTest::newRow("channel 16") << 1 << 16 << 16 << 5;
    QTest::newRow("tap tempo TAP CTRL sends 2") << 3 << 1 << 2 << 2;
    QTest::newRow("tap controller C1 sends slot 1") << 5 << 0 << 1 << 6;
    QTest::newRow("tap controller value TOGGLE sends 254 and stays") << 6 << 129 << 254 << 129;
    QTest::newRow("tap controller value INACTIVE sends 255 and stays") << 6 << 128 << 255 << 128;
    QTest::newRow("tap controller value 0 stays") << 6 << 0 << 0 << 0;
    QTest::newRow("note number 127") << 7 << 127 << 127 << 60;
    QTest::newRow("note type TOGGLE sends 3") << 8 << 2 << 3 << 0;
}

void TestTabMidiDevices::comboBoxHandlers()
{
    QFETCH(int, column);
    QFETCH(int, chosen);
    QFETCH(int, sent);
    QFETCH(int, shownAfter);

    DevicesPage devices;
    devices.connectWithDevices();
    QSignalSpy channel(&devices.page, &TabMidiDevices::changeMidiDeviceChannelSignal);
    QSignalSpy tapTempo(&devices.page, &TabMidiDevices::changeTapTempo);
    QSignalSpy tapController(&devices.page, &TabMidiDevices::changeTapController);
    QSignalSpy tapValue(&devices.page, &TabMidiDevices::changeTapControllerValue);
    QSignalSpy noteNumber(&devices.page, &TabMidiDevices::changeNoteNumber);
    QSignalSpy noteType(&devices.page, &TabMidiDevices::changeNoteType);
    // Indexed by Column, with nullptr for the columns that are not combo boxes. A data row with
    // column 6 therefore finds tapValue.
    QSignalSpy *spies[] = {nullptr,        &channel,  nullptr,     &tapTempo, nullptr,
                           &tapController, &tapValue, &noteNumber, &noteType};

    QComboBox *comboBox = devices.widget<QComboBox>(3, Column(column));
    comboBox->setCurrentIndex(chosen);

    int emissions = 0;
    for (QSignalSpy *spy : spies)
        emissions += spy != nullptr ? spy->count() : 0;
    // The total over all spies shows that neither another column's signal nor the widget's fall
    // back to its stored value caused a second emission. The next check shows that the right
    // signal fired.
    QCOMPARE(emissions, 1);
    QSignalSpy &spy = *spies[column];
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> arguments = spy.takeFirst();
    QVector<int> got;
    if (column == TapTempoColumn)
        got = valueAndDevice<MidiDeviceTapTempo>(arguments);
    else if (column == NoteTypeColumn)
        got = valueAndDevice<TapTempoNote>(arguments);
    else
        got = valueAndDevice<int>(arguments);
    // Row 3 is device 4 in the signal.
    QCOMPARE(got, (QVector<int>{sent, 4}));
    // The model still holds the old record, so choosing channel 16 ends at index 5 again. The tap
    // controller value box is the exception and keeps the choice.
    QCOMPARE(comboBox->currentIndex(), shownAfter);

    // Back to the cached value: the page already shows it and sends nothing.
    if (column == TapValueColumn) {
        comboBox->setCurrentIndex(100);
        // takeFirst() above emptied the spy, so a count of 0 means that nothing was sent since.
        QCOMPARE(tapValue.count(), 0);
    }
}

void TestTabMidiDevices::sendCCFirstTogglesCachedFlag()
{
    DevicesPage devices;
    devices.connectWithDevices();
    QSignalSpy spy(&devices.page, &TabMidiDevices::changeSendCCFirst);
    QPushButton *button = devices.widget<QPushButton>(2, SendFirstColumn);

    button->click();
    QCOMPARE(spy.count(), 1);
    // The signal carries the opposite of the stored flag: true is stored, so 0 is sent, and row 2
    // becomes device 3. The icon stays checked because the record has not changed.
    QCOMPARE(valueAndDevice<bool>(spy.takeFirst()), (QVector<int>{0, 3}));
    QVERIFY(showsIcon(button, ":/images/checkbox_checked.png"));

    MidiDevice cleared = device("DEVICE 3");
    cleared.sendFirstCC = false;
    devices.putDevice(2, cleared);
    devices.page.gotMidiDevicesData();
    QVERIFY(showsIcon(button, ":/images/checkbox_unchecked.png"));

    button->click();
    // With false now stored, the same click sends 1. The value follows the record, not the number
    // of clicks.
    QCOMPARE(valueAndDevice<bool>(spy.takeFirst()), (QVector<int>{1, 3}));
}

void TestTabMidiDevices::renamedDeviceShowsOnMidiPage()
{
    DevicesPage devices;
    // Device d has column 4 + d on this page, so four leading columns and ten devices make 14.
    QTableWidget midiTable(1, 14);
    TabMidi midi(&midiTable);
    devices.connectWithDevices();
    midi.loadDataFromDevice(&devices.model);
    midi.gotMidiDevicesData();
    QSignalSpy spy(&devices.page, &TabMidiDevices::changeMidiDeviceNameSignal);

    QLineEdit *name = devices.widget<QLineEdit>(5, NameColumn);
    // setText() does not emit editingFinished, so the test emits it by hand. With the text equal
    // to the stored name, the page must send nothing.
    emit name->editingFinished();
    QCOMPARE(spy.count(), 0);

    name->setText("BASS SYNTH");
    emit name->editingFinished();
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> arguments = spy.takeFirst();
    QCOMPARE(take<QString>(arguments.at(0)), QString("BASS SYNTH"));
    QCOMPARE(take<int>(arguments.at(1)), 6);
    // The typed name is withdrawn until the model confirms it.
    QCOMPARE(name->text(), QString("DEVICE 6"));

    // The controller's answer: the record renamed, then gotMidiDevicesData to both pages.
    devices.putDevice(5, device("BASS SYNTH"));
    devices.page.gotMidiDevicesData();
    midi.gotMidiDevicesData();
    QCOMPARE(name->text(), QString("BASS SYNTH"));
    for (int p = 0; p < 10; ++p) {
        // The whole name; the button itself shows as much of it as its column holds.
        QCOMPARE(cell<QPushButton>(midiTable, p + 1, 4 + 5)->toolTip(), QString("BASS SYNTH"));
        // The neighbouring device guards against the new name landing in the wrong column.
        QCOMPARE(cell<QPushButton>(midiTable, p + 1, 4 + 4)->toolTip(), QString("DEVICE 5"));
    }
}

void TestTabMidiDevices::nameFieldsRefuseControlCharacters()
{
    DevicesPage devices;
    devices.connectWithDevices();
    QLineEdit *deviceName = devices.widget<QLineEdit>(0, NameColumn);
    deviceName->clear();
    // insert() passes through the field's validation as typing does. The literal is split because
    // a hex escape takes in all hex digits that follow: \x01C would be a single character.
    deviceName->insert(QString("AB\x01"
                               "C\tD"));
    QCOMPARE(deviceName->text(), QString("ABCD"));

    ControllerListWindow window(&devices.model, 0);
    QLineEdit *controllerName = window.nameFields()[0];
    controllerName->clear();
    controllerName->insert(QString("X\nY\x1f"));
    QCOMPARE(controllerName->text(), QString("XY"));
}

// Without a model there is no record to edit, so each widget tried here must drop the input and
// return to its initial state.
void TestTabMidiDevices::withoutModelWidgetsReturnToDefaults()
{
    DevicesPage devices;
    QSignalSpy names(&devices.page, &TabMidiDevices::changeMidiDeviceNameSignal);
    QSignalSpy values(&devices.page, &TabMidiDevices::changeTapControllerValue);
    QSignalSpy notes(&devices.page, &TabMidiDevices::changeNoteType);
    QSignalSpy flags(&devices.page, &TabMidiDevices::changeSendCCFirst);

    QLineEdit *name = devices.widget<QLineEdit>(1, NameColumn);
    name->setText("TYPED");
    emit name->editingFinished();
    QVERIFY(name->text().isEmpty());

    const QVector<QPair<Column, int>> defaults = {{ChannelColumn, 0},
                                                  {TapTempoColumn, 0},
                                                  {TapValueColumn, 128},
                                                  {NoteNumberColumn, 0},
                                                  {NoteTypeColumn, 1}};
    for (const auto &columnAndDefault : defaults) {
        QComboBox *comboBox = devices.widget<QComboBox>(1, columnAndDefault.first);
        // Index 2 differs from all the defaults listed, so the box really changes and its handler
        // runs.
        comboBox->setCurrentIndex(2);
        QCOMPARE(comboBox->currentIndex(), columnAndDefault.second);
    }
    devices.widget<QPushButton>(1, SendFirstColumn)->click();
    devices.widget<QPushButton>(1, EditColumn)->click();
    QCOMPARE(names.count() + values.count() + notes.count() + flags.count(), 0);
    QVERIFY(devices.page.lastControllerListWindow() == nullptr);
}

void TestTabMidiDevices::controllerListOkSendsAllTwenty()
{
    DevicesPage devices;
    devices.connectWithDevices();
    QSignalSpy spy(&devices.page, &TabMidiDevices::controllersNamesOrNumberChanged);

    // The runner stands in for the dialog's modal loop and is called during the click on the edit
    // button below. A failed check returns from the lambda before OK is clicked.
    devices.page.setDialogRunner([](QDialog *dialog) {
        auto *window = qobject_cast<ControllerListWindow *>(dialog);
        QVERIFY(window != nullptr);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->nameFields().size(), 20);
        QCOMPARE(window->numberComboBoxes()[3]->currentIndex(), 128); // stored 255
        QCOMPARE(window->numberComboBoxes()[3]->count(), 129);
        window->nameFields()[1]->setText("CUTOFF");
        // Index 128 is the entry after 0 to 127 and is sent as 255, which is why slot 1 is
        // expected as 255 instead of 0.
        window->numberComboBoxes()[0]->setCurrentIndex(128);
        window->findChild<QPushButton *>("pushButton_ok")->click();
    });
    devices.widget<QPushButton>(8, EditColumn)->click();

    QCOMPARE(spy.count(), 1);
    const QList<QVariant> arguments = spy.takeFirst();
    QCOMPARE(take<int>(arguments.at(0)), 9);
    // The spy copied the pointer, not the vector. constData() gives the address of that stored
    // pointer, hence the cast to a pointer to a pointer and the dereference.
    auto *names = *static_cast<QVector<QString *> *const *>(arguments.at(1).constData());
    auto *numbers = *static_cast<QVector<int *> *const *>(arguments.at(2).constData());
    QCOMPARE(names->size(), 20);
    QCOMPARE(numbers->size(), 20);
    for (int i = 0; i < 20; ++i) {
        const QString expectedName = i == 1 ? "CUTOFF" : QString("C%1").arg(i + 1);
        const int expectedNumber = i == 0 || i % 4 == 3 ? 255 : i * 6;
        QCOMPARE(*(*names)[i], expectedName);
        QCOMPARE(*(*numbers)[i], expectedNumber);
    }
    // The signal hands over heap objects: the strings, the numbers and both vectors. Here the test
    // is the receiver, so it frees the elements first and then the vectors.
    qDeleteAll(*names);
    qDeleteAll(*numbers);
    delete names;
    delete numbers;

    // Confirming without a change still sends the whole list.
    devices.page.setDialogRunner(
        [](QDialog *dialog) { dialog->findChild<QPushButton *>("pushButton_ok")->click(); });
    devices.widget<QPushButton>(0, EditColumn)->click();
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> again = spy.takeFirst();
    QCOMPARE(take<int>(again.at(0)), 1);
    names = *static_cast<QVector<QString *> *const *>(again.at(1).constData());
    numbers = *static_cast<QVector<int *> *const *>(again.at(2).constData());
    QCOMPARE(names->size(), 20);
    // Slot 20 has i = 19, and 19 % 4 is 3, so its stored 255 must come back unchanged.
    QCOMPARE(*(*numbers)[19], 255);
    qDeleteAll(*names);
    qDeleteAll(*numbers);
    delete names;
    delete numbers;
}

void TestTabMidiDevices::controllerListCancelOrCloseSendsNothing_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("CANCEL") << 0;
    QTest::newRow("closed by the window system") << 1;
    QTest::newRow("Escape") << 2;
}

void TestTabMidiDevices::controllerListCancelOrCloseSendsNothing()
{
    QFETCH(int, way);
    DevicesPage devices;
    devices.connectWithDevices();
    QSignalSpy spy(&devices.page, &TabMidiDevices::controllersNamesOrNumberChanged);

    // Changes a name first, so that there is an edit to discard, then leaves the dialog in the way
    // the data row asks for.
    devices.page.setDialogRunner([way](QDialog *dialog) {
        auto *window = qobject_cast<ControllerListWindow *>(dialog);
        window->nameFields()[0]->setText("CHANGED");
        if (way == 0)
            window->findChild<QPushButton *>("pushButton_cancel")->click();
        else if (way == 1)
            window->close();
        else
            QTest::keyClick(window, Qt::Key_Escape);
    });
    devices.widget<QPushButton>(0, EditColumn)->click();
    // Shows that a window was created, so the zero count below cannot come from a dialog that
    // never opened.
    QVERIFY(devices.page.lastControllerListWindow() != nullptr);
    QCOMPARE(spy.count(), 0);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included
// below, where the class is already complete.
QTEST_MAIN(TestTabMidiDevices)
#include "TestTabMidiDevices.moc"
