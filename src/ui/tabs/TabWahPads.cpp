/*
 * Shows two rows, one per wah pad, with the pad's action and preset number for the current bank,
 * and turns the user's choices into signals. The BankPresetTable member supplies the model, the
 * bank number and the shown records. Incoming bank data ends in refresh(), which rebuilds the
 * preset lists and then selects the stored values. The four combo box slots funnel into
 * actionChanged() and presetNumberChanged(), where a choice is undone, ignored as no change, or
 * emitted; the cached record itself is not altered here.
 */
#include "ui/tabs/TabWahPads.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"

#include <QTableWidget>

TabWahPads::TabWahPads(QTableWidget *table)
    : m_common(table, this)
{
    m_common.setUpHeader(
        {{"B", 35}, {"BANK NAME", 345}, {"PAD", 60}, {"WAH PAD", 380}, {"PRESET", 370}}, 52);
    EditorLook::addEditorRules(table,
                               EditorLook::textFieldRules() + EditorLook::blackComboBoxRules());

    // The up button on the form's own row, right under the header, as on the other pages.
    m_common.placeUpButton(0);

    m_actionWahPad1 = EditorLook::newComboBox(table);
    m_actionWahPad2 = EditorLook::newComboBox(table);
    m_presetWahPad1 = EditorLook::newComboBox(table);
    m_presetWahPad2 = EditorLook::newComboBox(table);
    // These arrays let one loop build both rows: pad 0 in the loop is wah pad 1 everywhere else in
    // the class.
    QComboBox *actions[] = {m_actionWahPad1, m_actionWahPad2};
    QComboBox *presets[] = {m_presetWahPad1, m_presetWahPad2};
    for (int pad = 0; pad < 2; ++pad) {
        const int row = m_common.appendRow();
        m_common.setRowName(row, QString("WAH PAD %1").arg(pad + 1));
        m_common.addBankNumberField(row);
        m_common.addBankNameField(row, 1);
        QLineEdit *number = m_common.placeNumberField(row, 2, QString::number(pad + 1));
        m_common.nameCell(number, row, 2,
                          "THE WAH PAD OF THIS ROW; A ROW ALWAYS SHOWS THE SAME PAD");
        m_wahPadNumberFields.append(number);
        // The action list is fixed and filled once. The preset lists stay empty until
        // changePresetNames() has a model to read from.
        actions[pad]->addItems(ValueNames::names(ValueNames::List::WahPadAction));
        actions[pad]->setCurrentIndex(0);
        table->setCellWidget(row, 3, actions[pad]);
        m_common.nameCell(actions[pad], row, 3, "WHAT THE WAH PAD DOES IN THIS BANK");
        table->setCellWidget(row, 4, presets[pad]);
        m_common.nameCell(presets[pad], row, 4, "THE PRESET OF THIS BANK THE WAH PAD WORKS WITH");
    }
    m_common.placeDownButton(m_common.appendRow());
    m_common.styleArrows();

    // Connected only after the boxes have their first items and index, so that the setup above
    // does not reach the slots as an edit.
    connect(m_actionWahPad1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetWahPad1Changed);
    connect(m_presetWahPad1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetNumberWahPad1Changed);
    connect(m_actionWahPad2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetWahPad2Changed);
    connect(m_presetWahPad2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetNumberWahPad2Changed);
    m_common.connectTo(this, [this] { refresh(); });
}

void TabWahPads::show()
{
    m_common.table()->show();
}

void TabWahPads::hide()
{
    m_common.table()->hide();
}

bool TabWahPads::isVisible() const
{
    return m_common.table()->isVisible();
}

void TabWahPads::changeBank()
{
    if (m_common.takeBankFrom(sender()))
        changeBankNumber();
}

void TabWahPads::changeBankNumber()
{
    m_common.showBankNumber();
}

void TabWahPads::loadDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_common.setDataFromDevice(dataFromDevice);
    // A hidden page just stores the model; show() does not ask for the bank by itself.
    if (isVisible())
        m_common.showCurrentBank();
}

void TabWahPads::deviceDisconnected()
{
    m_common.setUnitLost();
}

void TabWahPads::refreshShownBank()
{
    // An emptied table has no records to go back to.
    if (!m_common.isEmpty())
        refresh();
}

void TabWahPads::gotBankAndPresetData(int *bankNumber)
{
    if (!m_common.isShownBank(bankNumber))
        return;
    m_common.noteShown();
    refresh();
}

void TabWahPads::refresh()
{
    // changePresetNames() has to run before changeWahPadSettings(), because rebuilding the lists
    // loses the selected preset and the later step selects it again.
    changeBankName();
    changePresetNames();
    changeWahPadSettings();
}

void TabWahPads::changeBankName()
{
    m_common.refreshBankName();
}

void TabWahPads::changePresetNames()
{
    // Without a model to show, the lists keep the items they have.
    if (m_common.shownModel() == nullptr)
        return;
    // Read all ten first so that no lock is taken while the lists are rebuilt. A preset not read
    // yet is listed with an empty name, keeping every item index equal to its preset number.
    QStringList items;
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const std::optional<PresetData> preset = m_common.shownPreset(p);
        QString name;
        if (preset)
            name = QString::fromStdString(preset->name);
        items.append(QString::number(p) + ": " + name);
    }
    for (QComboBox *comboBox : {m_presetWahPad1, m_presetWahPad2}) {
        // clear() and addItems() move the current index, which would otherwise reach
        // presetNumberChanged() as if the user had chosen. The previous blocking state is restored
        // instead of a plain false, so that a block set by a caller survives.
        const bool wasBlocked = comboBox->blockSignals(true);
        comboBox->clear();
        comboBox->addItems(items);
        comboBox->blockSignals(wasBlocked);
    }
}

void TabWahPads::changeWahPadSettings()
{
    const std::optional<BankData> bank = m_common.shownBank();
    if (!bank)
        return;
    for (int pad : {1, 2})
        showPad(pad, *bank);
}

void TabWahPads::showPad(int pad, const BankData &bank)
{
    // A preset number is used as the list index unchanged, since item p is preset p. Actions count
    // from 1 and lose one: WahPadAction(3) is index 2.
    BankPresetTable::setIndexQuietly(pad == 1 ? m_presetWahPad1 : m_presetWahPad2,
                                     pad == 1 ? bank.wahPad1PresetNumber
                                              : bank.wahPad2PresetNumber);
    BankPresetTable::setIndexQuietly(pad == 1 ? m_actionWahPad1 : m_actionWahPad2,
                                     int(pad == 1 ? bank.wahPad1Action : bank.wahPad2Action) - 1);
}

// An edit the unit cannot take: the pad shows its records again (or its first choices).
bool TabWahPads::undoneUnlessEditable(int pad, const std::optional<BankData> &cached)
{
    // A false result promises the callers that `cached` holds a record, which they then
    // dereference. After true they must return without emitting.
    if (m_common.takesEdits() && cached)
        return false;
    if (const std::optional<BankData> shown = m_common.shownBank()) {
        showPad(pad, *shown);
    } else {
        BankPresetTable::setIndexQuietly(pad == 1 ? m_actionWahPad1 : m_actionWahPad2, 0);
        // With no bank record there is no preset to point at, so -1 leaves the box without a
        // selection, whereas the action box falls back to its first item.
        BankPresetTable::setIndexQuietly(pad == 1 ? m_presetWahPad1 : m_presetWahPad2, -1);
    }
    m_common.showCurrentBank();
    return true;
}

void TabWahPads::bankNameChanged()
{
    m_common.bankNameEdited(
        sender(), [this](QString *name, int *bank) { emit changeBankNameSignal(name, bank); });
}

void TabWahPads::presetNameChanged()
{
    m_common.presetNameEdited(sender(), [this](QString *name, int *bank, int *preset) {
        emit changePresetNameSignal(name, bank, preset);
    });
}

void TabWahPads::presetWahPad1Changed(int index)
{
    actionChanged(1, m_actionWahPad1, index);
}

void TabWahPads::presetWahPad2Changed(int index)
{
    actionChanged(2, m_actionWahPad2, index);
}

void TabWahPads::presetNumberWahPad1Changed(int index)
{
    presetNumberChanged(1, m_presetWahPad1, index);
}

void TabWahPads::presetNumberWahPad2Changed(int index)
{
    presetNumberChanged(2, m_presetWahPad2, index);
}

void TabWahPads::actionChanged(int pad, QComboBox *comboBox, int index)
{
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr) {
        // If this moves the index, the box signals again and the slot runs a second time with 0;
        // that call changes nothing, so the recursion ends there.
        comboBox->setCurrentIndex(0);
        return;
    }
    const int bank = m_common.bankNumber();
    const std::optional<BankData> cached = model->bankCopy(bank);
    // The editability test comes first, so that even a cleared selection (index -1) is put back on
    // a page that takes no edits. On an editable page, -1 is simply ignored.
    if (undoneUnlessEditable(pad, cached) || index < 0)
        return;
    const WahPadAction current = pad == 1 ? cached->wahPad1Action : cached->wahPad2Action;
    // Choosing what the record already holds sends nothing: index 1 against WahPadAction(2) stops
    // here.
    if (int(current) == index + 1)
        return;
    // The action and the bank number are heap copies handed over with the signal; this page does
    // not delete them. The pad is not an argument, so it decides which signal is emitted.
    auto *action = new WahPadAction(WahPadAction(index + 1));
    if (pad == 1)
        emit changePresetWahPad1(new int(bank), action);
    else
        emit changePresetWahPad2(new int(bank), action);
}

void TabWahPads::presetNumberChanged(int pad, QComboBox *comboBox, int index)
{
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr) {
        comboBox->setCurrentIndex(0);
        return;
    }
    const int bank = m_common.bankNumber();
    const std::optional<BankData> cached = model->bankCopy(bank);
    if (undoneUnlessEditable(pad, cached) || index < 0)
        return;
    // Compared without the offset of one that actions need, because preset numbers start at 0 like
    // the list.
    const int current = pad == 1 ? cached->wahPad1PresetNumber : cached->wahPad2PresetNumber;
    if (current == index)
        return;
    if (pad == 1)
        emit changePresetNumberWahPad1(new int(bank), new int(index));
    else
        emit changePresetNumberWahPad2(new int(bank), new int(index));
}
