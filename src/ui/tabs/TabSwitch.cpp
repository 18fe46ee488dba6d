/*
 * Fills a table with one row per preset of a bank and lets the user pick what each preset does
 * with each switch. The BankPresetTable member holds the model, the bank number and the name
 * fields, while this class keeps the switch combo boxes. Records travel from the model to the
 * boxes through refresh(). A user's choice goes the other way: switchTypeChanged() checks it
 * against the cached preset and emits a signal, without writing to the model itself.
 */
#include "ui/tabs/TabSwitch.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"

#include <QTableWidget>

namespace {

// "S - SWITCH MODIFIER": the only function under which a switch may toggle or be inactive.
constexpr int switchModifier = 1;

} // namespace

TabSwitch::TabSwitch(QTableWidget *table)
    : m_common(table, this)
{
    // The switches follow four fixed columns, which is why the cell of switch c is at column 4 +
    // c. The widths add up to 35 + 35 + 161 + 161 + 6 * 133 = 1190.
    QVector<BankPresetTable::Column> columns = {
        {"B", 35}, {"P", 35}, {"BANK NAME", 161}, {"PRESET NAME", 161}};
    for (int output = 1; output <= 6; ++output)
        columns.append({QString("SWITCH %1").arg(output), 133});
    m_common.setUpHeader(columns, 42);
    EditorLook::addEditorRules(table, EditorLook::textFieldRules() +
                                          EditorLook::footswitchComboBoxRules());

    // The outer vector needs its columns before the row loop appends to them. Rows are added in
    // preset order, so m_switchComboBoxes[c][p] is the box of switch c for preset p.
    m_switchComboBoxes.resize(switchColumns);
    m_common.placeUpButton(0);
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const int row = m_common.appendRow();
        m_common.addBankNumberField(row);
        m_common.addPresetNumberField(row, 1, p);
        for (int c = 0; c < switchColumns; ++c) {
            auto *comboBox = EditorLook::newComboBox(table);
            EditorLook::recolorByFootswitchType(comboBox, 0);
            comboBox->addItems(ValueNames::names(ValueNames::List::SwitchType));
            // Index 1 stands for SwitchType(2), as a list index is the type minus one. It is set
            // before the connect() below, so that filling the page does not run
            // switchTypeChanged().
            comboBox->setCurrentIndex(1);
            table->setCellWidget(row, 4 + c, comboBox);
            m_common.nameCell(comboBox, row, 4 + c,
                              "WHAT THE PRESET DOES WITH THE SWITCH; TOGGLE AND INACTIVE ONLY "
                              "UNDER S - SWITCH MODIFIER");
            connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &TabSwitch::switchTypeChanged);
            m_switchComboBoxes[c].append(comboBox);
        }
        m_common.addBankNameField(row, 2);
        m_common.addPresetNameField(row, 3);
    }
    m_common.placeDownButton(m_common.appendRow());
    m_common.styleArrows();
    m_common.connectTo(this, [this] { refresh(); });
}

void TabSwitch::show()
{
    m_common.table()->show();
}

void TabSwitch::hide()
{
    m_common.table()->hide();
}

bool TabSwitch::isVisible() const
{
    return m_common.table()->isVisible();
}

void TabSwitch::changeBank()
{
    if (m_common.takeBankFrom(sender()))
        changeBankNumber();
}

void TabSwitch::changeBankNumber()
{
    m_common.showBankNumber();
}

void TabSwitch::loadDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_common.setDataFromDevice(dataFromDevice);
    if (isVisible())
        m_common.showCurrentBank();
}

void TabSwitch::deviceDisconnected()
{
    m_common.setUnitLost();
}

void TabSwitch::refreshShownBank()
{
    // An emptied table has no records to go back to.
    if (!m_common.isEmpty())
        refresh();
}

void TabSwitch::gotBankAndPresetData(int *bankNumber)
{
    if (!m_common.isShownBank(bankNumber))
        return;
    m_common.noteShown();
    refresh();
}

void TabSwitch::refresh()
{
    changePresetName();
    changeBankName();
    changeSwitches();
}

void TabSwitch::changeBankName()
{
    m_common.refreshBankName();
}

void TabSwitch::changePresetName()
{
    m_common.refreshPresetNames();
}

void TabSwitch::changeSwitches()
{
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const std::optional<PresetData> preset = m_common.shownPreset(p);
        // A preset without a record leaves its row as it was.
        if (!preset)
            continue;
        for (int c = 0; c < switchColumns; ++c) {
            QComboBox *comboBox = m_switchComboBoxes[c][p];
            EditorLook::recolorByFootswitchType(comboBox, int(preset->footswitchType));
            BankPresetTable::offerAllowedStates(comboBox, int(preset->footswitchType),
                                                switchModifier);
            BankPresetTable::setIndexQuietly(comboBox, int(preset->switches[size_t(c)]) - 1);
        }
    }
}

void TabSwitch::bankNameChanged()
{
    m_common.bankNameEdited(
        sender(), [this](QString *name, int *bank) { emit changeBankNameSignal(name, bank); });
}

void TabSwitch::presetNameChanged()
{
    m_common.presetNameEdited(sender(), [this](QString *name, int *bank, int *preset) {
        emit changePresetNameSignal(name, bank, preset);
    });
}

void TabSwitch::switchTypeChanged(int currentLoopType)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (comboBox == nullptr)
        return;
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr) {
        BankPresetTable::setIndexQuietly(comboBox, 1);
        return;
    }
    // The signal brings only the index, so the box is searched for to learn its preset p and
    // switch c.
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        for (int c = 0; c < switchColumns; ++c) {
            if (m_switchComboBoxes[c][p] != comboBox)
                continue;
            const int bank = m_common.bankNumber();
            const std::optional<PresetData> preset = model->presetCopy(bank, p);
            // With edits refused or no cached record, the box goes back to the shown record, or to
            // index 1, the constructor's choice, when there is none.
            if (!m_common.takesEdits() || !preset) {
                const std::optional<PresetData> shown = m_common.shownPreset(p);
                BankPresetTable::setIndexQuietly(comboBox,
                                                 shown ? int(shown->switches[size_t(c)]) - 1 : 1);
                m_common.showCurrentBank();
                return;
            }
            const int index = currentLoopType;
            // A state that the preset's footswitch function does not allow is replaced by the
            // cached one, and nothing is emitted.
            if (!BankPresetTable::allowsState(int(preset->footswitchType), index, switchModifier)) {
                BankPresetTable::setIndexQuietly(comboBox, int(preset->switches[size_t(c)]) - 1);
                return;
            }
            // Each argument is a fresh heap copy that this page neither keeps nor deletes. Picking
            // index 2 for switch 0 of preset 4 in bank 12 sends SwitchType(3), 12, 4 and 0.
            emit changeSwitchType(new SwitchType(SwitchType(index + 1)), new int(bank), new int(p),
                                  new int(c));
            return;
        }
    }
}
