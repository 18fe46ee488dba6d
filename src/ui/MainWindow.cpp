#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "protocol/Connection.h"
#include "ui/tabs/BankPresetTable.h"
#include "ui/tabs/TabFootswitchFunction.h"
#include "ui/tabs/TabLoops.h"
#include "ui/tabs/TabMidi.h"
#include "ui/tabs/TabMidiDevices.h"
#include "ui/tabs/TabSwitch.h"
#include "ui/tabs/TabWahPads.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>

#include <memory>
#include <utility>

namespace {

const QString connectedText = QStringLiteral("DEVICE CONNECTED");
const QString disconnectedText = QStringLiteral("DEVICE DISCONNECTED");
const QString receivingTimeout = QStringLiteral("Receiving timeout");

// Presses above this line start a drag; the stored y is one past it while no drag may start.
constexpr int dragBandHeight = 200;
constexpr int noDrag = dragBandHeight + 1;

// One-byte fields of the unit use 255 for "none"; the lists show it as INACTIVE at index 0.
constexpr int inactiveValue = 255;

QString tabStyle(const QString &background)
{
    return QStringLiteral("color: #ffffff;\nborder-radius: 8;\nborder-width: 0;\n"
                          "padding: 3px 5px 3px 5px;\nbackground-color: %1;")
        .arg(background);
}

void fill(QComboBox *comboBox, const QStringList &items)
{
    comboBox->addItems(items);
    comboBox->setCurrentIndex(-1);
}

// A value outside the list shows no entry rather than whatever lies at a clamped position.
void setIndex(QComboBox *comboBox, int index)
{
    comboBox->setCurrentIndex(index >= 0 && index < comboBox->count() ? index : -1);
}

void setIndexQuietly(QComboBox *comboBox, int index)
{
    const QSignalBlocker blocker(comboBox);
    setIndex(comboBox, index);
}

template <typename Enum>
int indexOfEnum(Enum value)
{
    return static_cast<int>(value) - 1;
}

template <typename Enum>
Enum *newEnumOfIndex(int index)
{
    return new Enum(static_cast<Enum>(index + 1));
}

int indexOfFlag(bool value)
{
    return value ? 1 : 0;
}

// Index 0 stands for 255, so a stored 0 (never valid where INACTIVE is offered) shows no entry
// instead of INACTIVE.
int indexOfNumberWithInactive(int value)
{
    if (value == inactiveValue)
        return 0;
    return value == 0 ? -1 : value;
}

int valueOfNumberWithInactive(int index)
{
    return index == 0 ? inactiveValue : index;
}

QString midiDeviceName(const DataFromDevice *model, int deviceNumber)
{
    const std::optional<MidiDevice> device = model->midiDeviceCopy(deviceNumber);
    return device ? QString::fromStdString(device->name) : QString();
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const QStringList &portNames)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , selectedTabStyle(tabStyle(QStringLiteral("#525051")))
    , unselectedTabStyle(tabStyle(QStringLiteral("#404042")))
    // The dialogs get no parent: as children of this window their buttons would meet the by-name
    // connection of this form, which joins a slot to the first object of that name it finds
    // (the about window's close button would close the editor).
    , aboutWindow(nullptr)
    , installDriversWindow(nullptr)
{
    setWindowIcon(QIcon(QStringLiteral(":images/ico.png")));
    ui->setupUi(this);

    ui->label_deviceFirmware->setFont(DataFromDevice::fontFirmwareVersion);
    mouseClickY = noDrag;

    tabButtons = {ui->pushButton_presetsTab,    ui->pushButton_midiDevicesTab,
                  ui->pushButton_midiMidiIn,    ui->pushButton_settingsTab,
                  ui->pushButton_midiSwitchOut, ui->pushButton_midiExpressionPedal,
                  ui->pushButton_previewTab};
    ui->pushButton_previewTab->hide();
    for (QPushButton *button : tabButtons) {
        button->setFont(DataFromDevice::fontTabs);
        connect(button, &QPushButton::clicked, this, &MainWindow::tabButtonClicked);
    }

    tableTabButtons = {ui->pushButton_footswitchFunctionTab, ui->pushButton_loopsTab,
                       ui->pushButton_switchTab, ui->pushButton_midiTab, ui->pushButton_wahPads};
    tables = {ui->tableWidget_footswitchFunction, ui->tableWidget_loops, ui->tableWidget_switch,
              ui->tableWidget_midi, ui->tableWidget_wahPads};

    createTabs();
    drawVerticalCaptions();

    for (QTableWidget *table :
         {ui->tableWidget_footswitchFunction, ui->tableWidget_loops, ui->tableWidget_switch,
          ui->tableWidget_midi, ui->tableWidget_wahPads, ui->tableWidget_midiDevices})
        table->horizontalHeader()->setFont(DataFromDevice::fontTableHeader);
    setUpSettingsPages();

    for (QPushButton *button : tableTabButtons)
        button->setStyleSheet(unselectedTabStyle);
    ui->pushButton_footswitchFunctionTab->setStyleSheet(selectedTabStyle);

    ui->pushButton_closeWindow->setIcon(QIcon(QStringLiteral(":images/close.png")));
    ui->pushButton_logo->setIcon(QIcon(QStringLiteral(":images/logo.png")));
    ui->pushButton_minimizeWindow->setIcon(QIcon(QStringLiteral(":images/minimize.png")));
    ui->pushButton_menu->setIcon(QIcon(QStringLiteral(":images/menu.png")));
    ui->pushButton_menu->setLayoutDirection(Qt::RightToLeft);
    ui->pushButton_connection->setIcon(QIcon(QStringLiteral(":images/usb-red.png")));
    ui->label_deviceStatus->setText(disconnectedText);
    ui->label_deviceStatus->setFont(DataFromDevice::fontDeviceStatus);
    ui->label_deviceFirmware->clear();

    deviceController = new DeviceController(nullptr);
    for (const QString &portName : portNames)
        deviceController->addPortName(portName);
    connectController();
    connectTabs();

    auto *logShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")),
                                      ui->centralWidget, nullptr, nullptr, Qt::WindowShortcut);
    connect(logShortcut, &QShortcut::activated, this, &MainWindow::toggleLog);

    deviceController->moveToThread(&workerThread);
    workerThread.start(QThread::InheritPriority);

    // Only the front page and its first table are shown; the pages behind would otherwise still
    // take keyboard focus through the one in front.
    showPage(ui->widget_presets);
    showTable(ui->pushButton_footswitchFunctionTab, ui->tableWidget_footswitchFunction);
    ui->label_loading->hide();
    ui->label_loadingText->hide();
    ui->progressBar_firmware->hide();
    ui->label_loadingText->setFont(DataFromDevice::fontSettingsLabel);
}

MainWindow::~MainWindow()
{
    stopWorker();
    deleteTabs();
    // The models handed to the pages live as long as the controller that created them.
    delete deviceController;
    delete ui;
}

// ---------------------------------------------------------------------------------------------
// Preset pages. Each page is created on its table in createTabs() and wired in connectTabs(), the
// pages in this order: loops, switch, wah pads, MIDI, footswitch function (connected last, so it
// is the last receiver of every bank answer and may release the bank number), MIDI devices.
// deleteTabs() releases them while their tables still exist.
// ---------------------------------------------------------------------------------------------

void MainWindow::createTabs()
{
    tabFootswitchFunction = new TabFootswitchFunction(ui->tableWidget_footswitchFunction);
    tabLoops = new TabLoops(ui->tableWidget_loops);
    tabSwitch = new TabSwitch(ui->tableWidget_switch);
    tabMidi = new TabMidi(ui->tableWidget_midi);
    tabMidiDevices = new TabMidiDevices(ui->tableWidget_midiDevices);
    tabWahPads = new TabWahPads(ui->tableWidget_wahPads);
}

void MainWindow::connectTabs()
{
    DeviceController *c = deviceController;

    connect(this, &MainWindow::connected, tabLoops, &TabLoops::loadDataFromDevice);
    connect(tabLoops, &TabLoops::getBankAndPresetData, c, &DeviceController::getBankAndPresetData);
    connect(c, &DeviceController::gotBankAndPresetData, tabLoops, &TabLoops::gotBankAndPresetData);
    connect(tabLoops, &TabLoops::changeBankNameSignal, c, &DeviceController::changeBankName);
    connect(tabLoops, &TabLoops::changePresetNameSignal, c, &DeviceController::changePresetName);
    connect(tabLoops, &TabLoops::changeBufferLoop, c, &DeviceController::changeBufferLoop);
    connect(tabLoops, &TabLoops::changeLoopType, c, &DeviceController::changeLoopType);

    connect(this, &MainWindow::connected, tabSwitch, &TabSwitch::loadDataFromDevice);
    connect(tabSwitch, &TabSwitch::getBankAndPresetData, c,
            &DeviceController::getBankAndPresetData);
    connect(c, &DeviceController::gotBankAndPresetData, tabSwitch,
            &TabSwitch::gotBankAndPresetData);
    connect(tabSwitch, &TabSwitch::changeBankNameSignal, c, &DeviceController::changeBankName);
    connect(tabSwitch, &TabSwitch::changePresetNameSignal, c, &DeviceController::changePresetName);
    connect(tabSwitch, &TabSwitch::changeSwitchType, c, &DeviceController::changeSwitchType);

    connect(this, &MainWindow::connected, tabWahPads, &TabWahPads::loadDataFromDevice);
    connect(tabWahPads, &TabWahPads::getBankAndPresetData, c,
            &DeviceController::getBankAndPresetData);
    connect(c, &DeviceController::gotBankAndPresetData, tabWahPads,
            &TabWahPads::gotBankAndPresetData);
    connect(tabWahPads, &TabWahPads::changeBankNameSignal, c, &DeviceController::changeBankName);
    connect(tabWahPads, &TabWahPads::changePresetNameSignal, c,
            &DeviceController::changePresetName);
    connect(tabWahPads, &TabWahPads::changePresetNumberWahPad1, c,
            &DeviceController::changePresetNumberWahPad1);
    connect(tabWahPads, &TabWahPads::changePresetNumberWahPad2, c,
            &DeviceController::changePresetNumberWahPad2);
    connect(tabWahPads, &TabWahPads::changePresetWahPad1, c,
            &DeviceController::changePresetWahPad1);
    connect(tabWahPads, &TabWahPads::changePresetWahPad2, c,
            &DeviceController::changePresetWahPad2);

    connect(this, &MainWindow::connected, tabMidi, &TabMidi::loadDataFromDevice);
    connect(tabMidi, &TabMidi::getBankAndPresetData, c, &DeviceController::getBankAndPresetData);
    connect(c, &DeviceController::gotBankAndPresetData, tabMidi, &TabMidi::gotBankAndPresetData);
    connect(tabMidi, &TabMidi::changeBankNameSignal, c, &DeviceController::changeBankName);
    connect(tabMidi, &TabMidi::changePresetNameSignal, c, &DeviceController::changePresetName);
    connect(tabMidi, &TabMidi::getMidiDevicesData, c, &DeviceController::getMidiDevicesData);
    connect(tabMidi, &TabMidi::getExpressionPedalData, c,
            &DeviceController::getExpressionPedalData);
    connect(tabMidi, &TabMidi::changeProgramChangeNumber, c,
            &DeviceController::changeProgramChangeNumber);
    connect(tabMidi, &TabMidi::changePresetExpressionPedal, c,
            &DeviceController::changePresetExpressionPedal);
    connect(tabMidi, &TabMidi::changeControlChangeData, c,
            &DeviceController::changeControlChangeData);
    connect(c, &DeviceController::gotMidiDevicesData, tabMidi, &TabMidi::gotMidiDevicesData);

    connect(this, &MainWindow::connected, tabFootswitchFunction,
            &TabFootswitchFunction::loadDataFromDevice);
    connect(tabFootswitchFunction, &TabFootswitchFunction::getBankAndPresetData, c,
            &DeviceController::getBankAndPresetData);
    connect(c, &DeviceController::gotBankAndPresetData, tabFootswitchFunction,
            &TabFootswitchFunction::gotBankAndPresetData);
    connect(tabFootswitchFunction, &TabFootswitchFunction::changeBankNameSignal, c,
            &DeviceController::changeBankName);
    connect(tabFootswitchFunction, &TabFootswitchFunction::changePresetNameSignal, c,
            &DeviceController::changePresetName);
    connect(tabFootswitchFunction, &TabFootswitchFunction::changeFootswitchFunctionSignal, c,
            &DeviceController::changeFootswitchFunction);

    connect(c, &DeviceController::gotMidiDevicesData, tabMidiDevices,
            &TabMidiDevices::gotMidiDevicesData);
    connect(this, &MainWindow::connected, tabMidiDevices, &TabMidiDevices::loadDataFromDevice);
    connect(tabMidiDevices, &TabMidiDevices::changeMidiDeviceNameSignal, c,
            &DeviceController::changeMidiDeviceName);
    connect(tabMidiDevices, &TabMidiDevices::changeMidiDeviceChannelSignal, c,
            &DeviceController::changeMidiDeviceChannel);
    connect(tabMidiDevices, &TabMidiDevices::changeSendCCFirst, c,
            &DeviceController::changeSendCCFirst);
    connect(tabMidiDevices, &TabMidiDevices::changeTapTempo, c, &DeviceController::changeTapTempo);
    connect(tabMidiDevices, &TabMidiDevices::changeTapController, c,
            &DeviceController::changeTapController);
    connect(tabMidiDevices, &TabMidiDevices::changeTapControllerValue, c,
            &DeviceController::changeTapControllerValue);
    connect(tabMidiDevices, &TabMidiDevices::changeNoteNumber, c,
            &DeviceController::changeNoteNumber);
    connect(tabMidiDevices, &TabMidiDevices::changeNoteType, c, &DeviceController::changeNoteType);
    connect(tabMidiDevices, &TabMidiDevices::controllersNamesOrNumberChanged, c,
            &DeviceController::controllersNamesOrNumberChanged);
}

void MainWindow::deleteTabs()
{
    delete tabFootswitchFunction;
    tabFootswitchFunction = nullptr;
    delete tabLoops;
    tabLoops = nullptr;
    delete tabSwitch;
    tabSwitch = nullptr;
    delete tabWahPads;
    tabWahPads = nullptr;
    delete tabMidi;
    tabMidi = nullptr;
    delete tabMidiDevices;
    tabMidiDevices = nullptr;
}

// ---------------------------------------------------------------------------------------------

void MainWindow::drawVerticalCaptions()
{
    struct Caption
    {
        QPushButton *button;
        const char *text;
        QSize size;
        QPoint point;
    };
    const Caption captions[] = {
        {ui->pushButton_footswitchFunctionTab, "FOOTSWITCH FUNCTION", {36, 170}, {-159, 23}},
        {ui->pushButton_loopsTab, "LOOPS", {41, 70}, {-54, 23}},
        {ui->pushButton_switchTab, "SWITCH", {41, 78}, {-61, 23}},
        {ui->pushButton_midiTab, "MIDI", {41, 60}, {-43, 23}},
        {ui->pushButton_wahPads, "WAH PAD", {41, 60}, {-59, 23}},
    };
    const QFontMetrics metrics(DataFromDevice::fontTabs);
    for (const Caption &caption : captions) {
        const QString text = QString::fromLatin1(caption.text);
        // The sizes fit captions rendered at about 13 pixels; where the font comes out larger
        // (13 points on a 96 dpi screen) the pixmap grows by the missing length, so no caption
        // is cut off.
        const int room = -caption.point.x();
        const int missing = qMax(0, metrics.horizontalAdvance(text) + 2 - room);
        const QSize size(caption.size.width(), caption.size.height() + missing);
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(Qt::white);
        painter.setFont(DataFromDevice::fontTabs);
        painter.rotate(-90);
        painter.drawText(caption.point - QPoint(missing, 0), text);
        painter.end();
        caption.button->setIcon(QIcon(pixmap));
        caption.button->setIconSize(size);
    }
}

void MainWindow::setUpSettingsPages()
{
    for (QWidget *page :
         {ui->widget_settings, ui->widget_midiIn, ui->widget_expressionPedal, ui->widget_switchOut})
        for (QLabel *label : page->findChildren<QLabel *>())
            label->setFont(DataFromDevice::fontSettingsLabel);

    const QStringList noYes = {QStringLiteral("NO"), QStringLiteral("YES")};
    QStringList wahPadItems;
    for (int loop = 1; loop <= 6; ++loop)
        wahPadItems << QStringLiteral("LOOP %1").arg(loop);
    wahPadItems << QStringLiteral("INACTIVE");

    fill(ui->comboBox_loopsSplit, noYes);
    fill(ui->comboBox_keyboardType, {QStringLiteral("QWERTY"), QStringLiteral("AZERTY")});
    fill(ui->comboBox_clickProtection,
         {QStringLiteral("LOW"), QStringLiteral("MID"), QStringLiteral("HIGH")});
    fill(ui->comboBox_oneTimeModeMidiSend, noYes);
    fill(ui->comboBox_recallUserBanksOnly, noYes);
    fill(ui->comboBox_bankPresetChangeMode, {QStringLiteral("DIRECT"), QStringLiteral("INDIRECT")});
    fill(ui->comboBox_presetChangeName, {QStringLiteral("ALWAYS"), QStringLiteral("PRESET ONLY")});
    fill(ui->comboBox_wahPad1, wahPadItems);
    fill(ui->comboBox_wahPad2, wahPadItems);

    fill(ui->comboBox_channel,
         QStringList{QStringLiteral("INACTIVE")} + BankPresetTable::numberItems(1, 16));
    fill(ui->comboBox_PCFunction,
         {QStringLiteral("UNUSED"), QStringLiteral("BANK 1-10"), QStringLiteral("BANK + PRESET")});
    fill(ui->comboBox_CCFunction,
         {QStringLiteral("UNUSED"), QStringLiteral("NUMBER-BANK, VALUE-PRESET")});

    fill(ui->comboBox_characteristic,
         {QStringLiteral("FAST/SLOW"), QStringLiteral("LINEAR"), QStringLiteral("SLOW/FAST")});
    fill(ui->comboBox_period,
         {QStringLiteral("4 [ms] "), QStringLiteral("8 [ms] "), QStringLiteral("16 [ms]"),
          QStringLiteral("32 [ms]"), QStringLiteral("64 [ms]")});
    fill(ui->comboBox_toeUpValue, BankPresetTable::numberItems(0, 127));
    fill(ui->comboBox_toeDownValue, BankPresetTable::numberItems(0, 127));
    fill(ui->comboBox_calibrationUpValue, BankPresetTable::numberItems(0, 4095));
    fill(ui->comboBox_calibrationDownValue, BankPresetTable::numberItems(0, 4095));
    ui->comboBox_calibrationUpValue->setEnabled(false);
    ui->comboBox_calibrationDownValue->setEnabled(false);
    fill(ui->comboBox_calibrationInversion, noYes);
    fill(ui->comboBox_midiDeviceNumber, {QStringLiteral("INACTIVE")});
    fill(ui->comboBox_controllerNumber, {QStringLiteral("INACTIVE")});
    fill(ui->comboBox_onTheFlyMode, noYes);
    ui->label_onTheFlyMode->setEnabled(false);
    ui->label_onTheFlyMode->hide();
    ui->comboBox_onTheFlyMode->setEnabled(false);
    ui->comboBox_onTheFlyMode->hide();

    const QStringList switchOutItems = {QStringLiteral("LATCHING"), QStringLiteral("PULSE"),
                                        QStringLiteral("MOMENTARY")};
    for (QComboBox *comboBox :
         {ui->comboBox_switchOut1, ui->comboBox_switchOut2, ui->comboBox_switchOut3,
          ui->comboBox_switchOut4, ui->comboBox_switchOut5, ui->comboBox_switchOut6})
        fill(comboBox, switchOutItems);

    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(ui->comboBox_loopsSplit, changed, this, &MainWindow::loopsSplitChanged);
    connect(ui->comboBox_keyboardType, changed, this, &MainWindow::keyboardTypeChanged);
    connect(ui->comboBox_clickProtection, changed, this, &MainWindow::clickProtectionChanged);
    connect(ui->comboBox_oneTimeModeMidiSend, changed, this,
            &MainWindow::oneTimeModeMidiSendChanged);
    connect(ui->comboBox_recallUserBanksOnly, changed, this,
            &MainWindow::recallUserBanksOnlyChanged);
    connect(ui->comboBox_bankPresetChangeMode, changed, this,
            &MainWindow::bankPresetChangeModeChanged);
    connect(ui->comboBox_presetChangeName, changed, this, &MainWindow::presetChangeNameChanged);
    connect(ui->comboBox_wahPad1, changed, this, &MainWindow::wahPad1Changed);
    connect(ui->comboBox_wahPad2, changed, this, &MainWindow::wahPad2Changed);
    connect(ui->comboBox_channel, changed, this, &MainWindow::channelChanged);
    connect(ui->comboBox_PCFunction, changed, this, &MainWindow::pcFunctionChanged);
    connect(ui->comboBox_CCFunction, changed, this, &MainWindow::ccFunctionChanged);
    connect(ui->comboBox_characteristic, changed, this, &MainWindow::characteristicChanged);
    connect(ui->comboBox_period, changed, this, &MainWindow::periodChanged);
    connect(ui->comboBox_toeUpValue, changed, this, &MainWindow::toeUpChanged);
    connect(ui->comboBox_toeDownValue, changed, this, &MainWindow::toeDownChanged);
    connect(ui->comboBox_midiDeviceNumber, changed, this, &MainWindow::midiDeviceNumberChanged);
    connect(ui->comboBox_controllerNumber, changed, this, &MainWindow::controllerNumberChanged);
    connect(ui->comboBox_switchOut1, changed, this, &MainWindow::switchOut1Changed);
    connect(ui->comboBox_switchOut2, changed, this, &MainWindow::switchOut2Changed);
    connect(ui->comboBox_switchOut3, changed, this, &MainWindow::switchOut3Changed);
    connect(ui->comboBox_switchOut4, changed, this, &MainWindow::switchOut4Changed);
    connect(ui->comboBox_switchOut5, changed, this, &MainWindow::switchOut5Changed);
    connect(ui->comboBox_switchOut6, changed, this, &MainWindow::switchOut6Changed);
}

void MainWindow::connectController()
{
    DeviceController *c = deviceController;
    connect(this, &MainWindow::getSettings, c, &DeviceController::getSettings);
    connect(c, &DeviceController::gotSettings, this, &MainWindow::gotSettings);
    connect(this, &MainWindow::getMidiIn, c, &DeviceController::getMidiIn);
    connect(c, &DeviceController::gotMidiIn, this, &MainWindow::gotMidiIn);
    connect(this, &MainWindow::getExpressionPedal, c, &DeviceController::getExpressionPedal);
    connect(c, &DeviceController::gotExpressionPedal, this, &MainWindow::gotExpressionPedal);
    connect(this, &MainWindow::getMidiDevicesData, c, &DeviceController::getMidiDevicesData);
    connect(c, &DeviceController::gotMidiDevicesData, this, &MainWindow::gotMidiDevicesData);
    connect(this, &MainWindow::getSwitchOut, c, &DeviceController::getSwitchOut);
    connect(c, &DeviceController::gotSwitchOut, this, &MainWindow::gotSwitchOut);
    connect(this, &MainWindow::updateFirmwareSignal, c, &DeviceController::updateFirmware);
    connect(c, &DeviceController::updateComplete, this, &MainWindow::updateComplete);
    connect(c, &DeviceController::updateFailed, this, &MainWindow::updateFailed);
    connect(c, &DeviceController::updateRefused, this, &MainWindow::updateRefused);
    connect(c, &DeviceController::updateProgress, this, &MainWindow::updateProgress);
    connect(this, &MainWindow::backupAllSignal, c, &DeviceController::backupAll);
    connect(this, &MainWindow::restoreAllSignal, c, &DeviceController::restoreAll);
    connect(c, &DeviceController::jobProgress, this, &MainWindow::jobProgress);
    connect(c, &DeviceController::jobFinished, this, &MainWindow::jobFinished);

    connect(this, &MainWindow::changeLoopsSplit, c, &DeviceController::changeLoopsSplit);
    connect(this, &MainWindow::changeKeyboardType, c, &DeviceController::changeKeyboardType);
    connect(this, &MainWindow::changeClickProtection, c, &DeviceController::changeClickProtection);
    connect(this, &MainWindow::changeOneTimeMidiModeSend, c,
            &DeviceController::changeOneTimeMidiModeSend);
    connect(this, &MainWindow::changeRecallUserBanksOnly, c,
            &DeviceController::changeRecallUserBanksOnly);
    connect(this, &MainWindow::changeBankPresetChangeMode, c,
            &DeviceController::changeBankPresetChangeMode);
    connect(this, &MainWindow::changePresetChangeName, c,
            &DeviceController::changePresetChangeName);
    connect(this, &MainWindow::changeWahPad1, c, &DeviceController::changeWahPad1);
    connect(this, &MainWindow::changeWahPad2, c, &DeviceController::changeWahPad2);
    connect(this, &MainWindow::changeChannel, c, &DeviceController::changeChannel);
    connect(this, &MainWindow::changePCFunction, c, &DeviceController::changePCFunction);
    connect(this, &MainWindow::changeCCFunction, c, &DeviceController::changeCCFunction);
    connect(this, &MainWindow::changeCharacteristic, c, &DeviceController::changeCharacteristic);
    connect(this, &MainWindow::changePeriod, c, &DeviceController::changePeriod);
    connect(this, &MainWindow::changeToeUp, c, &DeviceController::changeToeUp);
    connect(this, &MainWindow::changeToeDown, c, &DeviceController::changeToeDown);
    connect(this, &MainWindow::changeMidiDeviceNumber, c,
            &DeviceController::changeMidiDeviceNumber);
    connect(this, &MainWindow::changeControllerNumber, c,
            &DeviceController::changeControllerNumber);
    connect(this, &MainWindow::changeSwitchOut, c, &DeviceController::changeSwitchOut);

    connect(&workerThread, &QThread::started, c, &DeviceController::searchDevice);
    connect(this, &MainWindow::searchForDevice, c, &DeviceController::searchDevice);
    connect(c, &DeviceController::found, this, &MainWindow::deviceFound);
    connect(c, &DeviceController::error, this, &MainWindow::gotError);
    // A signal rather than a posted call, so that a test application that marks every emission
    // for ThreadSanitizer covers this hand-over too.
    connect(this, &MainWindow::workerStopRequested, c, [this] { workerThread.quit(); });
}

// ---------------------------------------------------------------------------------------------
// Connection state, errors, shutdown

bool MainWindow::isConnected() const
{
    return ui->label_deviceStatus->text() == connectedText;
}

void MainWindow::deviceFound(DataFromDevice *model)
{
    if (workerStopped)
        return;
    ui->pushButton_connection->setIcon(QIcon(QStringLiteral(":images/usb-green.png")));
    ui->label_deviceStatus->setText(connectedText);
    dataFromDevice = model;
    const std::optional<DeviceInfo> info = model ? model->deviceInfoCopy() : std::nullopt;
    if (info)
        ui->label_deviceFirmware->setText(QStringLiteral("FIRMWARE %1.%2")
                                              .arg(info->firmwareVersionMajor)
                                              .arg(info->firmwareVersionMinor));
    else
        ui->label_deviceFirmware->clear();
    emit connected(model);
}

void MainWindow::setDevice(DeviceInfo *) {}

void MainWindow::setDisconnected()
{
    ui->pushButton_connection->setIcon(QIcon(QStringLiteral(":images/usb-red.png")));
    ui->label_deviceStatus->setText(disconnectedText);
    ui->label_deviceFirmware->clear();
}

void MainWindow::gotError(QString *message)
{
    const std::unique_ptr<QString> owned(message);
    if (workerStopped || !message)
        return;
    const bool endsUpload = std::exchange(uploadRefused, false);
    if (*message == receivingTimeout) {
        setDisconnected();
        emit searchForDevice();
        return;
    }
    showMessageBox(QMessageBox::Critical, QStringLiteral("Error"), *message);
    if (endsUpload)
        hideFirmwareOverlay();
}

void MainWindow::showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.exec();
}

QString MainWindow::chooseBackupFile(bool forSaving)
{
    const QString filter = tr("KELTRA Backup (*.json)");
    if (forSaving)
        return QFileDialog::getSaveFileName(this, tr("Save KELTRA Backup"), QDir::homePath(),
                                            filter);
    return QFileDialog::getOpenFileName(this, tr("Open KELTRA Backup"), QDir::homePath(), filter);
}

QString MainWindow::chooseFirmwareFile()
{
    return QFileDialog::getOpenFileName(this, tr("Open KELTRA Firmware File"),
                                        QCoreApplication::applicationDirPath(),
                                        tr("KELTRA Firmware (*.bin)"));
}

void MainWindow::runDialog(QDialog *dialog)
{
    dialog->exec();
}

void MainWindow::runMenu(QMenu *menu, const QPoint &globalPosition)
{
    menu->exec(globalPosition);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    stopWorker();
    QMainWindow::closeEvent(event);
}

// The worker first finishes what is already queued for it (a search in progress returns at its
// next check of the interruption flag, queued requests release their arguments), then quits.
// Answers still queued for this thread are delivered afterwards, so that their arguments are
// released too; from then on the window ignores them.
void MainWindow::stopWorker()
{
    if (workerStopped)
        return;
    if (workerThread.isRunning()) {
        workerThread.requestInterruption();
        emit workerStopRequested();
        workerThread.wait();
    }
    workerStopped = true;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// ---------------------------------------------------------------------------------------------
// Page buttons

void MainWindow::showPage(QWidget *page)
{
    QWidget *const pages[] = {ui->widget_presets,  ui->widget_settings,
                              ui->widget_preview,  ui->tableWidget_midiDevices,
                              ui->widget_midiIn,   ui->widget_expressionPedal,
                              ui->widget_switchOut};
    for (QWidget *candidate : pages)
        candidate->setVisible(candidate == page);
}

void MainWindow::tabButtonClicked()
{
    auto *clicked = qobject_cast<QPushButton *>(sender());
    for (QPushButton *button : qAsConst(tabButtons))
        button->setStyleSheet(button == clicked ? selectedTabStyle : unselectedTabStyle);
}

void MainWindow::on_pushButton_presetsTab_clicked()
{
    showPage(ui->widget_presets);
}

void MainWindow::on_pushButton_settingsTab_clicked()
{
    if (isConnected())
        emit getSettings();
    showPage(ui->widget_settings);
}

void MainWindow::on_pushButton_previewTab_clicked()
{
    showPage(ui->widget_preview);
}

void MainWindow::on_pushButton_midiDevicesTab_clicked()
{
    if (isConnected())
        emit getMidiDevicesData();
    showPage(ui->tableWidget_midiDevices);
}

void MainWindow::on_pushButton_midiMidiIn_clicked()
{
    if (isConnected())
        emit getMidiIn();
    showPage(ui->widget_midiIn);
}

// The device names go first, so that they are listed when the pedal record arrives.
void MainWindow::on_pushButton_midiExpressionPedal_clicked()
{
    if (isConnected()) {
        emit getMidiDevicesData();
        emit getExpressionPedal();
    }
    showPage(ui->widget_expressionPedal);
}

void MainWindow::on_pushButton_midiSwitchOut_clicked()
{
    if (isConnected())
        emit getSwitchOut();
    showPage(ui->widget_switchOut);
}

void MainWindow::showTable(QPushButton *tabButton, QWidget *table)
{
    for (QWidget *candidate : qAsConst(tables))
        candidate->setVisible(candidate == table);
    for (QPushButton *button : qAsConst(tableTabButtons))
        button->setStyleSheet(button == tabButton ? selectedTabStyle : unselectedTabStyle);
}

void MainWindow::on_pushButton_footswitchFunctionTab_clicked()
{
    showTable(ui->pushButton_footswitchFunctionTab, ui->tableWidget_footswitchFunction);
    ui->tableWidget_midiDevices->hide();
}

void MainWindow::on_pushButton_loopsTab_clicked()
{
    showTable(ui->pushButton_loopsTab, ui->tableWidget_loops);
}

void MainWindow::on_pushButton_switchTab_clicked()
{
    showTable(ui->pushButton_switchTab, ui->tableWidget_switch);
}

// Asked for in every state: the MIDI table names the devices, and the controller drops the
// request while no unit is connected.
void MainWindow::on_pushButton_midiTab_clicked()
{
    emit getMidiDevicesData();
    showTable(ui->pushButton_midiTab, ui->tableWidget_midi);
}

void MainWindow::on_pushButton_wahPads_clicked()
{
    showTable(ui->pushButton_wahPads, ui->tableWidget_wahPads);
}

void MainWindow::on_pushButton_connection_clicked()
{
    if (ui->label_deviceStatus->text() == disconnectedText)
        runDialog(&installDriversWindow);
}

void MainWindow::on_pushButton_logo_clicked()
{
    runDialog(&aboutWindow);
}

void MainWindow::on_pushButton_minimizeWindow_clicked()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::on_pushButton_closeWindow_clicked()
{
    close();
}

// ---------------------------------------------------------------------------------------------
// Dragging by the upper band

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    mouseClickX = qRound(event->localPos().x());
    mouseClickY = qRound(event->localPos().y());
}

void MainWindow::mouseReleaseEvent(QMouseEvent *)
{
    mouseClickY = noDrag;
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (mouseClickY < dragBandHeight)
        move(event->globalPos() - QPoint(mouseClickX, mouseClickY));
}

void MainWindow::toggleLog()
{
    Connection::enableLog = !Connection::enableLog;
}

// ---------------------------------------------------------------------------------------------
// Settings pages: a choice becomes one change request. Index -1 (no entry, after a value outside
// the list was shown) never goes to the unit.

void MainWindow::loopsSplitChanged(int index)
{
    if (index >= 0)
        emit changeLoopsSplit(new bool(index != 0));
}

void MainWindow::keyboardTypeChanged(int index)
{
    if (index >= 0)
        emit changeKeyboardType(newEnumOfIndex<KeyboardType>(index));
}

void MainWindow::clickProtectionChanged(int index)
{
    if (index >= 0)
        emit changeClickProtection(newEnumOfIndex<ClickProtection>(index));
}

void MainWindow::oneTimeModeMidiSendChanged(int index)
{
    if (index >= 0)
        emit changeOneTimeMidiModeSend(new bool(index != 0));
}

void MainWindow::recallUserBanksOnlyChanged(int index)
{
    if (index >= 0)
        emit changeRecallUserBanksOnly(new bool(index != 0));
}

void MainWindow::bankPresetChangeModeChanged(int index)
{
    if (index >= 0)
        emit changeBankPresetChangeMode(newEnumOfIndex<BankPresetChangeMode>(index));
}

void MainWindow::presetChangeNameChanged(int index)
{
    if (index >= 0)
        emit changePresetChangeName(newEnumOfIndex<PresetChangeName>(index));
}

void MainWindow::wahPad1Changed(int index)
{
    if (index >= 0)
        emit changeWahPad1(newEnumOfIndex<WahPadSetting>(index));
}

void MainWindow::wahPad2Changed(int index)
{
    if (index >= 0)
        emit changeWahPad2(newEnumOfIndex<WahPadSetting>(index));
}

void MainWindow::channelChanged(int index)
{
    if (index >= 0)
        emit changeChannel(new int(valueOfNumberWithInactive(index)));
}

void MainWindow::pcFunctionChanged(int index)
{
    if (index >= 0)
        emit changePCFunction(newEnumOfIndex<MidiInPCFunction>(index));
}

void MainWindow::ccFunctionChanged(int index)
{
    if (index >= 0)
        emit changeCCFunction(newEnumOfIndex<MidiInCCFunction>(index));
}

void MainWindow::characteristicChanged(int index)
{
    if (index >= 0)
        emit changeCharacteristic(newEnumOfIndex<ExpressionPedalCharacteristic>(index));
}

void MainWindow::periodChanged(int index)
{
    if (index >= 0)
        emit changePeriod(newEnumOfIndex<ExpressionPedalPeriod>(index));
}

void MainWindow::toeUpChanged(int index)
{
    if (index >= 0)
        emit changeToeUp(new int(index));
}

void MainWindow::toeDownChanged(int index)
{
    if (index >= 0)
        emit changeToeDown(new int(index));
}

void MainWindow::midiDeviceNumberChanged(int index)
{
    if (index < 0)
        return;
    emit changeMidiDeviceNumber(new int(valueOfNumberWithInactive(index)));
    rebuildControllerNames(index);
}

void MainWindow::controllerNumberChanged(int index)
{
    if (index >= 0)
        emit changeControllerNumber(new int(valueOfNumberWithInactive(index)));
}

void MainWindow::emitSwitchOut(int index, int output)
{
    if (index >= 0)
        emit changeSwitchOut(newEnumOfIndex<SwitchOutSetting>(index), new int(output));
}

void MainWindow::switchOut1Changed(int index)
{
    emitSwitchOut(index, 1);
}

void MainWindow::switchOut2Changed(int index)
{
    emitSwitchOut(index, 2);
}

void MainWindow::switchOut3Changed(int index)
{
    emitSwitchOut(index, 3);
}

void MainWindow::switchOut4Changed(int index)
{
    emitSwitchOut(index, 4);
}

void MainWindow::switchOut5Changed(int index)
{
    emitSwitchOut(index, 5);
}

void MainWindow::switchOut6Changed(int index)
{
    emitSwitchOut(index, 6);
}

// Lists the 20 controller names of MIDI device `midiDeviceIndex` (1 to 10; 0 or -1 for none)
// after INACTIVE and keeps the chosen position, so the same controller number stays chosen on the
// new device. A device whose record is absent contributes no names.
void MainWindow::rebuildControllerNames(int midiDeviceIndex)
{
    QComboBox *comboBox = ui->comboBox_controllerNumber;
    const int remembered = comboBox->currentIndex();
    const QSignalBlocker blocker(comboBox);
    comboBox->clear();
    comboBox->addItem(QStringLiteral("INACTIVE"));
    if (midiDeviceIndex > 0 && dataFromDevice) {
        if (const std::optional<MidiDevice> device =
                dataFromDevice->midiDeviceCopy(midiDeviceIndex))
            for (const Controller &controller : device->controllers)
                comboBox->addItem(QString::fromStdString(controller.name));
    }
    setIndex(comboBox, remembered);
}

// ---------------------------------------------------------------------------------------------
// Fill slots

// Not blocked on purpose: every index that moves sends the value just read back to the unit once.
void MainWindow::gotSettings()
{
    if (workerStopped || !dataFromDevice)
        return;
    // Filled quietly like the other pages: a fill that sent what it shows would write back a
    // copy taken before a change still on its way to the unit, and so undo that change.
    const std::optional<Settings> settings = dataFromDevice->settingsCopy();
    if (!settings)
        return;
    setIndexQuietly(ui->comboBox_loopsSplit, indexOfFlag(settings->loopsSplit));
    setIndexQuietly(ui->comboBox_keyboardType, indexOfEnum(settings->keyboardType));
    setIndexQuietly(ui->comboBox_clickProtection, indexOfEnum(settings->clickProtection));
    setIndexQuietly(ui->comboBox_oneTimeModeMidiSend, indexOfFlag(settings->oneTimeModeMidiSend));
    setIndexQuietly(ui->comboBox_recallUserBanksOnly, indexOfFlag(settings->recallUsersBankOnly));
    setIndexQuietly(ui->comboBox_bankPresetChangeMode, indexOfEnum(settings->bankPresetChangeMode));
    setIndexQuietly(ui->comboBox_presetChangeName, indexOfEnum(settings->presetChangeName));
    setIndexQuietly(ui->comboBox_wahPad1, indexOfEnum(settings->wahPad1));
    setIndexQuietly(ui->comboBox_wahPad2, indexOfEnum(settings->wahPad2));
}

void MainWindow::gotMidiIn()
{
    if (workerStopped || !dataFromDevice)
        return;
    const std::optional<MidiInData> midiIn = dataFromDevice->midiInCopy();
    if (!midiIn)
        return;
    setIndexQuietly(ui->comboBox_channel, indexOfNumberWithInactive(midiIn->channel));
    setIndexQuietly(ui->comboBox_PCFunction, indexOfEnum(midiIn->pcFunction));
    setIndexQuietly(ui->comboBox_CCFunction, indexOfEnum(midiIn->ccFunction));
}

void MainWindow::gotExpressionPedal()
{
    if (workerStopped || !dataFromDevice)
        return;
    const std::optional<ExpressionPedalData> pedal = dataFromDevice->expressionPedalCopy();
    if (!pedal)
        return;
    setIndexQuietly(ui->comboBox_characteristic, indexOfEnum(pedal->characteristic));
    setIndexQuietly(ui->comboBox_period, indexOfEnum(pedal->period));
    setIndexQuietly(ui->comboBox_toeUpValue, pedal->toeUp);
    setIndexQuietly(ui->comboBox_toeDownValue, pedal->toeDown);
    setIndexQuietly(ui->comboBox_calibrationUpValue, pedal->calibrationUp);
    setIndexQuietly(ui->comboBox_calibrationDownValue, pedal->calibrationDown);
    setIndexQuietly(ui->comboBox_calibrationInversion, indexOfFlag(pedal->calibrationInversion));
    setIndexQuietly(ui->comboBox_midiDeviceNumber,
                    indexOfNumberWithInactive(pedal->midiDeviceNumber));
    setIndexQuietly(ui->comboBox_controllerNumber,
                    indexOfNumberWithInactive(pedal->controllerNumber));
}

void MainWindow::gotSwitchOut()
{
    if (workerStopped || !dataFromDevice)
        return;
    const std::optional<SwitchOutData> switchOut = dataFromDevice->switchOutCopy();
    if (!switchOut)
        return;
    QComboBox *const comboBoxes[] = {ui->comboBox_switchOut1, ui->comboBox_switchOut2,
                                     ui->comboBox_switchOut3, ui->comboBox_switchOut4,
                                     ui->comboBox_switchOut5, ui->comboBox_switchOut6};
    for (size_t output = 0; output < 6; ++output)
        setIndexQuietly(comboBoxes[output], indexOfEnum(switchOut->outputs[output]));
}

void MainWindow::gotMidiDevicesData()
{
    if (workerStopped || !dataFromDevice)
        return;
    QComboBox *devices = ui->comboBox_midiDeviceNumber;
    const int chosen = devices->currentIndex();
    {
        const QSignalBlocker blocker(devices);
        devices->clear();
        devices->addItem(QStringLiteral("INACTIVE"));
        for (int deviceNumber = 1; deviceNumber <= 10; ++deviceNumber)
            devices->addItem(midiDeviceName(dataFromDevice, deviceNumber));
        setIndex(devices, chosen);
    }
    rebuildControllerNames(chosen);
}

// ---------------------------------------------------------------------------------------------
// Device menu and firmware upgrade

QMenu *MainWindow::createDeviceMenu()
{
    const QString style =
        QStringLiteral("QMenu{background-color: #525051;color: #ffffff;padding: 0,0,0,0;}\n"
                       "QMenu::item:selected { background-color: #828282; }");
    auto *menu = new QMenu();
    menu->setStyleSheet(style);
    QAction *firmware = menu->addAction(QStringLiteral("FIRMWARE UPGRADE"));
    connect(firmware, &QAction::triggered, this, &MainWindow::updateFirmware);
    for (const QString &title :
         {QStringLiteral("BACKUP"), QStringLiteral("RESTORE"), QStringLiteral("FACTORY RESET")}) {
        auto *submenu = new QMenu(title, menu);
        submenu->setStyleSheet(style);
        if (title == QLatin1String("BACKUP"))
            connect(submenu->addAction(QStringLiteral("SAVE ALL TO FILE...")), &QAction::triggered,
                    this, &MainWindow::backupAll);
        else if (title == QLatin1String("RESTORE"))
            connect(submenu->addAction(QStringLiteral("LOAD ALL FROM FILE...")),
                    &QAction::triggered, this, &MainWindow::restoreAll);
        menu->addMenu(submenu);
    }
    return menu;
}

void MainWindow::on_pushButton_menu_clicked()
{
    const std::unique_ptr<QMenu> menu(createDeviceMenu());
    runMenu(menu.get(), ui->pushButton_menu->mapToGlobal(QPoint(0, 29)));
}

void MainWindow::updateFirmware()
{
    if (!dataFromDevice || ui->label_deviceStatus->text() == disconnectedText)
        return;
    const QString path = chooseFirmwareFile();
    if (path.isEmpty())
        return;
    emit updateFirmwareSignal(new QString(path));
    showFirmwareOverlay();
}

void MainWindow::showFirmwareOverlay()
{
    firmwareUploading = true;
    auto *movie =
        new QMovie(QStringLiteral(":images/loader3.gif"), QByteArray(), ui->label_loading);
    movie->setBackgroundColor(Qt::transparent);
    movie->setScaledSize(QSize(100, 100));
    ui->label_loading->setMovie(movie);
    ui->label_loading->show();
    ui->label_loading->raise();
    movie->start();
    ui->label_loadingText->setText(QStringLiteral("SENDING NEW FIRMWARE TO DEVICE. PLEASE WAIT"));
    ui->label_loadingText->show();
    ui->label_loadingText->raise();
    // Busy until the first chunk is reported.
    ui->progressBar_firmware->setRange(0, 0);
    ui->progressBar_firmware->show();
    ui->progressBar_firmware->raise();
}

void MainWindow::hideFirmwareOverlay()
{
    firmwareUploading = false;
    ui->label_loadingText->hide();
    ui->label_loading->hide();
    ui->progressBar_firmware->hide();
    QMovie *movie = ui->label_loading->movie();
    ui->label_loading->clear();
    delete movie;
}

// The message that says why follows at once; the overlay stays up while it is read.
void MainWindow::updateRefused()
{
    if (!workerStopped)
        uploadRefused = firmwareUploading;
}

void MainWindow::updateProgress(int *sent, int *total)
{
    const std::unique_ptr<int> ownedSent(sent);
    const std::unique_ptr<int> ownedTotal(total);
    if (!firmwareUploading || !sent || !total || *total <= 0)
        return;
    ui->progressBar_firmware->setRange(0, *total);
    ui->progressBar_firmware->setValue(*sent);
}

void MainWindow::backupAll()
{
    if (startJob(true))
        showJobOverlay(QStringLiteral("SAVING ALL SETTINGS OF THE DEVICE. PLEASE WAIT"));
}

void MainWindow::restoreAll()
{
    if (startJob(false))
        showJobOverlay(QStringLiteral("LOADING ALL SETTINGS INTO THE DEVICE. PLEASE WAIT"));
}

bool MainWindow::startJob(bool backup)
{
    if (!dataFromDevice || ui->label_deviceStatus->text() == disconnectedText || jobRunning ||
        firmwareUploading)
        return false;
    const QString path = chooseBackupFile(backup);
    if (path.isEmpty())
        return false;
    if (backup)
        emit backupAllSignal(new QString(path));
    else
        emit restoreAllSignal(new QString(path));
    return true;
}

// The firmware overlay with a CANCEL button; the bar counts exchanges.
void MainWindow::showJobOverlay(const QString &text)
{
    showFirmwareOverlay();
    firmwareUploading = false;
    jobRunning = true;
    ui->label_loadingText->setText(text);
    if (!jobCancelButton) {
        jobCancelButton =
            new QPushButton(QStringLiteral("CANCEL"), ui->label_loading->parentWidget());
        jobCancelButton->setObjectName(QStringLiteral("pushButton_cancelJob"));
        jobCancelButton->setGeometry(620, 490, 101, 31);
        jobCancelButton->setStyleSheet(
            QStringLiteral("background-color: #525051;\ncolor: #ffffff;border-radius: 5;"));
        // The worker is busy inside the job's slot: a queued request would
        // wait for its end, so the flag is set directly.
        connect(jobCancelButton, &QPushButton::clicked, this, [this] {
            if (deviceController)
                deviceController->cancelJob();
        });
    }
    ui->progressBar_firmware->setFormat(QStringLiteral("%v OF %m EXCHANGES"));
    jobCancelButton->show();
    jobCancelButton->raise();
}

void MainWindow::jobProgress(int *done, int *total)
{
    const std::unique_ptr<int> ownedDone(done);
    const std::unique_ptr<int> ownedTotal(total);
    if (!jobRunning || !done || !total || *total <= 0)
        return;
    ui->progressBar_firmware->setRange(0, *total);
    ui->progressBar_firmware->setValue(*done);
}

void MainWindow::jobFinished(QString *outcome, bool *succeeded)
{
    const std::unique_ptr<QString> ownedOutcome(outcome);
    const std::unique_ptr<bool> ownedSucceeded(succeeded);
    if (workerStopped || !outcome || !succeeded)
        return;
    const bool isBackup = outcome->startsWith(QLatin1String("BACKUP"));
    showMessageBox(*succeeded ? QMessageBox::Information : QMessageBox::Warning,
                   isBackup ? QStringLiteral("BACKUP") : QStringLiteral("RESTORE"), *outcome);
    jobRunning = false;
    if (jobCancelButton)
        jobCancelButton->hide();
    hideFirmwareOverlay();
    ui->progressBar_firmware->setFormat(QStringLiteral("%v / %m"));
}

void MainWindow::updateComplete()
{
    if (workerStopped)
        return;
    showMessageBox(QMessageBox::Information, QStringLiteral("UPLOAD COMPLETE"),
                   QStringLiteral("NOW KELTRA WILL RESTART AND INSTALL NEW FIRMWARE.\n"
                                  "AFTER INSTALATION, PLEASE RESTART THIS PROGRAM"));
    hideFirmwareOverlay();
}

void MainWindow::updateFailed()
{
    if (workerStopped)
        return;
    showMessageBox(QMessageBox::Critical, QStringLiteral("UPLOAD FAILED"),
                   QStringLiteral("FIRMWARE UPLOAD FAILED"));
    hideFirmwareOverlay();
}
