/*
 * Gives jobs on the unit their counting, failure handling and record reading. A job calls begin()
 * once and passes its work to attempt() one or more times; inside that work at() names the step,
 * and exchange() checks the cancel flag, calls the unit and counts the call. Whatever the work
 * throws ends it and comes back as a JobOutcome with the last position and the counts.
 * readRecords() takes the same route and fills the image before the model.
 */
#include "control/jobs/UnitJob.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "device/UnitAccess.h"

#include <memory>
#include <stdexcept>

// Taken from the same set that readAll() reads, so the figure follows that set. With the counts
// given in the header it is 1 + 100 + 1000 + 10 + 4 = 1115.
const int UnitJob::readExchanges = RecordSet::wholeUnit().readExchanges();

namespace {

template <typename Record>
void store(DataFromDevice *model, Record *&slot, const Record &record)
{
    // The write lock covers the delete and the replacement together, because between the two the
    // slot points at a freed record.
    ModelLocker locker(model->lock, ModelLocker::Write);
    delete slot;
    slot = new Record(record);
}

// Keeps a record the proxy returned in the image and, when given, the model.
template <typename Record>
void keep(Record *read, Record &target, DataFromDevice *model, Record *DataFromDevice::*slot)
{
    // Owns the proxy's raw pointer from here, so it is freed on return; the image and the model
    // each get a copy.
    std::unique_ptr<Record> owned(read);
    target = *owned;
    if (model)
        store(model, model->*slot, target);
}

} // namespace

UnitJob::UnitJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress)
    : proxy(proxy)
    , cancel(cancel)
    , progress(std::move(progress))
{
}

void UnitJob::begin(int total)
{
    this->total = total;
    done = 0;
    cancellable = true;
}

// Does not reset the counts, so several attempts after one begin() add up: 5 snapshot reads
// followed by 3 writes end with `done` at 8.
JobOutcome UnitJob::attempt(const std::function<void()> &body)
{
    JobOutcome outcome;
    try {
        body();
    } catch (CancelRequest &) {
        outcome.status = JobOutcome::Cancelled;
    } catch (std::runtime_error *e) {
        // The error is caught as a pointer to a heap object, so it has to be owned here or it
        // would leak.
        std::unique_ptr<std::runtime_error> owned(e);
        outcome.status = JobOutcome::Failed;
        outcome.message = QString::fromUtf8(owned->what());
    } catch (...) {
        outcome.status = JobOutcome::Failed;
        outcome.message = "Error in communication";
    }
    outcome.position = position;
    outcome.done = done;
    outcome.total = total;
    return outcome;
}

JobOutcome UnitJob::run(int total, const std::function<void()> &body)
{
    begin(total);
    return attempt(body);
}

void UnitJob::at(const QString &where)
{
    position = where;
}

void UnitJob::count()
{
    // Reached only when the exchange returned, so a call that threw is not in `done`.
    ++done;
    if (progress)
        progress(done, total);
}

void UnitJob::readRecords(const RecordSet &records, UnitBackup &image, DataFromDevice *model)
{
    if (records.hasDeviceInfo()) {
        at("reading the device information");
        image.deviceInfo = exchange([&] { return proxy.getDeviceInfo(); });
        if (model)
            store(model, model->deviceInfo, image.deviceInfo);
    }
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank)) {
            at(QString("reading bank %1").arg(bank));
            std::unique_ptr<BankData> read(exchange([&] { return proxy.getBankData(bank); }));
            // Copied before release() gives the pointer up to the model; without a model the
            // unique_ptr frees the record.
            image.bank(bank) = *read;
            if (model)
                model->storeBank(bank, read.release());
        }
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            if (!records.hasPreset(bank, preset))
                continue;
            at(QString("reading bank %1 preset %2").arg(bank).arg(preset));
            std::unique_ptr<PresetData> read(
                exchange([&] { return proxy.getPresetData(bank, preset); }));
            image.preset(bank, preset) = *read;
            if (model)
                model->storePreset(bank, preset, read.release());
        }
    }
    // MIDI devices are numbered from 1, banks and presets from 0.
    for (int number = 1; number <= UnitLayout::midiDevices; ++number) {
        if (!records.hasMidiDevice(number))
            continue;
        at(QString("reading MIDI device %1").arg(number));
        std::unique_ptr<MidiDevice> read(exchange([&] { return proxy.getMidiDevice(number); }));
        image.midiDevice(number) = *read;
        if (model)
            model->storeMidiDevice(number, read.release());
    }
    if (records.hasSettings()) {
        at("reading the other settings");
        keep(exchange([&] { return proxy.getSettings(); }), image.settings, model,
             &DataFromDevice::settings);
    }
    if (records.hasSwitchOut()) {
        at("reading the switch outputs");
        keep(exchange([&] { return proxy.getSwitchOutData(); }), image.switchOut, model,
             &DataFromDevice::switchOut);
    }
    if (records.hasMidiIn()) {
        at("reading the MIDI-in settings");
        keep(exchange([&] { return proxy.getMidiInData(); }), image.midiIn, model,
             &DataFromDevice::midiIn);
    }
    if (records.hasExpressionPedal()) {
        at("reading the expression pedal");
        keep(exchange([&] { return proxy.getExpressionPedalData(); }), image.expressionPedal, model,
             &DataFromDevice::expressionPedal);
    }
}

void UnitJob::readAll(UnitBackup &image, DataFromDevice *model)
{
    readRecords(RecordSet::wholeUnit(), image, model);
}
