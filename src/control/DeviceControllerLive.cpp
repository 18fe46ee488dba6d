// The live reads of the device controller: the records of the page in view read again while
// the unit is idle, so that a change made on the unit's own panel reaches the pages, and the
// user told when a change of theirs replaced one of those.

#include "control/DeviceController.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"
#include "control/files/SetupDifferences.h"
#include "control/jobs/WritePlan.h"
#include "control/search/PortSearch.h"
#include "device/KELTRA.h"
#include "protocol/Errors.h"

#include <QDebug>
#include <QMetaMethod>

#include <algorithm>
#include <stdexcept>

namespace {

// The longest turn: a single record read once a second stands in for the probe of the idle
// link, so a page with records costs no exchange more than one without.
const int longestTurnMs = 1000;

RecordSet recordSetOf(int key)
{
    RecordSet set;
    const LiveReads::Record record = LiveReads::recordOf(key);
    switch (record.kind) {
    case LiveReads::Bank:
        set.addBank(record.bank);
        break;
    case LiveReads::Preset:
        set.addPreset(record.bank, record.preset);
        break;
    case LiveReads::MidiDevice:
        set.addMidiDevice(record.bank);
        break;
    case LiveReads::Settings:
        set.addSettings();
        break;
    case LiveReads::SwitchOut:
        set.addSwitchOut();
        break;
    case LiveReads::MidiIn:
        set.addMidiIn();
        break;
    case LiveReads::ExpressionPedal:
        set.addExpressionPedal();
        break;
    }
    return set;
}

template <typename Record>
void replaceIn(DataFromDevice &model, Record *&slot, Record *record)
{
    ModelLocker locker(model.lock, ModelLocker::Write);
    delete slot;
    slot = record;
}

QString recordName(int key)
{
    const LiveReads::Record record = LiveReads::recordOf(key);
    switch (record.kind) {
    case LiveReads::Bank:
        return QString("BANK %1").arg(record.bank);
    case LiveReads::Preset:
        return QString("BANK %1 PRESET %2").arg(record.bank).arg(record.preset);
    case LiveReads::MidiDevice:
        return QString("MIDI DEVICE %1").arg(record.bank);
    case LiveReads::Settings:
        return QStringLiteral("THE SETTINGS");
    case LiveReads::SwitchOut:
        return QStringLiteral("THE SWITCH OUTPUTS");
    case LiveReads::MidiIn:
        return QStringLiteral("MIDI IN");
    case LiveReads::ExpressionPedal:
        return QStringLiteral("THE EXPRESSION PEDAL");
    }
    return QString();
}

} // namespace

void DeviceController::keepFresh(RecordSet *records)
{
    Q_ASSERT(onWorker());
    const std::unique_ptr<RecordSet> owned(records);
    if (owned && live.keep(*owned))
        scheduleLiveRead();
}

void DeviceController::scheduleLiveRead()
{
    const int round = liveRoundMs;
    if (live.isEmpty()) {
        liveRead.stop();
        return;
    }
    if (round <= 0) {
        liveRead.start(longestTurnMs);
        return;
    }
    liveRead.start(std::clamp(round / live.size(), 1, longestTurnMs));
}

// A job runs inside one slot, so this never comes between its exchanges; a setup file open
// has the pages, and a unit let go has no port to read.
void DeviceController::readLive()
{
    Q_ASSERT(onWorker());
    scheduleLiveRead();
    if (!deviceProxy || setupFile || setupFileWanted || !connectionAllowed || liveRoundMs <= 0 ||
        live.isEmpty())
        return;
    const int key = live.next();
    try {
        deviceProxy->withWait(PortSearch::probeTimeoutMs, [&] { readLiveRecord(key); });
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        const std::string message = owned->what();
        if (message == "Receiving timeout" || message == "Sending timeout") {
            unitLost(PortReport::NoAnswer, QStringLiteral("stopped answering while connected: %1")
                                               .arg(QString::fromStdString(message)));
            return;
        }
        // The unit answered, if not with the record: the next round reads it again.
        qDebug().noquote() << "A live read of" << recordName(key)
                           << "failed:" << QString::fromStdString(message);
    } catch (...) {
        qDebug().noquote() << "A live read of" << recordName(key) << "failed";
    }
}

void DeviceController::readLiveRecord(int key)
{
    DataFromDevice *model = unitModel;
    const LiveReads::Record r = LiveReads::recordOf(key);
    switch (r.kind) {
    case LiveReads::Bank:
        takeLiveRecord<BankData>(
            key, model->bankRecord(r.bank), std::unique_ptr<BankData>(unit()->getBankData(r.bank)),
            [&](UnitBackup &image) -> BankData & { return image.bank(r.bank); },
            [&](BankData *read) { model->storeBank(r.bank, read); });
        break;
    case LiveReads::Preset:
        takeLiveRecord<PresetData>(
            key, model->presetRecord(r.bank, r.preset),
            std::unique_ptr<PresetData>(unit()->getPresetData(r.bank, r.preset)),
            [&](UnitBackup &image) -> PresetData & { return image.preset(r.bank, r.preset); },
            [&](PresetData *read) { model->storePreset(r.bank, r.preset, read); });
        break;
    case LiveReads::MidiDevice:
        takeLiveRecord<MidiDevice>(
            key, model->midiDeviceRecord(r.bank),
            std::unique_ptr<MidiDevice>(unit()->getMidiDevice(r.bank)),
            [&](UnitBackup &image) -> MidiDevice & { return image.midiDevice(r.bank); },
            [&](MidiDevice *read) { model->storeMidiDevice(r.bank, read); });
        break;
    case LiveReads::Settings:
        takeLiveRecord<Settings>(
            key, model->settings, std::unique_ptr<Settings>(unit()->getSettings()),
            [](UnitBackup &image) -> Settings & { return image.settings; },
            [&](Settings *read) { replaceIn(*model, model->settings, read); });
        break;
    case LiveReads::SwitchOut:
        takeLiveRecord<SwitchOutData>(
            key, model->switchOut, std::unique_ptr<SwitchOutData>(unit()->getSwitchOutData()),
            [](UnitBackup &image) -> SwitchOutData & { return image.switchOut; },
            [&](SwitchOutData *read) { replaceIn(*model, model->switchOut, read); });
        break;
    case LiveReads::MidiIn:
        takeLiveRecord<MidiInData>(
            key, model->midiIn, std::unique_ptr<MidiInData>(unit()->getMidiInData()),
            [](UnitBackup &image) -> MidiInData & { return image.midiIn; },
            [&](MidiInData *read) { replaceIn(*model, model->midiIn, read); });
        break;
    case LiveReads::ExpressionPedal:
        takeLiveRecord<ExpressionPedalData>(
            key, model->expressionPedal,
            std::unique_ptr<ExpressionPedalData>(unit()->getExpressionPedalData()),
            [](UnitBackup &image) -> ExpressionPedalData & { return image.expressionPedal; },
            [&](ExpressionPedalData *read) { replaceIn(*model, model->expressionPedal, read); });
        break;
    }
}

// A record the model never held is stored and shown, but it changed nothing the user saw.
template <typename Record>
void DeviceController::takeLiveRecord(int key, Record *held, std::unique_ptr<Record> read,
                                      const std::function<Record &(UnitBackup &)> &at,
                                      const std::function<void(Record *)> &store)
{
    if (!read)
        return;
    if (held) {
        if (!liveWas) {
            liveWas = std::make_unique<UnitBackup>();
            liveIs = std::make_unique<UnitBackup>();
        }
        at(*liveWas) = *held;
        at(*liveIs) = *read;
        const bool same = WritePlan::between(*liveWas, *liveIs, recordSetOf(key)).empty();
        const QList<BackupFile::Difference> changes =
            same ? QList<BackupFile::Difference>() : BackupFile::differences(*liveIs, *liveWas);
        at(*liveWas) = *read;
        if (same)
            return;
        live.noteUnitChange(key, changes);
    }
    store(read.release());
    announceRecord(key);
}

void DeviceController::announceRecord(int key)
{
    const LiveReads::Record record = LiveReads::recordOf(key);
    switch (record.kind) {
    case LiveReads::Bank:
    case LiveReads::Preset: {
        auto bank = std::make_unique<int>(record.bank);
        emitBankAndPresetData(bank);
        break;
    }
    case LiveReads::MidiDevice:
        emit gotMidiDevicesData();
        break;
    case LiveReads::Settings:
        emit gotSettings();
        break;
    case LiveReads::SwitchOut:
        emit gotSwitchOut();
        break;
    case LiveReads::MidiIn:
        emit gotMidiIn();
        break;
    case LiveReads::ExpressionPedal:
        emit gotExpressionPedal();
        break;
    }
}

// The user's change was made: it is the newest intent, and undoing it brings back what the
// unit had changed. Refusing it would make the user do it again for a change they may not
// have seen at all (a name being typed keeps its text over the refresh).
void DeviceController::tellOverridden(int key, const QString &label, const RecordValues &before,
                                      const RecordValues &after)
{
    if (setupFile || !live.hasUnitChange(key) || !liveWas)
        return;
    before.placeInto(*liveWas);
    after.placeInto(*liveIs);
    const QList<BackupFile::Difference> userChanges = BackupFile::differences(*liveIs, *liveWas);
    after.placeInto(*liveWas);
    const QStringList lines = live.overriddenBy(key, userChanges);
    if (lines.isEmpty() || !connected(&DeviceController::unitChangedMeanwhile))
        return;
    QStringList members;
    for (const QString &line : lines)
        members << line.section(QStringLiteral(": "), 1);
    emit unitChangedMeanwhile(new QString(QString("THE UNIT CHANGED %1 MEANWHILE: %2.\n"
                                                  "YOUR CHANGE WAS MADE (%3); UNDO BRINGS BACK "
                                                  "WHAT THE UNIT HAD.")
                                              .arg(recordName(key), members.join("; "), label)));
}
