#include "SimulatedUnit.h"

#include "FrameChecksum.h"

#include <boost/crc.hpp>

#include <initializer_list>

namespace {

const char STX = 0x02;
const char ETX = 0x03;
const char endOfHeader = 0x1C;
const char fieldSeparator = 0x1D;

// A rejected command; the number goes back as the reply status.
struct Rejection
{
    int number;
};

[[noreturn]] void reject(int number)
{
    throw Rejection{number};
}

const Field *find(const std::vector<Field> &fields, char descriptor)
{
    for (const Field &field : fields) {
        if (field.descriptor == descriptor) {
            return &field;
        }
    }
    return nullptr;
}

const Field &require(const std::vector<Field> &fields, char descriptor, int error)
{
    const Field *field = find(fields, descriptor);
    if (!field) {
        reject(error);
    }
    return *field;
}

// The subfields of a container. A container with a single subfield arrives
// looking like a plain value ("G c10" is 'G' with the value "c10"), so a
// plain value is read as that one subfield.
std::vector<Field> children(const Field &field)
{
    if (!field.subfields.empty()) {
        return field.subfields;
    }
    if (field.value.empty() || field.level == LEVEL_2) {
        return {};
    }
    return {Field(static_cast<FieldLevel>(field.level + 1), field.value)};
}

int number(const Field &field)
{
    if (!field.subfields.empty()) {
        reject(SimulatedUnit::MalformedField);
    }
    const std::string &text = field.value;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || text.size() - i > 10) {
        reject(SimulatedUnit::NotANumber);
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            reject(SimulatedUnit::NotANumber);
        }
        value = value * 10 + (text[i] - '0');
    }
    value = negative ? -value : value;
    if (value < -2147483648LL || value > 2147483647LL) {
        reject(SimulatedUnit::NotANumber);
    }
    return int(value);
}

int ranged(const Field &field, int minimum, int maximum, std::initializer_list<int> extra = {},
           int error = SimulatedUnit::ValueOutOfRange)
{
    int value = number(field);
    if (value >= minimum && value <= maximum) {
        return value;
    }
    for (int allowed : extra) {
        if (value == allowed) {
            return value;
        }
    }
    reject(error);
}

int enumeration(const Field &field, int first, int last)
{
    return ranged(field, first, last, {}, SimulatedUnit::UnknownEnumerationValue);
}

bool flag(const Field &field)
{
    return ranged(field, 0, 1) == 1;
}

int midiDevice(const Field &field, bool noneAllowed)
{
    if (noneAllowed) {
        return ranged(field, 1, 10, {255}, SimulatedUnit::MidiDeviceOutOfRange);
    }
    return ranged(field, 1, 10, {}, SimulatedUnit::MidiDeviceOutOfRange);
}

bool validUtf8(const std::string &text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t follow = 0;
        if (c < 0x80) {
            follow = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
        } else {
            return false;
        }
        if (follow >= n - i) {
            return false;
        }
        for (std::size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += follow + 1;
    }
    return true;
}

std::string name(const Field &field)
{
    if (!field.subfields.empty()) {
        reject(SimulatedUnit::InvalidName);
    }
    for (unsigned char c : field.value) {
        if (c < 0x20 || c == 0x7F) {
            reject(SimulatedUnit::InvalidName);
        }
    }
    if (!validUtf8(field.value)) {
        reject(SimulatedUnit::InvalidName);
    }
    return field.value;
}

int bankAddress(const std::vector<Field> &fields)
{
    return ranged(require(fields, 'A', SimulatedUnit::MissingAddress), 0, 99, {},
                  SimulatedUnit::BankOutOfRange);
}

int presetAddress(const std::vector<Field> &fields)
{
    return ranged(require(fields, 'B', SimulatedUnit::MissingAddress), 0, 9, {},
                  SimulatedUnit::PresetOutOfRange);
}

int deviceAddress(const std::vector<Field> &fields)
{
    return midiDevice(require(fields, 'A', SimulatedUnit::MissingAddress), false);
}

Field plain(char descriptor, int value, FieldLevel level = LEVEL_0)
{
    return Field(descriptor, value, level);
}

Field plain(char descriptor, const std::string &value, FieldLevel level = LEVEL_0)
{
    return Field(descriptor, value, level);
}

std::string render(const Field &field)
{
    if (field.subfields.empty()) {
        return field.toString();
    }
    const char separator = Field::separatorMap.at(static_cast<FieldLevel>(field.level + 1));
    std::string text(1, field.descriptor);
    if (field.subfields.size() == 1) {
        text += separator;
    }
    for (std::size_t i = 0; i < field.subfields.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += render(field.subfields[i]);
    }
    return text;
}

bool isDefaultPedal(const UnitState::PresetExpressionPedal &e)
{
    const UnitState::PresetExpressionPedal d;
    return e.midiDeviceNumber == d.midiDeviceNumber && e.controllerNumber == d.controllerNumber &&
           e.characteristic == d.characteristic && e.toeUp == d.toeUp && e.toeDown == d.toeDown;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::uint32_t crc32(const std::vector<unsigned char> &bytes)
{
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

} // namespace

SimulatedUnit::SimulatedUnit()
    : unitState(UnitState::initial())
{
}

SimulatedUnit::SimulatedUnit(UnitState state)
    : unitState(std::move(state))
{
}

void SimulatedUnit::injectError(CommandMatcher matcher, int number, std::string text)
{
    injected.push_back({std::move(matcher), number});
    injectedTexts[number] = std::move(text);
}

bool SimulatedUnit::takeSaveRequest()
{
    bool requested = saveRequested;
    saveRequested = false;
    return requested;
}

std::string SimulatedUnit::errorText(int number)
{
    switch (number) {
    case UnknownCommand:
        return "UNKNOWN COMMAND";
    case BankOutOfRange:
        return "BANK NUMBER OUT OF RANGE (0-99)";
    case PresetOutOfRange:
        return "PRESET NUMBER OUT OF RANGE (0-9)";
    case MidiDeviceOutOfRange:
        return "MIDI DEVICE NUMBER OUT OF RANGE (1-10)";
    case MissingAddress:
        return "MISSING ADDRESS FIELD";
    case NotANumber:
        return "VALUE IS NOT A NUMBER";
    case ValueOutOfRange:
        return "VALUE OUT OF RANGE";
    case UnknownEnumerationValue:
        return "UNKNOWN SETTING VALUE";
    case InvalidName:
        return "INVALID NAME";
    case MalformedField:
        return "MALFORMED FIELD";
    case ChunkOutOfOrder:
        return "FIRMWARE CHUNK OUT OF ORDER";
    case ChunkMalformed:
        return "FIRMWARE CHUNK MALFORMED";
    case ImageTooLarge:
        return "FIRMWARE IMAGE TOO LARGE";
    case IncorrectChecksum:
        return "INCORRECT CHECKSUM";
    case MalformedFrame:
        return "MALFORMED FRAME";
    default:
        return std::string();
    }
}

std::string SimulatedUnit::replyFrame(unsigned long long frameID, int status,
                                      const std::vector<Field> &fields)
{
    std::string covered = std::to_string(frameID);
    covered += endOfHeader;
    covered += std::to_string(status);
    for (const Field &field : fields) {
        covered += fieldSeparator;
        covered += render(field);
    }
    std::string frame;
    frame.reserve(covered.size() + 6);
    frame += STX;
    frame += covered;
    frame += FrameChecksum::hex(covered);
    frame += ETX;
    return frame;
}

std::string SimulatedUnit::handle(const ReceivedCommand &command)
{
    if (!command.checksumCorrect) {
        return replyFrame(command.wellFormed ? command.frameID : 0, IncorrectChecksum, {});
    }
    if (!command.wellFormed) {
        return replyFrame(0, MalformedFrame, {});
    }
    for (const Injected &error : injected) {
        if (error.matcher.matches(command)) {
            return replyFrame(command.frameID, error.number, {});
        }
    }
    try {
        std::vector<Field> fields;
        fields.reserve(command.fieldTexts.size());
        for (const std::string &text : command.fieldTexts) {
            fields.emplace_back(LEVEL_0, text);
        }
        return replyFrame(command.frameID, 0, execute(command.descriptor, fields));
    } catch (const Rejection &rejection) {
        return replyFrame(command.frameID, rejection.number, {});
    } catch (const std::exception &) {
        return replyFrame(command.frameID, MalformedField, {});
    }
}

std::vector<Field> SimulatedUnit::execute(const std::string &descriptor,
                                          const std::vector<Field> &fields)
{
    const UnitState &s = unitState;
    if (descriptor == "RDI") {
        const UnitState::DeviceInfo &i = s.deviceInfo;
        return {plain('A', i.text1),
                plain('B', i.text2),
                plain('C', i.firmwareVersionMajor),
                plain('D', i.firmwareVersionMinor),
                plain('E', i.value1),
                plain('F', i.value2)};
    }
    if (descriptor == "RBB") {
        return readBank(fields);
    }
    if (descriptor == "RBP") {
        return readPreset(fields);
    }
    if (descriptor == "RMD") {
        return readMidiDevice(fields);
    }
    if (descriptor == "RMI") {
        return {plain('A', s.midiIn.channel), plain('B', s.midiIn.pcFunction),
                plain('C', s.midiIn.ccFunction)};
    }
    if (descriptor == "REP") {
        const UnitState::ExpressionPedal &e = s.expressionPedal;
        return {plain('C', e.characteristic),
                plain('D', e.period),
                plain('E', e.toeUp),
                plain('F', e.toeDown),
                plain('G', e.calibrationUp),
                plain('H', e.calibrationDown),
                plain('I', int(e.calibrationInversion)),
                plain('J', e.midiDeviceNumber),
                plain('K', e.controllerNumber)};
    }
    if (descriptor == "RSO") {
        std::vector<Field> reply;
        for (int i = 0; i < 6; ++i) {
            reply.push_back(plain(char('A' + i), s.switchOut[std::size_t(i)]));
        }
        return reply;
    }
    if (descriptor == "ROS") {
        const UnitState::Settings &t = s.settings;
        return {plain('A', t.bankPresetChangeMode),
                plain('B', int(t.recallUsersBankOnly)),
                plain('C', int(t.oneTimeModeMidiSend)),
                plain('D', t.wahPad1),
                plain('E', t.wahPad2),
                plain('F', t.clickProtection),
                plain('G', int(t.loopsSplit)),
                plain('J', t.keyboardType),
                plain('K', t.presetChangeName),
                plain('L', int(t.onTheFlyMode))};
    }
    if (descriptor == "RET") {
        return readErrorText(fields);
    }

    if (descriptor == "WFD") {
        writeFirmware(fields);
        return {};
    }
    // Most writes of a restore store what the unit already holds; only a real
    // change is worth saving the whole state for.
    const UnitState before = unitState;
    if (descriptor == "WBB") {
        writeBank(fields);
    } else if (descriptor == "WBP") {
        writePreset(fields);
    } else if (descriptor == "WMD") {
        writeMidiDevice(fields);
    } else if (descriptor == "WMI") {
        writeMidiIn(fields);
    } else if (descriptor == "WEP") {
        writeExpressionPedal(fields);
    } else if (descriptor == "WSO") {
        writeSwitchOut(fields);
    } else if (descriptor == "WOS") {
        writeOtherSettings(fields);
    } else {
        reject(UnknownCommand);
    }
    saveRequested = saveRequested || !(unitState == before);
    return {};
}

std::vector<Field> SimulatedUnit::readBank(const std::vector<Field> &fields)
{
    const int b = bankAddress(fields);
    const UnitState::Bank &bank = unitState.banks[std::size_t(b)];
    return {plain('A', b),
            plain('B', bank.name),
            plain('C', bank.wahPad1Action),
            plain('D', bank.wahPad1PresetNumber),
            plain('E', bank.wahPad2Action),
            plain('F', bank.wahPad2PresetNumber)};
}

std::vector<Field> SimulatedUnit::readPreset(const std::vector<Field> &fields)
{
    const int b = bankAddress(fields);
    const int p = presetAddress(fields);
    const UnitState::Preset &preset = unitState.banks[std::size_t(b)].presets[std::size_t(p)];
    std::vector<Field> reply = {plain('A', b), plain('B', p), plain('C', preset.name),
                                plain('D', preset.footswitchType)};

    Field loops('E', LEVEL_0);
    loops.insertSubField('A', preset.bufferLoop);
    for (int i = 0; i < 6; ++i) {
        loops.insertSubField(char('B' + i), preset.loops[std::size_t(i)]);
    }
    reply.push_back(loops);
    Field switches('F', LEVEL_0);
    for (int i = 0; i < 6; ++i) {
        switches.insertSubField(char('A' + i), preset.switches[std::size_t(i)]);
    }
    reply.push_back(switches);

    // Every part of the MIDI block is optional: program changes that are
    // none and the default pedal assignment are left out, as the editor
    // fills them in by itself.
    Field midi('G', LEVEL_0);
    for (std::size_t j = 0; j < preset.controlChanges.size() && j < 20; ++j) {
        const UnitState::ControlChange &c = preset.controlChanges[j];
        Field entry(char('A' + j), LEVEL_1);
        entry.insertSubField('A', c.midiDeviceNumber);
        entry.insertSubField('B', c.controllerNumber);
        entry.insertSubField('C', c.value);
        midi.insertSubField(entry);
    }
    for (int i = 0; i < 10; ++i) {
        int program = preset.programChangeNumbers[std::size_t(i)];
        if (program != 255) {
            midi.insertSubField(char('a' + i), program);
        }
    }
    const UnitState::PresetExpressionPedal &e = preset.expressionPedal;
    if (!isDefaultPedal(e)) {
        Field pedal('n', LEVEL_1);
        pedal.insertSubField('A', e.midiDeviceNumber);
        pedal.insertSubField('B', e.controllerNumber);
        pedal.insertSubField('C', e.characteristic);
        pedal.insertSubField('D', e.toeUp);
        pedal.insertSubField('E', e.toeDown);
        midi.insertSubField(pedal);
    }
    if (!midi.subfields.empty()) {
        reply.push_back(midi);
    }
    return reply;
}

std::vector<Field> SimulatedUnit::readMidiDevice(const std::vector<Field> &fields)
{
    const int d = deviceAddress(fields);
    const UnitState::MidiDevice &device = unitState.midiDevices[std::size_t(d - 1)];
    std::vector<Field> reply = {plain('A', d), plain('B', device.name), plain('C', device.channel),
                                plain('D', int(device.sendFirstCC)), plain('E', device.tapTempo)};
    for (int k = 0; k < 20; ++k) {
        const UnitState::Controller &c = device.controllers[std::size_t(k)];
        Field slot(char('F' + k), LEVEL_0);
        slot.insertSubField('A', c.name);
        slot.insertSubField('B', c.number);
        reply.push_back(slot);
    }
    reply.push_back(plain('a', device.tapController));
    reply.push_back(plain('b', device.tapControllerValue));
    reply.push_back(plain('c', device.noteNumber));
    reply.push_back(plain('d', device.noteType));
    return reply;
}

std::vector<Field> SimulatedUnit::readErrorText(const std::vector<Field> &fields)
{
    const int error = number(require(fields, 'A', MissingAddress));
    auto text = injectedTexts.find(error);
    std::string description = text != injectedTexts.end() ? text->second : errorText(error);
    if (description.empty()) {
        description = "UNKNOWN ERROR NUMBER";
    }
    return {plain('A', error), plain('B', description)};
}

// Every write works on a copy and stores it only when all its fields passed,
// so a rejected command changes nothing. Letters a group does not know are
// ignored, as are the read-only ones.

void SimulatedUnit::writeBank(const std::vector<Field> &fields)
{
    UnitState::Bank &target = unitState.banks[std::size_t(bankAddress(fields))];
    UnitState::Bank bank = target;
    for (const Field &f : fields) {
        switch (f.descriptor) {
        case 'B':
            bank.name = name(f);
            break;
        case 'C':
            bank.wahPad1Action = enumeration(f, 1, 3);
            break;
        case 'D':
            bank.wahPad1PresetNumber = ranged(f, 0, 9);
            break;
        case 'E':
            bank.wahPad2Action = enumeration(f, 1, 3);
            break;
        case 'F':
            bank.wahPad2PresetNumber = ranged(f, 0, 9);
            break;
        default:
            break;
        }
    }
    target = std::move(bank);
}

void SimulatedUnit::writePreset(const std::vector<Field> &fields)
{
    const int b = bankAddress(fields);
    UnitState::Preset &target =
        unitState.banks[std::size_t(b)].presets[std::size_t(presetAddress(fields))];
    UnitState::Preset preset = target;
    for (const Field &f : fields) {
        switch (f.descriptor) {
        case 'C':
            preset.name = name(f);
            break;
        case 'D':
            preset.footswitchType = enumeration(f, 0, 3);
            break;
        case 'E': {
            std::vector<Field> loops = children(f);
            preset.bufferLoop = enumeration(require(loops, 'A', MalformedField), 1, 4);
            for (int i = 0; i < 6; ++i) {
                preset.loops[std::size_t(i)] =
                    enumeration(require(loops, char('B' + i), MalformedField), 1, 4);
            }
            break;
        }
        case 'F': {
            std::vector<Field> switches = children(f);
            for (int i = 0; i < 6; ++i) {
                preset.switches[std::size_t(i)] =
                    enumeration(require(switches, char('A' + i), MalformedField), 1, 4);
            }
            break;
        }
        case 'G': {
            std::vector<Field> midi = children(f);
            // The control changes travel as a whole list; a block without any
            // of their letters leaves the list alone, unless it is empty,
            // which is the empty list.
            bool listSent = midi.empty();
            std::vector<UnitState::ControlChange> changes;
            for (char letter = 'A'; letter <= 'T'; ++letter) {
                const Field *entry = find(midi, letter);
                if (!entry) {
                    continue;
                }
                listSent = true;
                std::vector<Field> parts = children(*entry);
                const Field &device = require(parts, 'A', MalformedField);
                const Field &slot = require(parts, 'B', MalformedField);
                const int value = ranged(require(parts, 'C', MalformedField), 0, 127, {254, 255});
                // Value 255 means no control change: the entry is dropped
                // whatever it addresses, as the editor's fillers are.
                if (value == 255) {
                    number(device);
                    number(slot);
                    continue;
                }
                changes.push_back({midiDevice(device, false), ranged(slot, 1, 20), value});
            }
            if (listSent) {
                preset.controlChanges = std::move(changes);
            }
            for (int i = 0; i < 10; ++i) {
                if (const Field *program = find(midi, char('a' + i))) {
                    preset.programChangeNumbers[std::size_t(i)] = ranged(*program, 1, 128, {255});
                }
            }
            if (const Field *pedalField = find(midi, 'n')) {
                std::vector<Field> parts = children(*pedalField);
                UnitState::PresetExpressionPedal &e = preset.expressionPedal;
                e.midiDeviceNumber = midiDevice(require(parts, 'A', MalformedField), true);
                e.controllerNumber = ranged(require(parts, 'B', MalformedField), 1, 20, {255});
                e.characteristic = enumeration(require(parts, 'C', MalformedField), 1, 3);
                e.toeUp = ranged(require(parts, 'D', MalformedField), 0, 127);
                e.toeDown = ranged(require(parts, 'E', MalformedField), 0, 127);
            }
            break;
        }
        default:
            break;
        }
    }
    target = std::move(preset);
}

void SimulatedUnit::writeMidiDevice(const std::vector<Field> &fields)
{
    UnitState::MidiDevice &target = unitState.midiDevices[std::size_t(deviceAddress(fields) - 1)];
    UnitState::MidiDevice device = target;
    for (const Field &f : fields) {
        const char d = f.descriptor;
        if (d >= 'F' && d <= 'Y') {
            std::vector<Field> parts = children(f);
            UnitState::Controller &c = device.controllers[std::size_t(d - 'F')];
            c.name = name(require(parts, 'A', MalformedField));
            c.number = ranged(require(parts, 'B', MalformedField), 0, 127, {255});
            continue;
        }
        switch (d) {
        case 'B':
            device.name = name(f);
            break;
        case 'C':
            device.channel = ranged(f, 1, 16, {255});
            break;
        case 'D':
            device.sendFirstCC = flag(f);
            break;
        case 'E':
            device.tapTempo = enumeration(f, 1, 3);
            break;
        case 'a':
            device.tapController = ranged(f, 1, 20);
            break;
        case 'b':
            device.tapControllerValue = ranged(f, 0, 127, {254, 255});
            break;
        case 'c':
            device.noteNumber = ranged(f, 0, 127);
            break;
        case 'd':
            device.noteType = enumeration(f, 1, 3);
            break;
        default:
            break;
        }
    }
    target = std::move(device);
}

void SimulatedUnit::writeMidiIn(const std::vector<Field> &fields)
{
    UnitState::MidiIn midiIn = unitState.midiIn;
    for (const Field &f : fields) {
        switch (f.descriptor) {
        case 'A':
            midiIn.channel = ranged(f, 1, 16, {255});
            break;
        case 'B':
            midiIn.pcFunction = enumeration(f, 1, 3);
            break;
        case 'C':
            midiIn.ccFunction = enumeration(f, 1, 2);
            break;
        default:
            break;
        }
    }
    unitState.midiIn = midiIn;
}

void SimulatedUnit::writeExpressionPedal(const std::vector<Field> &fields)
{
    UnitState::ExpressionPedal pedal = unitState.expressionPedal;
    for (const Field &f : fields) {
        switch (f.descriptor) {
        case 'C':
            pedal.characteristic = enumeration(f, 1, 3);
            break;
        case 'D':
            pedal.period = enumeration(f, 1, 5);
            break;
        case 'E':
            pedal.toeUp = ranged(f, 0, 127);
            break;
        case 'F':
            pedal.toeDown = ranged(f, 0, 127);
            break;
        case 'J':
            pedal.midiDeviceNumber = midiDevice(f, true);
            break;
        case 'K':
            pedal.controllerNumber = ranged(f, 1, 20, {255});
            break;
        default:
            break;
        }
    }
    unitState.expressionPedal = pedal;
}

void SimulatedUnit::writeSwitchOut(const std::vector<Field> &fields)
{
    // A command without any output letter is accepted and changes nothing.
    std::array<int, 6> outputs = unitState.switchOut;
    for (const Field &f : fields) {
        if (f.descriptor >= 'A' && f.descriptor <= 'F') {
            outputs[std::size_t(f.descriptor - 'A')] = enumeration(f, 1, 3);
        }
    }
    unitState.switchOut = outputs;
}

void SimulatedUnit::writeOtherSettings(const std::vector<Field> &fields)
{
    UnitState::Settings t = unitState.settings;
    for (const Field &f : fields) {
        switch (f.descriptor) {
        case 'A':
            t.bankPresetChangeMode = enumeration(f, 1, 2);
            break;
        case 'B':
            t.recallUsersBankOnly = flag(f);
            break;
        case 'C':
            t.oneTimeModeMidiSend = flag(f);
            break;
        case 'D':
            t.wahPad1 = enumeration(f, 1, 7);
            break;
        case 'E':
            t.wahPad2 = enumeration(f, 1, 7);
            break;
        case 'F':
            t.clickProtection = enumeration(f, 1, 3);
            break;
        case 'G':
            t.loopsSplit = flag(f);
            break;
        case 'J':
            t.keyboardType = enumeration(f, 1, 2);
            break;
        case 'K':
            t.presetChangeName = enumeration(f, 1, 2);
            break;
        case 'L':
            t.onTheFlyMode = flag(f);
            break;
        default:
            break;
        }
    }
    unitState.settings = t;
}

// Firmware: chunks 1, 2, 3 ... each of at most 512 bytes, only the last one
// shorter; 'C' ends the image, 'D' restarts the unit, which installs it.
// Chunks are kept in memory only; the state is saved at 'C' and 'D'.
void SimulatedUnit::writeFirmware(const std::vector<Field> &fields)
{
    if (const Field *chunk = find(fields, 'A')) {
        acceptChunk(*chunk, find(fields, 'B'));
    }
    UnitState::Firmware &f = unitState.firmware;
    if (find(fields, 'C')) {
        staged = std::move(upload);
        upload.clear();
        nextChunk = 1;
        uploadEnded = false;
        f.staged = true;
        f.stagedSize = static_cast<long long>(staged.size());
        f.stagedCrc32 = crc32(staged);
        saveRequested = true;
    }
    if (find(fields, 'D')) {
        install();
        saveRequested = true;
    }
}

void SimulatedUnit::acceptChunk(const Field &numberField, const Field *data)
{
    const int k = number(numberField);
    if (k == 1) {
        // A new upload; whatever an interrupted one left is dropped.
        upload.clear();
        nextChunk = 1;
        uploadEnded = false;
    }
    if (k != nextChunk || uploadEnded) {
        reject(ChunkOutOfOrder);
    }
    if (k > maximumChunks) {
        reject(ImageTooLarge);
    }
    if (!data || !data->subfields.empty()) {
        reject(ChunkMalformed);
    }
    const std::string &hex = data->value;
    if (hex.size() % 2 != 0 || hex.size() > std::size_t(chunkSize) * 2) {
        reject(ChunkMalformed);
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hexDigit(hex[i]);
        int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            reject(ChunkMalformed);
        }
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    upload.insert(upload.end(), bytes.begin(), bytes.end());
    ++nextChunk;
    uploadEnded = bytes.size() < std::size_t(chunkSize);
}

void SimulatedUnit::install()
{
    UnitState::Firmware &f = unitState.firmware;
    upload.clear();
    nextChunk = 1;
    uploadEnded = false;
    if (!f.staged) {
        // A restart without a complete image keeps the running firmware.
        return;
    }
    installed = std::move(staged);
    staged.clear();
    f.installedSize = f.stagedSize;
    f.installedCrc32 = f.stagedCrc32;
    f.installCount += 1;
    f.staged = false;
    f.stagedSize = 0;
    f.stagedCrc32 = 0;
    UnitState::DeviceInfo &info = unitState.deviceInfo;
    if (++info.firmwareVersionMinor > 99) {
        info.firmwareVersionMinor = 0;
        ++info.firmwareVersionMajor;
    }
}
