#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/jobs/RecordSet.h"
#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "ui/ControllerThread.h"
#include "ui/LoadingOverlay.h"
#include "ui/commands/DeviceMenu.h"
#include "ui/commands/FileChoices.h"
#include "ui/commands/GivenFiles.h"
#include "ui/commands/JobTracker.h"
#include "ui/commands/LibrarianCommands.h"
#include "ui/commands/RecoveryOffer.h"
#include "ui/commands/SetupFileCommands.h"
#include "ui/commands/SnapshotHistory.h"
#include "ui/commands/StatusLine.h"
#include "ui/dialogs/FirmwareQuestion.h"
#include "ui/dialogs/TrafficWindow.h"
#include "ui/look/EditorStyle.h"
#include "ui/look/PageSwitcher.h"
#include "ui/look/PresetRowMark.h"
#include "ui/pages/PresetTables.h"
#include "ui/pages/PresetTabs.h"
#include "ui/pages/SettingsPages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QShortcut>
#include <QTableWidget>

#include <memory>
#include <utility>

namespace {

const QString connectedText = QStringLiteral("DEVICE CONNECTED");
const QString disconnectedText = QStringLiteral("DEVICE DISCONNECTED");
const QString disconnectedByUserText = QStringLiteral("DISCONNECTED BY YOU");
const QString receivingTimeout = QStringLiteral("Receiving timeout");

// On Linux Qt's own file dialog, in the window's dark look: what the desktop would offer instead
// differs from one desktop to the next, and without a platform theme it is Qt's own anyway, in
// light grey. Windows and macOS keep their own dialogs, which follow the system's dark mode and
// know the user's places (cloud folders, recent files) as every other program there does.
#if defined(Q_OS_LINUX)
const QFileDialog::Options fileDialogOptions = QFileDialog::DontUseNativeDialog;
#else
const QFileDialog::Options fileDialogOptions;
#endif

} // namespace

MainWindow::MainWindow(QWidget *parent, const QStringList &portNames)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    // The dialogs get no parent: as children of this window their buttons would meet the by-name
    // connection of this form, which joins a slot to the first object of that name it finds
    // (the about window's close button would close the editor).
    , aboutWindow(nullptr)
    , installDriversWindow(nullptr)
{
    setWindowIcon(QIcon(QStringLiteral(":images/ico.png")));
    ui->setupUi(this);
    setStyleSheet(styleSheet() + EditorStyle::standardDialogRules);
    ui->label_deviceFirmware->setFont(DataFromDevice::fontFirmwareVersion);

    pages = std::make_unique<PageSwitcher>(*ui);
    for (QPushButton *button : pages->pageButtons())
        connect(button, &QPushButton::clicked, this, &MainWindow::tabButtonClicked);
    presetTabs = std::make_unique<PresetTabs>(*ui);
    settingsPages = std::make_unique<SettingsPages>(*ui, this);

    ui->pushButton_closeWindow->setIcon(QIcon(QStringLiteral(":images/close.png")));
    ui->pushButton_logo->setIcon(QIcon(QStringLiteral(":images/logo.png")));
    ui->pushButton_minimizeWindow->setIcon(QIcon(QStringLiteral(":images/minimize.png")));
    ui->pushButton_menu->setIcon(QIcon(QStringLiteral(":images/menu.png")));
    ui->pushButton_menu->setLayoutDirection(Qt::RightToLeft);
    ui->pushButton_connection->setIcon(QIcon(QStringLiteral(":images/usb-red.png")));
    ui->label_deviceStatus->setText(disconnectedText);
    ui->label_deviceStatus->setFont(DataFromDevice::fontDeviceStatus);
    ui->label_deviceFirmware->clear();

    statusLine = new StatusLine(ui->label_status);
    worker = std::make_unique<ControllerThread>(portNames);
    connectController();
    presetTabs->connectTo(this, worker->controller());

    auto *logShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")),
                                      ui->centralWidget, nullptr, nullptr, Qt::WindowShortcut);
    connect(logShortcut, &QShortcut::activated, this, &MainWindow::toggleLog);

    // The page buttons take no focus, so that Tab stays among the values; these keys walk the
    // pages instead.
    auto *nextPage = new QShortcut(QKeySequence(QStringLiteral("Ctrl+PgDown")), ui->centralWidget,
                                   nullptr, nullptr, Qt::WindowShortcut);
    connect(nextPage, &QShortcut::activated, this, [this] { stepPage(1); });
    auto *previousPage = new QShortcut(QKeySequence(QStringLiteral("Ctrl+PgUp")), ui->centralWidget,
                                       nullptr, nullptr, Qt::WindowShortcut);
    connect(previousPage, &QShortcut::activated, this, [this] { stepPage(-1); });

    // The worker is busy inside the job's slot: a queued request would wait for its end, so the
    // flag is set directly.
    DeviceController *controller = worker->controller();
    // The reports are kept behind a lock of the search's own, for any thread to read.
    installDriversWindow.setReportSource([controller] { return controller->portReports(); });
    overlay = std::make_unique<LoadingOverlay>(ui->label_loading, ui->label_loadingText,
                                               ui->progressBar_firmware,
                                               [controller] { controller->cancelJob(); });
    jobs = std::make_unique<JobTracker>(*overlay);
    presetTables = std::make_unique<PresetTables>(*ui);
    rowMark = std::make_unique<PresetRowMark>(this, *presetTables);
    setupFiles = new SetupFileCommands(this, *ui, controller, *jobs, *presetTables);
    givenFiles = new GivenFiles(this, *setupFiles);
    librarian = new LibrarianCommands(this, controller, *jobs, *presetTables);
    connect(this, &MainWindow::connected, librarian, &LibrarianCommands::setModel);
    recovery = new RecoveryOffer(this, controller, *jobs);
    history = new SnapshotHistory(this, controller, *jobs);

    worker->start();

    pages->showPage(ui->widget_presets);
    pages->showTable(ui->pushButton_footswitchFunctionTab, ui->tableWidget_footswitchFunction);
    keepPageInViewFresh();
}

MainWindow::~MainWindow()
{
    // closeEvent may have stopped the worker already, so stop() has to bear a second call. It
    // comes first here so that the thread is no longer at work while the pages that use its models
    // go away.
    worker->stop();
    presetTabs.reset();
    // The models handed to the pages live as long as the controller that created them.
    worker.reset();
    // This frees only the structure of pointers. The widgets themselves are children of the window
    // and are deleted by the base class afterwards.
    delete ui;
}

bool MainWindow::isWorkerRunning() const
{
    return worker->isRunning();
}

void MainWindow::connectController()
{
    DeviceController *c = worker->controller();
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
    connect(c, &DeviceController::firmwareBackupKept, this, &MainWindow::firmwareBackupKept);
    connect(c, &DeviceController::firmwareBackupFailed, this, &MainWindow::firmwareBackupFailed);
    connect(this, &MainWindow::backupAllSignal, c, &DeviceController::backupAll);
    connect(this, &MainWindow::restoreAllSignal, c, &DeviceController::restoreAll);
    connect(this, &MainWindow::restoreAllEveryValueSignal, c,
            &DeviceController::restoreAllEveryValue);
    connect(c, &DeviceController::jobProgress, this, &MainWindow::jobProgress);
    connect(c, &DeviceController::jobFinished, this, &MainWindow::jobFinished);
    connect(c, &DeviceController::reported, this, &MainWindow::statusReported);
    connect(c, &DeviceController::jobBankChanged, this, [this](int *bankNumber) {
        const std::unique_ptr<int> owned(bankNumber);
        if (!worker->isStopped() && bankNumber)
            presetTables->showBankEverywhere(*bankNumber);
    });

    settingsPages->connectTo(c);

    connect(this, &MainWindow::searchForDevice, c, &DeviceController::searchDevice);
    connect(this, &MainWindow::releaseUnit, c, &DeviceController::releaseUnit);
    connect(c, &DeviceController::found, this, &MainWindow::deviceFound);
    connect(this, &MainWindow::keepFresh, c, &DeviceController::keepFresh);
    connect(c, &DeviceController::unitChangedMeanwhile, this, &MainWindow::unitChangedMeanwhile);
    connect(c, &DeviceController::error, this, &MainWindow::gotError);
}

// ---------------------------------------------------------------------------------------------
// Connection state and errors

bool MainWindow::isConnected() const
{
    // An open setup file stands in for the unit. With unitConnected false and a file open this is
    // true, so the pages still send their requests; code that needs the real unit must test
    // unitConnected instead.
    return unitConnected || setupFiles->isOpen();
}

// The settings pages get the model before `connected` is emitted, so whoever reacts to the signal
// finds them already switched over.
void MainWindow::handModelToPages(DataFromDevice *model)
{
    dataFromDevice = model;
    settingsPages->setDataFromDevice(model);
    emit connected(model);
}

void MainWindow::deviceFound(DataFromDevice *model)
{
    // Found before the controller heard of DISCONNECT; it lets go of the unit next.
    if (worker->isStopped() || disconnectedByUser)
        return;
    ui->pushButton_connection->setIcon(QIcon(QStringLiteral(":images/usb-green.png")));
    unitConnected = true;
    setupFiles->setUnitConnected(true);
    // The hint answered a question that no longer stands.
    if (installDriversWindow.isVisible())
        installDriversWindow.close();
    // The pages stay on an open setup file; the unit waits for COMPARE and SEND.
    if (setupFiles->isOpen())
        return;
    ui->label_deviceStatus->setText(connectedText);
    const std::optional<DeviceInfo> info = model ? model->deviceInfoCopy() : std::nullopt;
    if (info)
        ui->label_deviceFirmware->setText(QStringLiteral("FIRMWARE %1.%2")
                                              .arg(info->firmwareVersionMajor)
                                              .arg(info->firmwareVersionMinor));
    else
        ui->label_deviceFirmware->clear();
    handModelToPages(model);
    rereadShownSettingsPage();
}

// The pages behind read theirs when they are opened; the one in front would go on showing what
// the lost unit held. The MIDI page asks for the device names the pedal page lists.
void MainWindow::rereadShownSettingsPage()
{
    if (!ui->widget_settings->isHidden())
        emit getSettings();
    else if (!ui->widget_midiIn->isHidden())
        emit getMidiIn();
    else if (!ui->widget_expressionPedal->isHidden())
        emit getExpressionPedal();
    else if (!ui->widget_switchOut->isHidden())
        emit getSwitchOut();
}

void MainWindow::setIdleProbeMs(int milliseconds)
{
    worker->controller()->setIdleProbeMs(milliseconds);
}

void MainWindow::setLiveRoundMs(int milliseconds)
{
    worker->controller()->setLiveRoundMs(milliseconds);
}

// The presets page shows one bank on all its tables; each settings page one record; MIDI
// DEVICES the ten devices. The preview shows none: the idle link is only probed then.
void MainWindow::keepPageInViewFresh()
{
    if (!presetTables)
        return;
    RecordSet records;
    if (!ui->widget_presets->isHidden()) {
        records.addBankWithPresets(presetTables->shownBank());
    } else if (!ui->widget_settings->isHidden()) {
        records.addSettings();
    } else if (!ui->widget_midiIn->isHidden()) {
        records.addMidiIn();
    } else if (!ui->widget_expressionPedal->isHidden()) {
        records.addExpressionPedal();
    } else if (!ui->widget_switchOut->isHidden()) {
        records.addSwitchOut();
    } else if (!ui->tableWidget_midiDevices->isHidden()) {
        for (int device = 1; device <= UnitLayout::midiDevices; ++device)
            records.addMidiDevice(device);
    }
    emit keepFresh(new RecordSet(records));
}

void MainWindow::unitChangedMeanwhile(QString *message)
{
    const std::unique_ptr<QString> owned(message);
    if (worker->isStopped() || !message)
        return;
    showMessageBox(QMessageBox::Warning, QStringLiteral("Changed on the unit"), *message);
}

bool MainWindow::isJobRunning() const
{
    return jobs->isBusy() || overlay->purpose() == LoadingOverlay::Purpose::FirmwareUpload;
}

void MainWindow::disconnectUnit()
{
    if (disconnectedByUser || isJobRunning())
        return;
    disconnectedByUser = true;
    // Directly: a search running on the worker would hold it until it found the unit.
    worker->controller()->allowConnection(false);
    emit releaseUnit();
    setDisconnected();
}

void MainWindow::connectUnit()
{
    if (!disconnectedByUser)
        return;
    disconnectedByUser = false;
    worker->controller()->allowConnection(true);
    if (!setupFiles->isOpen())
        ui->label_deviceStatus->setText(disconnectedText);
    emit searchForDevice();
}

void MainWindow::setDevice(DeviceInfo *) {}

void MainWindow::setDisconnected()
{
    ui->pushButton_connection->setIcon(QIcon(QStringLiteral(":images/usb-red.png")));
    unitConnected = false;
    setupFiles->setUnitConnected(false);
    // The status names the open setup file.
    if (setupFiles->isOpen())
        return;
    ui->label_deviceStatus->setText(disconnectedByUser ? disconnectedByUserText : disconnectedText);
    ui->label_deviceFirmware->clear();
    presetTabs->deviceDisconnected();
}

void MainWindow::gotError(QString *message)
{
    const std::unique_ptr<QString> owned(message);
    if (worker->isStopped() || !message)
        return;
    const bool endsUpload = std::exchange(uploadRefused, false);
    // Whatever failed, the pages show what the unit holds, not a choice it never took.
    presetTabs->refreshShownBanks();
    settingsPages->refill();
    jobs->errorArrived();
    if (*message == receivingTimeout) {
        tell({StatusReport::Failed,
              QString("THE UNIT STOPPED ANSWERING (%1); SEARCHING FOR IT AGAIN").arg(*message)});
        setDisconnected();
        if (!disconnectedByUser)
            emit searchForDevice();
        return;
    }
    tell({StatusReport::Failed, *message});
    showMessageBox(QMessageBox::Critical, QStringLiteral("Error"), *message);
    if (endsUpload)
        overlay->hide();
}

// ---------------------------------------------------------------------------------------------
// Page buttons

// Connected after the buttons' own slots, which have shown the page by now.
void MainWindow::tabButtonClicked()
{
    pages->choosePageButton(qobject_cast<QPushButton *>(sender()));
    keepPageInViewFresh();
}

void MainWindow::stepPage(int step)
{
    struct Stop
    {
        QPushButton *page;
        QPushButton *table; // of the presets page, or none
        QWidget *shown;
    };
    const Stop stops[] = {
        {ui->pushButton_presetsTab, ui->pushButton_footswitchFunctionTab,
         ui->tableWidget_footswitchFunction},
        {ui->pushButton_presetsTab, ui->pushButton_loopsTab, ui->tableWidget_loops},
        {ui->pushButton_presetsTab, ui->pushButton_switchTab, ui->tableWidget_switch},
        {ui->pushButton_presetsTab, ui->pushButton_midiTab, ui->tableWidget_midi},
        {ui->pushButton_presetsTab, ui->pushButton_wahPads, ui->tableWidget_wahPads},
        {ui->pushButton_settingsTab, nullptr, ui->widget_settings},
        {ui->pushButton_midiDevicesTab, nullptr, ui->tableWidget_midiDevices},
        {ui->pushButton_midiMidiIn, nullptr, ui->widget_midiIn},
        {ui->pushButton_midiExpressionPedal, nullptr, ui->widget_expressionPedal},
        {ui->pushButton_midiSwitchOut, nullptr, ui->widget_switchOut},
    };
    const int count = int(sizeof stops / sizeof stops[0]);
    int current = 0;
    while (current < count && !stops[current].shown->isVisible())
        ++current;
    const Stop &next = stops[((current % count) + step % count + count) % count];
    next.page->click();
    if (next.table)
        next.table->click();
    for (QWidget *field = next.shown->nextInFocusChain(); field != next.shown;
         field = field->nextInFocusChain()) {
        if (next.shown->isAncestorOf(field) && field->isVisibleTo(next.shown) &&
            field->isEnabled() && (field->focusPolicy() & Qt::TabFocus)) {
            field->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    next.shown->setFocus(Qt::TabFocusReason);
}

void MainWindow::on_pushButton_presetsTab_clicked()
{
    pages->showPage(ui->widget_presets);
}

void MainWindow::on_pushButton_settingsTab_clicked()
{
    // The page opens without waiting for the answer; gotSettings fills it when the controller has
    // replied. The other pages that ask for data work the same way.
    if (isConnected())
        emit getSettings();
    pages->showPage(ui->widget_settings);
}

void MainWindow::on_pushButton_previewTab_clicked()
{
    pages->showPage(ui->widget_preview);
}

void MainWindow::on_pushButton_midiDevicesTab_clicked()
{
    if (isConnected())
        emit getMidiDevicesData();
    pages->showPage(ui->tableWidget_midiDevices);
}

void MainWindow::on_pushButton_midiMidiIn_clicked()
{
    if (isConnected())
        emit getMidiIn();
    pages->showPage(ui->widget_midiIn);
}

// The device names go first, so that they are listed when the pedal record arrives.
void MainWindow::on_pushButton_midiExpressionPedal_clicked()
{
    // Queued calls from one thread to one object run in the order of their emission, which keeps
    // the names ahead of the pedal record.
    if (isConnected()) {
        emit getMidiDevicesData();
        emit getExpressionPedal();
    }
    pages->showPage(ui->widget_expressionPedal);
}

void MainWindow::on_pushButton_midiSwitchOut_clicked()
{
    if (isConnected())
        emit getSwitchOut();
    pages->showPage(ui->widget_switchOut);
}

void MainWindow::on_pushButton_footswitchFunctionTab_clicked()
{
    pages->showTable(ui->pushButton_footswitchFunctionTab, ui->tableWidget_footswitchFunction);
    ui->tableWidget_midiDevices->hide();
}

void MainWindow::on_pushButton_loopsTab_clicked()
{
    pages->showTable(ui->pushButton_loopsTab, ui->tableWidget_loops);
}

void MainWindow::on_pushButton_switchTab_clicked()
{
    pages->showTable(ui->pushButton_switchTab, ui->tableWidget_switch);
}

// Asked for in every state: the MIDI table names the devices, and the controller drops the
// request while no unit is connected.
void MainWindow::on_pushButton_midiTab_clicked()
{
    emit getMidiDevicesData();
    pages->showTable(ui->pushButton_midiTab, ui->tableWidget_midi);
}

void MainWindow::on_pushButton_wahPads_clicked()
{
    pages->showTable(ui->pushButton_wahPads, ui->tableWidget_wahPads);
}

void MainWindow::on_pushButton_connection_clicked()
{
    // Tests the link itself and not isConnected(), so the driver hint can also be opened while a
    // setup file is being edited without a unit. deviceFound closes it again when a unit turns up.
    if (!unitConnected)
        runDialog(&installDriversWindow);
}

void MainWindow::on_pushButton_logo_clicked()
{
    runDialog(&aboutWindow);
}

void MainWindow::on_pushButton_minimizeWindow_clicked()
{
    // Adds the flag to the present state, so that a maximized window is still maximized when it
    // comes back.
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::on_pushButton_closeWindow_clicked()
{
    // Goes through closeEvent, where an open setup file can still refuse.
    close();
}

// ---------------------------------------------------------------------------------------------
// Settings pages: the combo boxes' handlers (in the header) and the fills

void MainWindow::settingChosen(int index)
{
    // Nothing could take the choice: the page goes back to what the unit last held.
    if (!isConnected()) {
        settingsPages->refill();
        return;
    }
    settingsPages->choose(qobject_cast<QComboBox *>(sender()), index);
}

// The signal carries no values; it only says that the controller has them ready, and the fill
// fetches them. The four slots below follow the same pattern.
void MainWindow::gotSettings()
{
    if (!worker->isStopped())
        settingsPages->fillSettings();
}

void MainWindow::gotMidiIn()
{
    if (!worker->isStopped())
        settingsPages->fillMidiIn();
}

void MainWindow::gotExpressionPedal()
{
    if (!worker->isStopped())
        settingsPages->fillExpressionPedal();
}

void MainWindow::gotSwitchOut()
{
    if (!worker->isStopped())
        settingsPages->fillSwitchOut();
}

void MainWindow::gotMidiDevicesData()
{
    if (!worker->isStopped())
        settingsPages->fillMidiDeviceNames();
}

// ---------------------------------------------------------------------------------------------
// Device menu, firmware upgrade, backup and restore (LoadingOverlay)

QMenu *MainWindow::createDeviceMenu()
{
    return new DeviceMenu(this, setupFiles->setupFileEntries(), setupFiles->pieceEntries(),
                          history->menuEntry(), librarian->menuEntries());
}

void MainWindow::openSetupFile(const QString &path)
{
    setupFiles->open(path);
}

void MainWindow::openFile(const QString &path)
{
    givenFiles->take(path);
}

void MainWindow::on_pushButton_menu_clicked()
{
    const std::unique_ptr<QMenu> menu(createDeviceMenu());
    // The point is relative to the button's top left corner, so the menu opens 29 pixels below it:
    // a button at (500, 10) on the screen gives (500, 39). runMenu returns when the menu has
    // closed, and only then is the menu deleted.
    runMenu(menu.get(), ui->pushButton_menu->mapToGlobal(QPoint(0, 29)));
}

void MainWindow::updateFirmware()
{
    if (!dataFromDevice || !unitConnected || jobs->isBusy())
        return;
    const QString path = chooseFirmwareFile();
    if (path.isEmpty())
        return;
    const QFileInfo image(path);
    FirmwareQuestion question(image.fileName(), image.size());
    runDialog(&question);
    if (!question.uploads())
        return;
    firmwareBackedUp = false;
    emit updateFirmwareSignal(new QString(path), new bool(question.backUpFirst()));
    if (question.backUpFirst())
        overlay->showFirmwareBackup();
    else
        overlay->showUpload();
}

void MainWindow::updateProgress(int *sent, int *total)
{
    // Each pointer gets its owner before the test, so if only one of them is null the other is
    // still freed.
    const std::unique_ptr<int> ownedSent(sent);
    const std::unique_ptr<int> ownedTotal(total);
    if (sent && total)
        overlay->showProgress(LoadingOverlay::Purpose::FirmwareUpload, *sent, *total);
}

void MainWindow::firmwareBackupKept(QString *snapshotPath)
{
    const std::unique_ptr<QString> owned(snapshotPath);
    if (worker->isStopped() || overlay->purpose() != LoadingOverlay::Purpose::FirmwareBackup)
        return;
    firmwareBackedUp = true;
    overlay->showUpload();
}

void MainWindow::firmwareBackupFailed(QString *why)
{
    const std::unique_ptr<QString> owned(why);
    if (worker->isStopped() || !why)
        return;
    showMessageBox(QMessageBox::Warning, QStringLiteral("FIRMWARE UPGRADE"), *why);
    overlay->hide();
}

// The message that says why follows at once; the overlay stays up while it is read.
void MainWindow::updateRefused()
{
    if (!worker->isStopped())
        uploadRefused = overlay->coversFirmware();
}

// The unit restarts to install the image: the window waits for it as for a unit that went away,
// and shows the firmware it reports once it answers again.
void MainWindow::updateComplete()
{
    if (worker->isStopped())
        return;
    tell({StatusReport::Done, QStringLiteral("FIRMWARE UPLOAD COMPLETE: THE UNIT RESTARTS AND "
                                             "INSTALLS IT")});
    setDisconnected();
    emit searchForDevice();
    QString text = QStringLiteral("NOW KELTRA WILL RESTART AND INSTALL NEW FIRMWARE.\n"
                                  "AFTER INSTALLATION, PLEASE RESTART THIS PROGRAM");
    if (std::exchange(firmwareBackedUp, false))
        text += QStringLiteral("\nTHE UNIT'S SETTINGS FROM BEFORE ARE KEPT IN MENU, HISTORY...");
    showMessageBox(QMessageBox::Information, QStringLiteral("UPLOAD COMPLETE"), text);
    overlay->hide();
}

void MainWindow::updateFailed()
{
    if (worker->isStopped())
        return;
    firmwareBackedUp = false;
    tell({StatusReport::Failed,
          QStringLiteral("FIRMWARE UPLOAD FAILED: THE UNIT KEEPS ITS FIRMWARE")});
    showMessageBox(QMessageBox::Critical, QStringLiteral("UPLOAD FAILED"),
                   QStringLiteral("FIRMWARE UPLOAD FAILED"));
    overlay->hide();
}

void MainWindow::backupAll()
{
    startJob(&MainWindow::backupAllSignal, QStringLiteral("BACKUP"),
             QStringLiteral("SAVING ALL SETTINGS OF THE DEVICE. PLEASE WAIT"));
}

void MainWindow::restoreAll()
{
    startJob(&MainWindow::restoreAllSignal, QStringLiteral("RESTORE"),
             QStringLiteral("LOADING ALL SETTINGS INTO THE DEVICE. PLEASE WAIT"));
}

void MainWindow::restoreAllEveryValue()
{
    startJob(&MainWindow::restoreAllEveryValueSignal, QStringLiteral("RESTORE"),
             QStringLiteral("LOADING ALL SETTINGS INTO THE DEVICE. PLEASE WAIT"));
}

// Common path of backup and both restores: check, choose a file, send the request, then start
// tracking. `request` is the signal to emit, and it also decides which file dialog appears.
void MainWindow::startJob(void (MainWindow::*request)(QString *), const QString &title,
                          const QString &waitText)
{
    // Leaves without a message when there is no unit or when another job is still running, before
    // the user is asked for a file.
    if (!dataFromDevice || !unitConnected || jobs->isBusy())
        return;
    // Only the backup signal compares equal and gets the save dialog; the two restore signals get
    // the open dialog.
    const QString path = chooseBackupFile(request == &MainWindow::backupAllSignal);
    if (path.isEmpty())
        return;
    // Calls the signal through the member pointer. The path is allocated for this one emission and
    // belongs to the controller's slot.
    emit(this->*request)(new QString(path));
    jobs->start(title, waitText, JobTracker::Telling::Always);
}

// The backup before a firmware upload is a job of its own under the upgrade's overlay.
void MainWindow::jobProgress(int *done, int *total)
{
    const std::unique_ptr<int> ownedDone(done);
    const std::unique_ptr<int> ownedTotal(total);
    const LoadingOverlay::Purpose purpose =
        overlay->purpose() == LoadingOverlay::Purpose::FirmwareBackup
            ? LoadingOverlay::Purpose::FirmwareBackup
            : LoadingOverlay::Purpose::Job;
    if (done && total)
        overlay->showProgress(purpose, *done, *total);
}

void MainWindow::jobFinished(QString *outcome, bool *succeeded)
{
    const std::unique_ptr<QString> ownedOutcome(outcome);
    const std::unique_ptr<bool> ownedSucceeded(succeeded);
    if (worker->isStopped() || !outcome || !succeeded)
        return;
    // finish() comes before the message because it supplies the title and decides whether to tell
    // at all; end() follows once the box is closed, or at once when there is nothing to tell.
    const JobTracker::Ending ending = jobs->finish(*succeeded);
    if (ending.tell)
        showMessageBox(*succeeded ? QMessageBox::Information : QMessageBox::Warning, ending.title,
                       *outcome);
    jobs->end();
}

void MainWindow::statusReported(StatusReport *report)
{
    const std::unique_ptr<StatusReport> owned(report);
    if (!worker->isStopped() && report)
        tell(*report);
}

void MainWindow::tell(const StatusReport &report)
{
    statusLine->show(report);
}

const StatusReport &MainWindow::statusShown() const
{
    return statusLine->shown();
}

// ---------------------------------------------------------------------------------------------
// Waiting for the user

void MainWindow::showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // Over this window, which gives it the window's look (EditorStyle::standardDialogRules).
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.exec();
}

QString MainWindow::chooseBackupFile(bool forSaving)
{
    return chooseFile(FileKind::Backup, forSaving,
                      forSaving ? FileChoices::suggestion(QStringLiteral("KELTRA")) : QString());
}

QString MainWindow::chooseFile(FileKind kind, bool forSaving, const QString &suggestedName)
{
    QFileDialog dialog(this);
    FileChoices::prepare(dialog, kind, forSaving, suggestedName);
    dialog.setOptions(dialog.options() | fileDialogOptions);
    runDialog(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return QString();
    const QString path = dialog.selectedFiles().value(0);
    FileChoices::remember(kind, path);
    return path;
}

QString MainWindow::chooseFirmwareFile()
{
    return chooseFile(FileKind::Firmware, false, QString());
}

void MainWindow::runDialog(QDialog *dialog)
{
    dialog->exec();
}

void MainWindow::runMenu(QMenu *menu, const QPoint &globalPosition)
{
    menu->exec(globalPosition);
}

// The drop makes its request itself; what the drag returns says nothing more.
void MainWindow::runDrag(QDrag *drag)
{
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// ---------------------------------------------------------------------------------------------
// Dragging by the upper band, the traffic log, shutdown

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event);
}

void MainWindow::toggleLog()
{
    Connection::enableLog = !Connection::enableLog;
    if (traffic)
        traffic->showLogFileState();
}

void MainWindow::showTraffic()
{
    if (!traffic) {
        traffic = std::make_unique<TrafficWindow>(TrafficLog::shared(), [this] {
            return chooseFile(FileKind::Traffic, true,
                              FileChoices::suggestion(QStringLiteral("KELTRA TRAFFIC")));
        });
        connect(traffic.get(), &TrafficWindow::toggleLogRequested, this, &MainWindow::toggleLog);
    }
    traffic->show();
    traffic->raise();
    traffic->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!setupFiles->mayClose()) {
        event->ignore();
        return;
    }
    // A job running now is cancelled, and what it wrote written back, before the worker ends:
    // the window closes with the unit as it was before the job, not half-written.
    worker->controller()->cancelJob();
    worker->stop();
    // The last window open keeps the program running.
    if (traffic)
        traffic->close();
    QMainWindow::closeEvent(event);
}
