/*
 * Runs the setup file menu: it asks the user what is needed, sends the request to the controller
 * as a signal and brings the window up to date when the answer arrives. Between request and
 * answer, members hold what the answer will need: the path asked for, the path being saved to and
 * the step to go on with. A failure clears these pending paths and steps. Questions about unsaved
 * changes come before a step that would replace the open file, and longer work on the unit, a bank
 * or a MIDI device is started as a job first.
 */
#include "ui/commands/SetupFileCommands.h"
#include "ui_MainWindow.h"

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "device/UnitLayout.h"
#include "ui/MainWindow.h"
#include "ui/commands/DeviceMenu.h"
#include "ui/commands/FileChoices.h"
#include "ui/commands/JobTracker.h"
#include "ui/commands/RecentFiles.h"
#include "ui/dialogs/ComparisonWindow.h"
#include "ui/dialogs/NumberDialog.h"
#include "ui/dialogs/SaveQuestion.h"
#include "ui/pages/PresetTables.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

#include <memory>
#include <utility>

namespace {

const QString editingText = QStringLiteral("EDITING FILE");
const QString noUnitText = QStringLiteral("NO UNIT IS CONNECTED");
// In characters, for a folder shown beside a recent file's name.
const int longestFolder = 32;

// A setup file that has no name yet holds what a unit holds.
const QString unitName = QStringLiteral("KELTRA");

// How a file's name is shown in a caption of the window, whose texts are all capitals.
QString shownName(const QString &path)
{
    return QFileInfo(path).fileName().toUpper();
}

// A menu entry shows `&` as it is, not as the mark of a shortcut key.
QString entryText(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

SetupFileCommands::SetupFileCommands(MainWindow *window, Ui::MainWindow &ui,
                                     DeviceController *controller, JobTracker &jobs,
                                     const PresetTables &tables)
    : QObject(window)
    , m_window(window)
    , m_ui(ui)
    , m_controller(controller)
    , m_jobs(jobs)
    , m_tables(tables)
{
    // The actions for opening and for a new file are not kept as members, because updateActions
    // never has to grey them.
    QAction *open = addAction("actionOpenSetupFile", QStringLiteral("OPEN SETUP FILE..."),
                              &SetupFileCommands::chooseAndOpen);
    open->setShortcut(QKeySequence::Open);
    QAction *create = addAction("actionNewSetupFile", QStringLiteral("NEW SETUP FILE"),
                                &SetupFileCommands::startNewFile);
    m_fromUnit = addAction("actionSetupFromUnit", QStringLiteral("GET FROM UNIT"),
                           &SetupFileCommands::getFromUnit);
    m_save = addAction("actionSaveSetupFile", QStringLiteral("SAVE SETUP FILE"),
                       &SetupFileCommands::save);
    m_save->setShortcut(QKeySequence::Save);
    m_saveAs = addAction("actionSaveSetupFileAs", QStringLiteral("SAVE SETUP FILE AS..."),
                         &SetupFileCommands::saveAs);
    m_close = addAction("actionCloseSetupFile", QStringLiteral("CLOSE SETUP FILE"),
                        &SetupFileCommands::closeFile);
    m_compare = addAction("actionCompareWithUnit", QStringLiteral("COMPARE WITH UNIT..."),
                          &SetupFileCommands::compare);
    m_send =
        addAction("actionSendToUnit", QStringLiteral("SEND TO UNIT..."), &SetupFileCommands::send);
    // The submenu has no parent widget, so the unique_ptr is what deletes it. Menus hide the
    // tooltips of their entries unless told otherwise, and the recent files show their full path
    // there.
    m_recent = std::make_unique<QMenu>(QStringLiteral("OPEN RECENT"));
    m_recent->setObjectName(QStringLiteral("menu_openRecent"));
    m_recent->setStyleSheet(DeviceMenu::style());
    m_recent->setToolTipsVisible(true);
    // The nullptr stands between the entries for the file and those that set it against the unit,
    // so code that walks this list must expect it.
    m_fileEntries = {open,      m_recent->menuAction(),
                     create,    m_fromUnit,
                     m_save,    m_saveAs,
                     m_close,   nullptr,
                     m_compare, m_send};
    m_pieceEntries = {
        addAction("actionExportBank", QStringLiteral("EXPORT BANK..."),
                  &SetupFileCommands::exportShownBank),
        addAction("actionImportBank", QStringLiteral("IMPORT BANK..."),
                  &SetupFileCommands::importIntoBank),
        addAction("actionExportMidiDevice", QStringLiteral("EXPORT MIDI DEVICE..."),
                  &SetupFileCommands::exportDevice),
        addAction("actionImportMidiDevice", QStringLiteral("IMPORT MIDI DEVICE..."),
                  &SetupFileCommands::importIntoDevice),
    };
    connectController(controller);
    // Comes last, since it uses the actions created above. No file is open yet, so saving and
    // closing start out greyed.
    updateActions();
}

// Defined here, where QMenu is a complete type, as the unique_ptr needs that to delete the menu.
SetupFileCommands::~SetupFileCommands() = default;

QAction *SetupFileCommands::addAction(const char *name, const QString &text,
                                      void (SetupFileCommands::*slot)())
{
    // The window is the parent and deletes the action.
    auto *action = new QAction(text, m_window);
    action->setObjectName(QLatin1String(name));
    // Part of the window, so that its shortcut works wherever the focus is in it.
    m_window->addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Requests leave as signals of this class, and the answers come back to its slots. Values sent by
// pointer are allocated for the one request and not deleted here; those received are owned by the
// slot that gets them.
void SetupFileCommands::connectController(DeviceController *controller)
{
    using DC = DeviceController;
    DeviceController *c = controller;
    connect(this, &SetupFileCommands::openSetupFile, c, &DC::openSetupFile);
    connect(this, &SetupFileCommands::newSetupFile, c, &DC::newSetupFile);
    connect(this, &SetupFileCommands::setupFromUnit, c, &DC::setupFromUnit);
    connect(this, &SetupFileCommands::saveSetupFile, c, &DC::saveSetupFile);
    connect(this, &SetupFileCommands::closeSetupFile, c, &DC::closeSetupFile);
    connect(this, &SetupFileCommands::compareWithUnit, c, &DC::compareWithUnit);
    connect(this, &SetupFileCommands::sendSetupToUnit, c, &DC::sendSetupToUnit);
    connect(this, &SetupFileCommands::exportBank, c, &DC::exportBank);
    connect(this, &SetupFileCommands::importBank, c, &DC::importBank);
    connect(this, &SetupFileCommands::exportMidiDevice, c, &DC::exportMidiDevice);
    connect(this, &SetupFileCommands::importMidiDevice, c, &DC::importMidiDevice);
    connect(this, &SetupFileCommands::getBankAndPresetData, c, &DC::getBankAndPresetData);
    connect(this, &SetupFileCommands::getMidiDevicesData, c, &DC::getMidiDevicesData);
    connect(this, &SetupFileCommands::getSettings, c, &DC::getSettings);
    connect(this, &SetupFileCommands::getMidiIn, c, &DC::getMidiIn);
    connect(this, &SetupFileCommands::getExpressionPedal, c, &DC::getExpressionPedal);
    connect(this, &SetupFileCommands::getSwitchOut, c, &DC::getSwitchOut);

    connect(c, &DC::setupFileOpened, this, &SetupFileCommands::fileOpened);
    connect(c, &DC::setupFileChanged, this, &SetupFileCommands::fileChanged);
    connect(c, &DC::setupFileClosed, this, &SetupFileCommands::fileClosed);
    connect(c, &DC::setupFileProblem, this, &SetupFileCommands::fileProblem);
    connect(c, &DC::comparisonReady, this, &SetupFileCommands::comparisonReady);
}

QList<QAction *> SetupFileCommands::setupFileEntries()
{
    // Filled again at each call, so files used since the last one are in it.
    fillRecentMenu();
    return m_fileEntries;
}

// Two files of one name are told apart by their folders. A file that is gone is greyed: it may
// come back with the stick it is on.
void SetupFileCommands::fillRecentMenu()
{
    // Clearing also deletes the old entries, and with them the connections to their paths.
    m_recent->clear();
    const QStringList files = RecentFiles::list();
    // The names are gathered before any entry is made, so that the first of two equal names gets
    // its folder too, not just the second.
    QStringList names;
    for (const QString &file : files)
        names << QFileInfo(file).fileName();
    for (const QString &file : files) {
        const QFileInfo info(file);
        QString text = info.fileName();
        if (names.count(text) > 1) {
            QString folder = QDir::toNativeSeparators(info.absolutePath());
            // The separator is part of the comparison so that /home/me2 is not taken for a folder
            // under /home/me. The home folder itself is shown as a plain ~.
            const QString home = QDir::toNativeSeparators(QDir::homePath());
            if (folder.startsWith(home + QDir::separator()) || folder == home)
                folder.replace(0, home.size(), QStringLiteral("~"));
            // The folder's own name tells most; a deep path would stretch the menu.
            if (folder.size() > longestFolder)
                folder = QChar(0x2026) + folder.right(longestFolder - 1);
            // The folder is at most 32 characters long by now: one of 40 was cut to an ellipsis
            // and its last 31.
            text += QStringLiteral("  (%1)").arg(folder);
        }
        QAction *entry = m_recent->addAction(entryText(text));
        entry->setToolTip(QDir::toNativeSeparators(file));
        entry->setEnabled(info.isFile());
        // The path is captured by value, because the list it comes from is gone when the entry is
        // clicked.
        connect(entry, &QAction::triggered, this, [this, file] { open(file); });
    }
    m_recent->menuAction()->setEnabled(!files.isEmpty());
}

void SetupFileCommands::used(const QString &path)
{
    // A new file, or one taken from the unit, has no path yet. It enters the recent files when its
    // first save is answered.
    if (path.isEmpty())
        return;
    RecentFiles::add(path);
    FileChoices::remember(FileKind::SetupFile, path);
}

QString SetupFileCommands::editedName() const
{
    // Only the last suffix is cut off: "live.set.json" gives "live.set".
    return m_open && !m_path.isEmpty() ? QFileInfo(m_path).completeBaseName() : unitName;
}

QList<QAction *> SetupFileCommands::pieceEntries() const
{
    return m_pieceEntries;
}

void SetupFileCommands::setUnitConnected(bool connected)
{
    m_unitConnected = connected;
    updateActions();
}

void SetupFileCommands::updateActions()
{
    // These talk to the unit, so they depend on the connection alone. Comparing and sending work
    // without an open file, as startComparison then asks for one.
    m_fromUnit->setEnabled(m_unitConnected);
    m_compare->setEnabled(m_unitConnected);
    m_send->setEnabled(m_unitConnected);
    for (QAction *action : {m_save, m_saveAs, m_close})
        action->setEnabled(m_open);
    // A bank or device goes to and from whatever the pages edit.
    for (QAction *action : qAsConst(m_pieceEntries))
        action->setEnabled(m_open || m_unitConnected);
}

void SetupFileCommands::showStatus()
{
    m_ui.label_deviceStatus->setText(editingText);
    // The star marks changes that are not saved yet.
    m_ui.label_deviceFirmware->setText(m_name.toUpper() + (m_unsaved ? QStringLiteral(" *") : ""));
}

// A file is served from memory and a unit's pages are a few exchanges each, so everything a page
// or table may show is asked for; what is already in front refreshes at once.
void SetupFileCommands::refreshPages()
{
    // Several tables may show the same bank; the set makes that one request instead of one for
    // each table.
    QSet<int> banks;
    for (QTableWidget *table : m_tables.bankTables())
        banks.insert(PresetTables::shownBank(table));
    for (int bank : qAsConst(banks))
        emit getBankAndPresetData(new int(bank));
    emit getMidiDevicesData();
    emit getSettings();
    emit getMidiIn();
    emit getExpressionPedal();
    emit getSwitchOut();
}

// ---------------------------------------------------------------------------------------------
// Opening, making, saving and closing

SaveQuestion::Choice SetupFileCommands::askAboutChanges()
{
    SaveQuestion question(m_name.toUpper());
    m_window->runDialog(&question);
    return question.choice();
}

// Runs `then` at once if there is nothing to lose or the user discards the changes, after the save
// is answered if they choose to save, and not at all if they cancel. Since it can run long after
// the caller has returned, `then` must capture its values by copy.
void SetupFileCommands::afterKeepingChanges(const std::function<void()> &then)
{
    if (!m_open || !m_unsaved) {
        then();
        return;
    }
    switch (askAboutChanges()) {
    case SaveQuestion::Save:
        saveThen(then);
        return;
    case SaveQuestion::Discard:
        then();
        return;
    case SaveQuestion::Cancel:
        return;
    }
}

void SetupFileCommands::saveThen(const std::function<void()> &then)
{
    QString path = m_path;
    if (path.isEmpty()) {
        path =
            m_window->chooseFile(FileKind::SetupFile, true, FileChoices::suggestion(editedName()));
        // Giving no file name also drops `then`, so an open or close waiting for this save does
        // not go ahead with the changes unsaved.
        if (path.isEmpty())
            return;
    }
    // Both are set before the request goes out, so that they are in place whenever the answer
    // comes. m_path keeps the old path until fileChanged confirms the save; a failed save
    // therefore leaves it as it was. `then` may be empty, which fileChanged tests for.
    m_savingTo = path;
    m_afterSave = then;
    emit saveSetupFile(new QString(path));
}

void SetupFileCommands::open(const QString &path)
{
    if (path.isEmpty() || m_jobs.isBusy())
        return;
    afterKeepingChanges([this, path] {
        // Set here and not before the question, so that a cancelled open leaves no path behind for
        // a later fileOpened to pick up.
        m_requestedPath = path;
        // The worker may be busy searching; the search makes way at its next probe.
        m_controller->prepareForSetupFile();
        emit openSetupFile(new QString(path));
    });
}

void SetupFileCommands::chooseAndOpen()
{
    // An empty path, when no file was chosen, is turned away by open.
    open(m_window->chooseFile(FileKind::SetupFile, false, QString()));
}

void SetupFileCommands::startNewFile()
{
    if (m_jobs.isBusy())
        return;
    afterKeepingChanges([this] {
        // An empty path makes fileOpened leave m_path empty, so the first save asks for a file
        // name.
        m_requestedPath = QString();
        m_controller->prepareForSetupFile();
        emit newSetupFile();
    });
}

void SetupFileCommands::getFromUnit()
{
    if (!needsUnit(QStringLiteral("GET FROM UNIT")) || m_jobs.isBusy())
        return;
    // The job starts inside the step, after the question about unsaved changes and a possible
    // save. Cancelling that question therefore leaves no job running.
    afterKeepingChanges([this] {
        if (!m_jobs.start(QStringLiteral("GET FROM UNIT"),
                          QStringLiteral("READING ALL SETTINGS OF THE DEVICE. PLEASE WAIT"),
                          JobTracker::Telling::OnlyTrouble))
            return;
        m_requestedPath = QString();
        m_controller->prepareForSetupFile();
        emit setupFromUnit();
    });
}

void SetupFileCommands::save()
{
    if (m_open)
        saveThen(nullptr);
}

void SetupFileCommands::saveAs()
{
    if (!m_open)
        return;
    const QString path =
        m_window->chooseFile(FileKind::SetupFile, true, FileChoices::suggestion(editedName()));
    if (path.isEmpty())
        return;
    m_savingTo = path;
    // Clears a step that may still be waiting from an earlier save, so that this save does not set
    // it off.
    m_afterSave = nullptr;
    emit saveSetupFile(new QString(path));
}

void SetupFileCommands::closeFile()
{
    // The members are not touched here; fileClosed resets them once the controller has closed the
    // file.
    if (m_open && !m_jobs.isBusy())
        afterKeepingChanges([this] { emit closeSetupFile(); });
}

// Tells whether the window may close now. Choosing to save answers false, because the save is
// still under way; when it is answered, the stored step closes the window again, and by then
// m_unsaved is false, so this function returns true without a question.
bool SetupFileCommands::mayClose()
{
    if (!m_open || !m_unsaved)
        return true;
    switch (askAboutChanges()) {
    case SaveQuestion::Discard:
        return true;
    case SaveQuestion::Save:
        // Once saved, nothing is left to ask.
        saveThen([this] { m_window->close(); });
        return false;
    case SaveQuestion::Cancel:
        break;
    }
    return false;
}

void SetupFileCommands::fileOpened(DataFromDevice *model, QString *name)
{
    const std::unique_ptr<QString> owned(name);
    m_open = true;
    m_unsaved = false;
    m_name = name ? *name : QString();
    // The path comes from the request, as the signal carries just a name. It is then reset, so
    // that a file opened without a request of its own does not inherit it.
    m_path = m_requestedPath.value_or(QString());
    m_requestedPath.reset();
    used(m_path);
    showStatus();
    // The pages get the new model before their data is asked for, so that the answers are not met
    // by pages still on the previous model.
    m_window->handModelToPages(model);
    refreshPages();
    updateActions();
    // Taken out before it is called, so it runs once and may itself set a new step to wait for
    // another open.
    if (const std::function<void()> then = std::exchange(m_afterOpen, nullptr))
        then();
}

void SetupFileCommands::fileChanged(QString *name, bool *unsaved)
{
    const std::unique_ptr<QString> ownedName(name);
    const std::unique_ptr<bool> ownedUnsaved(unsaved);
    // Both values are owned by now, so this return frees them. News that arrives after the file
    // was closed is ignored.
    if (!m_open || !name || !unsaved)
        return;
    m_name = *name;
    m_unsaved = *unsaved;
    showStatus();
    // A save is answered by the file unchanged since; the changes before it were announced first.
    if (m_unsaved || !m_savingTo)
        return;
    // Saving a file opened as A under the name B sets m_savingTo to B. News of unsaved changes
    // leaves m_path at A; the next news without unsaved changes makes it B. Emptying m_savingTo in
    // the same step keeps later news from counting as another save.
    m_path = *std::exchange(m_savingTo, std::nullopt);
    used(m_path);
    if (const std::function<void()> then = std::exchange(m_afterSave, nullptr))
        then();
}

void SetupFileCommands::fileClosed(DataFromDevice *unitModel)
{
    m_open = false;
    m_unsaved = false;
    m_path.clear();
    // With a unit's model the window goes back to showing that unit and asks for its data. Without
    // one the pages are left with no model, so nothing is requested.
    if (unitModel) {
        m_window->deviceFound(unitModel);
        refreshPages();
    } else {
        m_window->setDisconnected();
        m_window->handModelToPages(nullptr);
    }
    updateActions();
}

void SetupFileCommands::fileProblem(QString *message)
{
    const std::unique_ptr<QString> owned(message);
    // Everything waiting for the failed request is dropped. If a save before opening another file
    // fails, for example, running m_afterSave would replace the open file and lose its changes.
    m_requestedPath.reset();
    m_savingTo.reset();
    m_afterSave = nullptr;
    m_afterOpen = nullptr;
    // An export that could not write its file still ends as a read that worked.
    if (!m_jobs.running().isEmpty())
        m_jobs.toldTrouble();
    if (message)
        m_window->showMessageBox(QMessageBox::Warning, QStringLiteral("SETUP FILE"), *message);
}

// ---------------------------------------------------------------------------------------------
// Comparing with the unit and sending to it

bool SetupFileCommands::needsUnit(const QString &title)
{
    // Tells the user why nothing happens when no unit is connected; callers just return on false.
    if (m_unitConnected)
        return true;
    m_window->showMessageBox(QMessageBox::Warning, title, noUnitText);
    return false;
}

void SetupFileCommands::compare()
{
    startComparison(AfterComparison::Show);
}

void SetupFileCommands::send()
{
    startComparison(AfterComparison::OfferSend);
}

// Without an open file the user chooses one, which is opened first.
void SetupFileCommands::startComparison(AfterComparison after)
{
    const QString title = after == AfterComparison::Show ? QStringLiteral("COMPARE WITH UNIT")
                                                         : QStringLiteral("SEND TO UNIT");
    if (!needsUnit(title) || m_jobs.isBusy())
        return;
    // Captures by value, as it may run from fileOpened after this function has returned. The job
    // starts inside it and not before, because open does nothing while a job is busy.
    const auto run = [this, after, title] {
        if (!m_jobs.start(title, QStringLiteral("COMPARING THE UNIT WITH THE FILE. PLEASE WAIT"),
                          JobTracker::Telling::OnlyTrouble))
            return;
        // Set once the job has started, so a refused start does not change what a later comparison
        // leads to.
        m_afterComparison = after;
        emit compareWithUnit();
    };
    if (m_open) {
        run();
        return;
    }
    const QString path = m_window->chooseFile(FileKind::SetupFile, false, QString());
    if (path.isEmpty())
        return;
    // The chain for sending without an open file is: open, fileOpened, this step, compareWithUnit,
    // comparisonReady, the user's consent and then sendSetupToUnit. The step must be stored before
    // open is called, as fileOpened looks for it. If opening fails, fileProblem drops it.
    m_afterOpen = run;
    open(path);
}

void SetupFileCommands::comparisonReady(QStringList *differences)
{
    const std::unique_ptr<QStringList> owned(differences);
    // Read before the job is ended, while the tracker still names it; it becomes the title of the
    // message below.
    const QString title = m_jobs.running();
    // The comparison is over, so its job ends before a window opens and before the sending starts
    // as a job of its own.
    m_jobs.end();
    const QStringList lines = differences ? *differences : QStringList();
    const bool offerSend = m_afterComparison == AfterComparison::OfferSend;
    // Back to plain showing, so that the wish to send holds for one comparison only.
    m_afterComparison = AfterComparison::Show;
    // When the user only compares, an empty list still opens the window; when sending, it ends
    // here, since there is nothing to confirm.
    if (offerSend && lines.isEmpty()) {
        m_window->showMessageBox(QMessageBox::Information, title,
                                 QStringLiteral("UNIT MATCHES FILE. NOTHING TO SEND."));
        return;
    }
    ComparisonWindow window(lines, offerSend ? ComparisonWindow::Purpose::Send
                                             : ComparisonWindow::Purpose::Compare);
    m_window->runDialog(&window);
    if (!offerSend || !window.sendChosen())
        return;
    if (m_jobs.start(QStringLiteral("SEND TO UNIT"),
                     QStringLiteral("LOADING THE FILE INTO THE DEVICE. PLEASE WAIT"),
                     JobTracker::Telling::Always))
        emit sendSetupToUnit();
}

// ---------------------------------------------------------------------------------------------
// One bank or MIDI device to and from a file of its own

std::optional<int> SetupFileCommands::askNumber(const QString &caption, int first, int last,
                                                int initial)
{
    NumberDialog dialog(caption, first, last, initial);
    m_window->runDialog(&dialog);
    // Holds nothing if no number was given, which the callers treat as giving up.
    return dialog.number();
}

void SetupFileCommands::exportShownBank()
{
    // Read once, before the file dialog, so that the name suggested, the job's text and the
    // request all mean the same bank.
    const int bank = m_tables.shownBank();
    if (m_jobs.isBusy())
        return;
    const DataFromDevice *model = m_window->dataFromDevice;
    // The name is just a suggestion for the file. Without a model, without the bank's record or
    // with an unnamed bank it becomes, for bank 7, "BANK 7".
    const std::optional<BankData> record = model ? model->bankCopy(bank) : std::nullopt;
    const QString name = record && !record->name.empty() ? QString::fromStdString(record->name)
                                                         : QStringLiteral("BANK %1").arg(bank);
    const QString path = m_window->chooseFile(FileKind::Bank, true, FileChoices::suggestion(name));
    // The order matters: the job starts only once a path is chosen, so giving up in the dialog
    // leaves no job behind.
    if (path.isEmpty() || !m_jobs.start(QStringLiteral("EXPORT BANK"),
                                        QStringLiteral("SAVING BANK %1. PLEASE WAIT").arg(bank),
                                        JobTracker::Telling::Always))
        return;
    emit exportBank(new int(bank), new QString(path));
}

void SetupFileCommands::importIntoBank()
{
    if (m_jobs.isBusy())
        return;
    const QString path = m_window->chooseFile(FileKind::Bank, false, QString());
    if (!path.isEmpty())
        importBankFile(path);
}

void SetupFileCommands::importBankFile(const QString &path)
{
    // Asked again, as the file dialog of importIntoBank was open since its own check.
    if (m_jobs.isBusy())
        return;
    // Banks count from 0, so the last one is one less than their number; MIDI devices count from
    // 1. The shown bank is the number offered first.
    const std::optional<int> bank =
        askNumber(QStringLiteral("IMPORT BANK FILE %1 INTO WHICH BANK?").arg(shownName(path)), 0,
                  UnitLayout::banks - 1, m_tables.shownBank());
    // The number is read for the job's text only if there is one, since the test before it ends
    // the condition otherwise.
    if (!bank || !m_jobs.start(QStringLiteral("IMPORT BANK"),
                               QStringLiteral("LOADING BANK %1. PLEASE WAIT").arg(*bank),
                               JobTracker::Telling::Always))
        return;
    emit importBank(new QString(path), new int(*bank));
}

// The device whose row on MIDI DEVICES has the focus, or the one the user names.
void SetupFileCommands::exportDevice()
{
    if (m_jobs.isBusy())
        return;
    // The focus is looked up before any dialog opens, because a dialog would take it away from the
    // row.
    std::optional<int> device = m_tables.midiDeviceOf(m_window->focusWidget());
    if (!device)
        device = askNumber(QStringLiteral("EXPORT MIDI DEVICE"), 1, UnitLayout::midiDevices, 1);
    if (!device)
        return;
    const DataFromDevice *model = m_window->dataFromDevice;
    // As for a bank, the record supplies nothing but a file name to suggest, and the device's
    // number takes its place if there is no name.
    const std::optional<MidiDevice> record = model ? model->midiDeviceCopy(*device) : std::nullopt;
    const QString name = record && !record->name.empty()
                             ? QString::fromStdString(record->name)
                             : QStringLiteral("MIDI DEVICE %1").arg(*device);
    const QString path =
        m_window->chooseFile(FileKind::MidiDevice, true, FileChoices::suggestion(name));
    if (path.isEmpty() ||
        !m_jobs.start(QStringLiteral("EXPORT MIDI DEVICE"),
                      QStringLiteral("SAVING MIDI DEVICE %1. PLEASE WAIT").arg(*device),
                      JobTracker::Telling::Always))
        return;
    emit exportMidiDevice(new int(*device), new QString(path));
}

void SetupFileCommands::importIntoDevice()
{
    if (m_jobs.isBusy())
        return;
    const QString path = m_window->chooseFile(FileKind::MidiDevice, false, QString());
    if (!path.isEmpty())
        importMidiDeviceFile(path);
}

void SetupFileCommands::importMidiDeviceFile(const QString &path)
{
    if (m_jobs.isBusy())
        return;
    // Unlike the export, this asks even when a device's row has the focus, because the import
    // replaces what the device holds. The focused device is just the number offered first, or 1 if
    // there is none.
    const std::optional<int> device = askNumber(
        QStringLiteral("IMPORT MIDI DEVICE FILE %1 INTO WHICH MIDI DEVICE?").arg(shownName(path)),
        1, UnitLayout::midiDevices, m_tables.midiDeviceOf(m_window->focusWidget()).value_or(1));
    if (!device || !m_jobs.start(QStringLiteral("IMPORT MIDI DEVICE"),
                                 QStringLiteral("LOADING MIDI DEVICE %1. PLEASE WAIT").arg(*device),
                                 JobTracker::Telling::Always))
        return;
    emit importMidiDevice(new QString(path), new int(*device));
}
