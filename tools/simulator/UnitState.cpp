#include "UnitState.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

const char *const bankNames[10] = {"CLEAN", "CRUNCH", "LEAD", "AMBIENT", "FUNK",
                                   "METAL", "BLUES",  "JAZZ", "COUNTRY", "REGGAE"};
const char *const presetNames[10] = {"RHYTHM", "SOLO",   "VERSE", "CHORUS", "INTRO",
                                     "OUTRO",  "BRIDGE", "DELAY", "BOOST",  "DRY"};
const char *const deviceNames[10] = {"AMP HEAD", "DELAY", "REVERB",   "MODULATION", "LOOPER",
                                     "SYNTH",    "PITCH", "MULTI FX", "PREAMP",     "TUNER"};
const char *const controllerNames[20] = {"VOLUME", "GAIN",     "TONE",     "MIX",    "RATE",
                                         "DEPTH",  "TIME",     "FEEDBACK", "BASS",   "MIDDLE",
                                         "TREBLE", "PRESENCE", "LEVEL",    "DRIVE",  "SPEED",
                                         "TAP",    "BYPASS",   "BOOST",    "FILTER", "PAN"};

UnitState::Preset initialPreset(int bank, int preset)
{
    const int n = bank * 10 + preset;
    UnitState::Preset p;
    p.name = std::string(presetNames[(bank + preset) % 10]) + " " + std::to_string(bank);
    p.footswitchType = n % 4;
    // TOGGLE and INACTIVE only where the editor offers them: loops under the
    // loop modifier, switches under the switch modifier.
    const int loopStates = p.footswitchType == 2 ? 4 : 2;
    const int switchStates = p.footswitchType == 1 ? 4 : 2;
    p.bufferLoop = 1 + n % loopStates;
    for (int i = 0; i < 6; ++i) {
        p.loops[std::size_t(i)] = 1 + (n + i) % loopStates;
        p.switches[std::size_t(i)] = 1 + (n + i + 1) % switchStates;
    }
    for (int j = 0; j < n % 5; ++j) {
        int value = j == 2 ? 254 : (n * 7 + j * 13) % 128;
        p.controlChanges.push_back({1 + (n + j) % 10, 1 + (n * 3 + j) % 20, value});
    }
    if (n % 3 >= 1) {
        p.programChangeNumbers[std::size_t(n % 10)] = 1 + (n * 5) % 128;
    }
    if (n % 3 == 2) {
        p.programChangeNumbers[std::size_t((n + 3) % 10)] = 1 + (n * 5 + 64) % 128;
    }
    if (n % 5 != 0) {
        p.expressionPedal = {1 + n % 10, 1 + n % 20, 1 + n % 3, n % 32, 127 - n % 32};
    }
    return p;
}

UnitState::MidiDevice initialMidiDevice(int number)
{
    UnitState::MidiDevice d;
    d.name = deviceNames[number - 1];
    d.channel = number <= 8 ? number : (number == 9 ? 16 : 255);
    d.sendFirstCC = number % 2 == 0;
    d.tapTempo = 1 + number % 3;
    // Device 7 has no controller at all, device 5 all twenty.
    const int defined = number == 5 ? 20 : (number * 3) % 21;
    for (int k = 1; k <= 20; ++k) {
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

// JSON helpers. Reading starts from a complete state and takes what the
// object holds, so a hand-written file may give only what it changes.
class Reader
{
public:
    QString error;

    bool fail(const QString &where, const QString &what)
    {
        error = where + ": " + what;
        return false;
    }

    bool integer(const QJsonObject &o, const char *key, const QString &where, long long &out)
    {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            return true;
        }
        double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || std::floor(d) != d || std::fabs(d) > 9.0e15) {
            return fail(where + "." + key, QStringLiteral("not an integer"));
        }
        out = static_cast<long long>(d);
        return true;
    }

    bool integer(const QJsonObject &o, const char *key, const QString &where, int &out)
    {
        long long value = out;
        if (!integer(o, key, where, value)) {
            return false;
        }
        if (value < -2147483648LL || value > 2147483647LL) {
            return fail(where + "." + key, QStringLiteral("out of range"));
        }
        out = int(value);
        return true;
    }

    bool integer(const QJsonObject &o, const char *key, const QString &where, std::uint32_t &out)
    {
        long long value = out;
        if (!integer(o, key, where, value)) {
            return false;
        }
        if (value < 0 || value > 0xFFFFFFFFLL) {
            return fail(where + "." + key, QStringLiteral("out of range"));
        }
        out = std::uint32_t(value);
        return true;
    }

    bool boolean(const QJsonObject &o, const char *key, const QString &where, bool &out)
    {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            return true;
        }
        if (!v.isBool()) {
            return fail(where + "." + key, QStringLiteral("not true or false"));
        }
        out = v.toBool();
        return true;
    }

    bool text(const QJsonObject &o, const char *key, const QString &where, std::string &out)
    {
        QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            return true;
        }
        if (!v.isString()) {
            return fail(where + "." + key, QStringLiteral("not a text"));
        }
        out = v.toString().toStdString();
        return true;
    }

    // An object member, or an empty object when absent.
    bool object(const QJsonObject &o, const char *key, const QString &where, QJsonObject &out)
    {
        QJsonValue v = o.value(QLatin1String(key));
        out = QJsonObject();
        if (v.isUndefined()) {
            return true;
        }
        if (!v.isObject()) {
            return fail(where + "." + key, QStringLiteral("not an object"));
        }
        out = v.toObject();
        return true;
    }

    // An array member; present is false when absent. size < 0: any length up to -size.
    bool array(const QJsonObject &o, const char *key, const QString &where, int size,
               QJsonArray &out, bool &present)
    {
        QJsonValue v = o.value(QLatin1String(key));
        present = !v.isUndefined();
        if (!present) {
            return true;
        }
        if (!v.isArray()) {
            return fail(where + "." + key, QStringLiteral("not a list"));
        }
        out = v.toArray();
        if ((size >= 0 && out.size() != size) || (size < 0 && out.size() > -size)) {
            return fail(where + "." + key, QStringLiteral("wrong number of elements"));
        }
        return true;
    }

    template <std::size_t N>
    bool integers(const QJsonObject &o, const char *key, const QString &where,
                  std::array<int, N> &out)
    {
        QJsonArray a;
        bool present = false;
        if (!array(o, key, where, int(N), a, present)) {
            return false;
        }
        for (int i = 0; present && i < a.size(); ++i) {
            double d = a.at(i).toDouble(std::nan(""));
            if (!a.at(i).isDouble() || std::floor(d) != d || std::fabs(d) > 2147483647.0) {
                return fail(where + "." + key + "[" + QString::number(i) + "]",
                            QStringLiteral("not an integer"));
            }
            out[std::size_t(i)] = int(d);
        }
        return true;
    }

    template <typename T, typename F>
    bool objects(const QJsonObject &o, const char *key, const QString &where, int size,
                 std::vector<T> *resized, T *fixed, F readOne)
    {
        QJsonArray a;
        bool present = false;
        if (!array(o, key, where, size, a, present)) {
            return false;
        }
        if (!present) {
            return true;
        }
        if (resized) {
            resized->assign(std::size_t(a.size()), T());
        }
        for (int i = 0; i < a.size(); ++i) {
            QString at = where + "." + key + "[" + QString::number(i) + "]";
            if (!a.at(i).isObject()) {
                return fail(at, QStringLiteral("not an object"));
            }
            T &target = resized ? (*resized)[std::size_t(i)] : fixed[i];
            if (!readOne(a.at(i).toObject(), at, target)) {
                return false;
            }
        }
        return true;
    }
};

// The state is written by hand: it is saved after every accepted write, and
// building it through QJsonObject costs tens of milliseconds per save.
class JsonWriter
{
public:
    std::string out;

    void key(const char *name)
    {
        comma();
        out += '"';
        out += name;
        out += "\":";
        first = true;
    }
    void value(long long v)
    {
        comma();
        out += std::to_string(v);
    }
    void value(bool v)
    {
        comma();
        out += v ? "true" : "false";
    }
    void value(const std::string &text)
    {
        comma();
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
    void member(const char *name, long long v)
    {
        key(name);
        value(v);
    }
    void member(const char *name, int v) { member(name, static_cast<long long>(v)); }
    void member(const char *name, std::uint32_t v) { member(name, static_cast<long long>(v)); }
    void member(const char *name, bool v)
    {
        key(name);
        value(v);
    }
    void member(const char *name, const std::string &v)
    {
        key(name);
        value(v);
    }
    template <std::size_t N>
    void member(const char *name, const std::array<int, N> &values)
    {
        key(name);
        open('[');
        for (int v : values) {
            value(static_cast<long long>(v));
        }
        close(']');
    }
    void open(char bracket)
    {
        comma();
        out += bracket;
        first = true;
    }
    void close(char bracket)
    {
        out += bracket;
        first = false;
    }
    // The next element starts a new line.
    void newline() { lineBreak = true; }

private:
    void comma()
    {
        if (!first) {
            out += ',';
        }
        if (lineBreak) {
            out += '\n';
            lineBreak = false;
        }
        first = false;
    }
    bool first = true;
    bool lineBreak = false;
};

void writePreset(JsonWriter &w, const UnitState::Preset &p)
{
    w.open('{');
    w.member("name", p.name);
    w.member("footswitchType", p.footswitchType);
    w.member("bufferLoop", p.bufferLoop);
    w.member("loops", p.loops);
    w.member("switches", p.switches);
    w.key("controlChanges");
    w.open('[');
    for (const UnitState::ControlChange &c : p.controlChanges) {
        w.open('{');
        w.member("midiDeviceNumber", c.midiDeviceNumber);
        w.member("controllerNumber", c.controllerNumber);
        w.member("value", c.value);
        w.close('}');
    }
    w.close(']');
    w.member("programChangeNumbers", p.programChangeNumbers);
    const UnitState::PresetExpressionPedal &e = p.expressionPedal;
    w.key("expressionPedal");
    w.open('{');
    w.member("midiDeviceNumber", e.midiDeviceNumber);
    w.member("controllerNumber", e.controllerNumber);
    w.member("characteristic", e.characteristic);
    w.member("toeUp", e.toeUp);
    w.member("toeDown", e.toeDown);
    w.close('}');
    w.close('}');
}

bool presetFromJson(Reader &r, const QJsonObject &o, const QString &at, UnitState::Preset &p)
{
    QJsonObject pedal;
    bool ok = r.text(o, "name", at, p.name) &&
              r.integer(o, "footswitchType", at, p.footswitchType) &&
              r.integer(o, "bufferLoop", at, p.bufferLoop) && r.integers(o, "loops", at, p.loops) &&
              r.integers(o, "switches", at, p.switches) &&
              r.integers(o, "programChangeNumbers", at, p.programChangeNumbers) &&
              r.objects(o, "controlChanges", at, -20, &p.controlChanges,
                        static_cast<UnitState::ControlChange *>(nullptr),
                        [&r](const QJsonObject &c, const QString &w, UnitState::ControlChange &t) {
                            return r.integer(c, "midiDeviceNumber", w, t.midiDeviceNumber) &&
                                   r.integer(c, "controllerNumber", w, t.controllerNumber) &&
                                   r.integer(c, "value", w, t.value);
                        }) &&
              r.object(o, "expressionPedal", at, pedal);
    UnitState::PresetExpressionPedal &e = p.expressionPedal;
    QString pa = at + ".expressionPedal";
    return ok && r.integer(pedal, "midiDeviceNumber", pa, e.midiDeviceNumber) &&
           r.integer(pedal, "controllerNumber", pa, e.controllerNumber) &&
           r.integer(pedal, "characteristic", pa, e.characteristic) &&
           r.integer(pedal, "toeUp", pa, e.toeUp) && r.integer(pedal, "toeDown", pa, e.toeDown);
}

} // namespace

UnitState::UnitState()
    : banks(100)
    , midiDevices(10)
{
}

UnitState UnitState::initial()
{
    UnitState s;
    s.deviceInfo = {"KELTRA", "SN 4711-0042", 2, 13, 3, 42};
    for (int b = 0; b < 100; ++b) {
        Bank &bank = s.banks[std::size_t(b)];
        bank.name = std::string(bankNames[b % 10]) + " " + std::to_string(b / 10 + 1);
        bank.wahPad1Action = 1 + b % 3;
        bank.wahPad1PresetNumber = b % 10;
        bank.wahPad2Action = 1 + (b + 1) % 3;
        bank.wahPad2PresetNumber = (b * 3 + 1) % 10;
        for (int p = 0; p < 10; ++p) {
            bank.presets[std::size_t(p)] = initialPreset(b, p);
        }
    }
    // Texts that are easy to get wrong: multi-byte UTF-8 and nothing at all.
    s.banks[98].name = "CAF\xC3\x89";
    s.banks[99].name.clear();

    // Bank 0 shows the shapes of a preset's MIDI block: nothing at all (preset
    // 0), only the expression pedal (3), a single program change (4) and a
    // full list of twenty control changes (7); all four can be edited in the
    // MIDI editor (footswitch types P and M).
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
    for (int j = 0; j < 20; ++j) {
        full.controlChanges.push_back({1 + j % 10, 1 + j, j == 19 ? 254 : j * 6});
    }

    for (int d = 1; d <= 10; ++d) {
        s.midiDevices[std::size_t(d - 1)] = initialMidiDevice(d);
    }
    s.midiIn = {255, 2, 1};
    s.expressionPedal = {2, 3, 0, 127, 112, 3987, false, 2, 3};
    s.switchOut = {{1, 2, 3, 1, 2, 3}};
    s.settings = {1, false, true, 3, 7, 2, false, 1, 2, false};
    return s;
}

namespace {

auto tied(const UnitState::DeviceInfo &d)
{
    return std::tie(d.text1, d.text2, d.firmwareVersionMajor, d.firmwareVersionMinor, d.value1,
                    d.value2);
}
auto tied(const UnitState::Firmware &f)
{
    return std::tie(f.installedSize, f.installedCrc32, f.installCount, f.staged, f.stagedSize,
                    f.stagedCrc32);
}
auto tied(const UnitState::ControlChange &c)
{
    return std::tie(c.midiDeviceNumber, c.controllerNumber, c.value);
}
auto tied(const UnitState::PresetExpressionPedal &e)
{
    return std::tie(e.midiDeviceNumber, e.controllerNumber, e.characteristic, e.toeUp, e.toeDown);
}
auto tied(const UnitState::Controller &c)
{
    return std::tie(c.name, c.number);
}
auto tied(const UnitState::MidiIn &m)
{
    return std::tie(m.channel, m.pcFunction, m.ccFunction);
}
auto tied(const UnitState::ExpressionPedal &e)
{
    return std::tie(e.characteristic, e.period, e.toeUp, e.toeDown, e.calibrationUp,
                    e.calibrationDown, e.calibrationInversion, e.midiDeviceNumber,
                    e.controllerNumber);
}
auto tied(const UnitState::Settings &t)
{
    return std::tie(t.bankPresetChangeMode, t.recallUsersBankOnly, t.oneTimeModeMidiSend, t.wahPad1,
                    t.wahPad2, t.clickProtection, t.loopsSplit, t.keyboardType, t.presetChangeName,
                    t.onTheFlyMode);
}

template <typename T>
bool same(const T &a, const T &b)
{
    return tied(a) == tied(b);
}

template <typename T>
bool sameList(const T &a, const T &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto &x, const auto &y) { return same(x, y); });
}

bool samePreset(const UnitState::Preset &a, const UnitState::Preset &b)
{
    return std::tie(a.name, a.footswitchType, a.bufferLoop, a.loops, a.switches,
                    a.programChangeNumbers) == std::tie(b.name, b.footswitchType, b.bufferLoop,
                                                        b.loops, b.switches,
                                                        b.programChangeNumbers) &&
           sameList(a.controlChanges, b.controlChanges) &&
           same(a.expressionPedal, b.expressionPedal);
}

bool sameBank(const UnitState::Bank &a, const UnitState::Bank &b)
{
    return std::tie(a.name, a.wahPad1Action, a.wahPad1PresetNumber, a.wahPad2Action,
                    a.wahPad2PresetNumber) == std::tie(b.name, b.wahPad1Action,
                                                       b.wahPad1PresetNumber, b.wahPad2Action,
                                                       b.wahPad2PresetNumber) &&
           std::equal(a.presets.begin(), a.presets.end(), b.presets.begin(), samePreset);
}

bool sameMidiDevice(const UnitState::MidiDevice &a, const UnitState::MidiDevice &b)
{
    return std::tie(a.name, a.channel, a.sendFirstCC, a.tapTempo, a.tapController,
                    a.tapControllerValue, a.noteNumber, a.noteType) ==
               std::tie(b.name, b.channel, b.sendFirstCC, b.tapTempo, b.tapController,
                        b.tapControllerValue, b.noteNumber, b.noteType) &&
           sameList(a.controllers, b.controllers);
}

} // namespace

bool UnitState::operator==(const UnitState &other) const
{
    return same(deviceInfo, other.deviceInfo) && same(firmware, other.firmware) &&
           std::equal(banks.begin(), banks.end(), other.banks.begin(), other.banks.end(),
                      sameBank) &&
           std::equal(midiDevices.begin(), midiDevices.end(), other.midiDevices.begin(),
                      other.midiDevices.end(), sameMidiDevice) &&
           same(midiIn, other.midiIn) && same(expressionPedal, other.expressionPedal) &&
           switchOut == other.switchOut && same(settings, other.settings);
}

std::string UnitState::toJsonText() const
{
    JsonWriter w;
    w.out.reserve(512 * 1024);
    w.open('{');
    w.key("deviceInfo");
    w.open('{');
    w.member("text1", deviceInfo.text1);
    w.member("text2", deviceInfo.text2);
    w.member("firmwareVersionMajor", deviceInfo.firmwareVersionMajor);
    w.member("firmwareVersionMinor", deviceInfo.firmwareVersionMinor);
    w.member("value1", deviceInfo.value1);
    w.member("value2", deviceInfo.value2);
    w.close('}');
    w.newline();
    w.key("firmware");
    w.open('{');
    w.member("installedSize", firmware.installedSize);
    w.member("installedCrc32", firmware.installedCrc32);
    w.member("installCount", firmware.installCount);
    w.member("staged", firmware.staged);
    w.member("stagedSize", firmware.stagedSize);
    w.member("stagedCrc32", firmware.stagedCrc32);
    w.close('}');
    w.newline();
    // One bank per line keeps the file readable and diffable.
    w.key("banks");
    w.open('[');
    for (const Bank &b : banks) {
        w.newline();
        w.open('{');
        w.member("name", b.name);
        w.member("wahPad1Action", b.wahPad1Action);
        w.member("wahPad1PresetNumber", b.wahPad1PresetNumber);
        w.member("wahPad2Action", b.wahPad2Action);
        w.member("wahPad2PresetNumber", b.wahPad2PresetNumber);
        w.key("presets");
        w.open('[');
        for (const Preset &p : b.presets) {
            writePreset(w, p);
        }
        w.close(']');
        w.close('}');
    }
    w.close(']');
    w.newline();
    w.key("midiDevices");
    w.open('[');
    for (const MidiDevice &d : midiDevices) {
        w.newline();
        w.open('{');
        w.member("name", d.name);
        w.member("channel", d.channel);
        w.member("sendFirstCC", d.sendFirstCC);
        w.member("tapTempo", d.tapTempo);
        w.key("controllers");
        w.open('[');
        for (const Controller &c : d.controllers) {
            w.open('{');
            w.member("name", c.name);
            w.member("number", c.number);
            w.close('}');
        }
        w.close(']');
        w.member("tapController", d.tapController);
        w.member("tapControllerValue", d.tapControllerValue);
        w.member("noteNumber", d.noteNumber);
        w.member("noteType", d.noteType);
        w.close('}');
    }
    w.close(']');
    w.newline();
    w.key("midiIn");
    w.open('{');
    w.member("channel", midiIn.channel);
    w.member("pcFunction", midiIn.pcFunction);
    w.member("ccFunction", midiIn.ccFunction);
    w.close('}');
    w.newline();
    const ExpressionPedal &e = expressionPedal;
    w.key("expressionPedal");
    w.open('{');
    w.member("characteristic", e.characteristic);
    w.member("period", e.period);
    w.member("toeUp", e.toeUp);
    w.member("toeDown", e.toeDown);
    w.member("calibrationUp", e.calibrationUp);
    w.member("calibrationDown", e.calibrationDown);
    w.member("calibrationInversion", e.calibrationInversion);
    w.member("midiDeviceNumber", e.midiDeviceNumber);
    w.member("controllerNumber", e.controllerNumber);
    w.close('}');
    w.newline();
    w.member("switchOut", switchOut);
    w.newline();
    const Settings &t = settings;
    w.key("settings");
    w.open('{');
    w.member("bankPresetChangeMode", t.bankPresetChangeMode);
    w.member("recallUsersBankOnly", t.recallUsersBankOnly);
    w.member("oneTimeModeMidiSend", t.oneTimeModeMidiSend);
    w.member("wahPad1", t.wahPad1);
    w.member("wahPad2", t.wahPad2);
    w.member("clickProtection", t.clickProtection);
    w.member("loopsSplit", t.loopsSplit);
    w.member("keyboardType", t.keyboardType);
    w.member("presetChangeName", t.presetChangeName);
    w.member("onTheFlyMode", t.onTheFlyMode);
    w.close('}');
    w.close('}');
    w.out += '\n';
    return w.out;
}

QJsonObject UnitState::toJson() const
{
    std::string text = toJsonText();
    return QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), int(text.size()))).object();
}

bool UnitState::fromJson(const QJsonObject &root, UnitState &state, QString &error)
{
    UnitState s = initial();
    Reader r;
    QJsonObject info, fw, midiIn, pedal, settings;
    DeviceInfo &i = s.deviceInfo;
    Firmware &f = s.firmware;
    ExpressionPedal &e = s.expressionPedal;
    Settings &t = s.settings;
    const QString top = QStringLiteral("state");
    bool ok =
        r.object(root, "deviceInfo", top, info) && r.text(info, "text1", "deviceInfo", i.text1) &&
        r.text(info, "text2", "deviceInfo", i.text2) &&
        r.integer(info, "firmwareVersionMajor", "deviceInfo", i.firmwareVersionMajor) &&
        r.integer(info, "firmwareVersionMinor", "deviceInfo", i.firmwareVersionMinor) &&
        r.integer(info, "value1", "deviceInfo", i.value1) &&
        r.integer(info, "value2", "deviceInfo", i.value2) && r.object(root, "firmware", top, fw) &&
        r.integer(fw, "installedSize", "firmware", f.installedSize) &&
        r.integer(fw, "installedCrc32", "firmware", f.installedCrc32) &&
        r.integer(fw, "installCount", "firmware", f.installCount) &&
        r.boolean(fw, "staged", "firmware", f.staged) &&
        r.integer(fw, "stagedSize", "firmware", f.stagedSize) &&
        r.integer(fw, "stagedCrc32", "firmware", f.stagedCrc32) &&
        r.objects(
            root, "banks", top, 100, static_cast<std::vector<Bank> *>(nullptr), s.banks.data(),
            [&r](const QJsonObject &o, const QString &at, Bank &b) {
                return r.text(o, "name", at, b.name) &&
                       r.integer(o, "wahPad1Action", at, b.wahPad1Action) &&
                       r.integer(o, "wahPad1PresetNumber", at, b.wahPad1PresetNumber) &&
                       r.integer(o, "wahPad2Action", at, b.wahPad2Action) &&
                       r.integer(o, "wahPad2PresetNumber", at, b.wahPad2PresetNumber) &&
                       r.objects(o, "presets", at, 10, static_cast<std::vector<Preset> *>(nullptr),
                                 b.presets.data(),
                                 [&r](const QJsonObject &po, const QString &pat, Preset &p) {
                                     return presetFromJson(r, po, pat, p);
                                 });
            }) &&
        r.objects(
            root, "midiDevices", top, 10, static_cast<std::vector<MidiDevice> *>(nullptr),
            s.midiDevices.data(),
            [&r](const QJsonObject &o, const QString &at, MidiDevice &d) {
                return r.text(o, "name", at, d.name) && r.integer(o, "channel", at, d.channel) &&
                       r.boolean(o, "sendFirstCC", at, d.sendFirstCC) &&
                       r.integer(o, "tapTempo", at, d.tapTempo) &&
                       r.objects(o, "controllers", at, 20,
                                 static_cast<std::vector<Controller> *>(nullptr),
                                 d.controllers.data(),
                                 [&r](const QJsonObject &co, const QString &cat, Controller &c) {
                                     return r.text(co, "name", cat, c.name) &&
                                            r.integer(co, "number", cat, c.number);
                                 }) &&
                       r.integer(o, "tapController", at, d.tapController) &&
                       r.integer(o, "tapControllerValue", at, d.tapControllerValue) &&
                       r.integer(o, "noteNumber", at, d.noteNumber) &&
                       r.integer(o, "noteType", at, d.noteType);
            }) &&
        r.object(root, "midiIn", top, midiIn) &&
        r.integer(midiIn, "channel", "midiIn", s.midiIn.channel) &&
        r.integer(midiIn, "pcFunction", "midiIn", s.midiIn.pcFunction) &&
        r.integer(midiIn, "ccFunction", "midiIn", s.midiIn.ccFunction) &&
        r.object(root, "expressionPedal", top, pedal) &&
        r.integer(pedal, "characteristic", "expressionPedal", e.characteristic) &&
        r.integer(pedal, "period", "expressionPedal", e.period) &&
        r.integer(pedal, "toeUp", "expressionPedal", e.toeUp) &&
        r.integer(pedal, "toeDown", "expressionPedal", e.toeDown) &&
        r.integer(pedal, "calibrationUp", "expressionPedal", e.calibrationUp) &&
        r.integer(pedal, "calibrationDown", "expressionPedal", e.calibrationDown) &&
        r.boolean(pedal, "calibrationInversion", "expressionPedal", e.calibrationInversion) &&
        r.integer(pedal, "midiDeviceNumber", "expressionPedal", e.midiDeviceNumber) &&
        r.integer(pedal, "controllerNumber", "expressionPedal", e.controllerNumber) &&
        r.integers(root, "switchOut", top, s.switchOut) &&
        r.object(root, "settings", top, settings) &&
        r.integer(settings, "bankPresetChangeMode", "settings", t.bankPresetChangeMode) &&
        r.boolean(settings, "recallUsersBankOnly", "settings", t.recallUsersBankOnly) &&
        r.boolean(settings, "oneTimeModeMidiSend", "settings", t.oneTimeModeMidiSend) &&
        r.integer(settings, "wahPad1", "settings", t.wahPad1) &&
        r.integer(settings, "wahPad2", "settings", t.wahPad2) &&
        r.integer(settings, "clickProtection", "settings", t.clickProtection) &&
        r.boolean(settings, "loopsSplit", "settings", t.loopsSplit) &&
        r.integer(settings, "keyboardType", "settings", t.keyboardType) &&
        r.integer(settings, "presetChangeName", "settings", t.presetChangeName) &&
        r.boolean(settings, "onTheFlyMode", "settings", t.onTheFlyMode);
    if (!ok) {
        error = r.error;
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
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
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
