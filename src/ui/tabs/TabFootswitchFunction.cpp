/*
 * Shows the footswitch functions of one bank's presets as combo boxes in a table between two arrow
 * rows, and passes the user's choices on as signals. m_common gives access to the table, the shown
 * bank and the model, and handles the name fields. loadDataFromDevice() asks for a bank,
 * gotBankAndPresetData() refreshes the table if the bank that arrived is the shown one, and an
 * edit in a combo box ends in footswichFunctionChanged(). The same index signal fires when code
 * sets a box, so m_refreshing marks changes made by showFunction().
 */
#include "ui/tabs/TabFootswitchFunction.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"

#include <QTableWidget>

namespace {

// The list's colour of each footswitch function, in the order of the values.
const QColor functionColors[] = {
    QColor(139, 0, 0),
    QColor(92, 119, 40),
    QColor(0, 5, 243),
    QColor(250, 131, 15),
};

} // namespace

TabFootswitchFunction::TabFootswitchFunction(QTableWidget *table)
    : m_common(table, this)
{
    m_common.setUpHeader({{"B", 35},
                          {"P", 35},
                          {"FOOTSWITCH FUNCTION", 350},
                          {"BANK NAME", 385},
                          {"PRESET NAME", 385}},
                         42);
    EditorLook::addEditorRules(table, EditorLook::textFieldRules() +
                                          EditorLook::footswitchComboBoxRules());
    m_common.placeUpButton(0);
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const int row = m_common.appendRow();
        m_common.addBankNumberField(row);
        m_common.addPresetNumberField(row, 1, p);

        auto *comboBox = EditorLook::newComboBox(table);
        // The first added item becomes current before the slots are connected, and setting index 0
        // later changes nothing, so no signal would colour a new box; it is done here.
        EditorLook::recolorByFootswitchType(comboBox, 0);
        const QStringList &functions = ValueNames::names(ValueNames::List::FootswitchType);
        for (int index = 0; index < functions.size(); ++index) {
            comboBox->addItem(QIcon(), functions[index]);
            // functionColors has four entries, so the list of function names must not grow past
            // four without it.
            comboBox->setItemData(index, QBrush(functionColors[index]), Qt::BackgroundRole);
        }
        // Slots run in the order they were connected: the box is recoloured first, then the edit
        // is handled and may set another index.
        connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabFootswitchFunction::setColorOfSelectedItemInCombobox);
        connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabFootswitchFunction::footswichFunctionChanged);
        comboBox->setCurrentIndex(0);
        table->setCellWidget(row, 2, comboBox);
        m_common.nameCell(comboBox, row, 2,
                          "WHAT THE PRESET'S FOOTSWITCH DOES: CALL THE PRESET, OR CHANGE ITS "
                          "SWITCHES, LOOPS OR MIDI");
        m_comboBoxes.append(comboBox);

        m_common.addBankNameField(row, 3);
        m_common.addPresetNameField(row, 4);
    }
    m_common.placeDownButton(m_common.appendRow());
    m_common.styleArrows();
    m_common.connectTo(this, [this] { refresh(); });
}

void TabFootswitchFunction::show()
{
    m_common.table()->show();
}

void TabFootswitchFunction::hide()
{
    m_common.table()->hide();
}

bool TabFootswitchFunction::isVisible() const
{
    return m_common.table()->isVisible();
}

void TabFootswitchFunction::setColorOfSelectedItemInCombobox(int index)
{
    if (auto *comboBox = qobject_cast<QComboBox *>(sender()))
        EditorLook::recolorByFootswitchType(comboBox, index);
}

void TabFootswitchFunction::changeBank()
{
    if (m_common.takeBankFrom(sender()))
        changeBankNumber();
}

void TabFootswitchFunction::changeBankNumber()
{
    m_common.showBankNumber();
}

void TabFootswitchFunction::loadDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_common.setDataFromDevice(dataFromDevice);
    m_common.requestBank();
}

void TabFootswitchFunction::deviceDisconnected()
{
    m_common.setUnitLost();
}

void TabFootswitchFunction::refreshShownBank()
{
    // An emptied table has no records to go back to.
    if (!m_common.isEmpty())
        refresh();
}

void TabFootswitchFunction::gotBankAndPresetData(int *bankNumber)
{
    // The number arrives on the heap and is freed here whether or not its bank is shown, so no
    // other receiver may use or delete it.
    if (m_common.isShownBank(bankNumber)) {
        m_common.noteShown();
        refresh();
    }
    delete bankNumber;
}

void TabFootswitchFunction::refresh()
{
    changePresetName();
    changeBankName();
    changeFootswitchFunction();
}

void TabFootswitchFunction::changeBankName()
{
    m_common.refreshBankName();
}

void TabFootswitchFunction::changePresetName()
{
    m_common.refreshPresetNames();
}

void TabFootswitchFunction::changeFootswitchFunction()
{
    for (int p = 0; p < m_comboBoxes.size(); ++p) {
        if (const std::optional<PresetData> preset = m_common.shownPreset(p))
            showFunction(p, int(preset->footswitchType));
    }
}

// Signals stay connected: a changed index recolours its combo box through its slot.
void TabFootswitchFunction::showFunction(int preset, int footswitchType)
{
    // setCurrentIndex() runs the connected slots before it returns, so the flag covers just this
    // change and keeps it from being taken for a user's edit.
    m_refreshing = true;
    m_comboBoxes[preset]->setCurrentIndex(footswitchType);
    m_refreshing = false;
}

void TabFootswitchFunction::bankNameChanged()
{
    m_common.bankNameEdited(
        sender(), [this](QString *name, int *bank) { emit changeBankNameSignal(name, bank); });
}

void TabFootswitchFunction::presetNameChanged()
{
    m_common.presetNameEdited(sender(), [this](QString *name, int *bank, int *preset) {
        emit changePresetNameSignal(name, bank, preset);
    });
}

void TabFootswitchFunction::footswichFunctionChanged()
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (comboBox == nullptr)
        return;
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr) {
        // Going back to 0 fires the signal again: after a choice of 2 the inner call finds index 0
        // already set, changes nothing, and the chain ends.
        comboBox->setCurrentIndex(0);
        return;
    }
    const int p = m_comboBoxes.indexOf(comboBox);
    if (p < 0 || m_refreshing)
        return;
    const std::optional<PresetData> preset = model->presetCopy(m_common.bankNumber(), p);
    // When edits are not taken or the preset cannot be read, the box returns to the shown record,
    // or to 0 without one. showFunction() raises the flag, so the inner call leaves at the test
    // above.
    if (!m_common.takesEdits() || !preset) {
        const std::optional<PresetData> shown = m_common.shownPreset(p);
        showFunction(p, shown ? int(shown->footswitchType) : 0);
        m_common.showCurrentBank();
        return;
    }
    const int index = comboBox->currentIndex();
    // Choosing the stored function again sends nothing, and an index outside 0 to 3 is dropped
    // before the cast. With 1 stored, a choice of 3 goes on to the signal.
    if (int(preset->footswitchType) == index || index < 0 || index > 3)
        return;
    // The model is not changed here; the three heap objects go out with the signal and are not
    // touched again in this method.
    emit changeFootswitchFunctionSignal(new FootswitchType(FootswitchType(index)),
                                        new int(m_common.bankNumber()), new int(p));
}
