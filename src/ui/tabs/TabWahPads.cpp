#include "ui/tabs/TabWahPads.h"

#include <QTableWidget>

TabWahPads::TabWahPads(QTableWidget *table)
    : m_common(table, this)
{
    m_common.setUpHeader(
        {{"B", 35}, {"BANK NAME", 370}, {"", 35}, {"WAH PAD", 380}, {"PRESET", 370}}, 52);
    BankPresetTable::addEditorRules(table, BankPresetTable::textFieldRules() +
                                               BankPresetTable::blackComboBoxRules());

    m_common.appendRow();
    m_common.placeUpButton(m_common.appendRow());

    m_actionWahPad1 = BankPresetTable::newComboBox(table);
    m_actionWahPad2 = BankPresetTable::newComboBox(table);
    m_presetWahPad1 = BankPresetTable::newComboBox(table);
    m_presetWahPad2 = BankPresetTable::newComboBox(table);
    QComboBox *actions[] = {m_actionWahPad1, m_actionWahPad2};
    QComboBox *presets[] = {m_presetWahPad1, m_presetWahPad2};
    for (int pad = 0; pad < 2; ++pad) {
        const int row = m_common.appendRow();
        m_common.addBankNumberField(row);
        m_common.addBankNameField(row, 1);
        m_wahPadNumberFields.append(m_common.placeNumberField(row, 2, QString::number(pad + 1)));
        actions[pad]->addItems({"ADD", "TURN LOOP ON", "CHANGE TO PRESET"});
        actions[pad]->setCurrentIndex(0);
        table->setCellWidget(row, 3, actions[pad]);
        table->setCellWidget(row, 4, presets[pad]);
    }
    m_common.placeDownButton(m_common.appendRow());
    m_common.styleArrows();

    connect(m_actionWahPad1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetWahPad1Changed);
    connect(m_presetWahPad1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetNumberWahPad1Changed);
    connect(m_actionWahPad2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetWahPad2Changed);
    connect(m_presetWahPad2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabWahPads::presetNumberWahPad2Changed);
    m_common.connectTo(this);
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
    m_common.showBankNumber([this](int *bank) { emit getBankAndPresetData(bank); });
}

void TabWahPads::loadDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_common.setDataFromDevice(dataFromDevice);
}

void TabWahPads::gotBankAndPresetData(int *bankNumber)
{
    if (!m_common.isShownBank(bankNumber))
        return;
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
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr)
        return;
    // Read all ten first so that no lock is taken while the lists are rebuilt. A preset not read
    // yet is listed with an empty name, keeping every item index equal to its preset number.
    QStringList items;
    for (int p = 0; p < 10; ++p) {
        const std::optional<PresetData> preset = model->presetCopy(m_common.bankNumber(), p);
        QString name;
        if (preset)
            name = QString::fromStdString(preset->name);
        items.append(QString::number(p) + ": " + name);
    }
    for (QComboBox *comboBox : {m_presetWahPad1, m_presetWahPad2}) {
        const bool wasBlocked = comboBox->blockSignals(true);
        comboBox->clear();
        comboBox->addItems(items);
        comboBox->blockSignals(wasBlocked);
    }
}

void TabWahPads::changeWahPadSettings()
{
    DataFromDevice *model = m_common.dataFromDevice();
    if (model == nullptr)
        return;
    const std::optional<BankData> bank = model->bankCopy(m_common.bankNumber());
    if (!bank)
        return;
    BankPresetTable::setIndexQuietly(m_presetWahPad1, bank->wahPad1PresetNumber);
    BankPresetTable::setIndexQuietly(m_presetWahPad2, bank->wahPad2PresetNumber);
    BankPresetTable::setIndexQuietly(m_actionWahPad1, int(bank->wahPad1Action) - 1);
    BankPresetTable::setIndexQuietly(m_actionWahPad2, int(bank->wahPad2Action) - 1);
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
        comboBox->setCurrentIndex(0);
        return;
    }
    const int bank = m_common.bankNumber();
    const std::optional<BankData> cached = model->bankCopy(bank);
    if (!cached || index < 0)
        return;
    const WahPadAction current = pad == 1 ? cached->wahPad1Action : cached->wahPad2Action;
    if (int(current) == index + 1)
        return;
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
    if (!cached || index < 0)
        return;
    const int current = pad == 1 ? cached->wahPad1PresetNumber : cached->wahPad2PresetNumber;
    if (current == index)
        return;
    if (pad == 1)
        emit changePresetNumberWahPad1(new int(bank), new int(index));
    else
        emit changePresetNumberWahPad2(new int(bank), new int(index));
}
