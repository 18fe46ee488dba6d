#include "UnitState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <utility>

namespace {

using D = UnitDimensions;

const char *const bankNames[] = {"CLEAN", "CRUNCH", "LEAD", "AMBIENT", "FUNK",
                                 "METAL", "BLUES",  "JAZZ", "COUNTRY", "REGGAE"};
const char *const presetNames[] = {"RHYTHM", "SOLO",   "VERSE", "CHORUS", "INTRO",
                                   "OUTRO",  "BRIDGE", "DELAY", "BOOST",  "DRY"};
const char *const deviceNames[D::midiDevices] = {"AMP HEAD", "DELAY", "REVERB", "MODULATION",
                                                 "LOOPER",   "SYNTH", "PITCH",  "MULTI FX",
                                                 "PREAMP",   "TUNER"};
const char *const controllerNames[D::controllersPerDevice] = {
    "VOLUME",   "GAIN", "TONE",   "MIX",    "RATE",     "DEPTH", "TIME",
    "FEEDBACK", "BASS", "MIDDLE", "TREBLE", "PRESENCE", "LEVEL", "DRIVE",
    "SPEED",    "TAP",  "BYPASS", "BOOST",  "FILTER",   "PAN"};

UnitState::Preset initialPreset(int bank, int preset)
{
    const int n = bank * D::presetsPerBank + preset;
    UnitState::Preset p;
    p.name = std::string(presetNames[std::size_t(bank + preset) % std::size(presetNames)]) + " " +
             std::to_string(bank);
    p.footswitchType = n % 4;
    // TOGGLE and INACTIVE only where the editor offers them: loops under the
    // loop modifier, switches under the switch modifier.
    const int loopStates = p.footswitchType == 2 ? 4 : 2;
    const int switchStates = p.footswitchType == 1 ? 4 : 2;
    p.bufferLoop = 1 + n % loopStates;
    for (int i = 0; i < D::loops; ++i) {
        p.loops[std::size_t(i)] = 1 + (n + i) % loopStates;
    }
    for (int i = 0; i < D::switches; ++i) {
        p.switches[std::size_t(i)] = 1 + (n + i + 1) % switchStates;
    }
    for (int j = 0; j < n % 5; ++j) {
        int value = j == 2 ? 254 : (n * 7 + j * 13) % 128;
        p.controlChanges.push_back(
            {1 + (n + j) % D::midiDevices, 1 + (n * 3 + j) % D::controllersPerDevice, value});
    }
    if (n % 3 >= 1) {
        p.programChangeNumbers[std::size_t(n % D::midiDevices)] = 1 + (n * 5) % 128;
    }
    if (n % 3 == 2) {
        p.programChangeNumbers[std::size_t((n + 3) % D::midiDevices)] = 1 + (n * 5 + 64) % 128;
    }
    if (n % 5 != 0) {
        p.expressionPedal = {1 + n % D::midiDevices, 1 + n % D::controllersPerDevice, 1 + n % 3,
                             n % 32, 127 - n % 32};
    }
    return p;
}

UnitState::MidiDevice initialMidiDevice(int number)
{
    const int slotCount = D::controllersPerDevice;
    UnitState::MidiDevice d;
    d.name = deviceNames[number - 1];
    d.channel = number <= 8 ? number : (number == 9 ? 16 : 255);
    d.sendFirstCC = number % 2 == 0;
    d.tapTempo = 1 + number % 3;
    // Device 7 has no controller at all, device 5 all of them.
    const int defined = number == 5 ? slotCount : (number * 3) % (slotCount + 1);
    for (int k = 1; k <= slotCount; ++k) {
        UnitState::Controller &c = d.controllers[std::size_t(k - 1)];
        if (k <= defined) {
            c.name = controllerNames[k - 1];
            c.number = (number * 10 + k) % 128;
        } else {
            c.name.clear();
            c.number = 255;
        }
    }
    d.tapController = defined > 0 ? 1 + number % defined : 1;
    d.tapControllerValue = number == 1   ? 127
                           : number == 2 ? 254
                           : number == 3 ? 255
                                         : (number * 11) % 128;
    d.noteNumber = 36 + number;
    d.noteType = 1 + number % 3;
    return d;
}

// The state file, written by hand: it is saved after every write that changes
// the state, and building it through QJsonObject costs tens of milliseconds
// per save. The records' lists give the members and their order; one bank or
// MIDI device per line keeps the file readable and diffable.
class StateWriter
{
public:
    std::string out;
    // When set, the lines of the banks and MIDI devices are taken from here
    // instead of being serialised.
    const std::vector<std::string> *bankLines = nullptr;
    const std::vector<std::string> *deviceLines = nullptr;

    // At depth 1 a bank or MIDI device alone comes out as the whole state
    // holds it, inside its top-level record.
    explicit StateWriter(int depth = 0)
        : depth(depth)
    {
    }

    void write(int value) { out += std::to_string(value); }
    void write(long long value) { out += std::to_string(value); }
    void write(std::uint32_t value) { out += std::to_string(value); }
    void write(bool value) { out += value ? "true" : "false"; }
    void write(const std::string &text)
    {
        out += '"';
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out += escaped;
            } else {
                out += char(c);
            }
        }
        out += '"';
    }
    template <std::size_t N>
    void write(const std::array<int, N> &numbers)
    {
        out += '[';
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) {
                out += ',';
            }
            write(numbers[i]);
        }
        out += ']';
    }
    template <typename T, std::size_t N>
    void write(const std::array<T, N> &records)
    {
        writeRecords(records);
    }
    template <typename T>
    void write(const std::vector<T> &records)
    {
        writeRecords(records);
    }
    template <typename Record>
    void write(const Record &record)
    {
        out += '{';
        ++depth;
        bool first = true;
        Record::members([&](const char *name, auto member, char, const Accepted &) {
            if (!first) {
                out += depth == 1 ? ",\n" : ",";
            }
            first = false;
            out += '"';
            out += name;
            out += "\":";
            write(record.*member);
        });
        --depth;
        out += '}';
    }

private:
    template <typename List>
    void writeRecords(const List &records)
    {
        out += '[';
        std::size_t index = 0;
        for (const auto &record : records) {
            if (index > 0) {
                out += ',';
            }
            if (depth == 1) {
                out += '\n';
                writeLine(record, index);
            } else {
                write(record);
            }
            ++index;
        }
        out += ']';
    }

    // A record of a list at the top level, on a line of its own: banks and
    // MIDI devices may come ready-made. The template serves the lists deeper
    // down, which never get here but must compile.
    template <typename Record>
    void writeLine(const Record &record, std::size_t)
    {
        write(record);
    }
    void writeLine(const UnitState::Bank &bank, std::size_t b)
    {
        if (bankLines) {
            out += (*bankLines)[b];
        } else {
            write(bank);
        }
    }
    void writeLine(const UnitState::MidiDevice &device, std::size_t i)
    {
        if (deviceLines) {
            out += (*deviceLines)[i];
        } else {
            write(device);
        }
    }

    // Records open around the member being written; the top level is 1.
    int depth = 0;
};

// Reading starts from a complete state and takes what the object holds, so a
// hand-written file may give only what it changes. Values are not checked
// against what a write accepts: a file may hold what a test needs.
class StateReader
{
public:
    QString error;

    template <typename Record>
    bool readMembers(const QJsonObject &object, const QString &path, Record &record)
    {
        bool ok = true;
        Record::members([&](const char *name, auto member, char, const Accepted &accepted) {
            const QJsonValue value = object.value(QLatin1String(name));
            if (ok && !value.isUndefined()) {
                ok = read(value, path + "." + name, accepted, record.*member);
            }
        });
        return ok;
    }

private:
    bool fail(const QString &path, const char *what)
    {
        error = path + ": " + what;
        return false;
    }

    // Any integer that a double holds exactly and T can take.
    template <typename T>
    bool integer(const QJsonValue &value, const QString &path, T &out)
    {
        const double d = value.toDouble(std::nan(""));
        if (!value.isDouble() || std::floor(d) != d || std::fabs(d) > 9.0e15) {
            return fail(path, "not an integer");
        }
        if (d < double(std::numeric_limits<T>::min()) ||
            d > double(std::numeric_limits<T>::max())) {
            return fail(path, "out of range");
        }
        out = static_cast<T>(d);
        return true;
    }

    bool read(const QJsonValue &value, const QString &path, const Accepted &, int &out)
    {
        return integer(value, path, out);
    }
    bool read(const QJsonValue &value, const QString &path, const Accepted &, long long &out)
    {
        return integer(value, path, out);
    }
    bool read(const QJsonValue &value, const QString &path, const Accepted &, std::uint32_t &out)
    {
        return integer(value, path, out);
    }
    bool read(const QJsonValue &value, const QString &path, const Accepted &, bool &out)
    {
        if (!value.isBool()) {
            return fail(path, "not true or false");
        }
        out = value.toBool();
        return true;
    }
    bool read(const QJsonValue &value, const QString &path, const Accepted &, std::string &out)
    {
        if (!value.isString()) {
            return fail(path, "not a text");
        }
        out = value.toString().toStdString();
        return true;
    }
    template <typename T, std::size_t N>
    bool read(const QJsonValue &value, const QString &path, const Accepted &,
              std::array<T, N> &list)
    {
        QJsonArray array;
        return elements(value, path, int(N), int(N), array) && readEach(array, path, list.data());
    }
    // A list that may change its length is built anew from default elements.
    template <typename T>
    bool read(const QJsonValue &value, const QString &path, const Accepted &count,
              std::vector<T> &list)
    {
        QJsonArray array;
        if (!elements(value, path, count.minimum, count.maximum, array)) {
            return false;
        }
        if (count.minimum != count.maximum) {
            list.assign(std::size_t(array.size()), T());
        }
        return readEach(array, path, list.data());
    }
    template <typename Record>
    bool read(const QJsonValue &value, const QString &path, const Accepted &, Record &record)
    {
        if (!value.isObject()) {
            return fail(path, "not an object");
        }
        return readMembers(value.toObject(), path, record);
    }

    bool elements(const QJsonValue &value, const QString &path, int fewest, int most,
                  QJsonArray &array)
    {
        if (!value.isArray()) {
            return fail(path, "not a list");
        }
        array = value.toArray();
        if (array.size() < fewest || array.size() > most) {
            return fail(path, "wrong number of elements");
        }
        return true;
    }

    template <typename T>
    bool readEach(const QJsonArray &array, const QString &path, T *elements)
    {
        for (int i = 0; i < array.size(); ++i) {
            if (!read(array.at(i), path + "[" + QString::number(i) + "]", Accepted(),
                      elements[i])) {
                return false;
            }
        }
        return true;
    }
};

// Puts temporary in the place of target in one step. Where it can, it
// exchanges the two and removes the old text: ext4 writes a file's data out at
// once when it is renamed over another (its guard against empty files after a
// crash), which made the rename 1.0 to 1.3 ms of the 1.3 to 1.6 ms that
// writing the state took here and sent 400 KB to the disk for every change.
// Removed so soon, the old text never reaches the disk.
bool replaceFile(const std::string &temporary, const std::string &target)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        std::remove(temporary.c_str());
        return true;
    }
    // No target yet, or a file system that cannot exchange.
#endif
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

// Into text, replacing what it held but keeping its memory.
void wholeText(const UnitState &state, const std::vector<std::string> *bankLines,
               const std::vector<std::string> *deviceLines, std::string &text)
{
    StateWriter writer;
    writer.bankLines = bankLines;
    writer.deviceLines = deviceLines;
    writer.out = std::move(text);
    writer.out.clear();
    writer.out.reserve(512 * 1024);
    writer.write(state);
    writer.out += '\n';
    text = std::move(writer.out);
}

} // namespace

UnitState::UnitState()
    : banks(D::banks)
    , midiDevices(D::midiDevices)
{
}

UnitState UnitState::initial()
{
    UnitState s;
    s.deviceInfo = {"KELTRA", "SN 4711-0042", 2, 13, 3, 42};
    const std::size_t names = std::size(bankNames);
    for (int b = 0; b < D::banks; ++b) {
        Bank &bank = s.banks[std::size_t(b)];
        bank.name = std::string(bankNames[std::size_t(b) % names]) + " " +
                    std::to_string(std::size_t(b) / names + 1);
        bank.wahPad1Action = 1 + b % 3;
        bank.wahPad1PresetNumber = b % D::presetsPerBank;
        bank.wahPad2Action = 1 + (b + 1) % 3;
        bank.wahPad2PresetNumber = (b * 3 + 1) % D::presetsPerBank;
        for (int p = 0; p < D::presetsPerBank; ++p) {
            bank.presets[std::size_t(p)] = initialPreset(b, p);
        }
    }
    // Texts that are easy to get wrong: multi-byte UTF-8 and nothing at all.
    s.banks[D::banks - 2].name = "CAF\xC3\x89";
    s.banks[D::banks - 1].name.clear();

    // Bank 0 shows the shapes of a preset's MIDI block: nothing at all (preset
    // 0), only the expression pedal (3), a single program change (4) and a
    // full list of control changes (7); all four can be edited in the MIDI
    // editor (footswitch types P and M).
    Preset &onlyPedal = s.banks[0].presets[3];
    onlyPedal.controlChanges.clear();
    onlyPedal.programChangeNumbers.fill(255);
    onlyPedal.expressionPedal = {2, 4, 3, 10, 120};
    Preset &onlyProgram = s.banks[0].presets[4];
    onlyProgram.controlChanges.clear();
    onlyProgram.programChangeNumbers.fill(255);
    onlyProgram.programChangeNumbers[2] = 10;
    onlyProgram.expressionPedal = PresetExpressionPedal();
    Preset &full = s.banks[0].presets[7];
    full.controlChanges.clear();
    for (int j = 0; j < D::controlChangesPerPreset; ++j) {
        const bool last = j == D::controlChangesPerPreset - 1;
        full.controlChanges.push_back({1 + j % D::midiDevices, 1 + j, last ? 254 : j * 6});
    }

    for (int d = 1; d <= D::midiDevices; ++d) {
        s.midiDevices[std::size_t(d - 1)] = initialMidiDevice(d);
    }
    s.midiIn = {255, 2, 1};
    s.expressionPedal = {2, 3, 0, 127, 112, 3987, false, 2, 3};
    for (int n = 1; n <= D::switchOutputs; ++n) {
        s.switchOut[std::size_t(n - 1)] = 1 + (n - 1) % 3;
    }
    s.settings = {1, false, true, 3, 7, 2, false, 1, 2, false};
    return s;
}

std::string UnitState::toJsonText() const
{
    std::string text;
    wholeText(*this, nullptr, nullptr, text);
    return text;
}

void UnitState::toJsonText(const std::vector<std::string> &bankLines,
                           const std::vector<std::string> &deviceLines, std::string &text) const
{
    wholeText(*this, &bankLines, &deviceLines, text);
}

std::string UnitState::toJsonLine(const Bank &bank)
{
    StateWriter writer(1);
    writer.write(bank);
    return writer.out;
}

std::string UnitState::toJsonLine(const MidiDevice &device)
{
    StateWriter writer(1);
    writer.write(device);
    return writer.out;
}

QJsonObject UnitState::toJson() const
{
    std::string text = toJsonText();
    return QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), int(text.size()))).object();
}

bool UnitState::fromJson(const QJsonObject &root, UnitState &state, QString &error)
{
    UnitState s = initial();
    StateReader reader;
    if (!reader.readMembers(root, QStringLiteral("state"), s)) {
        error = reader.error;
        return false;
    }
    state = std::move(s);
    return true;
}

bool UnitState::save(const QString &path, QString &error) const
{
    return writeText(path, toJsonText(), error);
}

bool UnitState::writeText(const QString &path, const std::string &text, QString &error)
{
    // Written beside the target and renamed over it, so a reader never sees
    // half a state. No fsync: the file only has to survive the process.
    const std::string target = QFile::encodeName(path).toStdString();
    const std::string temporary = target + ".tmp";
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = file && std::fclose(file) == 0 && written;
    if (!written || !replaceFile(temporary, target)) {
        error = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool UnitState::load(const QString &path, UnitState &state, bool &found, QString &error)
{
    found = false;
    QFile file(path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString();
        return false;
    }
    QByteArray content = file.readAll();
    if (content.trimmed().isEmpty()) {
        return true;
    }
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (!document.isObject()) {
        error = path + ": not a JSON object (" + parseError.errorString() + ")";
        return false;
    }
    if (!fromJson(document.object(), state, error)) {
        error = path + ": " + error;
        return false;
    }
    found = true;
    return true;
}
