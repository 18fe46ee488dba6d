#include "control/files/BackupFile.h"

#include "control/files/FileReader.h"
#include "control/files/FileWriter.h"
#include "control/files/JsonWriter.h"
#include "device/NameRule.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

const char *const BackupFile::formatName = "keltra-backup";
const int BackupFile::formatVersion = 1;
const int BackupFile::maxProblems = 10;
// The largest backup the program can write, so that every one loads again:
// each reply that carries names (a bank's, a preset's, a MIDI device's with
// its twenty controllers') as long as the unit's frames allow, every byte of
// a name taking up to three bytes in the file (a byte that is no UTF-8
// becomes U+FFFD, '"' and '\' are escaped), the device information's texts
// up to six (control characters as \u00XX), and every other member of the
// file, which all take less than 2 MB. About 222 MB.
const qint64 BackupFile::maxFileBytes =
    qint64(UnitLayout::banks + UnitLayout::presets + UnitLayout::midiDevices) *
        UnitLayout::longestFrame * 3 +
    qint64(UnitLayout::longestFrame) * 6 + 4 * 1024 * 1024;

namespace {

// Where a member sits in the document, built up as the reader descends and
// spelled out only for a problem: almost every member has none, and making
// every path's text showed as most of the time a whole file takes to read.
// A path points to its parent, so it lives no longer than the call it is for.
class Path
{
public:
    Path() = default;
    explicit Path(const QString &given)
        : text(&given)
    {
    }
    Path member(const char *name) const
    {
        Path path;
        path.parent = this;
        path.key = name;
        return path;
    }
    Path element(int position) const
    {
        Path path;
        path.parent = this;
        path.index = position;
        return path;
    }
    // Empty for the document itself.
    QString spelled() const
    {
        if (text)
            return *text;
        const QString up = parent ? parent->spelled() : QString();
        if (key)
            return up.isEmpty() ? QString::fromLatin1(key) : up + "." + key;
        return index < 0 ? up : QString("%1[%2]").arg(up).arg(index);
    }

private:
    const Path *parent = nullptr;
    const QString *text = nullptr;
    const char *key = nullptr;
    int index = -1;
};

// What is wrong with a whole number that may be from `minimum` to `maximum`
// or one of `extra`; empty when nothing is.
QString outside(int n, int minimum, int maximum, std::initializer_list<int> extra)
{
    bool allowed = n >= minimum && n <= maximum;
    for (int e : extra)
        allowed = allowed || n == e;
    if (allowed)
        return QString();
    QString also;
    for (int e : extra)
        also += QString(" or %1").arg(e);
    return QString("%1 is outside %2 to %3%4").arg(n).arg(minimum).arg(maximum).arg(also);
}

// What is wrong with a list of `size` entries that must have from `minimum`
// to `maximum`; empty when nothing is.
QString wrongLength(int size, int minimum, int maximum)
{
    if (size >= minimum && size <= maximum)
        return QString();
    return minimum == maximum
               ? QString("has %1 entries instead of %2").arg(size).arg(minimum)
               : QString("has %1 entries, at most %2 allowed").arg(size).arg(maximum);
}

// The first problems found, each with the path of its member.
class Problems
{
public:
    QStringList problems;

    void problem(const Path &at, const QString &what)
    {
        if (problems.size() >= BackupFile::maxProblems)
            return;
        const QString where = at.spelled();
        problems << (where.isEmpty() ? QStringLiteral("the file") : where) + ": " + what;
    }
};

// The members of every record and the values each may take, in the order a
// QJsonObject keeps them (sorted by name): the one description that the
// file's writer, its reader and the check of what a backup read all follow.
// `W` is one of those three; `Preset`, `Bank` and the others are the record
// types, const for the writer and the check.
template <class W, class Preset>
void walkPreset(W &w, Preset &p)
{
    w.number("bufferLoop", 1, 4, {}, p.bufferLoop);
    w.each("controlChanges", UnitLayout::controlChanges, p.controlChanges,
           ControlChangeData(0, 0, 0), [&](auto &c) {
               w.number("controllerNumber", 1, 20, {}, c.controllerNumber);
               w.number("midiDeviceNumber", 1, 10, {}, c.midiDeviceNumber);
               w.number("value", 0, 127, {254, 255}, c.value);
           });
    // Checked as written, loaded as the unit would keep it: the loader, the
    // plan and every comparison see one form.
    w.keptByUnit(p.controlChanges);
    w.object("expressionPedal", [&] {
        auto &e = p.expressionPedal;
        w.number("characteristic", 1, 3, {}, e.characteristic);
        // 0 is what a preset without a pedal assignment reads back as.
        w.number("controllerNumber", 0, 20, {255}, e.controllerNumber);
        w.number("midiDeviceNumber", 1, 10, {255}, e.midiDeviceNumber);
        w.number("toeDown", 0, 127, {}, e.toeDown);
        w.number("toeUp", 0, 127, {}, e.toeUp);
    });
    w.number("footswitchType", 0, 3, {}, p.footswitchType);
    w.numbers("loops", 1, 4, {}, p.loops);
    w.name("name", p.name);
    w.numbers("programChangeNumbers", 1, 128, {255}, p.programChangeNumbers);
    w.numbers("switches", 1, 4, {}, p.switches);
}

// A bank's own members and its ten presets, `presets` pointing at the first.
template <class W, class Bank, class Preset>
void walkBank(W &w, Bank &d, Preset *presets)
{
    w.name("name", d.name);
    w.each("presets", UnitLayout::presetsPerBank, [&](int p) { walkPreset(w, presets[p]); });
    w.number("wahPad1Action", 1, 3, {}, d.wahPad1Action);
    w.number("wahPad1PresetNumber", 0, 9, {}, d.wahPad1PresetNumber);
    w.number("wahPad2Action", 1, 3, {}, d.wahPad2Action);
    w.number("wahPad2PresetNumber", 0, 9, {}, d.wahPad2PresetNumber);
}

template <class W, class Device>
void walkMidiDevice(W &w, Device &d)
{
    w.number("channel", 1, 16, {255}, d.channel);
    w.each("controllers", UnitLayout::controllersPerDevice, [&](int k) {
        auto &c = d.controllers[std::size_t(k)];
        w.name("name", c.name);
        w.number("number", 0, 127, {255}, c.number);
    });
    w.name("name", d.name);
    w.number("noteNumber", 0, 127, {}, d.noteNumber);
    w.number("noteType", 1, 3, {}, d.noteType);
    w.flag("sendFirstCC", d.sendFirstCC);
    w.number("tapController", 1, 20, {}, d.tapController);
    w.number("tapControllerValue", 0, 127, {254, 255}, d.tapControllerValue);
    w.number("tapTempo", 1, 3, {}, d.tapTempo);
}

template <class W, class Backup>
void walkBackup(W &w, Backup &b)
{
    w.each("banks", UnitLayout::banks, [&](int n) { walkBank(w, b.bank(n), &b.preset(n, 0)); });
    w.object("deviceInfo", [&] {
        auto &i = b.deviceInfo;
        // The unit reports any 32-bit number here.
        w.number("firmwareVersionMajor", INT_MIN, INT_MAX, {}, i.firmwareVersionMajor);
        w.number("firmwareVersionMinor", INT_MIN, INT_MAX, {}, i.firmwareVersionMinor);
        w.text("text1", i.text1);
        w.text("text2", i.text2);
        w.number("value1", INT_MIN, INT_MAX, {}, i.value1);
        w.number("value2", INT_MIN, INT_MAX, {}, i.value2);
    });
    w.object("expressionPedal", [&] {
        auto &e = b.expressionPedal;
        w.number("calibrationDown", 0, 65535, {}, e.calibrationDown);
        w.flag("calibrationInversion", e.calibrationInversion);
        w.number("calibrationUp", 0, 65535, {}, e.calibrationUp);
        w.number("characteristic", 1, 3, {}, e.characteristic);
        w.number("controllerNumber", 1, 20, {255}, e.controllerNumber);
        w.number("midiDeviceNumber", 1, 10, {255}, e.midiDeviceNumber);
        w.flag("onTheFlyMode", e.onTheFlyMode);
        w.number("period", 1, 5, {}, e.period);
        w.number("toeDown", 0, 127, {}, e.toeDown);
        w.number("toeUp", 0, 127, {}, e.toeUp);
    });
    w.firmwareVersion(b.deviceInfo);
    w.format();
    w.each("midiDevices", UnitLayout::midiDevices,
           [&](int n) { walkMidiDevice(w, b.midiDevice(n + 1)); });
    w.object("midiIn", [&] {
        w.number("ccFunction", 1, 2, {}, b.midiIn.ccFunction);
        w.number("channel", 1, 16, {255}, b.midiIn.channel);
        w.number("pcFunction", 1, 3, {}, b.midiIn.pcFunction);
    });
    w.object("settings", [&] {
        auto &s = b.settings;
        w.number("bankPresetChangeMode", 1, 2, {}, s.bankPresetChangeMode);
        w.number("clickProtection", 1, 3, {}, s.clickProtection);
        w.number("keyboardType", 1, 2, {}, s.keyboardType);
        w.flag("loopsSplit", s.loopsSplit);
        w.flag("oneTimeModeMidiSend", s.oneTimeModeMidiSend);
        w.number("presetChangeName", 1, 2, {}, s.presetChangeName);
        w.flag("recallUsersBankOnly", s.recallUsersBankOnly);
        w.number("wahPad1", 1, 7, {}, s.wahPad1);
        w.number("wahPad2", 1, 7, {}, s.wahPad2);
    });
    w.object("switchOut", [&] { w.numbers("outputs", 1, 3, {}, b.switchOut.outputs); });
    w.version();
}

// Renders records as the file holds them: enumerations as their numbers,
// names as UTF-8.
class Writer
{
public:
    explicit Writer(int bytes = 0)
        : json(bytes)
    {
    }
    // The text of one object, made by `members`.
    template <class Members>
    QByteArray document(Members members)
    {
        json.beginObject();
        members();
        json.endObject();
        return json.take();
    }

    template <class Members>
    void object(const char *key, Members members)
    {
        json.beginObject(key);
        members();
        json.endObject();
    }
    template <class Element>
    void each(const char *key, int count, Element element)
    {
        json.beginArray(key);
        for (int i = 0; i < count; ++i) {
            json.beginObject();
            element(i);
            json.endObject();
        }
        json.endArray();
    }
    template <class T, class Element>
    void each(const char *key, int, const std::vector<T> &records, const T &, Element element)
    {
        json.beginArray(key);
        for (const T &record : records) {
            json.beginObject();
            element(record);
            json.endObject();
        }
        json.endArray();
    }
    template <class T>
    void number(const char *key, int, int, std::initializer_list<int>, const T &value)
    {
        json.number(key, int(value));
    }
    template <class T, std::size_t N>
    void numbers(const char *key, int, int, std::initializer_list<int>,
                 const std::array<T, N> &values)
    {
        json.beginArray(key);
        for (const T &value : values)
            json.number(nullptr, int(value));
        json.endArray();
    }
    void flag(const char *key, bool value) { json.flag(key, value); }
    void name(const char *key, const std::string &value) { json.text(key, value); }
    void text(const char *key, const std::string &value) { json.text(key, value); }
    void keptByUnit(const std::vector<ControlChangeData> &) {}
    void firmwareVersion(const DeviceInfo &i)
    {
        json.text("firmwareVersion",
                  QString("%1.%2").arg(i.firmwareVersionMajor).arg(i.firmwareVersionMinor));
    }
    void format() { json.text("format", QString::fromLatin1(BackupFile::formatName)); }
    void version() { json.number("version", BackupFile::formatVersion); }

private:
    JsonWriter json;
};

// Reads members into records and collects what is wrong, with the path of
// each member; reading goes on after a problem so that one pass names several.
class Reader : public Problems
{
public:
    // Reads the object `value` at `at` with `members`; a value that is no
    // object is a problem of its own.
    template <class Members>
    void read(const QJsonValue &value, const Path &at, Members members)
    {
        QJsonObject o;
        if (isObject(value, at, o))
            enter(o, at, members);
    }

    template <class Members>
    void object(const char *key, Members members)
    {
        QJsonValue value;
        if (member(key, value))
            read(value, here->member(key), members);
    }
    // A list of exactly `count` objects.
    template <class Element>
    void each(const char *key, int count, Element element)
    {
        QJsonArray list;
        if (array(key, count, count, list))
            elements(key, list, element);
    }
    // A list of up to `maximum` objects, read into `records`.
    template <class T, class Element>
    void each(const char *key, int maximum, std::vector<T> &records, const T &blank,
              Element element)
    {
        QJsonArray list;
        if (!array(key, 0, maximum, list))
            return;
        records.assign(std::size_t(list.size()), blank);
        elements(key, list, [&](int i) { element(records[std::size_t(i)]); });
    }
    template <class T>
    void number(const char *key, int minimum, int maximum, std::initializer_list<int> extra, T &out)
    {
        QJsonValue value;
        int n = 0;
        if (member(key, value) && number(value, here->member(key), minimum, maximum, extra, n))
            out = T(n);
    }
    template <class T, std::size_t N>
    void numbers(const char *key, int minimum, int maximum, std::initializer_list<int> extra,
                 std::array<T, N> &out)
    {
        QJsonArray list;
        if (!array(key, int(N), int(N), list))
            return;
        const Path listAt = here->member(key);
        for (int i = 0; i < int(N); ++i) {
            int n = 0;
            if (number(list[i], listAt.element(i), minimum, maximum, extra, n))
                out[std::size_t(i)] = T(n);
        }
    }
    void flag(const char *key, bool &out)
    {
        QJsonValue value;
        if (!member(key, value))
            return;
        if (!value.isBool()) {
            problem(here->member(key), "not true or false");
            return;
        }
        out = value.toBool();
    }
    // The unit refuses a name the name rule refuses, so such a file is
    // refused whole before anything is sent.
    void name(const char *key, std::string &out) { text(key, out, true); }
    void text(const char *key, std::string &out, bool mustBeStorable = false)
    {
        QJsonValue value;
        if (!member(key, value))
            return;
        if (!value.isString()) {
            problem(here->member(key), "not a text");
            return;
        }
        const QString text = value.toString();
        if (mustBeStorable) {
            const QString wrong = NameRule::problem(text);
            if (!wrong.isEmpty()) {
                problem(here->member(key), wrong);
                return;
            }
        }
        out = text.toStdString();
    }
    void keptByUnit(std::vector<ControlChangeData> &list)
    {
        list = ControlChangeData::keptByUnit(list);
    }
    // Only for people: a text, not read into anything.
    void firmwareVersion(DeviceInfo &)
    {
        QJsonValue value;
        if (member("firmwareVersion", value) && !value.isString())
            problem(here->member("firmwareVersion"), "not a text");
    }
    // Both were checked before anything else, by BackupFile::fromObject.
    void format() {}
    void version() {}

private:
    template <class Members>
    void enter(const QJsonObject &o, const Path &at, Members members)
    {
        const QJsonObject *outerObject = current;
        const Path *outerPath = here;
        current = &o;
        here = &at;
        members();
        current = outerObject;
        here = outerPath;
    }
    template <class Element>
    void elements(const char *key, const QJsonArray &list, Element element)
    {
        const Path listAt = here->member(key);
        for (int i = 0; i < list.size(); ++i)
            read(list[i], listAt.element(i), [&] { element(i); });
    }
    bool member(const char *key, QJsonValue &value)
    {
        value = current->value(QLatin1String(key));
        if (value.isUndefined()) {
            problem(here->member(key), "missing");
            return false;
        }
        return true;
    }
    bool isObject(const QJsonValue &value, const Path &at, QJsonObject &out)
    {
        if (!value.isObject()) {
            problem(at, "not an object");
            return false;
        }
        out = value.toObject();
        return true;
    }
    bool array(const char *key, int minimum, int maximum, QJsonArray &out)
    {
        QJsonValue value;
        if (!member(key, value))
            return false;
        if (!value.isArray()) {
            problem(here->member(key), "not a list");
            return false;
        }
        out = value.toArray();
        const QString wrong = wrongLength(out.size(), minimum, maximum);
        if (!wrong.isEmpty()) {
            problem(here->member(key), wrong);
            return false;
        }
        return true;
    }
    bool number(const QJsonValue &value, const Path &at, int minimum, int maximum,
                std::initializer_list<int> extra, int &out)
    {
        const double d = value.toDouble();
        if (!value.isDouble() || d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX)) {
            problem(at, "not a whole number");
            return false;
        }
        const int n = int(d);
        const QString wrong = outside(n, minimum, maximum, extra);
        if (!wrong.isEmpty()) {
            problem(at, wrong);
            return false;
        }
        out = n;
        return true;
    }

    const QJsonObject *current = nullptr;
    const Path *here = nullptr;
};

// Finds in records what the reader would find in the file written from them:
// a value outside its range, a name the unit refuses, a list too long. The
// file is not read again for it.
class Check : public Problems
{
public:
    template <class Members>
    void read(const Path &at, Members members)
    {
        const Path *outer = here;
        here = &at;
        members();
        here = outer;
    }

    template <class Members>
    void object(const char *key, Members members)
    {
        read(here->member(key), members);
    }
    template <class Element>
    void each(const char *key, int count, Element element)
    {
        const Path listAt = here->member(key);
        for (int i = 0; i < count; ++i)
            read(listAt.element(i), [&] { element(i); });
    }
    template <class T, class Element>
    void each(const char *key, int maximum, const std::vector<T> &records, const T &,
              Element element)
    {
        const QString wrong = wrongLength(int(records.size()), 0, maximum);
        if (!wrong.isEmpty()) {
            problem(here->member(key), wrong);
            return;
        }
        each(key, int(records.size()), [&](int i) { element(records[std::size_t(i)]); });
    }
    template <class T>
    void number(const char *key, int minimum, int maximum, std::initializer_list<int> extra,
                const T &value)
    {
        const QString wrong = outside(int(value), minimum, maximum, extra);
        if (!wrong.isEmpty())
            problem(here->member(key), wrong);
    }
    template <class T, std::size_t N>
    void numbers(const char *key, int minimum, int maximum, std::initializer_list<int> extra,
                 const std::array<T, N> &values)
    {
        const Path listAt = here->member(key);
        for (std::size_t i = 0; i < N; ++i) {
            const QString wrong = outside(int(values[i]), minimum, maximum, extra);
            if (!wrong.isEmpty())
                problem(listAt.element(int(i)), wrong);
        }
    }
    void flag(const char *, bool) {}
    // As the file holds it: bytes that are no UTF-8 are U+FFFD there.
    void name(const char *key, const std::string &value)
    {
        const QString wrong = NameRule::problem(QString::fromStdString(value));
        if (!wrong.isEmpty())
            problem(here->member(key), wrong);
    }
    void text(const char *, const std::string &) {}
    void keptByUnit(const std::vector<ControlChangeData> &) {}
    void firmwareVersion(const DeviceInfo &) {}
    void format() {}
    void version() {}

private:
    const Path *here = nullptr;
};

// A whole backup is about 1.7 MB of text.
const int backupTextBytes = 2 * 1024 * 1024;

QByteArray backupText(const UnitBackup &b)
{
    Writer w(backupTextBytes);
    return w.document([&] { walkBackup(w, b); });
}

// The document itself, for those who hold it inside another or compare its
// members: read back from its text, so that the layout has one home.
QJsonObject toObject(const UnitBackup &b)
{
    return QJsonDocument::fromJson(backupText(b)).object();
}

QString shown(const QJsonValue &v)
{
    if (v.isString())
        return "\"" + v.toString() + "\"";
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isArray())
        return QString("%1 entries").arg(v.toArray().size());
    return "nothing";
}

// One step of a walk over the members a restore writes: an object or a list
// opens, its members or elements follow, an end closes it; a value is one step.
struct Step
{
    enum Kind
    {
        Object,
        List,
        End,
        Number,
        Flag,
        Text
    };
    Kind kind;
    // Null for a list's element.
    const char *key;
    // A value, or a list's length.
    int number;
    const std::string *text;
};

// Lists a backup's members as steps, leaving out what no command writes: the
// device information (and the format, version and firmware texts, which are
// not read into anything), the expression pedal's calibration and its
// on-the-fly flag. Texts point into the backup, which must outlive the steps.
class Steps
{
public:
    std::vector<Step> steps;

    template <class Members>
    void document(Members members)
    {
        open(Step::Object, nullptr, 0);
        members();
        close();
    }
    template <class Members>
    void object(const char *key, Members members)
    {
        if (outer.size() == 1 && std::strcmp(key, "deviceInfo") == 0)
            return;
        open(Step::Object, key, 0);
        members();
        close();
    }
    template <class Element>
    void each(const char *key, int count, Element element)
    {
        open(Step::List, key, count);
        for (int i = 0; i < count; ++i) {
            open(Step::Object, nullptr, 0);
            element(i);
            close();
        }
        close();
    }
    template <class T, class Element>
    void each(const char *key, int, const std::vector<T> &records, const T &, Element element)
    {
        each(key, int(records.size()), [&](int i) { element(records[std::size_t(i)]); });
    }
    template <class T>
    void number(const char *key, int, int, std::initializer_list<int>, const T &value)
    {
        if (written(key))
            steps.push_back({Step::Number, key, int(value), nullptr});
    }
    template <class T, std::size_t N>
    void numbers(const char *key, int, int, std::initializer_list<int>,
                 const std::array<T, N> &values)
    {
        open(Step::List, key, int(N));
        for (const T &value : values)
            steps.push_back({Step::Number, nullptr, int(value), nullptr});
        close();
    }
    void flag(const char *key, bool value)
    {
        if (written(key))
            steps.push_back({Step::Flag, key, value ? 1 : 0, nullptr});
    }
    void name(const char *key, const std::string &value)
    {
        steps.push_back({Step::Text, key, 0, &value});
    }
    void text(const char *key, const std::string &value) { name(key, value); }
    void keptByUnit(const std::vector<ControlChangeData> &) {}
    void firmwareVersion(const DeviceInfo &) {}
    void format() {}
    void version() {}

private:
    void open(Step::Kind kind, const char *key, int count)
    {
        steps.push_back({kind, key, count, nullptr});
        outer.push_back(key);
    }
    void close()
    {
        steps.push_back({Step::End, nullptr, 0, nullptr});
        outer.pop_back();
    }
    // Inside the document's own expression pedal, not a preset's.
    bool written(const char *key) const
    {
        if (outer.size() != 2 || !outer[1] || std::strcmp(outer[1], "expressionPedal") != 0)
            return true;
        for (const char *unwritten :
             {"calibrationUp", "calibrationDown", "calibrationInversion", "onTheFlyMode"}) {
            if (std::strcmp(key, unwritten) == 0)
                return false;
        }
        return true;
    }

    // The keys of the objects and lists open now, the document's first.
    std::vector<const char *> outer;
};

// Only what a restore writes takes part in the comparison, as the unit keeps
// it. A preset pedal's controller 0 (what a preset without a pedal reads back
// as) is written as 255, and both mean none; a control change of value 255 is
// none too.
UnitBackup writablePart(UnitBackup backup)
{
    for (PresetData &preset : backup.presets) {
        if (preset.expressionPedal.controllerNumber == 0)
            preset.expressionPedal.controllerNumber = 255;
        preset.controlChanges = ControlChangeData::keptByUnit(preset.controlChanges);
    }
    return backup;
}

std::vector<Step> stepsOf(const UnitBackup &backup)
{
    Steps walk;
    walk.document([&] { walkBackup(walk, backup); });
    return std::move(walk.steps);
}

// Past the step at `i`, and past everything inside it.
void skip(const std::vector<Step> &steps, std::size_t &i)
{
    int depth = 0;
    do {
        const Step::Kind kind = steps[i++].kind;
        depth += kind == Step::Object || kind == Step::List ? 1 : kind == Step::End ? -1 : 0;
    } while (depth > 0);
}

QString quoted(const QString &text)
{
    return "\"" + text + "\"";
}

// Compares the member that starts at w[i] with the same member of the other
// backup at f[j], moving both past it. Both walks have the same members in the
// same order; only lists may differ in length, which is a difference of its
// own beside those of the entries both have.
void compare(const std::vector<Step> &w, std::size_t &i, const std::vector<Step> &f, std::size_t &j,
             const Path &at, QList<BackupFile::Difference> &differences)
{
    const Step &wanted = w[i++];
    const Step &found = f[j++];
    switch (wanted.kind) {
    case Step::Object:
        while (w[i].kind != Step::End)
            compare(w, i, f, j, at.member(w[i].key), differences);
        ++i;
        ++j;
        return;
    case Step::List: {
        if (wanted.number != found.number)
            differences.append({at.spelled(), QString("%1 entries").arg(found.number),
                                QString::number(wanted.number), found.number, wanted.number});
        const int both = std::min(wanted.number, found.number);
        for (int k = 0; k < both; ++k)
            compare(w, i, f, j, at.element(k), differences);
        for (int k = both; k < wanted.number; ++k)
            skip(w, i);
        for (int k = both; k < found.number; ++k)
            skip(f, j);
        ++i;
        ++j;
        return;
    }
    case Step::Number:
        if (wanted.number != found.number)
            differences.append({at.spelled(), QString::number(double(found.number)),
                                QString::number(double(wanted.number)), found.number,
                                wanted.number});
        return;
    case Step::Flag:
        if (wanted.number != found.number)
            differences.append({at.spelled(), found.number ? "true" : "false",
                                wanted.number ? "true" : "false", found.number != 0,
                                wanted.number != 0});
        return;
    case Step::Text: {
        if (*wanted.text == *found.text)
            return;
        // As the file holds them: bytes that are no UTF-8 are U+FFFD there.
        const QString w = QString::fromStdString(*wanted.text);
        const QString f = QString::fromStdString(*found.text);
        if (w != f)
            differences.append({at.spelled(), quoted(f), quoted(w), f, w});
        return;
    }
    case Step::End:
        return;
    }
}

} // namespace

QByteArray BackupFile::toJson(const UnitBackup &backup)
{
    return backupText(backup);
}

QJsonObject BackupFile::toDocument(const UnitBackup &backup)
{
    return toObject(backup);
}

std::optional<UnitBackup> BackupFile::fromJson(const QByteArray &text, QStringList &problems)
{
    problems.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        problems << QString("not a JSON document: %1 at byte %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        problems << "not a backup file: the document is not an object";
        return std::nullopt;
    }
    return fromObject(document.object(), problems);
}

std::optional<UnitBackup> BackupFile::fromObject(const QJsonObject &root, QStringList &problems)
{
    problems.clear();
    // A file of another kind or version is not read any further: its members
    // would only produce a list of confusing problems.
    if (root.value("format").toString() != formatName) {
        problems << QString("format: not a backup file (expected \"%1\")").arg(formatName);
        return std::nullopt;
    }
    const QJsonValue version = root.value("version");
    if (!version.isDouble() || version.toDouble() != formatVersion) {
        problems << QString("version: %1 is not supported (expected %2)")
                        .arg(shown(version))
                        .arg(formatVersion);
        return std::nullopt;
    }

    Reader reader;
    UnitBackup backup;
    reader.read(root, Path(), [&] { walkBackup(reader, backup); });
    problems = reader.problems;
    if (!problems.isEmpty())
        return std::nullopt;
    return backup;
}

QJsonObject BackupFile::bankToJson(const BankData &bank, const PresetData *presets)
{
    Writer w;
    return QJsonDocument::fromJson(w.document([&] { walkBank(w, bank, presets); })).object();
}

bool BackupFile::bankFromJson(const QJsonValue &value, const QString &at, BankData &bank,
                              PresetData *presets, QStringList &problems)
{
    Reader reader;
    reader.read(value, Path(at), [&] { walkBank(reader, bank, presets); });
    problems = reader.problems;
    return problems.isEmpty();
}

QJsonObject BackupFile::midiDeviceToJson(const MidiDevice &device)
{
    Writer w;
    return QJsonDocument::fromJson(w.document([&] { walkMidiDevice(w, device); })).object();
}

bool BackupFile::midiDeviceFromJson(const QJsonValue &value, const QString &at, MidiDevice &device,
                                    QStringList &problems)
{
    Reader reader;
    reader.read(value, Path(at), [&] { walkMidiDevice(reader, device); });
    problems = reader.problems;
    return problems.isEmpty();
}

bool BackupFile::save(const QString &path, const UnitBackup &backup, QString &error,
                      QStringList *refused)
{
    if (refused) {
        Check check;
        check.read(Path(), [&] { walkBackup(check, backup); });
        *refused = check.problems;
    }
    return FileWriter::write(path, backupText(backup), error);
}

bool BackupFile::canSave(const QString &path, QString &error)
{
    return FileWriter::canWrite(path, error);
}

std::optional<UnitBackup> BackupFile::load(const QString &path, QStringList &problems)
{
    QString error;
    FileReader::Failure failure = FileReader::None;
    const std::optional<QByteArray> text = FileReader::read(path, maxFileBytes, error, &failure);
    if (!text) {
        problems =
            QStringList{failure == FileReader::TooLarge ? tooLargeProblem(path, "backup") : error};
        return std::nullopt;
    }
    return fromJson(*text, problems);
}

QString BackupFile::tooLargeProblem(const QString &path, const char *kind)
{
    return QString("%1: larger than %2 MiB, not a %3 file")
        .arg(QDir::toNativeSeparators(path))
        .arg(maxFileBytes / (1024 * 1024))
        .arg(kind);
}

QList<BackupFile::Difference> BackupFile::differences(const UnitBackup &wanted,
                                                      const UnitBackup &found)
{
    const UnitBackup w = writablePart(wanted);
    const UnitBackup f = writablePart(found);
    const std::vector<Step> wantedSteps = stepsOf(w);
    const std::vector<Step> foundSteps = stepsOf(f);
    QList<Difference> differences;
    std::size_t i = 0, j = 0;
    compare(wantedSteps, i, foundSteps, j, Path(), differences);
    return differences;
}

namespace {

// Which record a member's path belongs to: "banks[3].presets[2].name" to bank 3's preset 2,
// "banks[3].name" to bank 3, "midiDevices[0]..." to MIDI device 1, a global group by its name.
bool inRecords(const QString &path, const RecordSet &records)
{
    const auto indexAfter = [&path](const QString &prefix, int from) {
        if (!path.mid(from).startsWith(prefix))
            return -1;
        const int start = from + prefix.size();
        const int end = path.indexOf(']', start);
        bool ok = false;
        const int number = path.mid(start, end - start).toInt(&ok);
        return ok ? number : -1;
    };
    const int bank = indexAfter(QStringLiteral("banks["), 0);
    if (bank >= 0) {
        const int preset = indexAfter(QStringLiteral("presets["), path.indexOf(']') + 2);
        return preset >= 0 ? records.hasPreset(bank, preset) : records.hasBank(bank);
    }
    const int device = indexAfter(QStringLiteral("midiDevices["), 0);
    if (device >= 0)
        return records.hasMidiDevice(device + 1);
    const QString group = path.section('.', 0, 0);
    return (group == "settings" && records.hasSettings()) ||
           (group == "switchOut" && records.hasSwitchOut()) ||
           (group == "midiIn" && records.hasMidiIn()) ||
           (group == "expressionPedal" && records.hasExpressionPedal());
}

} // namespace

QList<BackupFile::Difference>
BackupFile::differences(const UnitBackup &wanted, const UnitBackup &found, const RecordSet &records)
{
    // The walk over the whole unit costs little next to reading even one record from it.
    QList<Difference> all = differences(wanted, found);
    QList<Difference> kept;
    for (Difference &difference : all)
        if (inRecords(difference.path, records))
            kept.append(std::move(difference));
    return kept;
}

QStringList BackupFile::writableDifferences(const UnitBackup &wanted, const UnitBackup &found)
{
    QStringList lines;
    for (const Difference &d : differences(wanted, found))
        lines << QString("%1: unit has %2, file has %3").arg(d.path, d.found, d.wanted);
    return lines;
}
