// The change requests of the device controller: each makes one change of one
// record through the record editor, which writes it to the unit with the
// command of that change and then updates the model; the edit helpers in
// DeviceController.cpp send the refresh the pages wait for.

#include "control/DeviceController.h"

#include "device/UnitAccess.h"

#include <QThread>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The result holds the encoded bytes, so its size counts bytes and not characters: "é" is one
// QChar but two bytes here. An empty QString gives an empty std::string.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Every pointer a request brings belongs to the slot; the value is what it uses.
template <typename T>
T take(T *pointer)
{
    // Ownership is taken before the value is read, so the object is freed on return even if
    // copying it throws. The pointer must come from plain new and must not be used by the sender
    // afterwards.
    std::unique_ptr<T> owned(pointer);
    // A null pointer is not an error: it yields a value-initialised T, which is 0 for an int,
    // false for a bool and an empty QString. The copy is made before owned is destroyed, so
    // nothing returned refers to the freed object. T has to be copyable and default constructible.
    return owned ? *owned : T{};
}

} // namespace

// Bank and preset changes

void DeviceController::changeBankName(QString *bankName, int *bankNumber)
{
    // Each slot here starts with this check because the edits work on the unit and the records
    // directly, with no lock of their own. Q_ASSERT disappears when QT_NO_DEBUG is defined, so the
    // connection has to put the call on the worker thread by itself.
    Q_ASSERT(onWorker());
    const std::string name = utf8(take(bankName));
    // The bank number stays in a smart pointer instead of going through take, because editBank and
    // editPreset receive the pointer itself. It is still freed when the slot returns.
    std::unique_ptr<int> bank(bankNumber);
    // The label is built before the edit begins, so bank 3 reads "RENAME BANK 3". The lambda
    // captures the locals by reference and can therefore run only while this slot is active; a
    // helper that stored it for later would leave it with dangling references.
    editBank(bank, QString("RENAME BANK %1").arg(*bank), [&](BankData &b) {
        // The order matters: if the command throws, the assignment below is skipped and the record
        // keeps the old name, which is still the one the unit was last given.
        unit()->changeBankName(name, *bank);
        b.name = name;
    });
}

// Works like changeBankName but on a preset record, so the unit needs both numbers to find it.
void DeviceController::changePresetName(QString *presetName, int *bankNumber, int *presetNumber)
{
    Q_ASSERT(onWorker());
    const std::string name = utf8(take(presetName));
    std::unique_ptr<int> bank(bankNumber);
    // The pointers are all owned or already freed before the edit starts, so an exception thrown
    // inside the edit leaks none of them. A missing preset number becomes 0.
    const int preset = take(presetNumber);
    // Each arg call replaces the lowest-numbered marker left, so the bank must come first: bank 3
    // and preset 2 give "RENAME BANK 3 PRESET 2".
    editPreset(bank, preset, QString("RENAME BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   unit()->changePresetName(name, *bank, preset);
                   p.name = name;
               });
}

// The type stored here is also sent along by the later loop, switch and MIDI changes of the same
// preset. Those requests read it from the record, so a stale value here would go out with each of
// them.
void DeviceController::changeFootswitchFunction(FootswitchType *footswitchType, int *bankNumber,
                                                int *presetNumber)
{
    Q_ASSERT(onWorker());
    const FootswitchType type = take(footswitchType);
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    editPreset(bank, preset,
               QString("FOOTSWITCH FUNCTION OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   unit()->changeFootswitchFunction(type, *bank, preset);
                   p.footswitchType = type;
               });
}

// The unit takes the buffer loop and the six loops together, with the type.
void DeviceController::changeLoopType(LoopType *loopType, int *bankNumber, int *presetNumber,
                                      int *loopNumber)
{
    Q_ASSERT(onWorker());
    const LoopType type = take(loopType);
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    // A zero-based index into the loops, so 2 means the third one. A missing pointer gives 0 and
    // so selects the first loop.
    const int loop = take(loopNumber);
    editPreset(bank, preset, QString("LOOPS OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   // The record is changed before the send here, because the command carries the
                   // whole loop array and must already contain the new entry. The checked access
                   // also stops a bad index before anything is sent: at throws std::out_of_range,
                   // and a negative number fails too since it turns into a huge std::size_t.
                   p.loops.at(std::size_t(loop)) = type;
                   unit()->changeLoopType(p.bufferLoop, p.loops, *bank, preset, p.footswitchType);
               });
}

// Follows the same pattern as changeLoopType: one entry is replaced, then the full set of switches
// goes out with the footswitch type.
void DeviceController::changeSwitchType(SwitchType *switchType, int *bankNumber, int *presetNumber,
                                        int *switchNumber)
{
    Q_ASSERT(onWorker());
    const SwitchType type = take(switchType);
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    const int index = take(switchNumber);
    editPreset(bank, preset, QString("SWITCHES OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   // Must precede the send, or the unit would receive the old switch array. An
                   // index outside the array throws here, so no command goes out for it.
                   p.switches.at(std::size_t(index)) = type;
                   unit()->changeSwitchType(p.switches, *bank, preset, p.footswitchType);
               });
}

// Shares the unit command of changeLoopType, with the roles swapped: the six loops come unchanged
// from the record and the buffer loop is the new part.
void DeviceController::changeBufferLoop(LoopType *loopType, int *bankNumber, int *presetNumber)
{
    Q_ASSERT(onWorker());
    const LoopType type = take(loopType);
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    editPreset(bank, preset, QString("LOOPS OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   // The new type is passed directly instead of through the record, so the record
                   // can wait until the command has succeeded.
                   unit()->changeLoopType(type, p.loops, *bank, preset, p.footswitchType);
                   p.bufferLoop = type;
               });
}

void DeviceController::changeProgramChangeNumber(int *bankNumber, int *presetNumber, int *index,
                                                 int *value)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    const int programIndex = take(index);
    const int programValue = take(value);
    editPreset(bank, preset, QString("MIDI OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   // Unlike the loops and switches, a single program number is sent with its
                   // index, so the other entries of the record are not needed for the command.
                   unit()->changeProgramValue(*bank, preset, programIndex, programValue,
                                              p.footswitchType);
                   // The index is checked only here, after the unit has taken the command.
                   p.programChangeNumbers.at(std::size_t(programIndex)) =
                       static_cast<unsigned char>(programValue);
               });
}

void DeviceController::changePresetExpressionPedal(int *bankNumber, int *presetNumber,
                                                   PresetExpressionPedal *expressionPedal)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    const PresetExpressionPedal pedal = take(expressionPedal);
    editPreset(bank, preset, QString("MIDI OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   // The footswitch type is read from the record and only accompanies the command;
                   // this request does not change it.
                   unit()->changePresetExpressionPedal(*bank, preset, pedal, p.footswitchType);
                   p.expressionPedal = pedal;
               });
}

void DeviceController::changeControlChangeData(int *bankNumber, int *presetNumber,
                                               QVector<ControlChangeData *> *controlChanges)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    // Plain copies of the entries, so that the senders' objects can be freed before the edit
    // starts and the lambda works on values alone.
    std::vector<ControlChangeData> sent;
    // A null list leaves sent empty but does not cancel the request: the command still goes out
    // with no entries, and the record ends up with none.
    if (controlChanges) {
        // QVector does not delete the objects its pointers refer to, so each is deleted by hand
        // before the list itself. qAsConst keeps the loop from detaching a shared vector. Null
        // entries are dropped, which moves the later ones forward; deleting a null pointer does
        // nothing.
        for (ControlChangeData *change : qAsConst(*controlChanges)) {
            if (change)
                sent.push_back(*change);
            delete change;
        }
        delete controlChanges;
    }
    editPreset(bank, preset, QString("MIDI OF BANK %1 PRESET %2").arg(*bank).arg(preset),
               [&](PresetData &p) {
                   unit()->changeControlChangeData(*bank, preset, sent, p.footswitchType);
                   // 255 marks an entry the user cleared: the unit is told, the cache forgets it.
                   p.controlChanges.clear();
                   // Of three entries with the values 10, 255 and 64, the unit receives all three
                   // and the record keeps the first and the last. Order is preserved, but
                   // positions in the record can differ from those in the sent list.
                   for (const ControlChangeData &change : sent) {
                       if (change.value != 255)
                           p.controlChanges.push_back(change);
                   }
               });
}

// The pad actions belong to the bank and not to a preset, so this edits the bank record. The
// global pad settings are a separate matter, handled by changeWahPad1 and changeWahPad2.
void DeviceController::changePresetWahPad1(int *bankNumber, WahPadAction *action)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const WahPadAction value = take(action);
    editBank(bank, QString("WAH PADS OF BANK %1").arg(*bank), [&](BankData &b) {
        unit()->changePresetWahPad1(*bank, value);
        b.wahPad1Action = value;
    });
}

void DeviceController::changePresetWahPad2(int *bankNumber, WahPadAction *action)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const WahPadAction value = take(action);
    editBank(bank, QString("WAH PADS OF BANK %1").arg(*bank), [&](BankData &b) {
        unit()->changePresetWahPad2(*bank, value);
        b.wahPad2Action = value;
    });
}

// Here the preset number is the value being stored, not the address of a record: it is kept in the
// bank for pad 1, and no preset is edited.
void DeviceController::changePresetNumberWahPad1(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    editBank(bank, QString("WAH PADS OF BANK %1").arg(*bank), [&](BankData &b) {
        unit()->changePresetNumberWahPad1(*bank, preset);
        // The unit gets the int as it came, while the record keeps a single byte. Numbers from 0
        // to 255 pass unchanged; 300 would be stored as 44, so the sender has to stay in range for
        // the two to agree. The other byte casts in these requests behave the same way.
        b.wahPad1PresetNumber = static_cast<unsigned char>(preset);
    });
}

void DeviceController::changePresetNumberWahPad2(int *bankNumber, int *presetNumber)
{
    Q_ASSERT(onWorker());
    std::unique_ptr<int> bank(bankNumber);
    const int preset = take(presetNumber);
    editBank(bank, QString("WAH PADS OF BANK %1").arg(*bank), [&](BankData &b) {
        unit()->changePresetNumberWahPad2(*bank, preset);
        b.wahPad2PresetNumber = static_cast<unsigned char>(preset);
    });
}

// MIDI device changes

void DeviceController::changeMidiDeviceName(QString *name, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const std::string deviceName = utf8(take(name));
    const int device = take(midiDeviceNumber);
    // The label is handed over with its %1 unfilled, unlike the bank and preset labels, which are
    // completed before the call. The device number goes to editMidiDevice separately.
    editMidiDevice(device, QStringLiteral("RENAME %1"), [&](MidiDevice &d) {
        unit()->changeMidiDeviceName(deviceName, device);
        d.name = deviceName;
    });
}

// Sets the channel of one MIDI device; the channel of the MIDI input is a different record, edited
// by changeChannel.
void DeviceController::changeMidiDeviceChannel(int *channel, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const int value = take(channel);
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeMidiDeviceChannel(value, device);
        d.channel = static_cast<unsigned char>(value);
    });
}

void DeviceController::changeSendCCFirst(bool *sendFirst, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const bool value = take(sendFirst);
    // A missing device number is read as 0, so the request then addresses device 0 instead of
    // being dropped.
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeSendCCFirst(value, device);
        d.sendFirstCC = value;
    });
}

void DeviceController::changeTapTempo(MidiDeviceTapTempo *tapTempo, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const MidiDeviceTapTempo value = take(tapTempo);
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeTapTempo(value, device);
        d.tapTempo = value;
    });
}

// The tap controller and its value travel in separate commands, so changing both takes this
// request and changeTapControllerValue.
void DeviceController::changeTapController(int *controller, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const int value = take(controller);
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeTapController(value, device);
        d.tapController = static_cast<unsigned char>(value);
    });
}

void DeviceController::changeTapControllerValue(int *value, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const int sent = take(value);
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeTapControllerValue(sent, device);
        d.tapControllerValue = static_cast<unsigned char>(sent);
    });
}

// Note number and note type are likewise independent: each has its own command and field, and
// neither request resends the other.
void DeviceController::changeNoteNumber(int *note, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const int value = take(note);
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeNoteNumber(value, device);
        d.noteNumber = static_cast<unsigned char>(value);
    });
}

void DeviceController::changeNoteType(TapTempoNote *noteType, int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const TapTempoNote value = take(noteType);
    const int device = take(midiDeviceNumber);
    editMidiDevice(device, QStringLiteral("%1"), [&](MidiDevice &d) {
        unit()->changeNoteType(value, device);
        d.noteType = value;
    });
}

void DeviceController::controllersNamesOrNumberChanged(int *midiDeviceNumber,
                                                       QVector<QString *> *names,
                                                       QVector<int *> *numbers)
{
    Q_ASSERT(onWorker());
    const int device = take(midiDeviceNumber);
    // Taken over entry by entry; a missing entry is recorded as absent.
    std::vector<std::optional<QString>> nameValues;
    // Optionals keep every entry at its own position. Given "A", null, "C", the third name stays
    // at index 2 and index 1 is marked absent; skipping the null, as changeControlChangeData does,
    // would pair "C" with the wrong number.
    std::vector<std::optional<int>> numberValues;
    // Both lists are freed here whatever the edit decides later, so a refused request leaks
    // nothing. A null list simply stays empty and is refused by the length check below.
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
    editMidiDevice(device, QStringLiteral("CONTROLLERS OF %1"), [&](MidiDevice &d) {
        std::vector<std::string> sentNames;
        std::vector<int> sentNumbers;
        // The loop runs over the slots of the record, so that size sets how many entries are
        // needed, and surplus ones are ignored. The length tests come before the element tests
        // because an index past the end must not be read. With 20 names and 19 numbers, i = 19
        // throws.
        for (std::size_t i = 0; i < d.controllers.size(); ++i) {
            // The unit takes all twenty controllers together; a shorter list
            // would leave slots undefined, so it is refused before sending.
            if (i >= nameValues.size() || i >= numberValues.size() || !nameValues[i] ||
                !numberValues[i])
                throw std::invalid_argument("controller list needs 20 names and numbers");
            sentNames.push_back(utf8(*nameValues[i]));
            sentNumbers.push_back(*numberValues[i]);
        }
        // Reached only with complete lists, so the unit never gets a partial set from here. Names
        // and numbers match by position.
        unit()->changeControllersNamesAndNumbers(sentNames, sentNumbers, device);
        // The record is filled in a second pass, after the send, so a refusal or a failed command
        // leaves all the old controllers in place. The sent lists have exactly one entry per slot,
        // which makes the plain indexing valid.
        for (std::size_t i = 0; i < d.controllers.size(); ++i) {
            d.controllers[i].name = sentNames[i];
            d.controllers[i].number = static_cast<unsigned char>(sentNumbers[i]);
        }
    });
}

// Global settings changes

void DeviceController::changeLoopsSplit(bool *loopsSplit)
{
    Q_ASSERT(onWorker());
    const bool value = take(loopsSplit);
    // There is one settings record, so the helper needs no number, only a label and the change.
    // The settings requests share the same label, which does not tell them apart.
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeLoopsSplit(value);
        s.loopsSplit = value;
    });
}

void DeviceController::changeKeyboardType(KeyboardType *keyboardType)
{
    Q_ASSERT(onWorker());
    const KeyboardType value = take(keyboardType);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeKeyboardType(value);
        s.keyboardType = value;
    });
}

void DeviceController::changeClickProtection(ClickProtection *clickProtection)
{
    Q_ASSERT(onWorker());
    const ClickProtection value = take(clickProtection);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeClickProtection(value);
        s.clickProtection = value;
    });
}

// A missing pointer counts as false, so such a request switches the option off instead of leaving
// it as it was.
void DeviceController::changeOneTimeMidiModeSend(bool *oneTimeMidiModeSend)
{
    Q_ASSERT(onWorker());
    const bool value = take(oneTimeMidiModeSend);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeOneTimeMidiModeSend(value);
        s.oneTimeModeMidiSend = value;
    });
}

void DeviceController::changeRecallUserBanksOnly(bool *recallUserBanksOnly)
{
    Q_ASSERT(onWorker());
    const bool value = take(recallUserBanksOnly);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeRecallUserBanksOnly(value);
        s.recallUsersBankOnly = value;
    });
}

void DeviceController::changeBankPresetChangeMode(BankPresetChangeMode *mode)
{
    Q_ASSERT(onWorker());
    const BankPresetChangeMode value = take(mode);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeBankPresetChangeMode(value);
        s.bankPresetChangeMode = value;
    });
}

void DeviceController::changePresetChangeName(PresetChangeName *presetChangeName)
{
    Q_ASSERT(onWorker());
    const PresetChangeName value = take(presetChangeName);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changePresetChangeName(value);
        s.presetChangeName = value;
    });
}

// Edits the global setting of pad 1. The action and preset number that a bank holds for this pad
// are left alone.
void DeviceController::changeWahPad1(WahPadSetting *setting)
{
    Q_ASSERT(onWorker());
    const WahPadSetting value = take(setting);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeWahPad1(value);
        s.wahPad1 = value;
    });
}

void DeviceController::changeWahPad2(WahPadSetting *setting)
{
    Q_ASSERT(onWorker());
    const WahPadSetting value = take(setting);
    editSettings(QStringLiteral("SETTINGS"), [&](Settings &s) {
        unit()->changeWahPad2(value);
        s.wahPad2 = value;
    });
}

// The input channel lives in the MIDI input record, together with the functions set by
// changeCCFunction and changePCFunction.
void DeviceController::changeChannel(int *channel)
{
    Q_ASSERT(onWorker());
    const int value = take(channel);
    editMidiIn(QStringLiteral("MIDI IN"), [&](MidiInData &m) {
        unit()->changeChannel(value);
        m.channel = static_cast<unsigned char>(value);
    });
}

void DeviceController::changeCCFunction(MidiInCCFunction *function)
{
    Q_ASSERT(onWorker());
    const MidiInCCFunction value = take(function);
    editMidiIn(QStringLiteral("MIDI IN"), [&](MidiInData &m) {
        unit()->changeCCFunction(value);
        m.ccFunction = value;
    });
}

void DeviceController::changePCFunction(MidiInPCFunction *function)
{
    Q_ASSERT(onWorker());
    const MidiInPCFunction value = take(function);
    editMidiIn(QStringLiteral("MIDI IN"), [&](MidiInData &m) {
        unit()->changePCFunction(value);
        m.pcFunction = value;
    });
}

// The pedal requests from here on edit one shared expression pedal record; the pedal stored with a
// preset is changed by changePresetExpressionPedal.
void DeviceController::changePeriod(ExpressionPedalPeriod *period)
{
    Q_ASSERT(onWorker());
    const ExpressionPedalPeriod value = take(period);
    editExpressionPedal(QStringLiteral("EXPRESSION PEDAL"), [&](ExpressionPedalData &e) {
        unit()->changePeriod(value);
        e.period = value;
    });
}

void DeviceController::changeCharacteristic(ExpressionPedalCharacteristic *characteristic)
{
    Q_ASSERT(onWorker());
    const ExpressionPedalCharacteristic value = take(characteristic);
    editExpressionPedal(QStringLiteral("EXPRESSION PEDAL"), [&](ExpressionPedalData &e) {
        unit()->changeCharacteristic(value);
        e.characteristic = value;
    });
}

// The two toe values are sent and stored separately, so moving both ends takes two requests, and
// the unit holds one new and one old value in between.
void DeviceController::changeToeUp(int *value)
{
    Q_ASSERT(onWorker());
    const int toe = take(value);
    editExpressionPedal(QStringLiteral("EXPRESSION PEDAL"), [&](ExpressionPedalData &e) {
        unit()->changeToeUp(toe);
        e.toeUp = static_cast<unsigned char>(toe);
    });
}

void DeviceController::changeToeDown(int *value)
{
    Q_ASSERT(onWorker());
    const int toe = take(value);
    editExpressionPedal(QStringLiteral("EXPRESSION PEDAL"), [&](ExpressionPedalData &e) {
        unit()->changeToeDown(toe);
        e.toeDown = static_cast<unsigned char>(toe);
    });
}

// Stores which device number the pedal refers to. The record of that device is neither read nor
// changed.
void DeviceController::changeMidiDeviceNumber(int *midiDeviceNumber)
{
    Q_ASSERT(onWorker());
    const int device = take(midiDeviceNumber);
    editExpressionPedal(QStringLiteral("EXPRESSION PEDAL"), [&](ExpressionPedalData &e) {
        unit()->changeMidiDeviceNumber(device);
        e.midiDeviceNumber = static_cast<unsigned char>(device);
    });
}

// The number is stored in the pedal record as given; it is not looked up in the controllers of any
// device.
void DeviceController::changeControllerNumber(int *controllerNumber)
{
    Q_ASSERT(onWorker());
    const int slot = take(controllerNumber);
    editExpressionPedal(QStringLiteral("EXPRESSION PEDAL"), [&](ExpressionPedalData &e) {
        unit()->changeControllerNumber(slot);
        e.controllerNumber = static_cast<unsigned char>(slot);
    });
}

void DeviceController::changeSwitchOut(SwitchOutSetting *setting, int *output)
{
    Q_ASSERT(onWorker());
    const SwitchOutSetting value = take(setting);
    // Counted from 1, unlike the loop and switch indexes. A missing pointer gives 0, which is no
    // valid output.
    const int number = take(output);
    // The number is lowered by one for the record: output 1 goes to index 0 and output 6 to index
    // 5. Number 0 becomes -1 and then a huge std::size_t, so at throws instead of writing outside
    // the array.
    editSwitchOut(QStringLiteral("SWITCH OUT"), [&](SwitchOutData &o) {
        unit()->changeSwitchOut(value, number);
        // Outputs are numbered 1 to 6; the unit may accept another number, the
        // cache has no place for it.
        o.outputs.at(std::size_t(number - 1)) = value;
    });
}
