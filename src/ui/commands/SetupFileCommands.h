#pragma once

#include "ui/dialogs/SaveQuestion.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DataFromDevice;
class DeviceController;
class JobTracker;
class MainWindow;
class PresetTables;
class QAction;
class QMenu;

namespace Ui {
class MainWindow;
}

// The window's side of setup files and of the bank and MIDI device files: the MENU entries and
// Ctrl+S, the status line while a file is edited ("EDITING FILE", the file's name with " *" while
// changes are unsaved), the question before unsaved changes are lost, the comparison with the
// unit and the send, and the export and import of one bank or MIDI device. While a file is open
// the pages get the file's model exactly as they get a unit's, and never learn the difference.
//
// The entries are QActions that are children of the window (actionOpenSetupFile,
// actionNewSetupFile, actionSetupFromUnit, actionSaveSetupFile, actionSaveSetupFileAs,
// actionCloseSetupFile, actionCompareWithUnit, actionSendToUnit, actionExportBank,
// actionImportBank, actionExportMidiDevice, actionImportMidiDevice), and the OPEN RECENT submenu
// of the setup files opened or saved last (RecentFiles), made anew for every opening of the menu.
class SetupFileCommands : public QObject
{
    Q_OBJECT

public:
    // Connects itself to `controller`; the window, its form, the tables and the job tracker
    // outlive it.
    SetupFileCommands(MainWindow *window, Ui::MainWindow &ui, DeviceController *controller,
                      JobTracker &jobs, const PresetTables &tables);
    ~SetupFileCommands() override;

    bool isOpen() const { return m_open; }
    // What the pages edit, for the names of files made from it: the open file's name without
    // its ending, or the unit's (which a file without a name yet holds too).
    QString editedName() const;
    // The unit came or went (the window learns it first); the entries that need one follow.
    void setUnitConnected(bool connected);

    // The SETUP FILE submenu's entries, OPEN RECENT with the files as they are now, and those
    // of the bank and MIDI device files; nullptr stands for a separator.
    QList<QAction *> setupFileEntries();
    QList<QAction *> pieceEntries() const;

    // Opens the file at `path`, after asking about unsaved changes of the file open now.
    void open(const QString &path);
    // Asks into which bank (or MIDI device) the piece file at `path` goes, then imports it into
    // what the pages edit, as one job.
    void importBankFile(const QString &path);
    void importMidiDeviceFile(const QString &path);
    // Whether the window may close now. With unsaved changes it asks; SAVE closes the window
    // once the file is saved.
    bool mayClose();

signals:
    void openSetupFile(QString *filePath);
    void newSetupFile();
    void setupFromUnit();
    void saveSetupFile(QString *filePath);
    void closeSetupFile();
    void compareWithUnit();
    void sendSetupToUnit();
    void exportBank(int *bankNumber, QString *filePath);
    void importBank(QString *filePath, int *bankNumber);
    void exportMidiDevice(int *midiDeviceNumber, QString *filePath);
    void importMidiDevice(QString *filePath, int *midiDeviceNumber);
    // What the pages show again once they show another model.
    void getBankAndPresetData(int *bankNumber);
    void getMidiDevicesData();
    void getSettings();
    void getMidiIn();
    void getExpressionPedal();
    void getSwitchOut();

private slots:
    void chooseAndOpen();
    void startNewFile();
    void getFromUnit();
    void save();
    void saveAs();
    void closeFile();
    void compare();
    void send();
    void exportShownBank();
    void importIntoBank();
    void exportDevice();
    void importIntoDevice();

    // The controller's answers; each takes ownership of its pointers.
    void fileOpened(DataFromDevice *model, QString *name);
    void fileChanged(QString *name, bool *unsaved);
    void fileClosed(DataFromDevice *unitModel);
    void fileProblem(QString *message);
    void comparisonReady(QStringList *differences);

private:
    enum class AfterComparison
    {
        Show,
        OfferSend,
    };

    QAction *addAction(const char *name, const QString &text, void (SetupFileCommands::*slot)());
    void connectController(DeviceController *controller);
    void updateActions();
    void showStatus();
    // Every table and page asks again for what it shows, now from another model.
    void refreshPages();
    // Runs `then` once the open file's changes are saved or given up, as the user decides;
    // not at all when the user cancels.
    SaveQuestion::Choice askAboutChanges();
    void afterKeepingChanges(const std::function<void()> &then);
    void saveThen(const std::function<void()> &then);
    void startComparison(AfterComparison after);
    bool needsUnit(const QString &title);
    void fillRecentMenu();
    // A setup file was opened from `path` or saved there.
    void used(const QString &path);
    std::optional<int> askNumber(const QString &caption, int first, int last, int initial);

    MainWindow *m_window;
    Ui::MainWindow &m_ui;
    DeviceController *m_controller;
    JobTracker &m_jobs;
    const PresetTables &m_tables;

    QList<QAction *> m_fileEntries;
    QList<QAction *> m_pieceEntries;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_close = nullptr;
    QAction *m_fromUnit = nullptr;
    QAction *m_compare = nullptr;
    QAction *m_send = nullptr;
    std::unique_ptr<QMenu> m_recent;

    bool m_open = false;
    bool m_unsaved = false;
    bool m_unitConnected = false;
    QString m_name;
    // Where the open file is saved by SAVE; empty for a file that has none yet.
    QString m_path;
    // The path a request in flight gives the file once it succeeds.
    std::optional<QString> m_requestedPath;
    std::optional<QString> m_savingTo;
    std::function<void()> m_afterSave;
    std::function<void()> m_afterOpen;
    AfterComparison m_afterComparison = AfterComparison::Show;
};
