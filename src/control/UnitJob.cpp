/*
 * Runs a job's body against the unit and turns the way it ends into a JobOutcome; it also reads
 * the unit's whole configuration. run() resets the counters, the body names its steps through
 * at(), and the last name tells where the job stopped. readAll() fills the backup record by record
 * and, when a model is given, stores each record there as soon as it is read.
 */
#include "control/UnitJob.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "device/KELTRA.h"

#include <memory>
#include <stdexcept>

// One for each request readAll() makes: device information, banks, presets, MIDI devices and the
// four global records, 1115 in all. A read added there has to be added here too.
const int UnitJob::readExchanges = 1 + 100 + 1000 + 10 + 4;

namespace {

template <typename Record>
void store(DataFromDevice *model, Record *&slot, Record *record)
{
    // The old record is deleted and replaced under one write lock, so a reader holding the model's
    // lock cannot meet a freed record. The model's slot owns `record` from here on.
    ModelLocker locker(model->lock, ModelLocker::Write);
    delete slot;
    slot = record;
}

// Keeps a record the proxy returned, in the backup and in the model.
template <typename Record>
void keep(Record *read, Record &target, DataFromDevice *model, Record *DataFromDevice::*slot)
{
    std::unique_ptr<Record> owned(read);
    // Copied before the model takes the record over; without a model, `owned` frees it on return.
    target = *owned;
    if (model)
        store(model, model->*slot, owned.release());
}

} // namespace

UnitJob::UnitJob(KELTRA &proxy, const std::atomic<bool> &cancel, Progress progress)
    : proxy(proxy)
    , cancel(cancel)
    , progress(std::move(progress))
{
}

JobOutcome UnitJob::run(int total, const std::function<void()> &body)
{
    this->total = total;
    done = 0;
    JobOutcome outcome;
    try {
        body();
    } catch (CancelRequest &) {
        outcome.status = JobOutcome::Cancelled;
    } catch (std::runtime_error *e) {
        // The exception arrives as a pointer, so the handler has to delete it.
        std::unique_ptr<std::runtime_error> owned(e);
        outcome.status = JobOutcome::Failed;
        outcome.message = QString::fromUtf8(owned->what());
    } catch (...) {
        outcome.status = JobOutcome::Failed;
        outcome.message = "Error in communication";
    }
    // Filled in for every ending, so a failed or cancelled job also tells its last step and how
    // far it came.
    outcome.position = position;
    outcome.done = done;
    outcome.total = total;
    return outcome;
}

void UnitJob::at(const QString &where)
{
    position = where;
}

void UnitJob::count()
{
    ++done;
    if (progress)
        progress(done, total);
}

void UnitJob::readAll(UnitBackup &backup, DataFromDevice *model)
{
    at("reading the device information");
    backup.deviceInfo = exchange([&] { return proxy.getDeviceInfo(); });
    // The proxy gives this record by value, so the model gets a heap copy of its own to delete
    // later.
    if (model)
        store(model, model->deviceInfo, new DeviceInfo(backup.deviceInfo));

    for (int bank = 0; bank < 100; ++bank) {
        at(QString("reading bank %1").arg(bank));
        BankData *bankData = exchange([&] { return proxy.getBankData(bank); });
        std::unique_ptr<BankData> ownedBank(bankData);
        backup.banks[std::size_t(bank)] = *ownedBank;
        if (model)
            store(model, model->banks[bank], ownedBank.release());
        for (int preset = 0; preset < 10; ++preset) {
            at(QString("reading bank %1 preset %2").arg(bank).arg(preset));
            std::unique_ptr<PresetData> read(
                exchange([&] { return proxy.getPresetData(bank, preset); }));
            // The backup's copy comes first because release() below empties `read`. Bank 12 preset
            // 3 lands in element 123.
            backup.preset(bank, preset) = *read;
            if (model)
                store(model, model->presets[bank][preset], read.release());
        }
    }
    for (int number = 1; number <= 10; ++number) {
        at(QString("reading MIDI device %1").arg(number));
        std::unique_ptr<MidiDevice> read(exchange([&] { return proxy.getMidiDevice(number); }));
        // The unit numbers its devices from 1, the lists count from 0: device 10 is element 9.
        backup.midiDevices[std::size_t(number - 1)] = *read;
        if (model)
            store(model, model->midiDevices[number - 1], read.release());
    }
    at("reading the other settings");
    keep(exchange([&] { return proxy.getSettings(); }), backup.settings, model,
         &DataFromDevice::settings);
    at("reading the switch outputs");
    keep(exchange([&] { return proxy.getSwitchOutData(); }), backup.switchOut, model,
         &DataFromDevice::switchOut);
    at("reading the MIDI-in settings");
    keep(exchange([&] { return proxy.getMidiInData(); }), backup.midiIn, model,
         &DataFromDevice::midiIn);
    at("reading the expression pedal");
    keep(exchange([&] { return proxy.getExpressionPedalData(); }), backup.expressionPedal, model,
         &DataFromDevice::expressionPedal);
}
