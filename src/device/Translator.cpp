/*
 * Decodes replies by looking up fields by letter and converting their values to the types of the
 * records. Mandatory parts go through the two lookup helpers, which throw when a letter is absent,
 * while the loops, switches and MIDI parts of a preset are tested first and may be missing. The
 * MIDI container is normalised before it is read, because a lone subfield arrives in another
 * shape. No state is kept between calls, so the readers can be called in any order.
 */
#include "device/Translator.h"

#include "device/UnitLayout.h"

#include "protocol/Field.h"

#include <memory>
#include <stdexcept>

namespace {

Field &required(Frame &reply, char descriptor)
{
    boost::optional<Field &> field = reply[descriptor];
    if (!field)
        throw std::out_of_range(std::string("Reply lacks field ") + descriptor);
    return *field;
}

// Names both letters in the message because subfield letters repeat: A occurs in the loops, the
// switches and each control change.
Field &required(Field &container, char descriptor)
{
    boost::optional<Field &> field = container[descriptor];
    if (!field)
        throw std::out_of_range(std::string("Reply lacks subfield ") + descriptor + " of field " +
                                container.descriptor);
    return *field;
}

std::string text(Field &field)
{
    return field.getValuePart();
}

// 255, the marker for none or inactive, fits unchanged, but a reply value of 300 would come out as
// 44.
unsigned char byte(Field &field)
{
    return static_cast<unsigned char>(field.intValue());
}

unsigned short word(Field &field)
{
    return static_cast<unsigned short>(field.intValue());
}

bool flag(Field &field)
{
    return field.intValue() != 0;
}

// The cast also lets through numbers that match no enumerator, so code that switches on the result
// has to expect them.
template <typename Enum>
Enum enumeration(Field &field)
{
    return static_cast<Enum>(field.intValue());
}

// A container with a single subfield renders exactly like a plain value, so
// the MIDI container of a preset that sends only one program change (or only
// the pedal, or one control change) arrives as 'G' with the value "c12". The
// container never carries a value of its own: read that value as the one subfield.
Field midiContainer(const Field &received)
{
    // A container that already has subfields, or holds nothing at all, needs no rebuilding.
    if (!received.subfields.empty() || received.value.empty())
        return received;
    const char levelOneSeparator = Field::separatorMap.at(LEVEL_1);
    // The braces make a string of two characters; parentheses would select the count constructor
    // and repeat the separator 71 times, the code of 'G'. For "c12" the rebuilt text is G,
    // separator, c12, which parses into subfield c with value 12.
    return Field(LEVEL_0, std::string{received.descriptor, levelOneSeparator} + received.value);
}

void readMidiContainer(Field midi, PresetData &preset)
{
    // Absent letters are skipped and the letter itself is not stored, so the list closes up: with
    // only A and C present, they become elements 0 and 1.
    for (char letter = 'A'; letter <= 'T'; ++letter) {
        boost::optional<Field &> controlChange = midi[letter];
        if (!controlChange)
            continue;
        preset.controlChanges.emplace_back(byte(required(*controlChange, 'A')),
                                           byte(required(*controlChange, 'B')),
                                           byte(required(*controlChange, 'C')));
    }
    // Here the letter does fix the position: c with value 12 sets element 2, the program change of
    // MIDI device 3. Elements without a letter keep 255.
    for (char letter = 'a'; letter <= 'j'; ++letter) {
        boost::optional<Field &> program = midi[letter];
        if (program)
            preset.programChangeNumbers[letter - 'a'] = byte(*program);
    }
    // The pedal is optional as a whole, but once present it needs all five subfields. It is
    // replaced in one assignment, never partly.
    boost::optional<Field &> pedal = midi['n'];
    if (pedal) {
        preset.expressionPedal =
            PresetExpressionPedal(byte(required(*pedal, 'A')), byte(required(*pedal, 'B')),
                                  enumeration<ExpressionPedalCharacteristic>(required(*pedal, 'C')),
                                  byte(required(*pedal, 'D')), byte(required(*pedal, 'E')));
    }
}

} // namespace

Translator::~Translator() = default;

DeviceInfo Translator::fromReadDeviceInfo_getDeviceInfo(SlaveFrame reply)
{
    // The order in which these arguments are evaluated is unspecified, so when several fields are
    // missing, the exception may name any one of them.
    return DeviceInfo(text(required(reply, 'A')), text(required(reply, 'B')),
                      required(reply, 'C').intValue(), required(reply, 'D').intValue(),
                      required(reply, 'E').intValue(), required(reply, 'F').intValue());
}

std::string Translator::fromReadBankSettings_getBankName(SlaveFrame reply)
{
    return text(required(reply, 'B'));
}

BankData *Translator::fromReadBankSettings_getBankData(SlaveFrame reply)
{
    // The unique_ptr frees the half-filled record if a later field is missing or malformed;
    // release hands it to the caller only once everything has been read. The other record readers
    // work the same way.
    auto bank = std::make_unique<BankData>();
    bank->name = text(required(reply, 'B'));
    bank->wahPad1Action = enumeration<WahPadAction>(required(reply, 'C'));
    bank->wahPad1PresetNumber = byte(required(reply, 'D'));
    bank->wahPad2Action = enumeration<WahPadAction>(required(reply, 'E'));
    bank->wahPad2PresetNumber = byte(required(reply, 'F'));
    return bank.release();
}

std::string Translator::fromReadPresetSettings_getPresetName(SlaveFrame reply)
{
    return text(required(reply, 'C'));
}

FootswitchType Translator::fromReadPresetSettings_getFootswitchFunction(SlaveFrame reply)
{
    return enumeration<FootswitchType>(required(reply, 'D'));
}

PresetData *Translator::fromReadPresetSettings_getPresetData(SlaveFrame reply)
{
    auto preset = std::make_unique<PresetData>();
    preset->name = text(required(reply, 'C'));
    preset->footswitchType = enumeration<FootswitchType>(required(reply, 'D'));

    // An absent E leaves every loop at LOOP_OFF. If E is present, subfield A is the buffer loop,
    // so effect loop i starts at B, and a gap among the letters throws.
    if (boost::optional<Field &> loops = reply['E']) {
        preset->bufferLoop = enumeration<LoopType>(required(*loops, 'A'));
        for (int i = 0; i < UnitLayout::loops; ++i)
            preset->loops[i] = enumeration<LoopType>(required(*loops, char('B' + i)));
    }
    if (boost::optional<Field &> switches = reply['F']) {
        // No buffer entry comes first here, so switch i starts at A.
        for (int i = 0; i < UnitLayout::switches; ++i)
            preset->switches[i] = enumeration<SwitchType>(required(*switches, char('A' + i)));
    }
    if (boost::optional<Field &> midi = reply['G'])
        readMidiContainer(midiContainer(*midi), *preset);
    return preset.release();
}

MidiDevice *Translator::fromReadMidiDeviceSettings_getMidiDevice(SlaveFrame reply)
{
    auto device = std::make_unique<MidiDevice>();
    device->name = text(required(reply, 'B'));
    device->channel = byte(required(reply, 'C'));
    device->sendFirstCC = flag(required(reply, 'D'));
    device->tapTempo = enumeration<MidiDeviceTapTempo>(required(reply, 'E'));
    // Each controller is a field with a name and a number inside. Element 0 is F and element 19,
    // the last the array holds, is Y, so the tap fields that follow use lower-case letters.
    for (int k = 0; k < UnitLayout::controllersPerDevice; ++k) {
        Field &slot = required(reply, char('F' + k));
        device->controllers[k].name = text(required(slot, 'A'));
        device->controllers[k].number = byte(required(slot, 'B'));
    }
    device->tapController = byte(required(reply, 'a'));
    device->tapControllerValue = byte(required(reply, 'b'));
    device->noteNumber = byte(required(reply, 'c'));
    device->noteType = enumeration<TapTempoNote>(required(reply, 'd'));
    return device.release();
}

MidiInData *Translator::fromReadMidiInSettings_getMidiInData(SlaveFrame reply)
{
    auto midiIn = std::make_unique<MidiInData>();
    midiIn->channel = byte(required(reply, 'A'));
    midiIn->pcFunction = enumeration<MidiInPCFunction>(required(reply, 'B'));
    midiIn->ccFunction = enumeration<MidiInCCFunction>(required(reply, 'C'));
    return midiIn.release();
}

ExpressionPedalData *
Translator::fromReadExpressionPedalSettings_getExpressionPedalData(SlaveFrame reply)
{
    auto pedal = std::make_unique<ExpressionPedalData>();
    pedal->characteristic = enumeration<ExpressionPedalCharacteristic>(required(reply, 'C'));
    pedal->period = enumeration<ExpressionPedalPeriod>(required(reply, 'D'));
    pedal->toeUp = byte(required(reply, 'E'));
    pedal->toeDown = byte(required(reply, 'F'));
    // Calibration values are read as 16 bits, since an 8-bit read would cut anything above 255.
    pedal->calibrationUp = word(required(reply, 'G'));
    pedal->calibrationDown = word(required(reply, 'H'));
    pedal->calibrationInversion = flag(required(reply, 'I'));
    pedal->midiDeviceNumber = byte(required(reply, 'J'));
    pedal->controllerNumber = byte(required(reply, 'K'));
    return pedal.release();
}

SwitchOutData *Translator::fromReadSwitchOutSettings_getSwitchOutData(SlaveFrame reply)
{
    auto switchOut = std::make_unique<SwitchOutData>();
    // Output n is read from the nth letter, so C fills element 2, output 3.
    for (int i = 0; i < UnitLayout::switchOutputs; ++i)
        switchOut->outputs[i] = enumeration<SwitchOutSetting>(required(reply, char('A' + i)));
    return switchOut.release();
}

Settings *Translator::fromReadOtherSettings_getSettings(SlaveFrame reply)
{
    auto settings = std::make_unique<Settings>();
    settings->bankPresetChangeMode = enumeration<BankPresetChangeMode>(required(reply, 'A'));
    settings->recallUsersBankOnly = flag(required(reply, 'B'));
    settings->oneTimeModeMidiSend = flag(required(reply, 'C'));
    settings->wahPad1 = enumeration<WahPadSetting>(required(reply, 'D'));
    settings->wahPad2 = enumeration<WahPadSetting>(required(reply, 'E'));
    settings->clickProtection = enumeration<ClickProtection>(required(reply, 'F'));
    settings->loopsSplit = flag(required(reply, 'G'));
    // The letters jump from G to J, so the fields can't be numbered straight through in member
    // order.
    settings->keyboardType = enumeration<KeyboardType>(required(reply, 'J'));
    settings->presetChangeName = enumeration<PresetChangeName>(required(reply, 'K'));
    return settings.release();
}

std::string Translator::fromReadErrorDescription_getErrorDescription(SlaveFrame reply)
{
    // A reply without B throws std::out_of_range here, so looking up an error text can itself
    // fail.
    return text(required(reply, 'B'));
}
