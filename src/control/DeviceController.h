#pragma once

#include "control/LiveReads.h"
#include "control/RecordEditor.h"
#include "control/StatusReport.h"
#include "control/files/SetupFileUnit.h"
#include "control/history/EditHistory.h"
#include "control/jobs/PendingJob.h"
#include "control/jobs/UnitJob.h"
#include "control/jobs/WriteJob.h"
#include "control/search/PortSearch.h"
#include "device/ControlChangeData.h"
#include "device/PresetExpressionPedal.h"

#include <QMetaMethod>
#include <QObject>
#include <QSerialPortInfo>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The values of the page changes travel as pointers to their enumerations; the
// enumerations' fixed base lets them be declared here without their lists.
enum BankPresetChangeMode : int;
enum ClickProtection : int;
enum ExpressionPedalCharacteristic : int;
enum ExpressionPedalPeriod : int;
enum FootswitchType : int;
enum KeyboardType : int;
enum LoopType : int;
enum MidiDeviceTapTempo : int;
enum MidiInCCFunction : int;
enum MidiInPCFunction : int;
enum PresetChangeName : int;
enum SwitchOutSetting : int;
enum SwitchType : int;
enum TapTempoNote : int;
enum WahPadAction : int;
enum WahPadSetting : int;

class Connection;
class DataFromDevice;
class DeviceEventSource;
class DeviceMonitor;
class JobJournal;
class LibrarianJob;
struct MidiDevice;
class KELTRA;
class PresetSetting;
class UnitAccess;

// The only object that talks to the unit. It lives on a worker thread of its
// own and is driven by queued signals: requests come in through the slots,
// one at a time in arrival order, results and failures go out as signals.
// While a setup file is open the same requests are served from the file;
// the pages cannot tell. Its requests and signals below are grouped under
// the files that carry them:
// - search and connection, and the reads of the pages (DeviceController.cpp;
//   the search itself is PortSearch, the live reads DeviceControllerLive.cpp);
// - the whole-unit jobs, firmware, backup and restore, and how every job ends
//   (DeviceControllerJobs.cpp; the jobs themselves are in control/jobs);
// - setup files and their pieces (DeviceControllerSetupFiles.cpp);
// - the librarian with the edit history (DeviceControllerLibrarian.cpp,
//   LibrarianJob, EditHistory);
// - the page changes, one command each (DeviceControllerChanges.cpp, through
//   RecordEditor).
//
// From `found` until the unit is lost or let go (releaseUnit), the unit's port
// stays open and locked, so that no other program can use it meanwhile, and a
// link that stayed quiet for a second is probed, so that a unit that stopped
// answering is noticed while nothing else is sent.
//
// Ownership of pointer arguments: every pointer a request slot receives is
// deleted by that slot (the values inside a QVector argument and the vector
// itself included), except the bank number that returns in
// `gotBankAndPresetData` and the preset number that returns in
// `gotPresetName` and `gotFootswitchFunction`: once emitted, that pointer
// belongs to the receiver. Every other pointer the controller emits (messages,
// names, types, progress counts) is new for that emission and belongs to the
// receiving slot. A signal that nothing is connected to allocates nothing.
//
// Models: the unit's models handed out by `found` stay alive until the
// controller is destroyed, which must happen only after its thread has
// finished. A setup file's model handed out by `setupFileOpened` lives until
// the file is closed or another is opened: it is then deleted on the
// application's main thread, right after the `setupFileClosed` or
// `setupFileOpened` that hands out its successor has reached its receivers
// there. Whoever reads a model must run on that thread and take the
// successor in that slot, letting go of the file's model.
class DeviceController : public QObject
{
    Q_OBJECT

public:
    explicit DeviceController(QObject *parent = nullptr);
    ~DeviceController() override;

    // A port the operating system does not list (a pseudo-terminal, a port
    // named on the command line): probed before the listed ports on every
    // pass of the search. May be called from any thread.
    void addPortName(QString portName);
    // Stops a running job (backup, restore, send, paste, move ...) before its
    // next exchange; a write job then writes back what it wrote.
    // The job runs inside one slot, so this cannot be a queued request: call
    // it directly, from any thread.
    void cancelJob() { jobCancelled = true; }
    // Whether the ports the operating system lists are probed after the
    // named ones (they are unless switched off). May be called from any thread.
    void setSystemPortsProbed(bool probed);
    // What the last probe of each port found, for telling the user why no
    // unit was found. May be called from any thread.
    PortReports portReports() const;
    // Where the controller hears of ports coming and going (DeviceMonitor):
    // the system's events unless set, and where the search lists the
    // system's ports (PortSearch::setSystemPortLister); a test gives its own.
    // Set them before the thread starts.
    void setPortEvents(std::unique_ptr<DeviceEventSource> source);
    void setSystemPortLister(std::function<QList<PortSearch::Port>()> lister);
    // Where the write jobs on the unit keep their journals and the unit's
    // earlier states (the SnapshotStore's default unless set). Set it before
    // the thread starts.
    void setSnapshotFolder(const QString &folder) { snapshotFolder = folder; }
    // Called from the window's thread right before it asks for a setup file
    // to be opened or made: a search running on the worker makes way for it
    // at its next probe.
    void prepareForSetupFile() { setupFileWanted = true; }
    // MENU, DISCONNECT (false) and CONNECT (true). While not allowed no search
    // runs, and a search running stops at its next probe; the unit's port is
    // let go by the releaseUnit() request that follows, and a search starts
    // again with searchDevice(). May be called from any thread.
    void allowConnection(bool allowed) { connectionAllowed = allowed; }
    // How long the link may stay quiet while a unit is connected before a
    // probe asks whether it still answers; 0 sends none. Any exchange counts
    // as a probe. Takes effect from the next check on, within a second; may be
    // called from any thread.
    void setIdleProbeMs(int milliseconds) { idleProbeMs = milliseconds; }
    // How long one round of the live reads takes (see keepFresh): every record of the set is
    // read again within this time, one at a time, and at least one a second; 0 reads none.
    // Takes effect from the next read on, within a second; may be called from any thread.
    void setLiveRoundMs(int milliseconds) { liveRoundMs = milliseconds; }

signals:
    // --- Search and connection (DeviceController.cpp)
    void found(DataFromDevice *dataFromDevice);
    void finished();
    void deviceNotConnected();
    void timeout();
    void error(QString *message);

    // --- Reads (DeviceController.cpp; the live reads, DeviceControllerLive.cpp)
    void gotBankName(QString *bankName);
    void gotPresetName(QString *presetName, int *presetNumber);
    void gotFootswitchFunction(FootswitchType *footswitchType, int *presetNumber);
    void gotBankAndPresetData(int *bankNumber);
    void gotMidiDevicesData();
    void gotSettings();
    void gotMidiIn();
    void gotExpressionPedal();
    void gotSwitchOut();
    // The model holds every bank's and preset's name (for finding them).
    void gotAllNames();
    // A change the user just made replaced a value the unit had changed on its own (its panel)
    // since the page showed it: what the unit had changed, and the change that was made.
    void unitChangedMeanwhile(QString *message);

    // --- Whole-unit jobs, and how every job ends (DeviceControllerJobs.cpp)
    void updateComplete();
    void updateFailed();
    // Right before the `error` that refuses a firmware file (missing, empty or
    // too large): nothing was sent, and neither outcome signal follows.
    void updateRefused();
    // After each firmware chunk the unit accepted: chunks sent so far, of all.
    void updateProgress(int *sent, int *total);
    // The unit as it was before the upgrade is kept, at this path among the snapshots; the
    // upload starts now. While it is read, its progress comes as `jobProgress`.
    void firmwareBackupKept(QString *snapshotPath);
    // The unit could not be read whole or the snapshot not saved: nothing was sent, and no other
    // outcome of the upgrade follows. The text says why.
    void firmwareBackupFailed(QString *why);
    // While `backupAll` or `restoreAll` runs: exchanges done, of the job's total.
    void jobProgress(int *done, int *total);
    // When it ends: the outcome as the user reads it, and whether it is a
    // plain success (everything read and saved, or written and read back equal).
    void jobFinished(QString *outcome, bool *succeeded);
    // After every job, page edit and setup-file request: one line of what
    // it did or why not, with its kind ("PASTED PRESET 1 TO BANK 0 PRESET 5",
    // "UNDONE: MOVE BANK 3 TO 10"). A failure's `error` comes before it.
    void reported(StatusReport *report);
    // Before jobFinished of a job that changed the unit: the bank the pages are to show, the one
    // bank the job wrote or where a moved bank went (where it was, once undone).
    void jobBankChanged(int *bankNumber);
    // What compareSnapshotWithUnit found: one line per value in which the unit
    // differs from the snapshot, as a comparison with a setup file words them.
    void snapshotComparisonReady(QStringList *differences);

    // --- Setup files (DeviceControllerSetupFiles.cpp)
    // Setup files. Once one is open, every read and change request is served
    // from it instead of the unit, until it is closed.
    // The file is open: its model (alive as long as the controller) and name.
    void setupFileOpened(DataFromDevice *model, QString *name);
    // After every change and every save: the file's name and whether it has
    // changes that are not saved.
    void setupFileChanged(QString *name, bool *unsaved);
    // The file was closed: the unit's model again, or nullptr without a unit.
    void setupFileClosed(DataFromDevice *unitModel);
    // A file could not be opened, saved or imported; the text says why.
    void setupFileProblem(QString *message);
    // What COMPARE WITH UNIT found, one line per difference; empty when the
    // unit holds what the file holds.
    void comparisonReady(QStringList *differences);

    // --- Librarian and history (DeviceControllerLibrarian.cpp)
    // The edit history changed: what an undo and a redo would do, by name
    // ("RENAME BANK 3"), each empty when there is nothing to do, and the ids
    // of those steps (0 for none), which the undo and redo requests name.
    void historyChanged(QString *undoLabel, QString *redoLabel, int *undoStep, int *redoStep);
    // A write job on the unit just found was cut short and never undone (the
    // link lost, a program killed): its description. Answer with
    // rollBackCutJob or keepCutJob; until then it stays pending.
    void jobCutShort(QString *description);

public slots:
    // --- Search and connection (DeviceController.cpp)
    void searchDevice();
    // Lets go of the unit's port and ends the search, after allowConnection(false).
    void releaseUnit();

    // --- Reads (DeviceController.cpp; the live reads, DeviceControllerLive.cpp)
    // The records of the page in view, read again from the connected unit while it is idle so
    // that a change made on the unit's own panel shows: a record the unit changed refreshes its
    // pages through the usual signals (gotBankAndPresetData ...). Kept across connections; an
    // empty set reads none, and then the idle link is probed as before. No read runs during a
    // job, while a setup file is open or with the unit let go.
    void keepFresh(RecordSet *records);
    void getDeviceInfo();
    void getBankName(int *bankNumber);
    void getPresetName(int *bankNumber, int *presetNumber);
    void getFootswitchFunction(int *bankNumber, int *presetNumber);
    void getBankAndPresetData(int *bankNumber);
    void getMidiDevicesData();
    void getExpressionPedalData();
    void getSettings();
    void getMidiIn();
    void getExpressionPedal();
    void getSwitchOut();

    // --- Whole-unit jobs (DeviceControllerJobs.cpp)
    // With `backUpFirst`, the whole unit is read and kept as a snapshot (FirmwareBackup) before
    // the first chunk; cancelJob stops that read, and with it the upgrade.
    void updateFirmware(QString *filePath, bool *backUpFirst);
    // Reads the whole unit into the model and saves it to the file.
    void backupAll(QString *filePath);
    // Checks the whole file, writes it to the unit, reads everything back
    // into the model and compares. A failure that costs the link ("Receiving
    // timeout") is also reported through `error`, so the window searches again.
    void restoreAll(QString *filePath);
    // The same, writing every value of the file whether the unit holds it or not.
    void restoreAllEveryValue(QString *filePath);
    // Reads the records a snapshot holds from the unit and compares them with it.
    void compareSnapshotWithUnit(QString *snapshotPath);

    // --- Setup files (DeviceControllerSetupFiles.cpp)
    void openSetupFile(QString *filePath);
    // What a unit holds after a factory reset, as a new file without a name.
    void newSetupFile();
    // The unit's whole setup as a new file without a name.
    void setupFromUnit();
    // Saves the open file, under `filePath` when it is given and not empty.
    void saveSetupFile(QString *filePath);
    void closeSetupFile();
    void compareWithUnit();
    // Makes the unit hold the open file, as a restore does.
    void sendSetupToUnit();
    // One bank (with its presets) or one MIDI device of what the pages edit,
    // to and from a file of its own.
    void exportBank(int *bankNumber, QString *filePath);
    void importBank(QString *filePath, int *bankNumber);
    void exportMidiDevice(int *midiDeviceNumber, QString *filePath);
    void importMidiDevice(QString *filePath, int *midiDeviceNumber);

    // --- Librarian and history (DeviceControllerLibrarian.cpp)
    // The librarian: each is one write job on whatever the pages edit, only
    // the fields that differ written, in one session, with rollback, and one
    // step of the history.
    // Every setting and the name, or only the settings (the target keeps its name).
    // `fromBank` and `fromPreset`, when given, say where the preset was copied
    // from, for telling what was done.
    void pastePreset(int *bankNumber, int *presetNumber, PresetData *preset, bool *settingsOnly,
                     int *fromBank = nullptr, int *fromPreset = nullptr);
    // With `otherHolds`, only while the other preset holds that (a copied
    // preset that has not moved since); otherwise refused.
    void swapPresets(int *bankNumber, int *presetNumber, int *otherBank, int *otherPreset,
                     PresetData *otherHolds = nullptr);
    // The bank's name, wah pads and ten presets, `presets` ten of them;
    // `fromBank`, when given, the bank they were copied from.
    void pasteBank(int *bankNumber, BankData *bank, QVector<PresetData> *presets,
                   int *fromBank = nullptr);
    // With `otherHolds` and `otherPresets`, only while the other bank holds them.
    void swapBanks(int *bankNumber, int *otherBank, BankData *otherHolds = nullptr,
                   QVector<PresetData> *otherPresets = nullptr);
    // The bank goes to another position, the banks between shift by one.
    void moveBank(int *fromBank, int *toBank);
    // One value of one setting on several presets of a bank. A value some of them cannot take
    // (TOGGLE on a loop of a plain preset) is refused before anything is written.
    void setOnPresets(int *bankNumber, QVector<int> *presetNumbers, PresetSetting *setting);
    // Undoes or redoes the step with this id (historyChanged), and only it:
    // while another step is next, the request is refused.
    void undo(int *step);
    void redo(int *step);
    // What to do about the job jobCutShort told of: return the unit to its
    // state before it (written, read back and compared, as a job), or leave
    // the unit as it is (the state before stays kept as a snapshot).
    void rollBackCutJob();
    void keepCutJob();
    // Reads every bank and preset the model does not hold yet, in one session.
    void readAllNames();
    // The setlist sheet of banks `firstBank` to `lastBank` of whatever the pages edit, as a
    // PDF; only those banks and the MIDI devices are read for it.
    void printSetlist(QString *filePath, int *firstBank, int *lastBank);

    // --- Page changes, one command each (DeviceControllerChanges.cpp)
    void changeBankName(QString *bankName, int *bankNumber);
    void changePresetName(QString *presetName, int *bankNumber, int *presetNumber);
    void changeFootswitchFunction(FootswitchType *footswitchType, int *bankNumber,
                                  int *presetNumber);
    void changeLoopType(LoopType *loopType, int *bankNumber, int *presetNumber, int *loopNumber);
    void changeSwitchType(SwitchType *switchType, int *bankNumber, int *presetNumber,
                          int *switchNumber);
    void changeBufferLoop(LoopType *loopType, int *bankNumber, int *presetNumber);
    void changeProgramChangeNumber(int *bankNumber, int *presetNumber, int *index, int *value);
    void changePresetExpressionPedal(int *bankNumber, int *presetNumber,
                                     PresetExpressionPedal *expressionPedal);
    void changeControlChangeData(int *bankNumber, int *presetNumber,
                                 QVector<ControlChangeData *> *controlChanges);
    void changePresetWahPad1(int *bankNumber, WahPadAction *action);
    void changePresetWahPad2(int *bankNumber, WahPadAction *action);
    void changePresetNumberWahPad1(int *bankNumber, int *presetNumber);
    void changePresetNumberWahPad2(int *bankNumber, int *presetNumber);

    void changeMidiDeviceName(QString *name, int *midiDeviceNumber);
    void changeMidiDeviceChannel(int *channel, int *midiDeviceNumber);
    void changeSendCCFirst(bool *sendFirst, int *midiDeviceNumber);
    void changeTapTempo(MidiDeviceTapTempo *tapTempo, int *midiDeviceNumber);
    void changeTapController(int *controller, int *midiDeviceNumber);
    void changeTapControllerValue(int *value, int *midiDeviceNumber);
    void changeNoteNumber(int *note, int *midiDeviceNumber);
    void changeNoteType(TapTempoNote *noteType, int *midiDeviceNumber);
    void controllersNamesOrNumberChanged(int *midiDeviceNumber, QVector<QString *> *names,
                                         QVector<int *> *numbers);

    void changeLoopsSplit(bool *loopsSplit);
    void changeKeyboardType(KeyboardType *keyboardType);
    void changeClickProtection(ClickProtection *clickProtection);
    void changeOneTimeMidiModeSend(bool *oneTimeMidiModeSend);
    void changeRecallUserBanksOnly(bool *recallUserBanksOnly);
    void changeBankPresetChangeMode(BankPresetChangeMode *mode);
    void changePresetChangeName(PresetChangeName *presetChangeName);
    void changeWahPad1(WahPadSetting *setting);
    void changeWahPad2(WahPadSetting *setting);

    void changeChannel(int *channel);
    void changeCCFunction(MidiInCCFunction *function);
    void changePCFunction(MidiInPCFunction *function);

    void changePeriod(ExpressionPedalPeriod *period);
    void changeCharacteristic(ExpressionPedalCharacteristic *characteristic);
    void changeToeUp(int *value);
    void changeToeDown(int *value);
    void changeMidiDeviceNumber(int *midiDeviceNumber);
    void changeControllerNumber(int *controllerNumber);

    void changeSwitchOut(SwitchOutSetting *setting, int *output);

private:
    bool connectTo(const PortSearch::Port &port);
    // The connection the unit was found on, open and locked; nothing when another
    // program took the port after the search let go of it.
    std::shared_ptr<Connection> heldConnection(const PortSearch::Port &port);
    void disconnectUnit();
    void unitLost(PortReport::Outcome outcome, const QString &why);
    // The timers and the background search belong to the worker thread, so they end there,
    // as the thread finishes: the controller is destroyed on another thread afterwards.
    void stopBackgroundWork();
    void checkPortPresent();
    void checkLink();
    void readLive();
    void scheduleLiveRead();
    // One record of the live set read from the unit: stored and announced when it changed.
    void readLiveRecord(int key);
    template <typename Record>
    void takeLiveRecord(int key, Record *held, std::unique_ptr<Record> read,
                        const std::function<Record &(UnitBackup &)> &at,
                        const std::function<void(Record *)> &store);
    void announceRecord(int key);
    // After the user's change to the record of `key`: whether it replaced what the unit had
    // changed meanwhile, and if so the window hears of it.
    void tellOverridden(int key, const QString &label, const RecordValues &before,
                        const RecordValues &after);
    void takeSearchAnswer();
    // Ports that come or go wake the search and have the connected unit's port looked for.
    void startMonitor();
    // While a setup file is open, or one is about to be, the search leaves
    // this thread free.
    bool searchInBackground() const { return setupFileWanted.load(); }
    bool stopRequested() const;
    // From the probe's reply when there is one, otherwise from the unit.
    std::optional<QString> readDeviceInfoInto(DataFromDevice *model,
                                              const std::string &reply = std::string());
    // False, with the upgrade's outcome told, when the backup was not kept.
    bool backUpBeforeFirmware(const QString &imagePath, qint64 imageBytes);

    bool onWorker() const { return QThread::currentThread() == thread(); }
    // Whether anything receives `signal`: a signal that nothing is connected to allocates
    // nothing for its pointers.
    template <typename Signal>
    bool connected(Signal signal) const
    {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }
    // What requests read and change: the connected unit.
    UnitAccess *unit() const;
    // Runs one request and turns its failures into `error`; false when it failed
    // or there was nothing to run it on. A change (`change` names it) that the
    // silent unit never confirmed is refused in words before the link is given up.
    // `failure`, when given, gets the failure's message.
    bool request(const std::function<void()> &operation, const QString &change = QString(),
                 QString *failure = nullptr);
    template <typename Record>
    void replaceRecord(Record *&slot, Record *record);
    // One change of one record through the editor, then its step in the
    // history and the refresh its pages wait for.
    void editBank(std::unique_ptr<int> &bankNumber, const QString &label,
                  const std::function<void(BankData &)> &change);
    void editPreset(std::unique_ptr<int> &bankNumber, int preset, const QString &label,
                    const std::function<void(PresetData &)> &change);
    // `label` names the device with %1 ("RENAME %1"), which becomes its
    // number and its name before the change: "RENAME MIDI DEVICE 4 (AMP)".
    void editMidiDevice(int deviceNumber, const QString &label,
                        const std::function<void(MidiDevice &)> &change);
    void editSettings(const QString &label, const std::function<void(Settings &)> &change);
    void editSwitchOut(const QString &label, const std::function<void(SwitchOutData &)> &change);
    void editMidiIn(const QString &label, const std::function<void(MidiInData &)> &change);
    void editExpressionPedal(const QString &label,
                             const std::function<void(ExpressionPedalData &)> &change);
    // How one page edit ended (`ran` false: it failed with `failure`): told on
    // the status line, and a step of the history when the record changed.
    // True when the pages showing the record want a refresh. `liveKey` names
    // the record among the live reads, which tell when the unit had changed it.
    bool endEdit(int liveKey, const QString &label, bool ran, bool changed, const QString &failure,
                 const RecordValues &before, const RecordValues &after);
    // A step done on whatever the pages edit joins the history.
    void remember(HistoryStep step);
    void forgetHistory();
    void announceHistory();
    // A librarian change as one write job on whatever the pages edit, and one
    // step; its outcome goes out as a job's.
    void runLibrarianJob(const LibrarianJob &librarian);
    // A job on the unit keeps a journal on disk; one on a setup file has the file.
    std::unique_ptr<JobJournal> journalFor(const UnitAccess *where, const QString &label) const;
    SnapshotStore snapshots() const;
    void rememberJob(const QString &label, const WriteJob &job, const JobOutcome &outcome,
                     bool onUnit = false, int bankBefore = -1, int bankAfter = -1);
    // Tells the pages `bank` (none for -1) when `outcome` changed what they edit.
    void announceJobBank(int bank, const JobOutcome &outcome);
    void takeStep(int *stepId, bool forward);
    // Ends a request that cannot be carried out with an outcome that says why.
    void refuse(const QString &job, const QString &why);
    void offerCutJob();

    void emitError(const QString &message);
    void report(StatusReport::Kind kind, const QString &text);
    void emitBankAndPresetData(std::unique_ptr<int> &bankNumber);
    void emitProgress(int sent, int total);
    UnitJob::Progress jobProgressReporter();
    // Ends every job with its outcome, told as a box's text and as a status line, and memory
    // it used for a moment given back. `done` is the line of a plain success, "<job> COMPLETE"
    // (or `completeText`) unless given.
    void finishJob(const QString &job, const JobOutcome &outcome, const StatusReport &done = {},
                   const QString &completeText = QString());
    void giveBackFreedMemory();
    void refreshPages(DataFromDevice *model);
    void adoptSetupFile(const UnitBackup &setup, const QString &path, bool unsaved);
    // Gives up a setup file's model once its successor went out (see the
    // ownership of models above).
    void releaseModel(DataFromDevice *model);
    void announceSetupFile();
    // The records of an import, written to whatever the pages edit.
    void importInto(const QString &job, const std::optional<UnitBackup> &target,
                    const RecordSet &records, const QStringList &problems, const QString &doneText);
    void restore(QString *filePath, bool everyValue);

    // The model the pages show: the unit's, or the open setup file's.
    DataFromDevice *dataFromDevice = nullptr;
    DataFromDevice *unitModel = nullptr;
    KELTRA *deviceProxy = nullptr;
    std::unique_ptr<SetupFileUnit> setupFile;
    EditHistory history;
    QString setupFilePath;
    RecordEditor editor;

    // Every model this controller created and still holds; pages may still
    // read a unit's model that a later search replaced, so those live as long
    // as the controller. A setup file's model is released (releaseModel).
    std::vector<std::unique_ptr<DataFromDevice>> models;
    std::atomic<bool> jobCancelled{false};
    QString snapshotFolder;
    // Jobs cut short on the connected unit, the one offered first.
    std::vector<std::unique_ptr<PendingJob>> cutJobs;
    PortSearch search;
    std::unique_ptr<DeviceEventSource> portEvents;
    // Lives on the worker; it emits on a thread of its own.
    std::unique_ptr<DeviceMonitor> monitor;
    PortSearch::Port connectedPort;
    // Where connectedPort led when the unit was found.
    QString connectedLocation;
    QTimer watchdog;
    QTimer searchWatch;
    QTimer linkCheck;
    QTimer liveRead;
    LiveReads live;
    // Two images of the unit equal but for the record being compared, for finding what changed
    // in one record as a comparison with a file words it.
    std::unique_ptr<UnitBackup> liveWas;
    std::unique_ptr<UnitBackup> liveIs;
    std::atomic<bool> setupFileWanted{false};
    std::atomic<bool> connectionAllowed{true};
    std::atomic<int> idleProbeMs;
    bool memoryToGiveBack = false;
    std::atomic<int> liveRoundMs;
};
