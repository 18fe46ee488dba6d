#include "control/DeviceController.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/files/FirmwareFile.h"
#include "control/files/SetupDifferences.h"
#include "control/files/UnitBackup.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/FirmwareBackup.h"
#include "control/jobs/RestoreJob.h"
#include "control/jobs/WritePlan.h"
#include "control/search/DeviceMonitor.h"
#include "device/FrameFactory.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"
#include "device/ValueNames.h"
#include "protocol/Connection.h"
#include "protocol/Errors.h"
#include "protocol/MasterFrame.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QThread>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

const unsigned int proxyTimeoutMs = 2000;
// How often a connected unit's port is looked for: an unplugged unit is noticed
// within this time and the time of one request.
const int portWatchMs = 500;
// How long the link stays quiet before a probe asks whether the unit still
// answers. With the probe's own wait (the search's, 1 s), a unit that froze is
// shown lost within 2 s of its last answer, at one exchange a second at most.
const int idleProbeDefaultMs = 1000;
// How long a round of the live reads takes: a change made on the unit's panel shows within
// this time and the few milliseconds its exchanges take on a real link. A bank page (11
// records) costs under four exchanges a second.
const int liveRoundDefaultMs = 3000;
// How soon a port that answered the search is taken up.
const int searchWatchMs = 20;

const char *const communicationError = "Error in communication";

// An index outside the model is the same as a record that was never read.
MidiDevice *cachedMidiDevice(DataFromDevice *model, int deviceNumber)
{
    return model ? model->midiDeviceRecord(deviceNumber) : nullptr;
}

// What a page edit changed, in the words of a comparison ("LOOP 4 OFF → TOGGLE"), its values
// named from the model's MIDI devices and the edited banks' presets. Runs on the model's writer
// thread, which needs no lock to read it.
QString changedMembers(DataFromDevice *model, const RecordValues &before, const RecordValues &after)
{
    const RecordSet &records = before.records();
    UnitBackup from;
    for (int number = 1; number <= UnitLayout::midiDevices; ++number)
        if (const MidiDevice *device = cachedMidiDevice(model, number))
            from.midiDevice(number) = *device;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (!records.hasBank(bank))
            continue;
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
            if (const PresetData *held = model ? model->presetRecord(bank, preset) : nullptr)
                from.preset(bank, preset) = *held;
    }
    UnitBackup to = from;
    before.placeInto(from);
    after.placeInto(to);
    QStringList parts;
    for (const SetupDifferences::Change &change : SetupDifferences::changes(from, to, records))
        parts
            << QString("%1 %2 \u2192 %3").arg(change.plainMember.toUpper(), change.from, change.to);
    return parts.join(QStringLiteral("; "));
}

} // namespace

// An open setup file hides a connected unit from the page requests. Work meant for the hardware,
// such as updateFirmware() and restore(), uses deviceProxy directly instead.
UnitAccess *DeviceController::unit() const
{
    if (setupFile)
        return setupFile.get();
    return deviceProxy;
}

bool DeviceController::request(const std::function<void()> &operation, const QString &change,
                               QString *failure)
{
    if (!unit()) {
        emit deviceNotConnected();
        return false;
    }
    QString message;
    try {
        operation();
        return true;
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        message = QString::fromUtf8(owned->what());
        // The window takes a lost link quietly; the user who just made a change must hear that
        // it may not have been made.
        if (!change.isEmpty() && message == QLatin1String("Receiving timeout"))
            emitError(
                QStringLiteral("THE UNIT DID NOT ANSWER, SO THIS CHANGE MAY NOT HAVE BEEN "
                               "MADE: %1.\nONCE THE UNIT IS BACK, THE PAGES SHOW WHAT IT HOLDS.")
                    .arg(change));
    } catch (...) {
        message = QString::fromLatin1(communicationError);
    }
    emitError(message);
    if (failure)
        *failure = message;
    return false;
}

// Callers pass the result of a unit call as `record`, so the exchange is over before the write
// lock is taken. A read that throws never gets here, and the old record stays in place.
template <typename Record>
void DeviceController::replaceRecord(Record *&slot, Record *record)
{
    ModelLocker locker(dataFromDevice->lock, ModelLocker::Write);
    delete slot;
    slot = record;
}

// A change that went through is a step of the history, and refreshes every
// page showing its record.

void DeviceController::editBank(std::unique_ptr<int> &bankNumber, const QString &label,
                                const std::function<void(BankData &)> &change)
{
    const int bank = *bankNumber;
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.bank(bank, [&](BankData &b) {
                before.keepBank(bank, b);
                change(b);
                after.keepBank(bank, b);
            });
        },
        label, &failure);
    if (endEdit(LiveReads::bankKey(bank), label, ran, changed, failure, before, after))
        emitBankAndPresetData(bankNumber);
}

void DeviceController::editPreset(std::unique_ptr<int> &bankNumber, int preset,
                                  const QString &label,
                                  const std::function<void(PresetData &)> &change)
{
    const int bank = *bankNumber;
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.preset(bank, preset, [&](PresetData &p) {
                before.keepPreset(bank, preset, p);
                change(p);
                after.keepPreset(bank, preset, p);
            });
        },
        label, &failure);
    if (endEdit(LiveReads::presetKey(bank, preset), label, ran, changed, failure, before, after))
        emitBankAndPresetData(bankNumber);
}

void DeviceController::editMidiDevice(int deviceNumber, const QString &label,
                                      const std::function<void(MidiDevice &)> &change)
{
    const MidiDevice *held = cachedMidiDevice(dataFromDevice, deviceNumber);
    const QString named = label.arg(ValueNames::withName(
        QString("MIDI DEVICE %1").arg(deviceNumber), held ? held->name : std::string()));
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.midiDevice(deviceNumber, [&](MidiDevice &d) {
                before.keepMidiDevice(deviceNumber, d);
                change(d);
                after.keepMidiDevice(deviceNumber, d);
            });
        },
        named, &failure);
    if (endEdit(LiveReads::midiDeviceKey(deviceNumber), named, ran, changed, failure, before,
                after))
        emit gotMidiDevicesData();
}

void DeviceController::editSettings(const QString &label,
                                    const std::function<void(Settings &)> &change)
{
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.settings([&](Settings &s) {
                before.keepSettings(s);
                change(s);
                after.keepSettings(s);
            });
        },
        label, &failure);
    if (endEdit(LiveReads::globalKey(LiveReads::Settings), label, ran, changed, failure, before,
                after))
        emit gotSettings();
}

void DeviceController::editSwitchOut(const QString &label,
                                     const std::function<void(SwitchOutData &)> &change)
{
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.switchOut([&](SwitchOutData &o) {
                before.keepSwitchOut(o);
                change(o);
                after.keepSwitchOut(o);
            });
        },
        label, &failure);
    if (endEdit(LiveReads::globalKey(LiveReads::SwitchOut), label, ran, changed, failure, before,
                after))
        emit gotSwitchOut();
}

void DeviceController::editMidiIn(const QString &label,
                                  const std::function<void(MidiInData &)> &change)
{
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.midiIn([&](MidiInData &m) {
                before.keepMidiIn(m);
                change(m);
                after.keepMidiIn(m);
            });
        },
        label, &failure);
    if (endEdit(LiveReads::globalKey(LiveReads::MidiIn), label, ran, changed, failure, before,
                after))
        emit gotMidiIn();
}

void DeviceController::editExpressionPedal(const QString &label,
                                           const std::function<void(ExpressionPedalData &)> &change)
{
    RecordValues before, after;
    bool changed = false;
    QString failure;
    const bool ran = request(
        [&] {
            changed = editor.expressionPedal([&](ExpressionPedalData &e) {
                before.keepExpressionPedal(e);
                change(e);
                after.keepExpressionPedal(e);
            });
        },
        label, &failure);
    if (endEdit(LiveReads::globalKey(LiveReads::ExpressionPedal), label, ran, changed, failure,
                before, after))
        emit gotExpressionPedal();
}

bool DeviceController::endEdit(int liveKey, const QString &label, bool ran, bool changed,
                               const QString &failure, const RecordValues &before,
                               const RecordValues &after)
{
    if (!ran) {
        if (!failure.isEmpty())
            report(StatusReport::Failed,
                   QString("%1 FAILED: %2").arg(label, StatusReport::oneLine(failure)));
        return false;
    }
    if (!changed) {
        report(StatusReport::Refused,
               QString("%1 REFUSED: IT WAS NOT READ FROM THE UNIT YET").arg(label));
        return false;
    }
    const QString what = changedMembers(dataFromDevice, before, after);
    report(StatusReport::Done, what.isEmpty() ? label : label + ": " + what);
    remember({label, before, after});
    tellOverridden(liveKey, label, before, after);
    return true;
}

// Records first, so the labels sent by announceHistory() already include this step. The setup file
// is announced too, because the edit may have gone to it rather than to the unit.
void DeviceController::remember(HistoryStep step)
{
    history.record(std::move(step));
    announceHistory();
    announceSetupFile();
}

void DeviceController::forgetHistory()
{
    if (!history.canUndo() && !history.canRedo())
        return;
    history.clear();
    announceHistory();
}

void DeviceController::announceHistory()
{
    if (connected(&DeviceController::historyChanged))
        emit historyChanged(new QString(history.undoLabel()), new QString(history.redoLabel()),
                            new int(history.undoId()), new int(history.redoId()));
}

void DeviceController::emitError(const QString &message)
{
    if (connected(&DeviceController::error))
        emit error(new QString(message));
}

void DeviceController::report(StatusReport::Kind kind, const QString &text)
{
    if (connected(&DeviceController::reported))
        emit reported(new StatusReport{kind, text});
}

// The bank number goes back to the receiver; when nothing receives it, it is
// deleted here with the rest of the request.
void DeviceController::emitBankAndPresetData(std::unique_ptr<int> &bankNumber)
{
    if (connected(&DeviceController::gotBankAndPresetData))
        emit gotBankAndPresetData(bankNumber.release());
}

void DeviceController::emitProgress(int sent, int total)
{
    if (connected(&DeviceController::updateProgress))
        emit updateProgress(new int(sent), new int(total));
}

DeviceController::DeviceController(QObject *parent)
    : QObject(parent)
    , editor(dataFromDevice)
    , watchdog(this)
    , searchWatch(this)
    , linkCheck(this)
    , liveRead(this)
    , idleProbeMs(idleProbeDefaultMs)
    , liveRoundMs(liveRoundDefaultMs)
{
    qRegisterMetaType<DataFromDevice *>("DataFromDevice*");
    watchdog.setInterval(portWatchMs);
    connect(&watchdog, &QTimer::timeout, this, &DeviceController::checkPortPresent);
    linkCheck.setSingleShot(true);
    connect(&linkCheck, &QTimer::timeout, this, &DeviceController::checkLink);
    liveRead.setSingleShot(true);
    connect(&liveRead, &QTimer::timeout, this, &DeviceController::readLive);
    searchWatch.setInterval(searchWatchMs);
    connect(&searchWatch, &QTimer::timeout, this, &DeviceController::takeSearchAnswer);
}

DeviceController::~DeviceController()
{
    search.stopSearching();
    delete deviceProxy;
}

void DeviceController::addPortName(QString portName)
{
    search.addPortName(portName);
}

void DeviceController::setSystemPortsProbed(bool probed)
{
    search.setSystemPortsProbed(probed);
}

PortReports DeviceController::portReports() const
{
    return search.reports();
}

void DeviceController::setPortEvents(std::unique_ptr<DeviceEventSource> source)
{
    portEvents = std::move(source);
}

void DeviceController::setSystemPortLister(std::function<QList<PortSearch::Port>()> lister)
{
    search.setSystemPortLister(std::move(lister));
}

// Search

// Without a setup file the search runs here until a unit answers: nothing
// else can be served anyway. With a file open (or about to be), it probes on
// a thread of its own and this thread looks for its answer between the
// requests on the file.
void DeviceController::searchDevice()
{
    Q_ASSERT(onWorker());
    connect(thread(), &QThread::finished, this, &DeviceController::stopBackgroundWork,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    startMonitor();
    disconnectUnit();
    if (!connectionAllowed)
        return;
    const auto stop = [this] { return stopRequested() || !connectionAllowed; };
    if (!searchInBackground()) {
        search.find([this](const PortSearch::Port &port) { return connectTo(port); },
                    [this, stop] { return stop() || searchInBackground(); });
        if (deviceProxy || stop())
            return;
    }
    search.startSearching(stop);
    searchWatch.start();
}

void DeviceController::releaseUnit()
{
    Q_ASSERT(onWorker());
    disconnectUnit();
    search.stopSearching();
}

void DeviceController::startMonitor()
{
    if (monitor)
        return;
    QString why;
    std::unique_ptr<DeviceEventSource> source =
        portEvents ? std::move(portEvents) : DeviceMonitor::systemSource(&why);
    if (!source)
        qDebug().noquote() << "Ports are looked for every three seconds:" << why;
    monitor = std::make_unique<DeviceMonitor>(std::move(source));
    // The search may be busy on this thread, or on its own: the wake-up goes to it directly.
    connect(
        monitor.get(), &DeviceMonitor::portsChanged, this, [this] { search.wake(); },
        Qt::DirectConnection);
    connect(monitor.get(), &DeviceMonitor::portsChanged, this, &DeviceController::checkPortPresent,
            Qt::QueuedConnection);
}

void DeviceController::takeSearchAnswer()
{
    Q_ASSERT(onWorker());
    if (stopRequested() || !connectionAllowed) {
        searchWatch.stop();
        return;
    }
    const std::optional<PortSearch::Port> port = search.takeAnswer();
    if (!port)
        return;
    searchWatch.stop();
    // The search let go of the port when it answered; its thread ends now.
    search.stopSearching();
    if (!connectTo(*port))
        searchDevice();
}

std::shared_ptr<Connection> DeviceController::heldConnection(const PortSearch::Port &port)
{
    std::shared_ptr<Connection> connection = port.connection;
    if (!connection) {
        connection = PortSearch::connectionTo(port, proxyTimeoutMs);
        connection->beginSession();
        if (!connection->isOpen()) {
            search.report(port, *connection, QStringLiteral("taken after the probe"));
            return nullptr;
        }
    }
    connection->setTimeoutMs(proxyTimeoutMs);
    return connection;
}

// The port stays open and locked from the probe until the unit is lost or let go: a second
// editor or program is refused it, and nothing of another's can come between two exchanges.
bool DeviceController::connectTo(const PortSearch::Port &port)
{
    std::shared_ptr<Connection> connection = heldConnection(port);
    if (!connection)
        return false;
    deviceProxy = new KELTRA(connection);
    auto model = std::make_unique<DataFromDevice>();
    const std::optional<QString> failure = readDeviceInfoInto(model.get(), port.reply);
    // A unit that stops answering right after the probe is no unit: reporting
    // the time-out would start another search while this one reports success.
    if (failure && *failure == QLatin1String("Receiving timeout")) {
        qDebug().noquote() << "No unit on" << port.name << "after the probe:" << *failure;
        search.report(port, PortReport::NoAnswer,
                      QStringLiteral("stopped answering after the probe"));
        disconnectUnit();
        return false;
    }
    if (failure)
        emitError(*failure);
    unitModel = model.get();
    if (!setupFile)
        dataFromDevice = unitModel;
    models.push_back(std::move(model));
    connectedPort = {port.name, port.info};
    connectedLocation = PortSearch::locationOf(port);
    search.setHeldLocation(connectedLocation);
    watchdog.start();
    linkCheck.start(idleProbeMs > 0 ? int(idleProbeMs) : idleProbeDefaultMs);
    // What the unit changed while it was away is what the pages now read from it.
    live.forgetUnitChanges();
    scheduleLiveRead();
    // A unit found again may hold anything: the steps were taken on another.
    if (!setupFile)
        forgetHistory();
    emit found(unitModel);
    // A job on this unit that another run (or this one, before the link went)
    // could not finish nor undo is offered now.
    cutJobs = PendingJob::find(snapshots(), *unitModel->deviceInfo);
    offerCutJob();
    return true;
}

void DeviceController::disconnectUnit()
{
    searchWatch.stop();
    watchdog.stop();
    cutJobs.clear();
    linkCheck.stop();
    search.setHeldLocation(QString());
    // The proxy closes the port, which lets go of its lock.
    delete deviceProxy;
    deviceProxy = nullptr;
}

void DeviceController::unitLost(PortReport::Outcome outcome, const QString &why)
{
    qDebug().noquote() << "The unit on" << connectedPort.name << why;
    search.report(connectedPort, outcome, why);
    disconnectUnit();
    emitError(QStringLiteral("Receiving timeout"));
}

void DeviceController::stopBackgroundWork()
{
    Q_ASSERT(onWorker());
    monitor.reset();
    searchWatch.stop();
    watchdog.stop();
    linkCheck.stop();
    liveRead.stop();
    search.stopSearching();
}

// The port of a connected unit is watched between requests: a unit unplugged
// while nothing is sent would otherwise stay "connected" until the next page
// asks for something. A link that now leads to another terminal is a unit
// started again: the port held is the old one's.
void DeviceController::checkPortPresent()
{
    Q_ASSERT(onWorker());
    if (!deviceProxy || (PortSearch::isPresent(connectedPort) &&
                         PortSearch::locationOf(connectedPort) == connectedLocation))
        return;
    unitLost(PortReport::Vanished, QStringLiteral("unplugged while connected"));
}

// A unit can stop answering with its port still there (frozen, or busy with its own panel
// for good): only an exchange tells. Whatever exchange came last counts, so a link in use
// is never probed.
void DeviceController::checkLink()
{
    Q_ASSERT(onWorker());
    const int interval = idleProbeMs;
    if (!deviceProxy)
        return;
    // Switched off for now; it may be switched on again.
    if (interval <= 0) {
        linkCheck.start(idleProbeDefaultMs);
        return;
    }
    const qint64 quiet = deviceProxy->msSinceLastReply();
    if (quiet < interval) {
        linkCheck.start(int(interval - quiet));
        return;
    }
    try {
        deviceProxy->probe(PortSearch::probeTimeoutMs);
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        unitLost(PortReport::NoAnswer,
                 QStringLiteral("stopped answering while connected: %1").arg(owned->what()));
        return;
    }
    linkCheck.start(interval);
}

bool DeviceController::stopRequested() const
{
    return thread()->isInterruptionRequested();
}

// Reads

std::optional<QString> DeviceController::readDeviceInfoInto(DataFromDevice *model,
                                                            const std::string &reply)
{
    {
        ModelLocker locker(model->lock, ModelLocker::Write);
        delete model->deviceInfo;
        model->deviceInfo = new DeviceInfo();
    }
    try {
        const DeviceInfo info =
            reply.empty() ? deviceProxy->getDeviceInfo() : deviceProxy->deviceInfoFromReply(reply);
        deviceProxy->checkConnection();
        ModelLocker locker(model->lock, ModelLocker::Write);
        *model->deviceInfo = info;
        return std::nullopt;
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        return QString::fromUtf8(owned->what());
    } catch (...) {
        return QString::fromLatin1(communicationError);
    }
}

// Asks the unit itself and fills unitModel, even while a setup file is open. Success sends no
// signal.
void DeviceController::getDeviceInfo()
{
    Q_ASSERT(onWorker());
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    if (const std::optional<QString> failure = readDeviceInfoInto(unitModel))
        emitError(*failure);
}

void DeviceController::getBankName(int *bankNumber)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    request([&] {
        const std::string name = unit()->getBankName(*bank);
        if (connected(&DeviceController::gotBankName))
            emit gotBankName(new QString(QString::fromStdString(name)));
    });
}

void DeviceController::getPresetName(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        const std::string name = unit()->getPresetName(*bank, *preset);
        if (connected(&DeviceController::gotPresetName))
            emit gotPresetName(new QString(QString::fromStdString(name)), preset.release());
    });
}

void DeviceController::getFootswitchFunction(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        const FootswitchType type = unit()->getFootswitchFunction(*bank, *preset);
        if (connected(&DeviceController::gotFootswitchFunction))
            emit gotFootswitchFunction(new FootswitchType(type), preset.release());
    });
}

void DeviceController::getBankAndPresetData(int *bankNumber)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    request([&] {
        const int b = *bank;
        if (!UnitLayout::isBank(b))
            throw std::out_of_range("bank number");
        UnitSession session(*unit());
        std::unique_ptr<BankData> read(unit()->getBankData(b));
        // Each record is stored as soon as it is read. If preset 4 fails, the bank and presets 0
        // to 3 are new, presets 4 to 9 stay as they were, and gotBankAndPresetData is not sent.
        dataFromDevice->storeBank(b, read.release());
        for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
            std::unique_ptr<PresetData> preset(unit()->getPresetData(b, p));
            dataFromDevice->storePreset(b, p, preset.release());
        }
        emitBankAndPresetData(bank);
    });
}

void DeviceController::getMidiDevicesData()
{
    Q_ASSERT(onWorker());
    request([&] {
        UnitSession session(*unit());
        // Devices are read from number 1 upwards, so here the last one is present only after the
        // others were read. refreshPages() takes the last one as the sign that there are devices
        // to show.
        for (int n = 1; n <= UnitLayout::midiDevices; ++n) {
            std::unique_ptr<MidiDevice> device(unit()->getMidiDevice(n));
            dataFromDevice->storeMidiDevice(n, device.release());
        }
        emit gotMidiDevicesData();
    });
}

void DeviceController::getExpressionPedalData()
{
    Q_ASSERT(onWorker());
}

void DeviceController::getSettings()
{
    Q_ASSERT(onWorker());
    request([&] {
        replaceRecord(dataFromDevice->settings, unit()->getSettings());
        emit gotSettings();
    });
}

void DeviceController::getMidiIn()
{
    Q_ASSERT(onWorker());
    request([&] {
        replaceRecord(dataFromDevice->midiIn, unit()->getMidiInData());
        emit gotMidiIn();
    });
}

void DeviceController::getExpressionPedal()
{
    Q_ASSERT(onWorker());
    request([&] {
        replaceRecord(dataFromDevice->expressionPedal, unit()->getExpressionPedalData());
        emit gotExpressionPedal();
    });
}

void DeviceController::getSwitchOut()
{
    Q_ASSERT(onWorker());
    request([&] {
        replaceRecord(dataFromDevice->switchOut, unit()->getSwitchOutData());
        emit gotSwitchOut();
    });
}
