#include "control/DeviceController.h"

#include "control/BackupJob.h"
#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/RestoreJob.h"
#include "device/FrameFactory.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"
#include "protocol/Connection.h"
#include "protocol/Errors.h"
#include "protocol/MasterFrame.h"

#include <QDebug>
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
const qint64 largestFirmwareBytes =
    static_cast<qint64>(KELTRA::firmwareChunkSize) * KELTRA::firmwareMaxChunks;

const char *const communicationError = "Error in communication";

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// An index outside the model is the same as a record that was never read.
BankData *cachedBank(DataFromDevice *model, int bank)
{
    return model ? model->bankRecord(bank) : nullptr;
}

PresetData *cachedPreset(DataFromDevice *model, int bank, int preset)
{
    return model ? model->presetRecord(bank, preset) : nullptr;
}

MidiDevice *cachedMidiDevice(DataFromDevice *model, int deviceNumber)
{
    return model ? model->midiDeviceRecord(deviceNumber) : nullptr;
}

} // namespace

#define KELTRA_CONNECTED(signal)                                                                   \
    isSignalConnected(QMetaMethod::fromSignal(&DeviceController::signal))

template <typename Operation>
void DeviceController::request(Operation operation)
{
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    try {
        operation();
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        emitError(QString::fromUtf8(owned->what()));
    } catch (...) {
        emitError(QString::fromLatin1(communicationError));
    }
}

template <typename Update>
void DeviceController::updateCache(Update update)
{
    ModelLocker locker(dataFromDevice->lock, ModelLocker::Write);
    update();
}

template <typename Record>
void DeviceController::replaceRecord(Record *&slot, Record *record)
{
    ModelLocker locker(dataFromDevice->lock, ModelLocker::Write);
    delete slot;
    slot = record;
}

template <typename Record, typename Stored, typename Value>
void DeviceController::changeGlobalSetting(Record *DataFromDevice::*recordSlot,
                                           Stored Record::*member, Value *value,
                                           void (KELTRA::*operation)(Value),
                                           void (DeviceController::*resultSignal)())
{
    std::unique_ptr<Value> owned(value);
    // Explicit captures and a named proxy: with `[&]`, GCC's vptr check takes the
    // closure for the controller at the `->*` call and reports it.
    request([this, &owned, recordSlot, member, operation, resultSignal] {
        Record *record = dataFromDevice ? dataFromDevice->*recordSlot : nullptr;
        if (!record)
            return;
        KELTRA *proxy = deviceProxy;
        (proxy->*operation)(*owned);
        updateCache([&] { record->*member = static_cast<Stored>(*owned); });
        emit(this->*resultSignal)();
    });
}

template <typename Stored, typename Value>
void DeviceController::changeMidiDeviceSetting(Stored MidiDevice::*member, Value *value,
                                               int *midiDeviceNumber,
                                               void (KELTRA::*operation)(Value, int))
{
    std::unique_ptr<Value> owned(value);
    std::unique_ptr<int> device(midiDeviceNumber);
    // Explicit captures and a named proxy, as in changeGlobalSetting.
    request([this, &owned, &device, member, operation] {
        MidiDevice *record = cachedMidiDevice(dataFromDevice, *device);
        if (!record)
            return;
        KELTRA *proxy = deviceProxy;
        (proxy->*operation)(*owned, *device);
        updateCache([&] { record->*member = static_cast<Stored>(*owned); });
        emit gotMidiDevicesData();
    });
}

void DeviceController::emitError(const QString &message)
{
    if (KELTRA_CONNECTED(error))
        emit error(new QString(message));
}

// The bank number goes back to the receiver; when nothing receives it, it is
// deleted here with the rest of the request.
void DeviceController::emitBankAndPresetData(std::unique_ptr<int> &bankNumber)
{
    if (KELTRA_CONNECTED(gotBankAndPresetData))
        emit gotBankAndPresetData(bankNumber.release());
}

void DeviceController::emitProgress(int sent, int total)
{
    if (KELTRA_CONNECTED(updateProgress))
        emit updateProgress(new int(sent), new int(total));
}

DeviceController::DeviceController(QObject *parent)
    : QObject(parent)
    , watchdog(this)
{
    qRegisterMetaType<DataFromDevice *>("DataFromDevice*");
    watchdog.setInterval(portWatchMs);
    connect(&watchdog, &QTimer::timeout, this, &DeviceController::checkPortPresent);
}

DeviceController::~DeviceController()
{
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

// Search

void DeviceController::searchDevice()
{
    Q_ASSERT(QThread::currentThread() == thread());
    disconnectUnit();
    search.find([this](const PortSearch::Port &port) { return connectTo(port); },
                [this] { return stopRequested(); });
}

bool DeviceController::connectTo(const PortSearch::Port &port)
{
    deviceProxy = new KELTRA(PortSearch::connectionTo(port, proxyTimeoutMs));
    auto model = std::make_unique<DataFromDevice>();
    const std::optional<QString> failure = readDeviceInfoInto(model.get());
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
    dataFromDevice = model.get();
    models.push_back(std::move(model));
    connectedPort = port;
    watchdog.start();
    emit found(dataFromDevice);
    return true;
}

void DeviceController::disconnectUnit()
{
    watchdog.stop();
    delete deviceProxy;
    deviceProxy = nullptr;
}

// The port of a connected unit is watched between requests: a unit unplugged
// while nothing is sent would otherwise stay "connected" until the next page
// asks for something.
void DeviceController::checkPortPresent()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!deviceProxy || PortSearch::isPresent(connectedPort))
        return;
    qDebug().noquote() << "The unit's port" << connectedPort.name << "is gone";
    search.report(connectedPort, PortReport::Vanished, QStringLiteral("unplugged while connected"));
    disconnectUnit();
    emitError(QStringLiteral("Receiving timeout"));
}

bool DeviceController::stopRequested() const
{
    return thread()->isInterruptionRequested();
}

// Reads

std::optional<QString> DeviceController::readDeviceInfoInto(DataFromDevice *model)
{
    {
        ModelLocker locker(model->lock, ModelLocker::Write);
        delete model->deviceInfo;
        model->deviceInfo = new DeviceInfo();
    }
    try {
        const DeviceInfo info = deviceProxy->getDeviceInfo();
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

void DeviceController::getDeviceInfo()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    if (const std::optional<QString> failure = readDeviceInfoInto(dataFromDevice))
        emitError(*failure);
}

void DeviceController::getBankName(int *bankNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    request([&] {
        const std::string name = deviceProxy->getBankName(*bank);
        if (KELTRA_CONNECTED(gotBankName))
            emit gotBankName(new QString(QString::fromStdString(name)));
    });
}

void DeviceController::getPresetName(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        const std::string name = deviceProxy->getPresetName(*bank, *preset);
        if (KELTRA_CONNECTED(gotPresetName))
            emit gotPresetName(new QString(QString::fromStdString(name)), preset.release());
    });
}

void DeviceController::getFootswitchFunction(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        const FootswitchType type = deviceProxy->getFootswitchFunction(*bank, *preset);
        if (KELTRA_CONNECTED(gotFootswitchFunction))
            emit gotFootswitchFunction(new FootswitchType(type), preset.release());
    });
}

void DeviceController::getBankAndPresetData(int *bankNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    request([&] {
        const int b = *bank;
        if (!UnitLayout::isBank(b))
            throw std::out_of_range("bank number");
        UnitSession session(*deviceProxy);
        std::unique_ptr<BankData> read(deviceProxy->getBankData(b));
        dataFromDevice->storeBank(b, read.release());
        for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
            std::unique_ptr<PresetData> preset(deviceProxy->getPresetData(b, p));
            dataFromDevice->storePreset(b, p, preset.release());
        }
        emitBankAndPresetData(bank);
    });
}

void DeviceController::getMidiDevicesData()
{
    Q_ASSERT(QThread::currentThread() == thread());
    request([&] {
        UnitSession session(*deviceProxy);
        for (int n = 1; n <= UnitLayout::midiDevices; ++n) {
            std::unique_ptr<MidiDevice> device(deviceProxy->getMidiDevice(n));
            dataFromDevice->storeMidiDevice(n, device.release());
        }
        emit gotMidiDevicesData();
    });
}

void DeviceController::getExpressionPedalData()
{
    Q_ASSERT(QThread::currentThread() == thread());
}

void DeviceController::getSettings()
{
    Q_ASSERT(QThread::currentThread() == thread());
    request([&] {
        replaceRecord(dataFromDevice->settings, deviceProxy->getSettings());
        emit gotSettings();
    });
}

void DeviceController::getMidiIn()
{
    Q_ASSERT(QThread::currentThread() == thread());
    request([&] {
        replaceRecord(dataFromDevice->midiIn, deviceProxy->getMidiInData());
        emit gotMidiIn();
    });
}

void DeviceController::getExpressionPedal()
{
    Q_ASSERT(QThread::currentThread() == thread());
    request([&] {
        replaceRecord(dataFromDevice->expressionPedal, deviceProxy->getExpressionPedalData());
        emit gotExpressionPedal();
    });
}

void DeviceController::getSwitchOut()
{
    Q_ASSERT(QThread::currentThread() == thread());
    request([&] {
        replaceRecord(dataFromDevice->switchOut, deviceProxy->getSwitchOutData());
        emit gotSwitchOut();
    });
}

// Firmware

void DeviceController::updateFirmware(QString *filePath)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<QString> path(filePath);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    const auto refuse = [this](const QString &message) {
        emit updateRefused();
        emitError(message);
    };
    const QFileInfo fileInfo(*path);
    if (!fileInfo.exists() || !fileInfo.isFile()) {
        refuse(QStringLiteral("File doesn't exist"));
        return;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit updateFailed();
        return;
    }
    // One byte more than fits tells a too large file from one that just fits.
    const QByteArray bytes = file.read(largestFirmwareBytes + 1);
    file.close();
    if (bytes.isEmpty()) {
        refuse(QStringLiteral("Firmware file is empty"));
        return;
    }
    if (bytes.size() > largestFirmwareBytes) {
        refuse(QStringLiteral("Firmware file is too large"));
        return;
    }
    try {
        const std::vector<unsigned char> image(bytes.begin(), bytes.end());
        deviceProxy->installFirmware(image,
                                     [this](int sent, int total) { emitProgress(sent, total); });
        emit updateComplete();
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        qDebug().noquote() << "Firmware transfer failed:" << owned->what();
        emit updateFailed();
    } catch (...) {
        emit updateFailed();
    }
}

// Backup and restore of the whole unit

void DeviceController::backupAll(QString *filePath)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<QString> path(filePath);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    BackupJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    finishJob(QStringLiteral("BACKUP"), job.run(*path, dataFromDevice));
}

void DeviceController::restoreAll(QString *filePath)
{
    Q_ASSERT(QThread::currentThread() == thread());
    restore(filePath, false);
}

void DeviceController::restoreAllEveryValue(QString *filePath)
{
    Q_ASSERT(QThread::currentThread() == thread());
    restore(filePath, true);
}

void DeviceController::restore(QString *filePath, bool everyValue)
{
    std::unique_ptr<QString> path(filePath);
    if (!deviceProxy) {
        emit deviceNotConnected();
        return;
    }
    jobCancelled = false;
    RestoreJob job(*deviceProxy, jobCancelled, jobProgressReporter());
    job.setEveryField(everyValue);
    if (!snapshotFolder.isEmpty())
        job.setSnapshotFolder(snapshotFolder);
    finishJob(QStringLiteral("RESTORE"), job.run(*path, dataFromDevice));
}

// A few hundred steps are plenty for a bar and cost the window little.
UnitJob::Progress DeviceController::jobProgressReporter()
{
    return [this](int done, int total) {
        if ((done == total || done % std::max(1, total / 200) == 0) &&
            KELTRA_CONNECTED(jobProgress))
            emit jobProgress(new int(done), new int(total));
    };
}

// The jobs filled the model as they read; every page showing a record
// refreshes from it.
void DeviceController::finishJob(const QString &job, const JobOutcome &outcome)
{
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (cachedBank(dataFromDevice, bank)) {
            auto bankNumber = std::make_unique<int>(bank);
            emitBankAndPresetData(bankNumber);
        }
    }
    if (cachedMidiDevice(dataFromDevice, UnitLayout::midiDevices))
        emit gotMidiDevicesData();
    if (dataFromDevice && dataFromDevice->settings)
        emit gotSettings();
    if (dataFromDevice && dataFromDevice->switchOut)
        emit gotSwitchOut();
    if (dataFromDevice && dataFromDevice->midiIn)
        emit gotMidiIn();
    if (dataFromDevice && dataFromDevice->expressionPedal)
        emit gotExpressionPedal();

    const bool succeeded = outcome.status == JobOutcome::Completed &&
                           outcome.differences.isEmpty() && outcome.warnings.isEmpty();
    if (KELTRA_CONNECTED(jobFinished))
        emit jobFinished(new QString(outcome.text(job)), new bool(succeeded));
    if (outcome.linkLost())
        emitError(outcome.message);
}

// Bank and preset changes

void DeviceController::changeBankName(QString *bankName, int *bankNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<QString> name(bankName);
    std::unique_ptr<int> bank(bankNumber);
    request([&] {
        BankData *record = cachedBank(dataFromDevice, *bank);
        if (!record)
            return;
        deviceProxy->changeBankName(utf8(*name), *bank);
        updateCache([&] { record->name = utf8(*name); });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changePresetName(QString *presetName, int *bankNumber, int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<QString> name(presetName);
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        deviceProxy->changePresetName(utf8(*name), *bank, *preset);
        updateCache([&] { record->name = utf8(*name); });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changeFootswitchFunction(FootswitchType *footswitchType, int *bankNumber,
                                                int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<FootswitchType> type(footswitchType);
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        deviceProxy->changeFootswitchFunction(*type, *bank, *preset);
        updateCache([&] { record->footswitchType = *type; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changeLoopType(LoopType *loopType, int *bankNumber, int *presetNumber,
                                      int *loopNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<LoopType> type(loopType);
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    std::unique_ptr<int> loop(loopNumber);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        std::array<LoopType, 6> loops = record->loops;
        loops.at(static_cast<std::size_t>(*loop)) = *type;
        deviceProxy->changeLoopType(record->bufferLoop, loops, *bank, *preset,
                                    record->footswitchType);
        updateCache([&] { record->loops = loops; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changeSwitchType(SwitchType *switchType, int *bankNumber, int *presetNumber,
                                        int *switchNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<SwitchType> type(switchType);
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    std::unique_ptr<int> switchIndex(switchNumber);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        std::array<SwitchType, 6> switches = record->switches;
        switches.at(static_cast<std::size_t>(*switchIndex)) = *type;
        deviceProxy->changeSwitchType(switches, *bank, *preset, record->footswitchType);
        updateCache([&] { record->switches = switches; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changeBufferLoop(LoopType *loopType, int *bankNumber, int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<LoopType> type(loopType);
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        deviceProxy->changeLoopType(*type, record->loops, *bank, *preset, record->footswitchType);
        updateCache([&] { record->bufferLoop = *type; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changeProgramChangeNumber(int *bankNumber, int *presetNumber, int *index,
                                                 int *value)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    std::unique_ptr<int> programIndex(index);
    std::unique_ptr<int> programValue(value);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        deviceProxy->changeProgramValue(*bank, *preset, *programIndex, *programValue,
                                        record->footswitchType);
        // The index is checked only here, after the unit has taken the command.
        updateCache([&] {
            record->programChangeNumbers.at(static_cast<std::size_t>(*programIndex)) =
                static_cast<unsigned char>(*programValue);
        });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changePresetExpressionPedal(int *bankNumber, int *presetNumber,
                                                   PresetExpressionPedal *expressionPedal)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    std::unique_ptr<PresetExpressionPedal> pedal(expressionPedal);
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        deviceProxy->changePresetExpressionPedal(*bank, *preset, *pedal, record->footswitchType);
        updateCache([&] { record->expressionPedal = *pedal; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changeControlChangeData(int *bankNumber, int *presetNumber,
                                               QVector<ControlChangeData *> *controlChanges)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    std::vector<ControlChangeData> sent;
    if (controlChanges) {
        for (ControlChangeData *change : qAsConst(*controlChanges)) {
            if (change)
                sent.push_back(*change);
            delete change;
        }
        delete controlChanges;
    }
    request([&] {
        PresetData *record = cachedPreset(dataFromDevice, *bank, *preset);
        if (!record)
            return;
        deviceProxy->changeControlChangeData(*bank, *preset, sent, record->footswitchType);
        // 255 marks an entry the user cleared: the unit is told, the cache forgets
        // it.
        updateCache([&] {
            record->controlChanges.clear();
            for (const ControlChangeData &change : sent) {
                if (change.value != 255)
                    record->controlChanges.push_back(change);
            }
        });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changePresetWahPad1(int *bankNumber, WahPadAction *action)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<WahPadAction> wahPadAction(action);
    request([&] {
        BankData *record = cachedBank(dataFromDevice, *bank);
        if (!record)
            return;
        deviceProxy->changePresetWahPad1(*bank, *wahPadAction);
        updateCache([&] { record->wahPad1Action = *wahPadAction; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changePresetWahPad2(int *bankNumber, WahPadAction *action)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<WahPadAction> wahPadAction(action);
    request([&] {
        BankData *record = cachedBank(dataFromDevice, *bank);
        if (!record)
            return;
        deviceProxy->changePresetWahPad2(*bank, *wahPadAction);
        updateCache([&] { record->wahPad2Action = *wahPadAction; });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changePresetNumberWahPad1(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        BankData *record = cachedBank(dataFromDevice, *bank);
        if (!record)
            return;
        deviceProxy->changePresetNumberWahPad1(*bank, *preset);
        updateCache([&] { record->wahPad1PresetNumber = static_cast<unsigned char>(*preset); });
        emitBankAndPresetData(bank);
    });
}

void DeviceController::changePresetNumberWahPad2(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> bank(bankNumber);
    std::unique_ptr<int> preset(presetNumber);
    request([&] {
        BankData *record = cachedBank(dataFromDevice, *bank);
        if (!record)
            return;
        deviceProxy->changePresetNumberWahPad2(*bank, *preset);
        updateCache([&] { record->wahPad2PresetNumber = static_cast<unsigned char>(*preset); });
        emitBankAndPresetData(bank);
    });
}

// MIDI device changes

void DeviceController::changeMidiDeviceName(QString *name, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<QString> deviceName(name);
    std::unique_ptr<int> device(midiDeviceNumber);
    request([&] {
        MidiDevice *record = cachedMidiDevice(dataFromDevice, *device);
        if (!record)
            return;
        deviceProxy->changeMidiDeviceName(utf8(*deviceName), *device);
        updateCache([&] { record->name = utf8(*deviceName); });
        emit gotMidiDevicesData();
    });
}

void DeviceController::changeMidiDeviceChannel(int *channel, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::channel, channel, midiDeviceNumber,
                            &KELTRA::changeMidiDeviceChannel);
}

void DeviceController::changeSendCCFirst(bool *sendFirst, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::sendFirstCC, sendFirst, midiDeviceNumber,
                            &KELTRA::changeSendCCFirst);
}

void DeviceController::changeTapTempo(MidiDeviceTapTempo *tapTempo, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::tapTempo, tapTempo, midiDeviceNumber,
                            &KELTRA::changeTapTempo);
}

void DeviceController::changeTapController(int *controller, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::tapController, controller, midiDeviceNumber,
                            &KELTRA::changeTapController);
}

void DeviceController::changeTapControllerValue(int *value, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::tapControllerValue, value, midiDeviceNumber,
                            &KELTRA::changeTapControllerValue);
}

void DeviceController::changeNoteNumber(int *note, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::noteNumber, note, midiDeviceNumber,
                            &KELTRA::changeNoteNumber);
}

void DeviceController::changeNoteType(TapTempoNote *noteType, int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeMidiDeviceSetting(&MidiDevice::noteType, noteType, midiDeviceNumber,
                            &KELTRA::changeNoteType);
}

void DeviceController::controllersNamesOrNumberChanged(int *midiDeviceNumber,
                                                       QVector<QString *> *names,
                                                       QVector<int *> *numbers)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<int> device(midiDeviceNumber);
    // Taken over entry by entry; a missing entry is recorded as absent.
    std::vector<std::optional<QString>> nameValues;
    std::vector<std::optional<int>> numberValues;
    if (names) {
        for (QString *name : qAsConst(*names)) {
            nameValues.push_back(name ? std::optional<QString>(*name) : std::nullopt);
            delete name;
        }
        delete names;
    }
    if (numbers) {
        for (int *number : qAsConst(*numbers)) {
            numberValues.push_back(number ? std::optional<int>(*number) : std::nullopt);
            delete number;
        }
        delete numbers;
    }
    request([&] {
        MidiDevice *record = cachedMidiDevice(dataFromDevice, *device);
        if (!record)
            return;
        std::vector<std::string> sentNames;
        std::vector<int> sentNumbers;
        for (std::size_t i = 0; i < record->controllers.size(); ++i) {
            // The unit takes all twenty controllers together; a shorter list
            // would leave slots undefined, so it is refused before sending.
            if (i >= nameValues.size() || i >= numberValues.size() || !nameValues[i] ||
                !numberValues[i])
                throw std::invalid_argument("controller list needs 20 names and numbers");
            sentNames.push_back(utf8(*nameValues[i]));
            sentNumbers.push_back(*numberValues[i]);
        }
        deviceProxy->changeControllersNamesAndNumbers(sentNames, sentNumbers, *device);
        updateCache([&] {
            for (std::size_t i = 0; i < record->controllers.size(); ++i) {
                record->controllers[i].name = sentNames[i];
                record->controllers[i].number = static_cast<unsigned char>(sentNumbers[i]);
            }
        });
        emit gotMidiDevicesData();
    });
}

// Global settings changes

void DeviceController::changeLoopsSplit(bool *loopsSplit)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::loopsSplit, loopsSplit,
                        &KELTRA::changeLoopsSplit, &DeviceController::gotSettings);
}

void DeviceController::changeKeyboardType(KeyboardType *keyboardType)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::keyboardType, keyboardType,
                        &KELTRA::changeKeyboardType, &DeviceController::gotSettings);
}

void DeviceController::changeClickProtection(ClickProtection *clickProtection)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::clickProtection, clickProtection,
                        &KELTRA::changeClickProtection, &DeviceController::gotSettings);
}

void DeviceController::changeOneTimeMidiModeSend(bool *oneTimeMidiModeSend)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::oneTimeModeMidiSend,
                        oneTimeMidiModeSend, &KELTRA::changeOneTimeMidiModeSend,
                        &DeviceController::gotSettings);
}

void DeviceController::changeRecallUserBanksOnly(bool *recallUserBanksOnly)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::recallUsersBankOnly,
                        recallUserBanksOnly, &KELTRA::changeRecallUserBanksOnly,
                        &DeviceController::gotSettings);
}

void DeviceController::changeBankPresetChangeMode(BankPresetChangeMode *mode)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::bankPresetChangeMode, mode,
                        &KELTRA::changeBankPresetChangeMode, &DeviceController::gotSettings);
}

void DeviceController::changePresetChangeName(PresetChangeName *presetChangeName)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::presetChangeName, presetChangeName,
                        &KELTRA::changePresetChangeName, &DeviceController::gotSettings);
}

void DeviceController::changeWahPad1(WahPadSetting *setting)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::wahPad1, setting,
                        &KELTRA::changeWahPad1, &DeviceController::gotSettings);
}

void DeviceController::changeWahPad2(WahPadSetting *setting)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::settings, &Settings::wahPad2, setting,
                        &KELTRA::changeWahPad2, &DeviceController::gotSettings);
}

void DeviceController::changeChannel(int *channel)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::midiIn, &MidiInData::channel, channel,
                        &KELTRA::changeChannel, &DeviceController::gotMidiIn);
}

void DeviceController::changeCCFunction(MidiInCCFunction *function)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::midiIn, &MidiInData::ccFunction, function,
                        &KELTRA::changeCCFunction, &DeviceController::gotMidiIn);
}

void DeviceController::changePCFunction(MidiInPCFunction *function)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::midiIn, &MidiInData::pcFunction, function,
                        &KELTRA::changePCFunction, &DeviceController::gotMidiIn);
}

void DeviceController::changePeriod(ExpressionPedalPeriod *period)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::expressionPedal, &ExpressionPedalData::period, period,
                        &KELTRA::changePeriod, &DeviceController::gotExpressionPedal);
}

void DeviceController::changeCharacteristic(ExpressionPedalCharacteristic *characteristic)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::expressionPedal, &ExpressionPedalData::characteristic,
                        characteristic, &KELTRA::changeCharacteristic,
                        &DeviceController::gotExpressionPedal);
}

void DeviceController::changeToeUp(int *value)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::expressionPedal, &ExpressionPedalData::toeUp, value,
                        &KELTRA::changeToeUp, &DeviceController::gotExpressionPedal);
}

void DeviceController::changeToeDown(int *value)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::expressionPedal, &ExpressionPedalData::toeDown, value,
                        &KELTRA::changeToeDown, &DeviceController::gotExpressionPedal);
}

void DeviceController::changeMidiDeviceNumber(int *midiDeviceNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::expressionPedal, &ExpressionPedalData::midiDeviceNumber,
                        midiDeviceNumber, &KELTRA::changeMidiDeviceNumber,
                        &DeviceController::gotExpressionPedal);
}

void DeviceController::changeControllerNumber(int *controllerNumber)
{
    Q_ASSERT(QThread::currentThread() == thread());
    changeGlobalSetting(&DataFromDevice::expressionPedal, &ExpressionPedalData::controllerNumber,
                        controllerNumber, &KELTRA::changeControllerNumber,
                        &DeviceController::gotExpressionPedal);
}

void DeviceController::changeSwitchOut(SwitchOutSetting *setting, int *output)
{
    Q_ASSERT(QThread::currentThread() == thread());
    std::unique_ptr<SwitchOutSetting> value(setting);
    std::unique_ptr<int> outputNumber(output);
    request([&] {
        SwitchOutData *record = dataFromDevice ? dataFromDevice->switchOut : nullptr;
        if (!record)
            return;
        deviceProxy->changeSwitchOut(*value, *outputNumber);
        // Outputs are numbered 1 to 6; the unit may accept another number, the
        // cache has no place for it.
        updateCache(
            [&] { record->outputs.at(static_cast<std::size_t>(*outputNumber - 1)) = *value; });
        emit gotSwitchOut();
    });
}
