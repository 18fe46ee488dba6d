/*
 * Works out the write commands that turn one image of the unit into another, limited to a set of
 * records. For each chosen record the Planner compares field groups and collects a write per
 * difference, holding both the command and the same change to an image; close() then passes these
 * on singly or bundles them into one command. Global groups come last and stay unbundled, an order
 * the bundling depends on. Unless every field is asked for, an empty plan means that nothing
 * writable differs, and WriteJob uses it as its comparison.
 */
#include "control/jobs/WritePlan.h"

#include "control/files/UnitBackup.h"
#include "device/UnitAccess.h"

#include <memory>

namespace {

// A preset without a pedal assignment reads back with controller 0, which is
// not a slot, and the unit takes no 0 in a write; 255 is its "none".
PresetExpressionPedal sendable(PresetExpressionPedal pedal)
{
    if (pedal.controllerNumber == 0)
        pedal.controllerNumber = 255;
    return pedal;
}

// Both sides go through sendable() first, so a pedal read back with controller 0 equals a target
// with 255 and no write is planned for it. The other four fields are compared as they are, even
// when no controller is assigned.
bool same(const PresetExpressionPedal &a, const PresetExpressionPedal &b)
{
    const PresetExpressionPedal x = sendable(a), y = sendable(b);
    return x.midiDeviceNumber == y.midiDeviceNumber && x.controllerNumber == y.controllerNumber &&
           x.characteristic == y.characteristic && x.toeUp == y.toeUp && x.toeDown == y.toeDown;
}

// Compared as the unit keeps them: an entry of value 255 is none.
bool same(const std::vector<ControlChangeData> &sentA, const std::vector<ControlChangeData> &sentB)
{
    const std::vector<ControlChangeData> a = ControlChangeData::keptByUnit(sentA);
    const std::vector<ControlChangeData> b = ControlChangeData::keptByUnit(sentB);
    if (a.size() != b.size())
        return false;
    // Order counts: the same entries in another sequence are a difference. The size test above
    // keeps b[i] in range.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].midiDeviceNumber != b[i].midiDeviceNumber ||
            a[i].controllerNumber != b[i].controllerNumber || a[i].value != b[i].value)
            return false;
    }
    return true;
}

bool same(const std::array<Controller, UnitLayout::controllersPerDevice> &a,
          const std::array<Controller, UnitLayout::controllersPerDevice> &b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].number != b[i].number)
            return false;
    }
    return true;
}

// Each record method sets `position` and `record`, then calls add() for each group to write.
// midiDevice(), bank() and preset() end with close(); the four global ones leave their writes in
// `singles` for a last close() by the caller. They must therefore run after the other three: a
// settings write still waiting when preset() closes would be bundled under that preset, whose
// combined command does not carry it.
class Planner
{
public:
    Planner(const UnitBackup &held, const UnitBackup &target, bool everyField)
        : held(held)
        , target(target)
        , all(everyField)
    {
    }

    std::vector<UnitWrite> writes;

    void midiDevice(int number)
    {
        // `h` is only read while planning. The lambdas run later, when the job sends, so they
        // share ownership of `t` and copy the numbers instead of referring back to the images.
        const MidiDevice &h = held.midiDevice(number);
        // One copy of the target record for all the writes that take from it.
        const auto t = std::make_shared<const MidiDevice>(target.midiDevice(number));
        position = QString("writing MIDI device %1").arg(number);
        record = RecordSet();
        record.addMidiDevice(number);
        auto device = [number](UnitBackup &image) -> MidiDevice & {
            return image.midiDevice(number);
        };
        MidiDeviceGroups groups;
        // The assignment inside the condition does two things: it sets the flag that the combined
        // command gets, and it decides whether the single write is planned, so flags and singles
        // agree.
        if ((groups.name = all || h.name != t->name))
            add([=](UnitAccess &u) { u.changeMidiDeviceName(t->name, number); },
                [=](UnitBackup &i) { device(i).name = t->name; });
        if ((groups.channel = all || h.channel != t->channel))
            add([=](UnitAccess &u) { u.changeMidiDeviceChannel(t->channel, number); },
                [=](UnitBackup &i) { device(i).channel = t->channel; });
        if ((groups.sendFirstCC = all || h.sendFirstCC != t->sendFirstCC))
            add([=](UnitAccess &u) { u.changeSendCCFirst(t->sendFirstCC, number); },
                [=](UnitBackup &i) { device(i).sendFirstCC = t->sendFirstCC; });
        if ((groups.tapTempo = all || h.tapTempo != t->tapTempo))
            add([=](UnitAccess &u) { u.changeTapTempo(t->tapTempo, number); },
                [=](UnitBackup &i) { device(i).tapTempo = t->tapTempo; });
        if ((groups.controllers = all || !same(h.controllers, t->controllers))) {
            add(
                [=](UnitAccess &u) {
                    std::vector<std::string> names;
                    std::vector<int> numbers;
                    // Entry i of both lists describes controller i; the slots all go, even if only
                    // one changed.
                    for (const Controller &c : t->controllers) {
                        names.push_back(c.name);
                        numbers.push_back(c.number);
                    }
                    u.changeControllersNamesAndNumbers(names, numbers, number);
                },
                [=](UnitBackup &i) { device(i).controllers = t->controllers; });
        }
        if ((groups.tapController = all || h.tapController != t->tapController))
            add([=](UnitAccess &u) { u.changeTapController(t->tapController, number); },
                [=](UnitBackup &i) { device(i).tapController = t->tapController; });
        if ((groups.tapControllerValue = all || h.tapControllerValue != t->tapControllerValue))
            add([=](UnitAccess &u) { u.changeTapControllerValue(t->tapControllerValue, number); },
                [=](UnitBackup &i) { device(i).tapControllerValue = t->tapControllerValue; });
        if ((groups.noteNumber = all || h.noteNumber != t->noteNumber))
            add([=](UnitAccess &u) { u.changeNoteNumber(t->noteNumber, number); },
                [=](UnitBackup &i) { device(i).noteNumber = t->noteNumber; });
        if ((groups.noteType = all || h.noteType != t->noteType))
            add([=](UnitAccess &u) { u.changeNoteType(t->noteType, number); },
                [=](UnitBackup &i) { device(i).noteType = t->noteType; });
        // `groups` is copied into the lambda here, so this has to stay below the last test that
        // sets a flag.
        close([=](UnitAccess &u) { u.changeMidiDeviceSettings(number, *t, groups); });
    }

    void bank(int b)
    {
        const BankData &h = held.bank(b);
        const auto t = std::make_shared<const BankData>(target.bank(b));
        position = QString("writing bank %1").arg(b);
        record = RecordSet();
        record.addBank(b);
        // If only the name and wahPad1Action differ, two flags are set and two singles collected,
        // which close() makes one command. Where the unit does not take combined writes, WriteJob
        // sends the two singles instead.
        BankGroups groups;
        if ((groups.name = all || h.name != t->name))
            add([=](UnitAccess &u) { u.changeBankName(t->name, b); },
                [=](UnitBackup &i) { i.bank(b).name = t->name; });
        if ((groups.wahPad1Action = all || h.wahPad1Action != t->wahPad1Action))
            add([=](UnitAccess &u) { u.changePresetWahPad1(b, t->wahPad1Action); },
                [=](UnitBackup &i) { i.bank(b).wahPad1Action = t->wahPad1Action; });
        if ((groups.wahPad1PresetNumber = all || h.wahPad1PresetNumber != t->wahPad1PresetNumber))
            add([=](UnitAccess &u) { u.changePresetNumberWahPad1(b, t->wahPad1PresetNumber); },
                [=](UnitBackup &i) { i.bank(b).wahPad1PresetNumber = t->wahPad1PresetNumber; });
        if ((groups.wahPad2Action = all || h.wahPad2Action != t->wahPad2Action))
            add([=](UnitAccess &u) { u.changePresetWahPad2(b, t->wahPad2Action); },
                [=](UnitBackup &i) { i.bank(b).wahPad2Action = t->wahPad2Action; });
        if ((groups.wahPad2PresetNumber = all || h.wahPad2PresetNumber != t->wahPad2PresetNumber))
            add([=](UnitAccess &u) { u.changePresetNumberWahPad2(b, t->wahPad2PresetNumber); },
                [=](UnitBackup &i) { i.bank(b).wahPad2PresetNumber = t->wahPad2PresetNumber; });
        close([=](UnitAccess &u) { u.changeBankSettings(b, *t, groups); });
    }

    // Every write of a preset but the name carries the footswitch type, so
    // the type needs a write of its own only when nothing else is written.
    void preset(int b, int p)
    {
        const PresetData &h = held.preset(b, p);
        PresetData wanted = target.preset(b, p);
        // Done before anything is compared or captured, so the command and the image both carry
        // 255 for no controller. A later read-back of 0 still compares equal through same().
        wanted.expressionPedal = sendable(wanted.expressionPedal);
        const auto t = std::make_shared<const PresetData>(std::move(wanted));
        const FootswitchType type = t->footswitchType;
        position = QString("writing bank %1 preset %2").arg(b).arg(p);
        record = RecordSet();
        record.addPreset(b, p);
        // Changing an image through this helper also sets the footswitch type, as the commands do
        // by their `type` argument. The name write bypasses it because changePresetName() gets no
        // type.
        auto typed = [=](UnitBackup &i) -> PresetData & {
            PresetData &preset = i.preset(b, p);
            preset.footswitchType = type;
            return preset;
        };
        PresetGroups groups;
        if ((groups.name = all || h.name != t->name))
            add([=](UnitAccess &u) { u.changePresetName(t->name, b, p); },
                [=](UnitBackup &i) { i.preset(b, p).name = t->name; });
        // This is 0, or 1 when the name is written, as the close() of the record before left the
        // list empty. A larger count further down means that a write carrying the type was
        // planned.
        const std::size_t carrying = singles.size();
        if ((groups.loops = all || h.bufferLoop != t->bufferLoop || h.loops != t->loops))
            add([=](UnitAccess &u) { u.changeLoopType(t->bufferLoop, t->loops, b, p, type); },
                [=](UnitBackup &i) {
                    typed(i).bufferLoop = t->bufferLoop;
                    typed(i).loops = t->loops;
                });
        if ((groups.switches = all || h.switches != t->switches))
            add([=](UnitAccess &u) { u.changeSwitchType(t->switches, b, p, type); },
                [=](UnitBackup &i) { typed(i).switches = t->switches; });
        // Any difference in the MIDI block writes its control changes and
        // program changes whole. The pedal goes only when it differs: one
        // without an assignment reads back with controller 0, which no write
        // can say, so writing it along would change what the unit keeps.
        const std::size_t beforeMidi = singles.size();
        // One single per changed program number, with the index counted from 0. With ten MIDI
        // devices, writing every field gives ten singles here and fifteen for the preset: name,
        // loops, switches, these ten, control changes and pedal.
        for (int index = 0; index < UnitLayout::midiDevices; ++index) {
            const unsigned char value = t->programChangeNumbers[std::size_t(index)];
            if (all || h.programChangeNumbers[std::size_t(index)] != value)
                add([=](UnitAccess &u) { u.changeProgramValue(b, p, index, value, type); },
                    [=](UnitBackup &i) {
                        typed(i).programChangeNumbers[std::size_t(index)] = value;
                    });
        }
        // The command gets the target's list as it stands, entries of value 255 included, while
        // the image stores what keptByUnit() leaves of it.
        if (all || !same(h.controlChanges, t->controlChanges))
            add([=](UnitAccess &u) { u.changeControlChangeData(b, p, t->controlChanges, type); },
                [=](UnitBackup &i) {
                    typed(i).controlChanges = ControlChangeData::keptByUnit(t->controlChanges);
                });
        if ((groups.pedal = all || !same(h.expressionPedal, t->expressionPedal)))
            add(
                [=](UnitAccess &u) {
                    u.changePresetExpressionPedal(b, p, t->expressionPedal, type);
                },
                [=](UnitBackup &i) { typed(i).expressionPedal = t->expressionPedal; });
        // Counts the pedal's single too. If the loops and one program number differ, there are two
        // singles, and the combined command goes with loops, controlChanges and programChanges set
        // but not pedal. Control changes sent along without a single of their own compared equal
        // to what is held, so the applies need not cover them.
        groups.controlChanges = groups.programChanges = singles.size() > beforeMidi;
        // With a new name and a new type, `carrying` and the count are both 1, so the type write
        // is added and the two are bundled; no flag is set for the type, which reaches the
        // combined command only in `*t`. When every field is written, the loops write is there and
        // this one is not planned.
        if (singles.size() == carrying && h.footswitchType != type)
            add([=](UnitAccess &u) { u.changeFootswitchFunction(type, b, p); },
                [=](UnitBackup &i) { typed(i); });
        close([=](UnitAccess &u) { u.changePresetSettings(b, p, *t, groups); });
    }

    void settings()
    {
        // Only `hs` is a reference, as the & belongs to the first name; `ts` is a copy, and each
        // lambda keeps its own copy of it.
        const Settings &hs = held.settings, ts = target.settings;
        position = "writing the other settings";
        record = RecordSet();
        record.addSettings();
        if (all || hs.bankPresetChangeMode != ts.bankPresetChangeMode)
            add([=](UnitAccess &u) { u.changeBankPresetChangeMode(ts.bankPresetChangeMode); },
                [=](UnitBackup &i) { i.settings.bankPresetChangeMode = ts.bankPresetChangeMode; });
        if (all || hs.recallUsersBankOnly != ts.recallUsersBankOnly)
            add([=](UnitAccess &u) { u.changeRecallUserBanksOnly(ts.recallUsersBankOnly); },
                [=](UnitBackup &i) { i.settings.recallUsersBankOnly = ts.recallUsersBankOnly; });
        if (all || hs.oneTimeModeMidiSend != ts.oneTimeModeMidiSend)
            add([=](UnitAccess &u) { u.changeOneTimeMidiModeSend(ts.oneTimeModeMidiSend); },
                [=](UnitBackup &i) { i.settings.oneTimeModeMidiSend = ts.oneTimeModeMidiSend; });
        if (all || hs.wahPad1 != ts.wahPad1)
            add([=](UnitAccess &u) { u.changeWahPad1(ts.wahPad1); },
                [=](UnitBackup &i) { i.settings.wahPad1 = ts.wahPad1; });
        if (all || hs.wahPad2 != ts.wahPad2)
            add([=](UnitAccess &u) { u.changeWahPad2(ts.wahPad2); },
                [=](UnitBackup &i) { i.settings.wahPad2 = ts.wahPad2; });
        if (all || hs.clickProtection != ts.clickProtection)
            add([=](UnitAccess &u) { u.changeClickProtection(ts.clickProtection); },
                [=](UnitBackup &i) { i.settings.clickProtection = ts.clickProtection; });
        if (all || hs.loopsSplit != ts.loopsSplit)
            add([=](UnitAccess &u) { u.changeLoopsSplit(ts.loopsSplit); },
                [=](UnitBackup &i) { i.settings.loopsSplit = ts.loopsSplit; });
        if (all || hs.keyboardType != ts.keyboardType)
            add([=](UnitAccess &u) { u.changeKeyboardType(ts.keyboardType); },
                [=](UnitBackup &i) { i.settings.keyboardType = ts.keyboardType; });
        if (all || hs.presetChangeName != ts.presetChangeName)
            add([=](UnitAccess &u) { u.changePresetChangeName(ts.presetChangeName); },
                [=](UnitBackup &i) { i.settings.presetChangeName = ts.presetChangeName; });
    }

    void switchOut()
    {
        position = "writing the switch outputs";
        record = RecordSet();
        record.addSwitchOut();
        for (int output = 1; output <= UnitLayout::switchOutputs; ++output) {
            // Outputs are numbered from 1 for the unit and stored from 0, so output 1 is
            // outputs[0]. Each output that differs is a separate write with its own copy of the
            // value.
            const SwitchOutSetting value = target.switchOut.outputs[std::size_t(output - 1)];
            if (all || held.switchOut.outputs[std::size_t(output - 1)] != value)
                add([=](UnitAccess &u) { u.changeSwitchOut(value, output); },
                    [=](UnitBackup &i) { i.switchOut.outputs[std::size_t(output - 1)] = value; });
        }
    }

    void midiIn()
    {
        const MidiInData &hm = held.midiIn, tm = target.midiIn;
        position = "writing the MIDI-in settings";
        // Replaces the set for the writes to come; those still waiting from settings() and
        // switchOut() keep the copies made in add().
        record = RecordSet();
        record.addMidiIn();
        if (all || hm.channel != tm.channel)
            add([=](UnitAccess &u) { u.changeChannel(tm.channel); },
                [=](UnitBackup &i) { i.midiIn.channel = tm.channel; });
        if (all || hm.pcFunction != tm.pcFunction)
            add([=](UnitAccess &u) { u.changePCFunction(tm.pcFunction); },
                [=](UnitBackup &i) { i.midiIn.pcFunction = tm.pcFunction; });
        if (all || hm.ccFunction != tm.ccFunction)
            add([=](UnitAccess &u) { u.changeCCFunction(tm.ccFunction); },
                [=](UnitBackup &i) { i.midiIn.ccFunction = tm.ccFunction; });
    }

    void expressionPedal()
    {
        // The controller number is compared and sent as it stands here; sendable() is applied to
        // the pedal of a preset only.
        const ExpressionPedalData &he = held.expressionPedal, te = target.expressionPedal;
        position = "writing the expression pedal";
        record = RecordSet();
        record.addExpressionPedal();
        if (all || he.characteristic != te.characteristic)
            add([=](UnitAccess &u) { u.changeCharacteristic(te.characteristic); },
                [=](UnitBackup &i) { i.expressionPedal.characteristic = te.characteristic; });
        if (all || he.period != te.period)
            add([=](UnitAccess &u) { u.changePeriod(te.period); },
                [=](UnitBackup &i) { i.expressionPedal.period = te.period; });
        if (all || he.toeUp != te.toeUp)
            add([=](UnitAccess &u) { u.changeToeUp(te.toeUp); },
                [=](UnitBackup &i) { i.expressionPedal.toeUp = te.toeUp; });
        if (all || he.toeDown != te.toeDown)
            add([=](UnitAccess &u) { u.changeToeDown(te.toeDown); },
                [=](UnitBackup &i) { i.expressionPedal.toeDown = te.toeDown; });
        if (all || he.midiDeviceNumber != te.midiDeviceNumber)
            add([=](UnitAccess &u) { u.changeMidiDeviceNumber(te.midiDeviceNumber); },
                [=](UnitBackup &i) { i.expressionPedal.midiDeviceNumber = te.midiDeviceNumber; });
        if (all || he.controllerNumber != te.controllerNumber)
            add([=](UnitAccess &u) { u.changeControllerNumber(te.controllerNumber); },
                [=](UnitBackup &i) { i.expressionPedal.controllerNumber = te.controllerNumber; });
    }

    // The record's writes are planned; several of them go as one command
    // when the record has one that carries them all (`combined`), with the
    // single writes kept for a unit that refuses it.
    void close(std::function<void(UnitAccess &)> combined = {})
    {
        // With no singles there is nothing to write, and a lone one goes as its own command with
        // `oneByOne` null. Without `combined`, any number of singles pass through unbundled in the
        // order they were added.
        if (!combined || singles.size() < 2) {
            for (UnitWrite &single : singles)
                writes.push_back(std::move(single));
            // The moved-from elements are still in the vector; without clearing it they would be
            // pushed out again with the next record.
            singles.clear();
            return;
        }
        // One shared list serves as the fallback and as the bundle's own apply, so an image ends
        // up the same by either route.
        const auto groups = std::make_shared<const std::vector<UnitWrite>>(std::move(singles));
        writes.push_back({position, record, std::move(combined),
                          [groups](UnitBackup &image) {
                              for (const UnitWrite &group : *groups)
                                  group.apply(image);
                          },
                          groups});
        singles.clear();
    }

private:
    void add(std::function<void(UnitAccess &)> send, std::function<void(UnitBackup &)> apply)
    {
        // Position and record are copied at this moment, so later changes to the members do not
        // reach writes already collected.
        singles.push_back({position, record, std::move(send), std::move(apply), nullptr});
    }

    // Both images must outlive the Planner, but not the writes it returns.
    const UnitBackup &held;
    const UnitBackup &target;
    const bool all;
    QString position;
    RecordSet record;
    // The writes of the record being planned, one per field group.
    std::vector<UnitWrite> singles;
};

} // namespace

// Device information has no write, so a set holding only that gives an empty plan. WriteJob sends
// the writes in the order built here: MIDI devices, each bank followed by its presets, then the
// global groups.
std::vector<UnitWrite> WritePlan::between(const UnitBackup &held, const UnitBackup &target,
                                          const RecordSet &records, bool everyField)
{
    Planner planner(held, target, everyField);
    for (int number = 1; number <= UnitLayout::midiDevices; ++number) {
        if (records.hasMidiDevice(number))
            planner.midiDevice(number);
    }
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank))
            planner.bank(bank);
        // Stands outside the bank test, so a preset is planned even when its bank is not in the
        // set.
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            if (records.hasPreset(bank, preset))
                planner.preset(bank, preset);
        }
    }
    // The global groups are written one command each, as the pages write them.
    if (records.hasSettings())
        planner.settings();
    if (records.hasSwitchOut())
        planner.switchOut();
    if (records.hasMidiIn())
        planner.midiIn();
    if (records.hasExpressionPedal())
        planner.expressionPedal();
    // Passes on the singles of the global groups, which would otherwise be lost, as their methods
    // do not close.
    planner.close();
    // A member is not moved implicitly on return; without std::move the writes would be copied,
    // functions and strings included.
    return std::move(planner.writes);
}

// Several writes of one record count as one record, so three changed settings take three writes
// but one read when WriteJob reads the plan back. Records without a write are absent and not read
// again.
RecordSet WritePlan::recordsOf(const std::vector<UnitWrite> &writes)
{
    RecordSet records;
    for (const UnitWrite &write : writes)
        records.add(write.record);
    return records;
}

UnitBackup WritePlan::merged(const UnitBackup &base, const UnitBackup &from,
                             const RecordSet &records)
{
    // Works on a copy, which lets WriteJob pass an image as `base` and assign the result to that
    // same image. Records outside the set keep the values of `base`; those inside are replaced
    // whole, not field by field.
    UnitBackup result = base;
    if (records.hasDeviceInfo())
        result.deviceInfo = from.deviceInfo;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank))
            result.bank(bank) = from.bank(bank);
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            if (records.hasPreset(bank, preset))
                result.preset(bank, preset) = from.preset(bank, preset);
        }
    }
    for (int number = 1; number <= UnitLayout::midiDevices; ++number) {
        if (records.hasMidiDevice(number))
            result.midiDevice(number) = from.midiDevice(number);
    }
    if (records.hasSettings())
        result.settings = from.settings;
    if (records.hasSwitchOut())
        result.switchOut = from.switchOut;
    if (records.hasMidiIn())
        result.midiIn = from.midiIn;
    if (records.hasExpressionPedal())
        result.expressionPedal = from.expressionPedal;
    return result;
}
