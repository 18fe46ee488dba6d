#include "control/RestoreJob.h"

#include "control/BackupFile.h"
#include "device/KELTRA.h"

namespace {

const int bankWrites = 5;
const int midiDeviceWrites = 9;
const int globalWrites = 9 + 6 + 3 + 6;

// A preset without a pedal assignment reads back with controller 0, which is
// not a slot, and the unit takes no 0 in a write; 255 is its "none".
PresetExpressionPedal sendable(PresetExpressionPedal pedal)
{
    if (pedal.controllerNumber == 0)
        pedal.controllerNumber = 255;
    return pedal;
}

// Name, loops, switches, ten program changes, the control-change list and
// the pedal. The footswitch type needs no exchange of its own: every one of
// these writes but the name carries it.
const int presetWrites = 1 + 1 + 1 + 10 + 1 + 1;

} // namespace

RestoreJob::RestoreJob(KELTRA &proxy, const std::atomic<bool> &cancel, Progress progress)
    : UnitJob(proxy, cancel, std::move(progress))
{
}

int RestoreJob::writeExchanges(const UnitBackup &backup)
{
    return 10 * midiDeviceWrites + 100 * bankWrites + int(backup.presets.size()) * presetWrites +
           globalWrites;
}

JobOutcome RestoreJob::run(const QString &path, DataFromDevice *model)
{
    QStringList problems;
    std::optional<UnitBackup> backup = BackupFile::load(path, problems);
    if (!backup) {
        JobOutcome refused;
        refused.status = JobOutcome::FileProblem;
        refused.problems = problems;
        return refused;
    }
    return run(*backup, model);
}

JobOutcome RestoreJob::run(const UnitBackup &backup, DataFromDevice *model)
{
    UnitBackup found;
    JobOutcome outcome = UnitJob::run(writeExchanges(backup) + readExchanges, [&] {
        for (int number = 1; number <= 10; ++number)
            writeMidiDevice(number, backup.midiDevices[std::size_t(number - 1)]);
        for (int bank = 0; bank < 100; ++bank) {
            writeBank(bank, backup.banks[std::size_t(bank)]);
            for (int preset = 0; preset < 10; ++preset)
                writePreset(bank, preset, backup.preset(bank, preset));
        }
        writeGlobals(backup);
        readAll(found, model);
    });
    if (outcome.status == JobOutcome::Completed)
        outcome.differences = BackupFile::writableDifferences(backup, found);
    return outcome;
}

void RestoreJob::writeMidiDevice(int number, const MidiDevice &d)
{
    at(QString("writing MIDI device %1").arg(number));
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (const Controller &c : d.controllers) {
        names.push_back(c.name);
        numbers.push_back(c.number);
    }
    exchange([&] { proxy.changeMidiDeviceName(d.name, number); });
    exchange([&] { proxy.changeMidiDeviceChannel(d.channel, number); });
    exchange([&] { proxy.changeSendCCFirst(d.sendFirstCC, number); });
    exchange([&] { proxy.changeTapTempo(d.tapTempo, number); });
    exchange([&] { proxy.changeControllersNamesAndNumbers(names, numbers, number); });
    exchange([&] { proxy.changeTapController(d.tapController, number); });
    exchange([&] { proxy.changeTapControllerValue(d.tapControllerValue, number); });
    exchange([&] { proxy.changeNoteNumber(d.noteNumber, number); });
    exchange([&] { proxy.changeNoteType(d.noteType, number); });
}

void RestoreJob::writeBank(int bank, const BankData &d)
{
    at(QString("writing bank %1").arg(bank));
    exchange([&] { proxy.changeBankName(d.name, bank); });
    exchange([&] { proxy.changePresetWahPad1(bank, d.wahPad1Action); });
    exchange([&] { proxy.changePresetNumberWahPad1(bank, d.wahPad1PresetNumber); });
    exchange([&] { proxy.changePresetWahPad2(bank, d.wahPad2Action); });
    exchange([&] { proxy.changePresetNumberWahPad2(bank, d.wahPad2PresetNumber); });
}

void RestoreJob::writePreset(int bank, int preset, const PresetData &d)
{
    at(QString("writing bank %1 preset %2").arg(bank).arg(preset));
    const FootswitchType type = d.footswitchType;
    exchange([&] { proxy.changePresetName(d.name, bank, preset); });
    exchange([&] { proxy.changeLoopType(d.bufferLoop, d.loops, bank, preset, type); });
    exchange([&] { proxy.changeSwitchType(d.switches, bank, preset, type); });
    for (int index = 0; index < 10; ++index) {
        exchange([&] {
            proxy.changeProgramValue(bank, preset, index,
                                     d.programChangeNumbers[std::size_t(index)], type);
        });
    }
    exchange([&] { proxy.changeControlChangeData(bank, preset, d.controlChanges, type); });
    exchange([&] {
        proxy.changePresetExpressionPedal(bank, preset, sendable(d.expressionPedal), type);
    });
}

void RestoreJob::writeGlobals(const UnitBackup &b)
{
    const Settings &s = b.settings;
    at("writing the other settings");
    exchange([&] { proxy.changeBankPresetChangeMode(s.bankPresetChangeMode); });
    exchange([&] { proxy.changeRecallUserBanksOnly(s.recallUsersBankOnly); });
    exchange([&] { proxy.changeOneTimeMidiModeSend(s.oneTimeModeMidiSend); });
    exchange([&] { proxy.changeWahPad1(s.wahPad1); });
    exchange([&] { proxy.changeWahPad2(s.wahPad2); });
    exchange([&] { proxy.changeClickProtection(s.clickProtection); });
    exchange([&] { proxy.changeLoopsSplit(s.loopsSplit); });
    exchange([&] { proxy.changeKeyboardType(s.keyboardType); });
    exchange([&] { proxy.changePresetChangeName(s.presetChangeName); });

    at("writing the switch outputs");
    for (int output = 1; output <= 6; ++output)
        exchange(
            [&] { proxy.changeSwitchOut(b.switchOut.outputs[std::size_t(output - 1)], output); });

    at("writing the MIDI-in settings");
    exchange([&] { proxy.changeChannel(b.midiIn.channel); });
    exchange([&] { proxy.changePCFunction(b.midiIn.pcFunction); });
    exchange([&] { proxy.changeCCFunction(b.midiIn.ccFunction); });

    const ExpressionPedalData &e = b.expressionPedal;
    at("writing the expression pedal");
    exchange([&] { proxy.changeCharacteristic(e.characteristic); });
    exchange([&] { proxy.changePeriod(e.period); });
    exchange([&] { proxy.changeToeUp(e.toeUp); });
    exchange([&] { proxy.changeToeDown(e.toeDown); });
    exchange([&] { proxy.changeMidiDeviceNumber(e.midiDeviceNumber); });
    exchange([&] { proxy.changeControllerNumber(e.controllerNumber); });
}
