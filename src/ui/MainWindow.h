#pragma once

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/InstallDriversWindow.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QVector>

class QComboBox;
class QMenu;
class TabFootswitchFunction;
class TabLoops;
class TabSwitch;
class TabWahPads;
class TabMidi;
class TabMidiDevices;

namespace Ui {
class MainWindow;
}

// The editor's single frameless window: connection state, page buttons, the preset tables and the
// four global settings pages. It owns the worker thread and the device controller and carries every
// request and answer between the pages and the controller.
//
// Ownership: every pointer this window emits was allocated for that one emission and belongs to
// its receiver. Every QString* that reaches gotError is deleted there.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `portNames` are probed before the ports the system lists, in the given order.
    explicit MainWindow(QWidget *parent = nullptr, const QStringList &portNames = {});
    ~MainWindow() override;

    // Builds the device menu; the caller owns it.
    QMenu *createDeviceMenu();
    bool isWorkerRunning() const { return workerThread.isRunning(); }

signals:
    void aboutToQuit();
    void connected(DataFromDevice *dataFromDevice);
    void searchForDevice();
    void getMidiDevicesData();
    void getSettings();
    void getMidiIn();
    void getExpressionPedal();
    void getSwitchOut();

    void changeLoopsSplit(bool *);
    void changeKeyboardType(KeyboardType *);
    void changeClickProtection(ClickProtection *);
    void changeOneTimeMidiModeSend(bool *);
    void changeRecallUserBanksOnly(bool *);
    void changeBankPresetChangeMode(BankPresetChangeMode *);
    void changePresetChangeName(PresetChangeName *);
    void changeWahPad1(WahPadSetting *);
    void changeWahPad2(WahPadSetting *);
    void changeChannel(int *);
    void changePCFunction(MidiInPCFunction *);
    void changeCCFunction(MidiInCCFunction *);
    void changeCharacteristic(ExpressionPedalCharacteristic *);
    void changePeriod(ExpressionPedalPeriod *);
    void changeToeUp(int *);
    void changeToeDown(int *);
    void changeMidiDeviceNumber(int *);
    void changeControllerNumber(int *);
    void changeSwitchOut(SwitchOutSetting *, int *);

    void updateFirmwareSignal(QString *);
    // The chosen file's path, for the controller's backupAll and restoreAll.
    void backupAllSignal(QString *);
    void restoreAllSignal(QString *);
    // Internal: queued to the worker behind everything already waiting there; the worker's
    // thread then quits.
    void workerStopRequested();

public slots:
    void deviceFound(DataFromDevice *dataFromDevice);
    void setDevice(DeviceInfo *deviceInfo);
    void gotError(QString *message);
    void tabButtonClicked();
    void gotSettings();
    void gotMidiDevicesData();
    void gotMidiIn();
    void gotExpressionPedal();
    void gotSwitchOut();
    void updateFirmware();
    void updateComplete();
    void updateFailed();
    // The controller refused the chosen firmware file; its error message comes next.
    void updateRefused();
    // Takes ownership of both pointers.
    void updateProgress(int *sent, int *total);
    // Backup and restore of the whole unit, with the overlay's bar and CANCEL.
    void backupAll();
    void restoreAll();
    // Both take ownership of their pointers.
    void jobProgress(int *done, int *total);
    void jobFinished(QString *outcome, bool *succeeded);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Everything that waits for the user goes through these, so that a test can watch a box,
    // a dialog or the menu without running a modal loop.
    virtual void showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text);
    virtual QString chooseFirmwareFile();
    // A backup file to write (`forSaving`) or to read; empty when cancelled.
    virtual QString chooseBackupFile(bool forSaving);
    virtual void runDialog(QDialog *dialog);
    virtual void runMenu(QMenu *menu, const QPoint &globalPosition);

private slots:
    void on_pushButton_settingsTab_clicked();
    void on_pushButton_presetsTab_clicked();
    void on_pushButton_previewTab_clicked();
    void on_pushButton_footswitchFunctionTab_clicked();
    void on_pushButton_loopsTab_clicked();
    void on_pushButton_switchTab_clicked();
    void on_pushButton_midiTab_clicked();
    void on_pushButton_connection_clicked();
    void on_pushButton_minimizeWindow_clicked();
    void on_pushButton_closeWindow_clicked();
    void on_pushButton_midiDevicesTab_clicked();
    void on_pushButton_midiMidiIn_clicked();
    void on_pushButton_midiExpressionPedal_clicked();
    void on_pushButton_midiSwitchOut_clicked();
    void on_pushButton_wahPads_clicked();
    void on_pushButton_logo_clicked();
    void on_pushButton_menu_clicked();

    void loopsSplitChanged(int index);
    void keyboardTypeChanged(int index);
    void clickProtectionChanged(int index);
    void oneTimeModeMidiSendChanged(int index);
    void recallUserBanksOnlyChanged(int index);
    void bankPresetChangeModeChanged(int index);
    void presetChangeNameChanged(int index);
    void wahPad1Changed(int index);
    void wahPad2Changed(int index);
    void channelChanged(int index);
    void pcFunctionChanged(int index);
    void ccFunctionChanged(int index);
    void characteristicChanged(int index);
    void periodChanged(int index);
    void toeUpChanged(int index);
    void toeDownChanged(int index);
    void midiDeviceNumberChanged(int index);
    void controllerNumberChanged(int index);
    void switchOut1Changed(int index);
    void switchOut2Changed(int index);
    void switchOut3Changed(int index);
    void switchOut4Changed(int index);
    void switchOut5Changed(int index);
    void switchOut6Changed(int index);

    void toggleLog();

private:
    void drawVerticalCaptions();
    void setUpSettingsPages();
    void connectController();
    void createTabs();
    void connectTabs();
    void deleteTabs();

    bool isConnected() const;
    void showPage(QWidget *page);
    void showTable(QPushButton *tabButton, QWidget *table);
    void setDisconnected();
    void rebuildControllerNames(int midiDeviceIndex);
    void emitSwitchOut(int index, int output);
    void showFirmwareOverlay();
    void hideFirmwareOverlay();
    bool startJob(bool backup);
    void showJobOverlay(const QString &text);
    void stopWorker();

    QThread workerThread;
    Ui::MainWindow *ui;
    int mouseClickX = 0;
    int mouseClickY = 201;
    QString selectedTabStyle;
    QString unselectedTabStyle;
    TabFootswitchFunction *tabFootswitchFunction = nullptr;
    TabLoops *tabLoops = nullptr;
    TabSwitch *tabSwitch = nullptr;
    TabWahPads *tabWahPads = nullptr;
    TabMidi *tabMidi = nullptr;
    TabMidiDevices *tabMidiDevices = nullptr;
    DeviceController *deviceController = nullptr;
    DataFromDevice *dataFromDevice = nullptr;
    QVector<QPushButton *> tabButtons;
    AboutWindow aboutWindow;
    InstallDriversWindow installDriversWindow;

    QVector<QPushButton *> tableTabButtons;
    QVector<QWidget *> tables;
    bool firmwareUploading = false;
    // Set by updateRefused: the next error message ends the upload.
    bool uploadRefused = false;
    bool jobRunning = false;
    QPushButton *jobCancelButton = nullptr;
    // Set once the worker has stopped; answers still queued for the window are then only released.
    bool workerStopped = false;
};
