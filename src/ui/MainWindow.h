#pragma once

// Complete for the signal that carries it: Qt 6 queues a pointer argument only to a known type.
#include "control/jobs/RecordSet.h"
#include "ui/commands/FileKind.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/DragBand.h"
#include "ui/dialogs/InstallDriversWindow.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>

#include <memory>

class ControllerThread;
class DataFromDevice;
class DeviceInfo;
class GivenFiles;
class JobTracker;
class LibrarianCommands;
class LoadingOverlay;
class PageSwitcher;
class PresetRowMark;
class PresetTables;
class PresetTabs;
class QDrag;
class QMenu;
class RecoveryOffer;
class SettingsPages;
class SnapshotHistory;
class SetupFileCommands;
class StatusLine;
struct StatusReport;
class TrafficWindow;

// The enumerations the change signals carry, declared with the fixed base they have in device/.
enum BankPresetChangeMode : int;
enum ClickProtection : int;
enum ExpressionPedalCharacteristic : int;
enum ExpressionPedalPeriod : int;
enum KeyboardType : int;
enum MidiInCCFunction : int;
enum MidiInPCFunction : int;
enum PresetChangeName : int;
enum SwitchOutSetting : int;
enum WahPadSetting : int;

namespace Ui {
class MainWindow;
}

// The editor's single frameless window: connection state, page buttons, the preset tables, the
// four global settings pages, the device menu, setup files and the librarian. It owns the device
// controller on its worker thread and carries every request and answer between the pages and the
// controller; each of its parts has a class of its own, to which the window's fixed slots forward.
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
    bool isWorkerRunning() const;
    // After MENU, DISCONNECT and until CONNECT.
    bool isDisconnectedByUser() const { return disconnectedByUser; }
    // Whether a job or an upload holds the unit until it ends.
    bool isJobRunning() const;
    // How long the unit's link may stay quiet before the editor asks whether it still answers
    // (0: never), from the next check on; for measuring what that costs.
    void setIdleProbeMs(int milliseconds);
    // How long a round of reading the page in view again takes while the unit is idle (0:
    // never), from the next read on; for tests that count exchanges and for measuring the cost.
    void setLiveRoundMs(int milliseconds);
    // Opens a setup file to edit it in place of the unit (keltra-editor --open FILE).
    void openSetupFile(const QString &path);
    // Takes a file handed to the editor (keltra-editor FILE), whatever its name: a setup file
    // is opened, a bank or MIDI device file imported where the user says.
    void openFile(const QString &path);

    using FileKind = ::FileKind;

signals:
    void aboutToQuit();
    void connected(DataFromDevice *dataFromDevice);
    void searchForDevice();
    void releaseUnit();
    void keepFresh(RecordSet *records);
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

    // The image's path, and whether the unit is backed up before it is sent.
    void updateFirmwareSignal(QString *, bool *);
    // The chosen file's path, for the controller's backupAll and restoreAll.
    void backupAllSignal(QString *);
    void restoreAllSignal(QString *);
    void restoreAllEveryValueSignal(QString *);

public slots:
    void deviceFound(DataFromDevice *dataFromDevice);
    // Tells the controller which records the page in front shows, to be read again while idle.
    void keepPageInViewFresh();
    void unitChangedMeanwhile(QString *message);
    void setDevice(DeviceInfo *deviceInfo);
    // MENU, DISCONNECT: the editor lets go of the unit's port, for another program to use it,
    // and looks for no unit until MENU, CONNECT.
    void disconnectUnit();
    void connectUnit();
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
    // The backup before the upload: kept (the upload starts now), or not (nothing was sent).
    // Both take ownership of their pointers.
    void firmwareBackupKept(QString *snapshotPath);
    void firmwareBackupFailed(QString *why);
    // Backup and restore of the whole unit, with the overlay's bar and CANCEL.
    void backupAll();
    // A restore writes only what differs from the unit, unless told to write every value.
    void restoreAll();
    void restoreAllEveryValue();
    // Both take ownership of their pointers.
    void jobProgress(int *done, int *total);
    void jobFinished(QString *outcome, bool *succeeded);
    // What a request did, for the status line; takes ownership.
    void statusReported(StatusReport *report);
    // MENU, TRAFFIC: the window of the serial exchanges, made at its first opening and kept,
    // still collecting, until the program ends.
    void showTraffic();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Everything that waits for the user goes through these, so that a test can watch a box,
    // a dialog, the menu or a drag without running a modal loop.
    virtual void showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text);
    virtual QString chooseFirmwareFile();
    // A backup file to write (`forSaving`) or to read; empty when cancelled.
    virtual QString chooseBackupFile(bool forSaving);
    // A file of `kind` to read, or to write (`forSaving`), offered under `suggestedName`
    // (without its ending); empty when cancelled. The dialog is run by runDialog.
    virtual QString chooseFile(FileKind kind, bool forSaving, const QString &suggestedName);
    virtual void runDialog(QDialog *dialog);
    virtual void runMenu(QMenu *menu, const QPoint &globalPosition);
    // A drag of a preset or a bank, until it is dropped or given up.
    virtual void runDrag(QDrag *drag);
    // What the status line tells now, for a test to read as the user does.
    const StatusReport &statusShown() const;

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

    // The settings pages connect each combo box to its handler here.
    void loopsSplitChanged(int index) { settingChosen(index); }
    void keyboardTypeChanged(int index) { settingChosen(index); }
    void clickProtectionChanged(int index) { settingChosen(index); }
    void oneTimeModeMidiSendChanged(int index) { settingChosen(index); }
    void recallUserBanksOnlyChanged(int index) { settingChosen(index); }
    void bankPresetChangeModeChanged(int index) { settingChosen(index); }
    void presetChangeNameChanged(int index) { settingChosen(index); }
    void wahPad1Changed(int index) { settingChosen(index); }
    void wahPad2Changed(int index) { settingChosen(index); }
    void channelChanged(int index) { settingChosen(index); }
    void pcFunctionChanged(int index) { settingChosen(index); }
    void ccFunctionChanged(int index) { settingChosen(index); }
    void characteristicChanged(int index) { settingChosen(index); }
    void periodChanged(int index) { settingChosen(index); }
    void toeUpChanged(int index) { settingChosen(index); }
    void toeDownChanged(int index) { settingChosen(index); }
    void midiDeviceNumberChanged(int index) { settingChosen(index); }
    void controllerNumberChanged(int index) { settingChosen(index); }
    void switchOut1Changed(int index) { settingChosen(index); }
    void switchOut2Changed(int index) { settingChosen(index); }
    void switchOut3Changed(int index) { settingChosen(index); }
    void switchOut4Changed(int index) { settingChosen(index); }
    void switchOut5Changed(int index) { settingChosen(index); }
    void switchOut6Changed(int index) { settingChosen(index); }

    void toggleLog();
    // The page `step` places after the one in front, tables of the presets page included, with
    // the keyboard focus on its first field.
    void stepPage(int step);

private:
    // Connects each box to its handler.
    friend class SettingsPages;
    // Wait for the user through the window, and hand models to the pages.
    friend class SetupFileCommands;
    friend class LibrarianCommands;
    friend class RecoveryOffer;
    friend class SnapshotHistory;
    friend class GivenFiles;

    void connectController();
    // The handler that ran tells the settings pages which combo box the choice was made on.
    void settingChosen(int index);
    // Puts `report` on the status line: the window's own outcomes and the controller's alike.
    void tell(const StatusReport &report);
    // Whether the pages have something to ask: a unit or an open setup file.
    bool isConnected() const;
    void setDisconnected();
    // The settings page in view reads its records again, from a unit found again.
    void rereadShownSettingsPage();
    // The pages show and edit `model` from now on (nullptr: nothing).
    void handModelToPages(DataFromDevice *model);
    void startJob(void (MainWindow::*request)(QString *), const QString &title,
                  const QString &waitText);

    Ui::MainWindow *ui;
    // Presses in the upper 200 pixels drag the frameless window.
    DragBand dragBand{200};
    std::unique_ptr<PageSwitcher> pages;
    std::unique_ptr<PresetTabs> presetTabs;
    std::unique_ptr<SettingsPages> settingsPages;
    std::unique_ptr<LoadingOverlay> overlay;
    std::unique_ptr<JobTracker> jobs;
    std::unique_ptr<PresetTables> presetTables;
    // Gone before the tables it marks.
    std::unique_ptr<PresetRowMark> rowMark;
    std::unique_ptr<ControllerThread> worker;
    // A child of its label.
    StatusLine *statusLine = nullptr;
    // Children of the window: its actions are.
    SetupFileCommands *setupFiles = nullptr;
    LibrarianCommands *librarian = nullptr;
    RecoveryOffer *recovery = nullptr;
    SnapshotHistory *history = nullptr;
    GivenFiles *givenFiles = nullptr;
    // The model the pages show: the unit's from the last deviceFound, or a setup file's.
    DataFromDevice *dataFromDevice = nullptr;
    // Between a deviceFound and the loss of the link.
    bool unitConnected = false;
    bool disconnectedByUser = false;
    AboutWindow aboutWindow;
    InstallDriversWindow installDriversWindow;
    // Without a parent, as the two above.
    std::unique_ptr<TrafficWindow> traffic;
    // Set by updateRefused: the next error message ends the upload.
    bool uploadRefused = false;
    // Whether the running upgrade kept a backup of the unit before its upload.
    bool firmwareBackedUp = false;
};
