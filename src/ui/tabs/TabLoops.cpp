/*
 * Builds one table row per preset of a bank, with a combo box for the buffer and for each of six
 * loops, and turns the user's choices into change signals. Records flow in through
 * gotBankAndPresetData, which lets an answer through to refresh only if it names the bank in view;
 * refresh then redraws names and combo boxes. Choices flow out through loopTypeChanged, which
 * finds the cell by its widget, tests the choice against the preset's footswitch type, and either
 * emits a signal or puts the recorded value back. The model has to be set by loadDataFromDevice
 * before any choice can be sent.
 */
#include "ui/tabs/TabLoops.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"

#include <QTableWidget>

namespace {

// "L - LOOP MODIFIER": the only function under which a loop may toggle or be inactive.
constexpr int loopModifier = 2;

// Combo-box index c of a preset row: 0 is the buffer loop, 1 to 6 are loops 1 to 6.
LoopType cachedLoop(const PresetData &preset, int c)
{
    // The array counts from 0, so combo box 1 reads loops[0] and combo box 6 reads loops[5]; c
    // must stay within 0 to 6.
    return c == 0 ? preset.bufferLoop : preset.loops[size_t(c - 1)];
}

} // namespace

TabLoops::TabLoops(QTableWidget *table)
    : m_common(table, this)
{
    // Four fixed columns come before the loops, so combo box c sits in table column 4 + c: the
    // buffer in column 4, loop 6 in column 10.
    QVector<BankPresetTable::Column> columns = {
        {"B", 35}, {"P", 35}, {"BANK NAME", 154}, {"PRESET NAME", 154}, {"BUFFER", 116}};
    for (int loop = 1; loop <= 6; ++loop)
        columns.append({QString("LOOP %1").arg(loop), 116});
    m_common.setUpHeader(columns, 42);
    EditorLook::addEditorRules(table, EditorLook::textFieldRules() +
                                          EditorLook::footswitchComboBoxRules());

    // The outer vector needs its full size before the rows are built, since each row appends to
    // m_loopComboBoxes[c]. Appending in preset order is what makes [c][p] the box of preset p.
    m_loopComboBoxes.resize(loopColumns);
    m_common.placeUpButton(0);
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const int row = m_common.appendRow();
        m_common.addBankNumberField(row);
        m_common.addPresetNumberField(row, 1, p);
        for (int c = 0; c < loopColumns; ++c) {
            auto *comboBox = EditorLook::newComboBox(table);
            EditorLook::recolorByFootswitchType(comboBox, 0);
            comboBox->addItems(ValueNames::names(ValueNames::List::LoopType));
            // Index 1 is also what loopTypeChanged falls back to when there is no record to show.
            comboBox->setCurrentIndex(1);
            table->setCellWidget(row, 4 + c, comboBox);
            m_common.nameCell(comboBox, row, 4 + c,
                              c == 0 ? "WHAT THE PRESET DOES WITH THE BUFFER; TOGGLE AND INACTIVE "
                                       "ONLY UNDER L - LOOP MODIFIER"
                                     : "WHAT THE PRESET DOES WITH THE LOOP; TOGGLE AND INACTIVE "
                                       "ONLY UNDER L - LOOP MODIFIER");
            // Connected only after the list is filled and the start index set; both change the
            // current index and would otherwise run loopTypeChanged during construction.
            connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &TabLoops::loopTypeChanged);
            m_loopComboBoxes[c].append(comboBox);
        }
        m_common.addBankNameField(row, 2);
        m_common.addPresetNameField(row, 3);
    }
    m_common.placeDownButton(m_common.appendRow());
    m_common.styleArrows();
    m_common.connectTo(this, [this] { refresh(); });
}

void TabLoops::show()
{
    m_common.table()->show();
}

void TabLoops::hide()
{
    m_common.table()->hide();
}

bool TabLoops::isVisible() const
{
    return m_common.table()->isVisible();
}

// Relies on sender(), which is known only while a signal is being delivered, so this has to be
// reached through a connection and not by a direct call.
void TabLoops::changeBank()
{
    if (m_common.takeBankFrom(sender()))
        changeBankNumber();
}

void TabLoops::changeBankNumber()
{
    m_common.showBankNumber();
}

void TabLoops::loadDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_common.setDataFromDevice(dataFromDevice);
    if (isVisible())
        m_common.showCurrentBank();
}

void TabLoops::deviceDisconnected()
{
    m_common.setUnitLost();
}

void TabLoops::refreshShownBank()
{
    // An emptied table has no records to go back to.
    if (!m_common.isEmpty())
        refresh();
}

// An answer for a bank the user has already left is dropped here, so it cannot redraw the rows of
// the bank now in view.
void TabLoops::gotBankAndPresetData(int *bankNumber)
{
    if (!m_common.isShownBank(bankNumber))
        return;
    m_common.noteShown();
    refresh();
}

void TabLoops::refresh()
{
    changePresetName();
    changeBankName();
    changeLoops();
}

void TabLoops::changeBankName()
{
    m_common.refreshBankName();
}

void TabLoops::changePresetName()
{
    m_common.refreshPresetNames();
}

void TabLoops::changeLoops()
{
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        // A preset without a record keeps what its row shows, and the other rows are still
        // updated.
        const std::optional<PresetData> preset = m_common.shownPreset(p);
        if (!preset)
            continue;
        for (int c = 0; c < loopColumns; ++c) {
            QComboBox *comboBox = m_loopComboBoxes[c][p];
            EditorLook::recolorByFootswitchType(comboBox, int(preset->footswitchType));
            BankPresetTable::offerAllowedStates(comboBox, int(preset->footswitchType),
                                                loopModifier);
            // LoopType counts from 1 and the list from 0: value 3 is shown at index 2.
            // loopTypeChanged adds the 1 again.
            BankPresetTable::setIndexQuietly(comboBox, int(cachedLoop(*preset, c)) - 1);
        }
    }
}

void TabLoops::bankNameChanged()
{
    m_common.bankNameEdited(
        sender(), [this](QString *name, int *bank) { emit changeBankNameSignal(name, bank); });
}

void TabLoops::presetNameChanged()
{
    m_common.presetNameEdited(sender(), [this](QString *name, int *bank, int *preset) {
        emit changePresetNameSignal(name, bank, preset);
    });
}

// Searches the grid for the sending combo box, because its place there gives both the preset and
// the loop. Each path through a match returns, so a choice leads to one signal at most.
void TabLoops::loopTypeChanged(int index)
{
    auto *comboBox = qobject_cast<QComboBox *>(sender());
    if (comboBox == nullptr)
        return;
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr) {
        BankPresetTable::setIndexQuietly(comboBox, 1);
        return;
    }
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        for (int c = 0; c < loopColumns; ++c) {
            if (m_loopComboBoxes[c][p] != comboBox)
                continue;
            const int bank = m_common.bankNumber();
            const std::optional<PresetData> preset = model->presetCopy(bank, p);
            // A choice cannot be sent while edits are refused or the bank in view has no record of
            // this preset. The box then goes back to the record its row shows, which may belong to
            // another bank than bankNumber().
            if (!m_common.takesEdits() || !preset) {
                const std::optional<PresetData> shown = m_common.shownPreset(p);
                BankPresetTable::setIndexQuietly(comboBox,
                                                 shown ? int(cachedLoop(*shown, c)) - 1 : 1);
                m_common.showCurrentBank();
                return;
            }
            // The footswitch type may rule the chosen state out; the box returns to the recorded
            // value and nothing is emitted.
            if (!BankPresetTable::allowsState(int(preset->footswitchType), index, loopModifier)) {
                BankPresetTable::setIndexQuietly(comboBox, int(cachedLoop(*preset, c)) - 1);
                return;
            }
            // The arguments are heap objects that this page does not delete after the emit. For c
            // = 3 and index 0 the signal carries LoopType(1) and loop number 2, as loops are sent
            // counting from 0.
            if (c == 0)
                emit changeBufferLoop(new LoopType(LoopType(index + 1)), new int(bank), new int(p));
            else
                emit changeLoopType(new LoopType(LoopType(index + 1)), new int(bank), new int(p),
                                    new int(c - 1));
            return;
        }
    }
}
