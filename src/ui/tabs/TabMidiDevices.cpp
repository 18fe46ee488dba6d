/*
 * Lays out one table row for each of ten MIDI devices and keeps the row's widgets in step with the
 * cached device records. gotMidiDevicesData copies the records into the widgets. An edit goes the
 * other way: the column's slot finds the row from sender(), compares the choice with the cached
 * record and emits a signal with heap-allocated values and the device number. Apart from the tap
 * controller value and the controller list, the slots then return the widget to the cached value,
 * so a new value appears once the record has changed and gotMidiDevicesData runs again. Until
 * loadDataFromDevice supplies a model, no slot emits a signal.
 */
#include "ui/tabs/TabMidiDevices.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"

#include "ui/tabs/BankPresetTable.h"
#include "ui/tabs/ControllerListWindow.h"
#include "ui/tabs/NameValidator.h"

#include <QTableWidget>

namespace {

// Rows count from 0 and device numbers from 1: row 0 is device 1 and row 9 is device 10. The
// model's lookups and the signals take the device number, hence the d + 1 throughout.
constexpr int deviceRows = 10;
// Index of "INACTIVE" and "TOGGLE" in the tap controller value list, past "0" to "127".
constexpr int inactiveValueIndex = 128;
constexpr int toggleValueIndex = 129;

const char *buttonStyle = "border-radius: 5;\ncolor: white;\n background-color: #000000;";

// Fills the list and sets the start index before the caller connects the change signal, so
// building the table does not run the change slots.
QComboBox *newComboBox(QTableWidget *table, const QStringList &items, int index)
{
    QComboBox *comboBox = EditorLook::newComboBox(table);
    comboBox->addItems(items);
    comboBox->setCurrentIndex(index);
    return comboBox;
}

// The record marks an inactive channel with 255, which is entry 0 of the list. With that entry in
// front, channels 1 to 16 have their own number as index: channel 10 is index 10.
int channelIndex(int channel)
{
    return channel == 255 ? 0 : channel;
}

// Maps a stored value to its list index: 255 becomes 128, 254 becomes 129, and 0 to 127 stay as
// they are. tapControllerValueChanged does the reverse, so the two must change together.
int tapValueIndex(int value)
{
    return value == 255 ? inactiveValueIndex : value == 254 ? toggleValueIndex : value;
}

// Replaces the text with the field's signals blocked. setText also clears the modified flag, so a
// later refresh may overwrite the text again until the user types.
void setTextQuietly(QLineEdit *field, const QString &text)
{
    // What is being typed stays: the refresh may be the unit's panel changing the device.
    if (field->hasFocus() && field->isModified())
        return;
    const bool wasBlocked = field->blockSignals(true);
    field->setText(text);
    // Restores the earlier state instead of plainly unblocking, so that a caller which had already
    // blocked the field keeps it blocked.
    field->blockSignals(wasBlocked);
}

} // namespace

TabMidiDevices::TabMidiDevices(QTableWidget *table)
    : table(table)
    , runDialog([](QDialog *dialog) { dialog->exec(); })
{
    const QVector<BankPresetTable::Column> columns = {
        {"DEVICE NAME", 153},          {"CHANNEL", 97},
        {"SEND CC FIRST", 100},        {"TAP TEMPO", 141},
        {"CONTROLLERS", 137},          {"TAP CONTROLLER", 130},
        {"TAP CONTROLLER VALUE", 170}, {"TAP TEMPO NOTE NO", 150},
        {"TAP TEMPO NOTE", 130}};
    // This BankPresetTable is a temporary that serves to set up the header and is gone after the
    // statement. The page keeps its widgets in its own vectors.
    BankPresetTable(table, this).setUpHeader(columns, 50);
    EditorLook::addEditorRules(table, EditorLook::textFieldRules() +
                                          EditorLook::blackComboBoxRules() +
                                          QStringLiteral("QPushButton{%1}").arg(buttonStyle));

    // In the order of the columns.
    const QStringList help = {
        "THE DEVICE'S NAME: PRESS RETURN TO SEND IT TO THE UNIT",
        "THE MIDI CHANNEL THE DEVICE LISTENS ON",
        "SEND THE CONTROL CHANGES BEFORE THE PROGRAM CHANGE",
        "HOW THE UNIT TAPS THE DEVICE'S TEMPO",
        "NAME THE DEVICE'S CONTROLLERS AND GIVE THEIR NUMBERS",
        "THE CONTROLLER THAT TAPS THE TEMPO",
        "THE VALUE THE TAP CONTROLLER SENDS",
        "THE NOTE THAT TAPS THE TEMPO",
        "HOW THE TAP TEMPO NOTE IS SENT",
    };
    QStringList tapValues = BankPresetTable::numberItems(0, 127);
    // The order matters: after the 128 numbers, these two land on inactiveValueIndex and
    // toggleValueIndex.
    tapValues << ValueNames::inactive << ValueNames::toggle;
    // Each widget is appended to its column's vector in device order, so that its index there is
    // the row d that rowOf later returns.
    for (int d = 0; d < deviceRows; ++d) {
        const int row = table->rowCount();
        table->insertRow(row);

        auto *name = new QLineEdit(table->viewport());
        name->setValidator(new NameValidator(this));
        // editingFinished comes on Return but also when the field loses focus, so
        // deviceNameChanged can run with nothing edited and has to compare the text first.
        connect(name, &QLineEdit::editingFinished, this, &TabMidiDevices::deviceNameChanged);
        namesLineEdits.append(name);

        auto *channel = newComboBox(
            table, QStringList(ValueNames::inactive) + BankPresetTable::numberItems(1, 16), 0);
        connect(channel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabMidiDevices::deviceChannelChanged);
        channelComboBoxes.append(channel);

        auto *sendFirst = new QPushButton(table->viewport());
        sendFirst->setIcon(QIcon(":/images/checkbox_unchecked.png"));
        sendFirst->setIconSize(QSize(17, 17));
        connect(sendFirst, &QPushButton::clicked, this, &TabMidiDevices::sendFirstCCChanged);
        sendFirstCCButtons.append(sendFirst);

        auto *tapTempo =
            newComboBox(table, ValueNames::names(ValueNames::List::MidiDeviceTapTempo), 0);
        connect(tapTempo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabMidiDevices::tapTempoChanged);
        tapTempoComboBoxes.append(tapTempo);

        auto *edit = new QPushButton("EDIT", table->viewport());
        edit->setIcon(QIcon(":/images/edit.png"));
        edit->setIconSize(QSize(15, 15));
        connect(edit, &QPushButton::clicked, this, &TabMidiDevices::controllersWidgetClicked);
        controllersButtons.append(edit);

        // Holds a single blank entry until gotMidiDevicesData replaces it with the names of the
        // device's controllers.
        auto *tapController = newComboBox(table, {QString()}, 0);
        connect(tapController, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabMidiDevices::tapControllerChanged);
        tapControllerComboBoxes.append(tapController);

        auto *tapValue = newComboBox(table, tapValues, inactiveValueIndex);
        connect(tapValue, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabMidiDevices::tapControllerValueChanged);
        tapControllerValueComboBoxes.append(tapValue);

        auto *noteNumber = newComboBox(table, BankPresetTable::numberItems(0, 127), 0);
        connect(noteNumber, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabMidiDevices::noteNumberChanged);
        noteNumberComboBoxes.append(noteNumber);

        // Start index 1 matches the fallback in noteTypeChanged.
        auto *noteType = newComboBox(table, ValueNames::names(ValueNames::List::TapTempoNote), 1);
        connect(noteType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabMidiDevices::noteTypeChanged);
        noteTypeComboBoxes.append(noteType);

        // The same column number indexes cells, columns and help, so a new or moved column has to
        // change in all three lists.
        const QVector<QWidget *> cells = {name,          channel,  sendFirst,  tapTempo, edit,
                                          tapController, tapValue, noteNumber, noteType};
        for (int column = 0; column < cells.size(); ++column) {
            table->setCellWidget(row, column, cells[column]);
            // For the first row and the second column this gives "MIDI DEVICE 1 CHANNEL", which
            // tells apart widgets that would otherwise sound alike to a screen reader.
            cells[column]->setAccessibleName(
                QString("MIDI DEVICE %1 %2").arg(d + 1).arg(columns[column].header));
            cells[column]->setToolTip(help[column]);
            cells[column]->setAccessibleDescription(help[column]);
        }
    }
}

// Defined here because deleting the window held by the unique_ptr needs the complete type of
// ControllerListWindow.
TabMidiDevices::~TabMidiDevices() = default;

void TabMidiDevices::show()
{
    table->show();
}

void TabMidiDevices::hide()
{
    table->hide();
}

bool TabMidiDevices::isVisible() const
{
    return table->isVisible();
}

// Only stores the pointer; the rows go on showing their old contents until gotMidiDevicesData
// runs.
void TabMidiDevices::loadDataFromDevice(DataFromDevice *model)
{
    dataFromDevice = model;
}

// Finds the row by comparing pointers. A null widget, or one from another column, gives -1, which
// cachedDevice turns into an empty result, so the slots need no separate check of the row.
template <class W>
int TabMidiDevices::rowOf(const QVector<W *> &column, QObject *widget)
{
    for (int d = 0; d < column.size(); ++d) {
        if (column[d] == widget)
            return d;
    }
    return -1;
}

// Returns a copy, so the values a slot compares with and restores stay the same throughout the
// slot, even if the emitted signal leads to a change of the model. Empty without a model, for a
// negative row, or when the model has no record of the device.
std::optional<MidiDevice> TabMidiDevices::cachedDevice(int d) const
{
    if (dataFromDevice == nullptr || d < 0)
        return std::nullopt;
    return dataFromDevice->midiDeviceCopy(d + 1);
}

void TabMidiDevices::showSendFirstCC(int d, bool checked)
{
    sendFirstCCButtons[d]->setIcon(
        QIcon(checked ? ":/images/checkbox_checked.png" : ":/images/checkbox_unchecked.png"));
}

// Redraws the rows whose device has a record; a row without one keeps its contents. The enum
// values count from 1, so tapTempo and noteType are shown at their value less 1.
void TabMidiDevices::gotMidiDevicesData()
{
    if (dataFromDevice == nullptr)
        return;
    for (int d = 0; d < deviceRows; ++d) {
        const std::optional<MidiDevice> device = dataFromDevice->midiDeviceCopy(d + 1);
        if (!device)
            continue;
        setTextQuietly(namesLineEdits[d], QString::fromStdString(device->name));
        BankPresetTable::setIndexQuietly(channelComboBoxes[d], channelIndex(device->channel));
        showSendFirstCC(d, device->sendFirstCC);
        BankPresetTable::setIndexQuietly(tapTempoComboBoxes[d], int(device->tapTempo) - 1);

        QComboBox *tapController = tapControllerComboBoxes[d];
        // clear() and the first addItem() both move the current index. Unblocked, the step to
        // index 0 would reach tapControllerChanged as a choice of controller 1, and for a device
        // that taps with controller 5 that would be sent as a change.
        const bool wasBlocked = tapController->blockSignals(true);
        tapController->clear();
        // Controller slots are numbered from 1 but stored from 0, so slot 1 takes its name from
        // controllers[0].
        for (int slot = 1; slot <= UnitLayout::controllersPerDevice; ++slot)
            tapController->addItem(
                ValueNames::shortControllerName(slot, device->controllers[size_t(slot - 1)].name));
        // Has to follow the filling, because an index is only accepted once its entry exists. Tap
        // controller 5 selects index 4.
        tapController->setCurrentIndex(device->tapController - 1);
        tapController->blockSignals(wasBlocked);

        BankPresetTable::setIndexQuietly(tapControllerValueComboBoxes[d],
                                         tapValueIndex(device->tapControllerValue));
        BankPresetTable::setIndexQuietly(noteNumberComboBoxes[d], device->noteNumber);
        BankPresetTable::setIndexQuietly(noteTypeComboBoxes[d], int(device->noteType) - 1);
    }
}

void TabMidiDevices::deviceNameChanged()
{
    auto *field = qobject_cast<QLineEdit *>(sender());
    if (dataFromDevice == nullptr) {
        // With no model there is no name to return to, so the field is emptied, unless it still
        // has focus and holds typed text.
        if (field != nullptr)
            setTextQuietly(field, QString());
        return;
    }
    const int d = rowOf(namesLineEdits, field);
    const std::optional<MidiDevice> device = cachedDevice(d);
    if (!device)
        return;
    const QString cached = QString::fromStdString(device->name);
    // The field never holds control characters; compare with the name as it would show it.
    if (field->text() == NameValidator::cleaned(cached))
        return;
    emit changeMidiDeviceNameSignal(new QString(field->text()), new int(d + 1));
    // After Return the field usually still has focus and counts as modified, so the typed name
    // stays; when the focus has moved on, the cached name comes back.
    setTextQuietly(field, cached);
}

void TabMidiDevices::deviceChannelChanged(int index)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (dataFromDevice == nullptr) {
        if (comboBox != nullptr)
            BankPresetTable::setIndexQuietly(comboBox, 0);
        return;
    }
    const int d = rowOf(channelComboBoxes, comboBox);
    const std::optional<MidiDevice> device = cachedDevice(d);
    if (!device)
        return;
    // The reverse of channelIndex: entry 0 is sent as 255, entry 10 as channel 10.
    const int channel = index == 0 ? 255 : index;
    // Choosing the recorded channel again sends nothing.
    if (channel == device->channel)
        return;
    emit changeMidiDeviceChannelSignal(new int(channel), new int(d + 1));
    BankPresetTable::setIndexQuietly(comboBox, channelIndex(device->channel));
}

void TabMidiDevices::sendFirstCCChanged()
{
    if (dataFromDevice == nullptr)
        return;
    const int d = rowOf(sendFirstCCButtons, sender());
    const std::optional<MidiDevice> device = cachedDevice(d);
    if (!device)
        return;
    // The button has no checked state of its own, so the new value is the opposite of the cached
    // flag. Its icon keeps showing the cached flag until the record changes.
    emit changeSendCCFirst(new bool(!device->sendFirstCC), new int(d + 1));
    showSendFirstCC(d, device->sendFirstCC);
}

void TabMidiDevices::tapTempoChanged(int index)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (dataFromDevice == nullptr) {
        if (comboBox != nullptr)
            BankPresetTable::setIndexQuietly(comboBox, 0);
        return;
    }
    const int d = rowOf(tapTempoComboBoxes, comboBox);
    const std::optional<MidiDevice> device = cachedDevice(d);
    // An index of -1 means that nothing is selected and must not become an enum value. The
    // comparison adds 1 because the enum counts from 1: index 0 equals the stored value 1.
    if (!device || index < 0 || index + 1 == int(device->tapTempo))
        return;
    emit changeTapTempo(new MidiDeviceTapTempo(MidiDeviceTapTempo(index + 1)), new int(d + 1));
    BankPresetTable::setIndexQuietly(comboBox, int(device->tapTempo) - 1);
}

void TabMidiDevices::tapControllerChanged(int currentIndex)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (dataFromDevice == nullptr) {
        if (comboBox != nullptr)
            BankPresetTable::setIndexQuietly(comboBox, -1);
        return;
    }
    const int d = rowOf(tapControllerComboBoxes, comboBox);
    const std::optional<MidiDevice> device = cachedDevice(d);
    if (!device || currentIndex < 0 || currentIndex + 1 == device->tapController)
        return;
    // Sends the controller's slot number in the device's list, counted from 1, and not the MIDI
    // controller number assigned to that slot.
    emit changeTapController(new int(currentIndex + 1), new int(d + 1));
    BankPresetTable::setIndexQuietly(comboBox, device->tapController - 1);
}

void TabMidiDevices::tapControllerValueChanged(int currentIndex)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (dataFromDevice == nullptr) {
        if (comboBox != nullptr)
            BankPresetTable::setIndexQuietly(comboBox, inactiveValueIndex);
        return;
    }
    const int d = rowOf(tapControllerValueComboBoxes, comboBox);
    const std::optional<MidiDevice> device = cachedDevice(d);
    if (!device || currentIndex < 0)
        return;
    // Index 129 is sent as 254 and index 128 as 255; a lower index is the value itself, so index
    // 64 sends 64.
    const int value = currentIndex == toggleValueIndex     ? 254
                      : currentIndex == inactiveValueIndex ? 255
                                                           : currentIndex;
    // The choice stays on screen: the answer will show the same value.
    if (value != device->tapControllerValue)
        emit changeTapControllerValue(new int(value), new int(d + 1));
}

void TabMidiDevices::noteNumberChanged(int currentIndex)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (dataFromDevice == nullptr) {
        if (comboBox != nullptr)
            BankPresetTable::setIndexQuietly(comboBox, 0);
        return;
    }
    const int d = rowOf(noteNumberComboBoxes, comboBox);
    const std::optional<MidiDevice> device = cachedDevice(d);
    // The list starts at note 0, so index and note number are equal and need no offset, unlike the
    // enum lists.
    if (!device || currentIndex < 0 || currentIndex == device->noteNumber)
        return;
    emit changeNoteNumber(new int(currentIndex), new int(d + 1));
    BankPresetTable::setIndexQuietly(comboBox, device->noteNumber);
}

void TabMidiDevices::noteTypeChanged(int currentIndex)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (dataFromDevice == nullptr) {
        if (comboBox != nullptr)
            BankPresetTable::setIndexQuietly(comboBox, 1);
        return;
    }
    const int d = rowOf(noteTypeComboBoxes, comboBox);
    const std::optional<MidiDevice> device = cachedDevice(d);
    if (!device || currentIndex < 0 || currentIndex + 1 == int(device->noteType))
        return;
    // The index is moved up by 1 to match the enum: the first entry is sent as TapTempoNote(1).
    emit changeNoteType(new TapTempoNote(TapTempoNote(currentIndex + 1)), new int(d + 1));
    BankPresetTable::setIndexQuietly(comboBox, int(device->noteType) - 1);
}

// Opens the controller list of the clicked row's device and, if it is accepted, sends the names
// and numbers of all its slots in one signal, whether or not they were changed.
void TabMidiDevices::controllersWidgetClicked()
{
    if (dataFromDevice == nullptr)
        return;
    const int d = rowOf(controllersButtons, sender());
    if (!cachedDevice(d))
        return;
    // The window is held by the page and not by a local variable, so it outlives this slot.
    // Opening another one destroys the one before.
    controllerListWindow = std::make_unique<ControllerListWindow>(dataFromDevice, d, nullptr);
    // The default runner calls exec(), which returns only once the window has closed, so the
    // fields read below hold the user's final entries.
    runDialog(controllerListWindow.get());
    const ControllerListWindow &window = *controllerListWindow;
    // Cancelling sends nothing. The size check keeps the loop below from reading past the end of
    // the name fields.
    if (!window.isAccepted() || window.nameFields().size() != UnitLayout::controllersPerDevice)
        return;
    // Both vectors and their elements are heap objects that go out with the signal; this slot
    // deletes none of them. Entry i of each belongs to controller slot i + 1.
    auto *names = new QVector<QString *>();
    auto *numbers = new QVector<int *>();
    for (int i = 0; i < UnitLayout::controllersPerDevice; ++i) {
        names->append(new QString(window.nameFields()[i]->text()));
        const int index = window.numberComboBoxes()[i]->currentIndex();
        // The inactive entry and an empty selection both become 255; any other index is sent
        // unchanged as the controller number.
        numbers->append(
            new int(index == ControllerListWindow::inactiveIndex || index < 0 ? 255 : index));
    }
    emit controllersNamesOrNumberChanged(new int(d + 1), names, numbers);
}
