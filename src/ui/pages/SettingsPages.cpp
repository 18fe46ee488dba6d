#include "ui/pages/SettingsPages.h"
#include "ui_MainWindow.h"

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/MainWindow.h"
#include "ui/tabs/BankPresetTable.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <functional>
#include <variant>

namespace {

// One-byte fields of the unit use 255 for "none"; the lists show it as INACTIVE at index 0.
constexpr int inactiveValue = 255;

// How a combo box index and the unit's value correspond. The enumerations count from 1.
enum class Rule
{
    Enumeration,
    Flag,
    Number,
    NumberWithInactive,
};

int valueOf(Rule rule, int index)
{
    switch (rule) {
    case Rule::Enumeration:
        return index + 1;
    case Rule::Flag:
        return index != 0 ? 1 : 0;
    case Rule::NumberWithInactive:
        return index == 0 ? inactiveValue : index;
    case Rule::Number:
        break;
    }
    return index;
}

// May lie outside the list; setIndex then shows no entry.
int indexOf(Rule rule, int value)
{
    switch (rule) {
    case Rule::Enumeration:
        return value - 1;
    case Rule::Flag:
        return value != 0 ? 1 : 0;
    case Rule::NumberWithInactive:
        // Index 0 stands for 255, so a stored 0 (never valid where INACTIVE is offered) shows no
        // entry instead of INACTIVE.
        if (value == inactiveValue)
            return 0;
        return value == 0 ? -1 : value;
    case Rule::Number:
        break;
    }
    return value;
}

// A value outside the list shows no entry rather than whatever lies at a clamped position.
void setIndex(QComboBox *comboBox, int index)
{
    comboBox->setCurrentIndex(index >= 0 && index < comboBox->count() ? index : -1);
}

// A fill that sent what it shows would write back a copy taken before a change still on its way
// to the unit, and so undo that change; every page is therefore filled quietly.
void setIndexQuietly(QComboBox *comboBox, int index)
{
    const QSignalBlocker blocker(comboBox);
    setIndex(comboBox, index);
}

// The record of the page one fill shows; each box reads its value from the record of its own
// page and has none in the others.
using PageRecord = std::variant<Settings, MidiInData, ExpressionPedalData, SwitchOutData>;
using Reader = std::function<std::optional<int>(const PageRecord &)>;

template <typename Record, typename Read>
Reader reading(Read read)
{
    return [read](const PageRecord &pageRecord) -> std::optional<int> {
        if (const Record *record = std::get_if<Record>(&pageRecord))
            return static_cast<int>(std::invoke(read, *record));
        return std::nullopt;
    };
}

template <typename Record, typename Field>
Reader field(Field Record::*member)
{
    return reading<Record>(member);
}

// How a choice leaves the window: through the window's change signal, with a value allocated for
// that one emission, to the controller slot of the same name.
struct Change
{
    std::function<void(MainWindow *, int value)> send;
    std::function<void(MainWindow *, DeviceController *)> connect;
};

template <typename Value>
Change change(void (MainWindow::*signal)(Value *), void (DeviceController::*slot)(Value *))
{
    return {
        [signal](MainWindow *window, int value) { emit(window->*signal)(new Value(Value(value))); },
        [signal, slot](MainWindow *window, DeviceController *controller) {
            QObject::connect(window, signal, controller, slot);
        }};
}

using Handler = void (MainWindow::*)(int);

QString midiDeviceName(const DataFromDevice *model, int deviceNumber)
{
    const std::optional<MidiDevice> device = model->midiDeviceCopy(deviceNumber);
    return device ? QString::fromStdString(device->name) : QString();
}

} // namespace

struct SettingsPages::Row
{
    QComboBox *comboBox;
    QStringList items;
    Rule rule;
    // None for a box that is never filled.
    Reader stored;
    // The window's slot for the box; none, and no change, for a box whose choice is not sent.
    Handler handler;
    Change change;
};

SettingsPages::SettingsPages(Ui::MainWindow &ui, MainWindow *window)
    : m_ui(ui)
    , m_window(window)
{
    for (QWidget *page :
         {ui.widget_settings, ui.widget_midiIn, ui.widget_expressionPedal, ui.widget_switchOut})
        for (QLabel *label : page->findChildren<QLabel *>())
            label->setFont(DataFromDevice::fontSettingsLabel);

    using L = ValueNames::List;
    const auto names = [](L list) { return ValueNames::names(list); };
    const QStringList noYes = names(L::Flag);
    const QStringList inactive = {ValueNames::inactive};
    const QStringList wahPadItems = names(L::WahPadSetting);
    using M = MainWindow;
    using DC = DeviceController;
    const auto add = [this](QComboBox *comboBox, QStringList items, Rule rule, Reader stored,
                            Handler handler, Change change) {
        m_rows.push_back(
            {comboBox, std::move(items), rule, std::move(stored), handler, std::move(change)});
    };

    // SETTINGS
    add(ui.comboBox_loopsSplit, noYes, Rule::Flag, field(&Settings::loopsSplit),
        &M::loopsSplitChanged, change(&M::changeLoopsSplit, &DC::changeLoopsSplit));
    add(ui.comboBox_keyboardType, names(L::KeyboardType), Rule::Enumeration,
        field(&Settings::keyboardType), &M::keyboardTypeChanged,
        change(&M::changeKeyboardType, &DC::changeKeyboardType));
    add(ui.comboBox_clickProtection, names(L::ClickProtection), Rule::Enumeration,
        field(&Settings::clickProtection), &M::clickProtectionChanged,
        change(&M::changeClickProtection, &DC::changeClickProtection));
    add(ui.comboBox_oneTimeModeMidiSend, noYes, Rule::Flag, field(&Settings::oneTimeModeMidiSend),
        &M::oneTimeModeMidiSendChanged,
        change(&M::changeOneTimeMidiModeSend, &DC::changeOneTimeMidiModeSend));
    add(ui.comboBox_recallUserBanksOnly, noYes, Rule::Flag, field(&Settings::recallUsersBankOnly),
        &M::recallUserBanksOnlyChanged,
        change(&M::changeRecallUserBanksOnly, &DC::changeRecallUserBanksOnly));
    add(ui.comboBox_bankPresetChangeMode, names(L::BankPresetChangeMode), Rule::Enumeration,
        field(&Settings::bankPresetChangeMode), &M::bankPresetChangeModeChanged,
        change(&M::changeBankPresetChangeMode, &DC::changeBankPresetChangeMode));
    add(ui.comboBox_presetChangeName, names(L::PresetChangeName), Rule::Enumeration,
        field(&Settings::presetChangeName), &M::presetChangeNameChanged,
        change(&M::changePresetChangeName, &DC::changePresetChangeName));
    add(ui.comboBox_wahPad1, wahPadItems, Rule::Enumeration, field(&Settings::wahPad1),
        &M::wahPad1Changed, change(&M::changeWahPad1, &DC::changeWahPad1));
    add(ui.comboBox_wahPad2, wahPadItems, Rule::Enumeration, field(&Settings::wahPad2),
        &M::wahPad2Changed, change(&M::changeWahPad2, &DC::changeWahPad2));

    // MIDI IN
    add(ui.comboBox_channel, inactive + BankPresetTable::numberItems(1, 16),
        Rule::NumberWithInactive, field(&MidiInData::channel), &M::channelChanged,
        change(&M::changeChannel, &DC::changeChannel));
    add(ui.comboBox_PCFunction, names(L::MidiInPCFunction), Rule::Enumeration,
        field(&MidiInData::pcFunction), &M::pcFunctionChanged,
        change(&M::changePCFunction, &DC::changePCFunction));
    add(ui.comboBox_CCFunction, names(L::MidiInCCFunction), Rule::Enumeration,
        field(&MidiInData::ccFunction), &M::ccFunctionChanged,
        change(&M::changeCCFunction, &DC::changeCCFunction));

    // EXPRESSION PEDAL. The calibration values are only shown; the inversion may be chosen but
    // is never sent; the on-the-fly mode is hidden. The device and controller names follow the
    // MIDI device records (fillMidiDeviceNames).
    using P = ExpressionPedalData;
    add(ui.comboBox_characteristic, names(L::ExpressionPedalCharacteristic), Rule::Enumeration,
        field(&P::characteristic), &M::characteristicChanged,
        change(&M::changeCharacteristic, &DC::changeCharacteristic));
    add(ui.comboBox_period, names(L::ExpressionPedalPeriod), Rule::Enumeration, field(&P::period),
        &M::periodChanged, change(&M::changePeriod, &DC::changePeriod));
    add(ui.comboBox_toeUpValue, BankPresetTable::numberItems(0, 127), Rule::Number,
        field(&P::toeUp), &M::toeUpChanged, change(&M::changeToeUp, &DC::changeToeUp));
    add(ui.comboBox_toeDownValue, BankPresetTable::numberItems(0, 127), Rule::Number,
        field(&P::toeDown), &M::toeDownChanged, change(&M::changeToeDown, &DC::changeToeDown));
    add(ui.comboBox_calibrationUpValue, BankPresetTable::numberItems(0, 4095), Rule::Number,
        field(&P::calibrationUp), nullptr, {});
    add(ui.comboBox_calibrationDownValue, BankPresetTable::numberItems(0, 4095), Rule::Number,
        field(&P::calibrationDown), nullptr, {});
    add(ui.comboBox_calibrationInversion, noYes, Rule::Flag, field(&P::calibrationInversion),
        nullptr, {});
    add(ui.comboBox_midiDeviceNumber, inactive, Rule::NumberWithInactive,
        field(&P::midiDeviceNumber), &M::midiDeviceNumberChanged,
        change(&M::changeMidiDeviceNumber, &DC::changeMidiDeviceNumber));
    add(ui.comboBox_controllerNumber, inactive, Rule::NumberWithInactive,
        field(&P::controllerNumber), &M::controllerNumberChanged,
        change(&M::changeControllerNumber, &DC::changeControllerNumber));
    add(ui.comboBox_onTheFlyMode, noYes, Rule::Flag, nullptr, nullptr, {});

    // SWITCH OUT: one row per output, whose number goes with the setting.
    QComboBox *const switchOuts[] = {ui.comboBox_switchOut1, ui.comboBox_switchOut2,
                                     ui.comboBox_switchOut3, ui.comboBox_switchOut4,
                                     ui.comboBox_switchOut5, ui.comboBox_switchOut6};
    const Handler switchOutHandlers[] = {&M::switchOut1Changed, &M::switchOut2Changed,
                                         &M::switchOut3Changed, &M::switchOut4Changed,
                                         &M::switchOut5Changed, &M::switchOut6Changed};
    for (int output = 1; output <= 6; ++output) {
        const size_t element = size_t(output - 1);
        const auto send = [output](MainWindow *window, int value) {
            emit window->changeSwitchOut(new SwitchOutSetting(SwitchOutSetting(value)),
                                         new int(output));
        };
        add(switchOuts[element], names(L::SwitchOutSetting), Rule::Enumeration,
            reading<SwitchOutData>(
                [element](const SwitchOutData &data) { return data.outputs[element]; }),
            switchOutHandlers[element], {send, nullptr});
    }

    for (const Row &row : m_rows) {
        // Each box is the buddy of the caption beside it, which names it to a screen reader.
        QString caption = QStringLiteral("label_") + row.comboBox->objectName().section('_', 1);
        if (row.comboBox == ui.comboBox_loopsSplit)
            caption = QStringLiteral("label_loopSplit");
        if (auto *label = row.comboBox->parentWidget()->findChild<QLabel *>(caption)) {
            label->setBuddy(row.comboBox);
            row.comboBox->setAccessibleName(label->text());
        }
        row.comboBox->addItems(row.items);
        row.comboBox->setCurrentIndex(-1);
        if (row.handler)
            QObject::connect(row.comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged),
                             window, row.handler);
    }
    ui.comboBox_calibrationUpValue->setEnabled(false);
    ui.comboBox_calibrationDownValue->setEnabled(false);
    ui.label_onTheFlyMode->setEnabled(false);
    ui.label_onTheFlyMode->hide();
    ui.comboBox_onTheFlyMode->setEnabled(false);
    ui.comboBox_onTheFlyMode->hide();
}

SettingsPages::~SettingsPages() = default;

void SettingsPages::connectTo(DeviceController *controller)
{
    for (const Row &row : m_rows) {
        if (row.change.connect)
            row.change.connect(m_window, controller);
    }
    // The six outputs share one signal.
    QObject::connect(m_window, &MainWindow::changeSwitchOut, controller,
                     &DeviceController::changeSwitchOut);
}

void SettingsPages::choose(QComboBox *comboBox, int index)
{
    // Index -1 (no entry, after a value outside the list was shown) never goes to the unit.
    if (index < 0)
        return;
    for (const Row &row : m_rows) {
        if (row.comboBox == comboBox && row.change.send)
            row.change.send(m_window, valueOf(row.rule, index));
    }
    // The same controller number stays chosen on the newly chosen device.
    if (comboBox == m_ui.comboBox_midiDeviceNumber)
        rebuildControllerNames(index);
}

template <typename Record>
void SettingsPages::show(const std::optional<Record> &record)
{
    if (!record)
        return;
    const PageRecord pageRecord = *record;
    for (const Row &row : m_rows) {
        if (!row.stored)
            continue;
        if (const std::optional<int> value = row.stored(pageRecord))
            setIndexQuietly(row.comboBox, indexOf(row.rule, *value));
    }
}

void SettingsPages::fillSettings()
{
    if (m_model)
        show(m_model->settingsCopy());
}

void SettingsPages::fillMidiIn()
{
    if (m_model)
        show(m_model->midiInCopy());
}

void SettingsPages::fillExpressionPedal()
{
    if (!m_model)
        return;
    const std::optional<ExpressionPedalData> pedal = m_model->expressionPedalCopy();
    // The controller list is that of the device the box showed before this record came: none on
    // the page's first visit, whose list then holds no entry for the pedal's controller.
    if (pedal)
        rebuildControllerNames(indexOf(Rule::NumberWithInactive, pedal->midiDeviceNumber));
    show(pedal);
}

void SettingsPages::fillSwitchOut()
{
    if (m_model)
        show(m_model->switchOutCopy());
}

void SettingsPages::refill()
{
    fillSettings();
    fillMidiIn();
    fillExpressionPedal();
    fillSwitchOut();
}

void SettingsPages::fillMidiDeviceNames()
{
    if (!m_model)
        return;
    QComboBox *devices = m_ui.comboBox_midiDeviceNumber;
    const int chosen = devices->currentIndex();
    {
        const QSignalBlocker blocker(devices);
        devices->clear();
        devices->addItem(ValueNames::inactive);
        for (int deviceNumber = 1; deviceNumber <= 10; ++deviceNumber)
            devices->addItem(midiDeviceName(m_model, deviceNumber));
        setIndex(devices, chosen);
    }
    rebuildControllerNames(chosen);
}

// Lists the 20 controller names of MIDI device `midiDeviceIndex` (1 to 10; 0 or -1 for none)
// after INACTIVE and keeps the chosen position. A device whose record is absent contributes no
// names.
void SettingsPages::rebuildControllerNames(int midiDeviceIndex)
{
    QComboBox *comboBox = m_ui.comboBox_controllerNumber;
    const int remembered = comboBox->currentIndex();
    const QSignalBlocker blocker(comboBox);
    comboBox->clear();
    comboBox->addItem(ValueNames::inactive);
    if (midiDeviceIndex > 0 && m_model) {
        if (const std::optional<MidiDevice> device = m_model->midiDeviceCopy(midiDeviceIndex))
            for (int slot = 1; slot <= UnitLayout::controllersPerDevice; ++slot)
                comboBox->addItem(
                    ValueNames::controllerName(slot, device->controllers[size_t(slot - 1)].name));
    }
    setIndex(comboBox, remembered);
}
