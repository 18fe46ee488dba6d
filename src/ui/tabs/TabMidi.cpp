#include "ui/tabs/TabMidi.h"
#include "device/UnitLayout.h"
#include "ui/look/EditorLook.h"
#include "ui/look/EditorStyle.h"

#include "ui/tabs/MidiEditorWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>

namespace {

// These are FootswitchType values; deviceButtonClicked opens no editor for presets of either type.
constexpr int switchModifier = 1;
constexpr int loopModifier = 2;
// The unit takes a list of exactly this many control changes per preset.
constexpr int controlChangeCount = 20;

QString buttonStyle()
{
    return "border-radius: 5;\ncolor: white;\n text-align: left;\n padding-left: "
           "10px;\nbackground-color: " +
           DataFromDevice::footswitchColors.value(FOOTSWITCH_PRESET).name() + ";";
}

// As much of the name as the button shows in its cell, ending in an ellipsis where it is cut;
// the whole name is the button's tool tip.
void showDeviceName(QPushButton *button, const QString &name, QSize cell)
{
    // Applies the style sheet first, so that its font and padding count in the measurement below.
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom takes the button's present size, which need not be that of its cell yet, so the
    // cell's size replaces it.
    option.rect = QRect(QPoint(), cell);
    const int room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    button->setText(button->fontMetrics().elidedText(name, Qt::ElideRight, room));
    button->setToolTip(name);
}

} // namespace

TabMidi::TabMidi(QTableWidget *table)
    : m_common(table, this)
    , runDialog([](QDialog *dialog) { dialog->exec(); })
{
    // The device columns are as wide as the factory names need ("MODULATION"); the name columns
    // give way and wrap their headers.
    QVector<BankPresetTable::Column> columns = {
        {"B", 35}, {"P", 35}, {"BANK NAME", 97}, {"PRESET NAME", 97}};
    for (int device = 1; device <= deviceColumns; ++device)
        columns.append({QString("MIDI %1").arg(device), 96});
    m_common.setUpHeader(columns, 42);
    EditorLook::addEditorRules(table,
                               EditorLook::textFieldRules() +
                                   EditorLook::footswitchRules("QPushButton", buttonStyle()));

    midiButtons.resize(deviceColumns);
    m_common.placeUpButton(0);
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const int row = m_common.appendRow();
        m_common.addBankNumberField(row);
        m_common.addPresetNumberField(row, 1, p);
        for (int d = 0; d < deviceColumns; ++d) {
            auto *button = new QPushButton(table->viewport());
            EditorLook::recolorByFootswitchType(button, 0);
            table->setCellWidget(row, 4 + d, button);
            m_common.nameCell(button, row, 4 + d, "EDIT WHAT THE PRESET SENDS TO THIS MIDI DEVICE");
            connect(button, &QPushButton::clicked, this, &TabMidi::deviceButtonClicked);
            midiButtons[d].append(button);
        }
        m_common.addBankNameField(row, 2);
        m_common.addPresetNameField(row, 3);
    }
    m_common.placeDownButton(m_common.appendRow());
    m_common.styleArrows();
    m_common.connectTo(this, [this] { refresh(); });
}

TabMidi::~TabMidi() = default;

void TabMidi::show()
{
    m_common.table()->show();
}

void TabMidi::hide()
{
    m_common.table()->hide();
}

bool TabMidi::isVisible() const
{
    return m_common.table()->isVisible();
}

void TabMidi::changeBank()
{
    if (m_common.takeBankFrom(sender()))
        changeBankNumber();
}

void TabMidi::changeBankNumber()
{
    m_common.showBankNumber();
}

// The bank in view first: it is what the user waits for; the device names follow.
void TabMidi::loadDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_common.setDataFromDevice(dataFromDevice);
    if (isVisible())
        m_common.showCurrentBank();
    emit getMidiDevicesData();
}

void TabMidi::deviceDisconnected()
{
    m_common.setUnitLost();
}

void TabMidi::refreshShownBank()
{
    // An emptied table has no records to go back to.
    if (!m_common.isEmpty())
        refresh();
}

void TabMidi::gotBankAndPresetData(int *bankNumber)
{
    if (!m_common.isShownBank(bankNumber))
        return;
    m_common.noteShown();
    refresh();
}

void TabMidi::refresh()
{
    changePresetName();
    changeBankName();
    changeMidiButtons();
}

void TabMidi::changeBankName()
{
    m_common.refreshBankName();
}

void TabMidi::changePresetName()
{
    m_common.refreshPresetNames();
}

void TabMidi::changeMidiButtons()
{
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const std::optional<PresetData> preset = m_common.shownPreset(p);
        if (!preset)
            continue;
        // Only colours change here; the device names are the same for all presets and are set in
        // gotMidiDevicesData.
        for (int d = 0; d < deviceColumns; ++d)
            EditorLook::recolorByFootswitchType(midiButtons[d][p], int(preset->footswitchType));
    }
}

void TabMidi::bankNameChanged()
{
    m_common.bankNameEdited(
        sender(), [this](QString *name, int *bank) { emit changeBankNameSignal(name, bank); });
}

void TabMidi::presetNameChanged()
{
    m_common.presetNameEdited(sender(), [this](QString *name, int *bank, int *preset) {
        emit changePresetNameSignal(name, bank, preset);
    });
}

void TabMidi::gotMidiDevicesData()
{
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr)
        return;
    for (int d = 0; d < deviceColumns; ++d) {
        const std::optional<MidiDevice> device = model->midiDeviceCopy(d + 1);
        // A device that has no record keeps the text its buttons had.
        if (!device)
            continue;
        const QString name = QString::fromStdString(device->name);
        const QSize cell(m_common.table()->columnWidth(4 + d),
                         m_common.table()->verticalHeader()->defaultSectionSize());
        for (QPushButton *button : qAsConst(midiButtons[d]))
            showDeviceName(button, name, cell);
    }
}

// Finds the clicked button's preset and device, checks that the row's data is there, runs the
// editor and sends what was accepted.
void TabMidi::deviceButtonClicked()
{
    if (m_common.dataFromDevice() == nullptr)
        return;
    int d = -1;
    int p = -1;
    for (int column = 0; column < deviceColumns && d < 0; ++column) {
        // A sender that is no button casts to null, which is not in the lists, so d stays -1 and
        // the click is ignored.
        const int row = midiButtons[column].indexOf(qobject_cast<QPushButton *>(sender()));
        if (row >= 0) {
            d = column;
            p = row;
        }
    }
    if (d < 0)
        return;
    const int bank = m_common.bankNumber();
    // The window shows what the row shows; while a new bank is on its way the rows show another.
    DataFromDevice *shown = m_common.shownModel();
    if (shown == nullptr || m_common.shownBankNumber() != bank) {
        m_common.showCurrentBank();
        return;
    }
    const std::optional<PresetData> preset = shown->presetCopy(bank, p);
    // Both records must exist, as the editor is filled from the two of them.
    if (!preset || !shown->midiDeviceCopy(d + 1))
        return;
    const int type = int(preset->footswitchType);
    if (type == switchModifier || type == loopModifier)
        return;

    // Kept in a member so that choicesCanBeSent can use the window as parent of its message box.
    // It outlives its closing, which lets the choices be read below, and is replaced on the next
    // click.
    midiEditorWindow = std::make_unique<MidiEditorWindow>(shown, bank, p, d, nullptr);
    midiEditorWindow->setOkCheck([this, p, d] { return choicesCanBeSent(p, d); });
    runDialog(midiEditorWindow.get());
    const MidiEditorWindow &editor = *midiEditorWindow;
    if (!editor.isAccepted())
        return;
    // The unit may have been found again while the window was open, with a new model, and
    // answers that arrived meanwhile may have changed the preset.
    DataFromDevice *model = m_common.dataFromDevice();
    // Copied once, so the three send methods compare with the same state even if the model changes
    // while their signals are handled.
    const std::optional<PresetData> current = model ? model->presetCopy(bank, p) : std::nullopt;
    if (!current)
        return;
    sendProgramChange(editor, *current, bank, p, d);
    sendControlChanges(editor, *current, bank, p, d);
    sendExpressionPedal(editor, *current, bank, p, d);
}

// What the editor's OK sends is worked out against the current model, so it needs the preset
// and the device in it, from the unit connected now; otherwise the window stays open and says why.
bool TabMidi::choicesCanBeSent(int p, int d)
{
    DataFromDevice *model = m_common.dataFromDevice();
    const int bank = m_common.bankNumber();
    if (m_common.takesEdits() && model->presetCopy(bank, p) && model->midiDeviceCopy(d + 1))
        return true;
    const QString text =
        m_common.isUnitLost()
            ? QStringLiteral("DEVICE DISCONNECTED: NOTHING WAS SENT.\nPRESS OK AGAIN ONCE THE "
                             "DEVICE IS CONNECTED, OR CANCEL.")
            : QStringLiteral("THIS PRESET IS STILL BEING READ FROM THE DEVICE: NOTHING WAS "
                             "SENT.\nPRESS OK AGAIN IN A MOMENT, OR CANCEL.");
    m_common.showCurrentBank();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
                    midiEditorWindow.get());
    // Its own: over the MIDI editor it has no main window above it to take the look from.
    box.setStyleSheet(EditorStyle::standardDialogRules);
    runDialog(&box);
    return false;
}

void TabMidi::sendProgramChange(const MidiEditorWindow &editor, const PresetData &preset, int bank,
                                int p, int d)
{
    const int stored = preset.programChangeNumbers[size_t(d)];
    const int chosen = editor.chosenProgramChangeIndex();
    // Nothing chosen (a stored number the list cannot show, left alone) changes nothing.
    if (chosen < 0)
        return;
    // Index 0 is INACTIVE, stored as 255; the other indexes equal the program number. With 5
    // stored, choosing INACTIVE sends 255, choosing 7 sends 7 and choosing 5 again sends nothing.
    if (chosen == 0) {
        if (stored != 255)
            emit changeProgramChangeNumber(new int(bank), new int(p), new int(d), new int(255));
        return;
    }
    if (chosen != stored)
        emit changeProgramChangeNumber(new int(bank), new int(p), new int(d), new int(chosen));
}

// Builds the preset's whole control change list, not just this device's part. The order sets the
// priority: cleared entries, entries of other devices, this device's values, then fillers. Once 20
// entries are reached, the later ones are left out.
void TabMidi::sendControlChanges(const MidiEditorWindow &editor, const PresetData &preset, int bank,
                                 int p, int d)
{
    const int deviceNumber = d + 1;
    const QVector<int> &slotNumbers = editor.controllerNumbers();
    const QVector<QComboBox *> &values = editor.valueComboBoxes();
    // The list and its entries are allocated on the heap because they leave with the signal at the
    // end.
    auto *list = new QVector<ControlChangeData *>();
    auto full = [list] { return list->size() >= controlChangeCount; };

    // Entries the user cleared go first, marked 255, so that the unit forgets them.
    for (const ControlChangeData &change : preset.controlChanges) {
        if (full())
            break;
        if (change.midiDeviceNumber != deviceNumber)
            continue;
        const int row = slotNumbers.indexOf(change.controllerNumber);
        if (row >= 0 && values[row]->currentIndex() == MidiEditorWindow::inactiveIndex)
            list->append(
                new ControlChangeData(change.midiDeviceNumber, change.controllerNumber, 255));
    }
    // Entries of other devices are copied unchanged, since the list stands for the preset as a
    // whole and would otherwise lose them.
    for (const ControlChangeData &change : preset.controlChanges) {
        if (full())
            break;
        if (change.midiDeviceNumber != deviceNumber)
            list->append(new ControlChangeData(change));
    }
    for (int row = 0; row < values.size() && !full(); ++row) {
        const int index = values[row]->currentIndex();
        // Nothing chosen cannot happen through the list; it reads as inactive, like 255.
        if (index == MidiEditorWindow::inactiveIndex || index < 0)
            continue;
        // Index 129 becomes 254, the stored form of toggle; below 128 the index is the value
        // itself, so index 64 sends 64.
        const int value = index == MidiEditorWindow::toggleIndex ? 254 : index;
        list->append(new ControlChangeData(deviceNumber, slotNumbers[row], value));
    }
    const int filler = p != 0 ? p : 20;
    // Fills the list up to exactly 20. With 3 entries present, 17 fillers follow, numbered 4 to 20
    // and all with the value 255.
    while (!full())
        list->append(new ControlChangeData(filler, list->size() + 1, 255));
    // Sent after every accepted edit, even if nothing differs, unlike the program change.
    emit changeControlChangeData(new int(bank), new int(p), list);
}

void TabMidi::sendExpressionPedal(const MidiEditorWindow &editor, const PresetData &preset,
                                  int bank, int p, int d)
{
    if (editor.controllerListText() == MidiEditorWindow::noControllersText)
        return;
    PresetExpressionPedal pedal = preset.expressionPedal;
    const std::optional<int> chosenSlot = editor.chosenPedalSlot();
    // A pedal that drives another device is only taken over, or taken away with NONE, when the
    // user picks an entry; the list said where it is.
    if (pedal.midiDeviceNumber != d + 1 && !chosenSlot)
        return;
    if (chosenSlot != MidiEditorWindow::noController)
        pedal.midiDeviceNumber = d + 1;
    pedal.controllerNumber = chosenSlot ? *chosenSlot : MidiEditorWindow::noController;
    const int characteristic = editor.chosenCharacteristicIndex();
    if (characteristic >= 0 && characteristic <= 2)
        pedal.characteristic = ExpressionPedalCharacteristic(characteristic + 1);
    const int toeUp = editor.chosenToeUpIndex();
    if (toeUp >= 0 && toeUp <= 127)
        pedal.toeUp = toeUp;
    const int toeDown = editor.chosenToeDownIndex();
    if (toeDown >= 0 && toeDown <= 127)
        pedal.toeDown = toeDown;
    emit changePresetExpressionPedal(new int(bank), new int(p), new PresetExpressionPedal(pedal));
}
