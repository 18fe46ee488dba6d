/*
 * Turns a UnitBackup into a JSON document and back, and compares two backups through the same JSON
 * form. Writing runs from toObject down through one small function per record. Reading runs
 * through Reader, which walks the same members, checks type and range, and collects problems. A
 * single problem makes the whole load fail, so a caller gets either a complete backup or a list of
 * reasons. Comparison reuses the writing functions and first drops what a restore does not write.
 * A member's key is therefore spelled once on the writing side and once in Reader, and the two
 * must change together.
 */
#include "control/BackupFile.h"

#include "control/FileReader.h"
#include "control/FileWriter.h"
#include "device/NameRule.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QPair>

#include <climits>
#include <cmath>
#include <initializer_list>

const char *const BackupFile::formatName = "keltra-backup";
// The reader demands exactly this number, so raising it makes files written with the previous
// number unreadable unless fromObject learns to accept both.
const int BackupFile::formatVersion = 1;
// Limits the list of problems, not the reading: Reader still walks the rest of the document and
// drops what it finds beyond this count.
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

// Takes the bytes as UTF-8. A name holding other bytes comes back from the file with the
// replacement character in it, so it is not restored byte for byte.
QJsonValue text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

// The length comes from the array's type, and Reader::numbers demands the same length back, so a
// change of N changes what files are accepted.
template <typename T, std::size_t N>
QJsonArray numbers(const std::array<T, N> &values)
{
    QJsonArray array;
    for (const T &value : values)
        array.append(int(value));
    return array;
}

QJsonObject presetObject(const PresetData &p)
{
    // Written as long as the record's list is, unlike the fixed-size lists beside it; the reader
    // accepts from no entries up to UnitLayout::controlChanges.
    QJsonArray controlChanges;
    for (const ControlChangeData &c : p.controlChanges) {
        controlChanges.append(QJsonObject{{"midiDeviceNumber", int(c.midiDeviceNumber)},
                                          {"controllerNumber", int(c.controllerNumber)},
                                          {"value", int(c.value)}});
    }
    const PresetExpressionPedal &e = p.expressionPedal;
    return QJsonObject{
        {"name", text(p.name)},
        {"footswitchType", int(p.footswitchType)},
        {"bufferLoop", int(p.bufferLoop)},
        {"loops", numbers(p.loops)},
        {"switches", numbers(p.switches)},
        {"controlChanges", controlChanges},
        {"programChangeNumbers", numbers(p.programChangeNumbers)},
        {"expressionPedal", QJsonObject{{"midiDeviceNumber", int(e.midiDeviceNumber)},
                                        {"controllerNumber", int(e.controllerNumber)},
                                        {"characteristic", int(e.characteristic)},
                                        {"toeUp", int(e.toeUp)},
                                        {"toeDown", int(e.toeDown)}}}};
}

QJsonObject midiDeviceObject(const MidiDevice &d)
{
    QJsonArray controllers;
    for (const Controller &c : d.controllers)
        controllers.append(QJsonObject{{"name", text(c.name)}, {"number", int(c.number)}});
    return QJsonObject{{"name", text(d.name)},
                       {"channel", int(d.channel)},
                       {"sendFirstCC", d.sendFirstCC},
                       {"tapTempo", int(d.tapTempo)},
                       {"controllers", controllers},
                       {"tapController", int(d.tapController)},
                       {"tapControllerValue", int(d.tapControllerValue)},
                       {"noteNumber", int(d.noteNumber)},
                       {"noteType", int(d.noteType)}};
}

// `presets` must point at the first of presetsPerBank presets lying next to each other, since the
// loop indexes straight from it without any check.
QJsonObject bankObject(const BankData &d, const PresetData *presets)
{
    QJsonArray list;
    for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
        list.append(presetObject(presets[preset]));
    return QJsonObject{{"name", text(d.name)},
                       {"wahPad1Action", int(d.wahPad1Action)},
                       {"wahPad1PresetNumber", int(d.wahPad1PresetNumber)},
                       {"wahPad2Action", int(d.wahPad2Action)},
                       {"wahPad2PresetNumber", int(d.wahPad2PresetNumber)},
                       {"presets", list}};
}

// Flags go in without the int cast, so they become JSON true or false. Reader::boolean refuses a
// number, so casting one of them here would make the file fail to load.
QJsonObject settingsObject(const Settings &s)
{
    return QJsonObject{{"bankPresetChangeMode", int(s.bankPresetChangeMode)},
                       {"recallUsersBankOnly", s.recallUsersBankOnly},
                       {"oneTimeModeMidiSend", s.oneTimeModeMidiSend},
                       {"wahPad1", int(s.wahPad1)},
                       {"wahPad2", int(s.wahPad2)},
                       {"clickProtection", int(s.clickProtection)},
                       {"loopsSplit", s.loopsSplit},
                       {"keyboardType", int(s.keyboardType)},
                       {"presetChangeName", int(s.presetChangeName)}};
}

QJsonObject switchOutObject(const SwitchOutData &o)
{
    return QJsonObject{{"outputs", numbers(o.outputs)}};
}

QJsonObject midiInObject(const MidiInData &m)
{
    return QJsonObject{{"channel", int(m.channel)},
                       {"pcFunction", int(m.pcFunction)},
                       {"ccFunction", int(m.ccFunction)}};
}

// Holds the calibration and the on-the-fly flag as well, so the file records them; comparisons
// strip them again in writablePedal.
QJsonObject expressionPedalObject(const ExpressionPedalData &e)
{
    return QJsonObject{{"characteristic", int(e.characteristic)},
                       {"period", int(e.period)},
                       {"toeUp", int(e.toeUp)},
                       {"toeDown", int(e.toeDown)},
                       {"calibrationUp", int(e.calibrationUp)},
                       {"calibrationDown", int(e.calibrationDown)},
                       {"calibrationInversion", e.calibrationInversion},
                       {"midiDeviceNumber", int(e.midiDeviceNumber)},
                       {"controllerNumber", int(e.controllerNumber)},
                       {"onTheFlyMode", e.onTheFlyMode}};
}

// Builds the whole document. QJsonObject keeps its keys sorted, so members appear in the file
// alphabetically and not in the order given here.
QJsonObject toObject(const UnitBackup &b)
{
    const DeviceInfo &i = b.deviceInfo;
    QJsonArray banks;
    // Taking the address of a bank's preset 0 relies on the backup storing the presets of one bank
    // consecutively.
    for (int bank = 0; bank < UnitLayout::banks; ++bank)
        banks.append(bankObject(b.bank(bank), &b.preset(bank, 0)));
    QJsonArray midiDevices;
    for (const MidiDevice &d : b.midiDevices)
        midiDevices.append(midiDeviceObject(d));
    // The "firmwareVersion" text is there for people: major 1 and minor 4 give "1.4". Loading
    // checks only that it is a text and takes the numbers from "deviceInfo".
    return QJsonObject{{"format", BackupFile::formatName},
                       {"version", BackupFile::formatVersion},
                       {"firmwareVersion",
                        QString("%1.%2").arg(i.firmwareVersionMajor).arg(i.firmwareVersionMinor)},
                       {"deviceInfo", QJsonObject{{"text1", text(i.text1)},
                                                  {"text2", text(i.text2)},
                                                  {"firmwareVersionMajor", i.firmwareVersionMajor},
                                                  {"firmwareVersionMinor", i.firmwareVersionMinor},
                                                  {"value1", i.value1},
                                                  {"value2", i.value2}}},
                       {"banks", banks},
                       {"midiDevices", midiDevices},
                       {"settings", settingsObject(b.settings)},
                       {"switchOut", switchOutObject(b.switchOut)},
                       {"midiIn", midiInObject(b.midiIn)},
                       {"expressionPedal", expressionPedalObject(b.expressionPedal)}};
}

// Where a member sits in the document, built up as the reader descends and
// spelled out only for a problem: almost every member has none, and making
// every path's text showed as most of the time a whole file takes to read.
// A path points to its parent, so it lives no longer than the call it is for.
class Path
{
public:
    // Without a key, text or index the path stands for the document itself.
    Path() = default;
    // Keeps the pointer, not a copy, so the characters must outlive the path; the callers here
    // pass string literals.
    explicit Path(const char *root)
        : key(root)
    {
    }
    // Starts from a path the caller has already spelled out, for a bank or MIDI device read on its
    // own. The string is pointed to and has to outlive the path.
    explicit Path(const QString &given)
        : text(&given)
    {
    }
    // The result points back at this object. It may be handed straight to a call, but keeping it
    // in a variable requires that this path is a variable too, which is why the readers name each
    // `listAt` before calling element on it.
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
        // A given text is always a root, so there is no parent to put in front of it.
        if (text)
            return *text;
        // Works from the root outwards: "banks", then element 3, then member "name" gives
        // "banks[3].name". A key directly under the document gets no leading dot.
        const QString up = parent ? parent->spelled() : QString();
        if (key)
            return up.isEmpty() ? QString::fromLatin1(key) : up + "." + key;
        // An index still at -1 here means that neither key, text nor element was set, so the path
        // is the document itself and `up` is empty.
        return index < 0 ? up : QString("%1[%2]").arg(up).arg(index);
    }

private:
    // At most one of `text`, `key` and a non-negative `index` is set on a path. `parent` is set
    // only by member and element, and the path does not own it.
    const Path *parent = nullptr;
    const QString *text = nullptr;
    const char *key = nullptr;
    int index = -1;
};

// Reads members into records and collects what is wrong, with the path of
// each member; reading goes on after a problem so that one pass names several.
class Reader
{
public:
    // An empty list after reading is the only sign of success. With entries in it, the records may
    // be partly filled and are not to be used.
    QStringList problems;

    void problem(const Path &at, const QString &what)
    {
        // Tested before the path is spelled, so a badly damaged file does not pay for texts that
        // would be dropped.
        if (problems.size() >= BackupFile::maxProblems)
            return;
        const QString where = at.spelled();
        problems << (where.isEmpty() ? QStringLiteral("the file") : where) + ": " + what;
    }

    // Fetches a member that has to be present. A JSON null counts as present and is refused later
    // by the type check of the caller, so it is reported as a wrong type and not as missing.
    bool member(const QJsonObject &o, const Path &at, const char *key, QJsonValue &value)
    {
        value = o.value(QLatin1String(key));
        if (value.isUndefined()) {
            problem(at.member(key), "missing");
            return false;
        }
        return true;
    }

    // Leaves `out` as it was when the value is no object; callers must test the result before
    // using it.
    bool object(const QJsonValue &value, const Path &at, QJsonObject &out)
    {
        if (!value.isObject()) {
            problem(at, "not an object");
            return false;
        }
        out = value.toObject();
        return true;
    }

    bool object(const QJsonObject &o, const Path &at, const char *key, QJsonObject &out)
    {
        QJsonValue value;
        // The second check runs only when the member exists, so a missing group gives one problem
        // and not two.
        return member(o, at, key, value) && object(value, at.member(key), out);
    }

    // An array of a length from `minimum` to `maximum`.
    bool array(const QJsonObject &o, const Path &at, const char *key, int minimum, int maximum,
               QJsonArray &out)
    {
        QJsonValue value;
        if (!member(o, at, key, value))
            return false;
        if (!value.isArray()) {
            problem(at.member(key), "not a list");
            return false;
        }
        out = value.toArray();
        // Callers index the list without further checks after a true result, so this test is what
        // keeps their loops within its bounds.
        if (out.size() < minimum || out.size() > maximum) {
            // The "at most" wording fits because the one caller with differing limits has a
            // minimum of 0, where a list can only be too long.
            problem(
                at.member(key),
                minimum == maximum
                    ? QString("has %1 entries instead of %2").arg(out.size()).arg(minimum)
                    : QString("has %1 entries, at most %2 allowed").arg(out.size()).arg(maximum));
            return false;
        }
        return true;
    }

    // A whole number from `minimum` to `maximum`, or one of `extra`.
    bool number(const QJsonValue &value, const Path &at, int minimum, int maximum,
                std::initializer_list<int> extra, int &out)
    {
        const double d = value.toDouble();
        // JSON knows only one kind of number, so 5.0 passes as 5 while 5.5 is refused. The limits
        // are tested before the conversion because casting a double outside int's range is
        // undefined.
        if (!value.isDouble() || d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX)) {
            problem(at, "not a whole number");
            return false;
        }
        const int n = int(d);
        // `extra` admits single values beyond the range. With 1 to 16 and an extra 255, 255
        // passes, while 17 fails with "17 is outside 1 to 16 or 255".
        bool allowed = n >= minimum && n <= maximum;
        for (int e : extra)
            allowed = allowed || n == e;
        if (!allowed) {
            QString also;
            for (int e : extra)
                also += QString(" or %1").arg(e);
            problem(at,
                    QString("%1 is outside %2 to %3%4").arg(n).arg(minimum).arg(maximum).arg(also));
            return false;
        }
        out = n;
        return true;
    }

    // Stores the value only when it passed. On a problem `out` keeps what it had, and the recorded
    // problem is what makes the load fail, hence no return value. The limits must fit T, since the
    // final cast does not check.
    template <typename T>
    void number(const QJsonObject &o, const Path &at, const char *key, int minimum, int maximum,
                std::initializer_list<int> extra, T &out)
    {
        QJsonValue value;
        int n = 0;
        if (member(o, at, key, value) && number(value, at.member(key), minimum, maximum, extra, n))
            out = T(n);
    }

    template <typename T>
    void number(const QJsonObject &o, const Path &at, const char *key, int minimum, int maximum,
                T &out)
    {
        number(o, at, key, minimum, maximum, {}, out);
    }

    // Checks each entry on its own, so a list with two bad entries names both by index and still
    // stores the good ones.
    template <typename T, std::size_t N>
    void numbers(const QJsonObject &o, const Path &at, const char *key, int minimum, int maximum,
                 std::initializer_list<int> extra, std::array<T, N> &out)
    {
        QJsonArray list;
        if (!array(o, at, key, int(N), int(N), list))
            return;
        const Path listAt = at.member(key);
        for (int i = 0; i < int(N); ++i) {
            int n = 0;
            if (number(list[i], listAt.element(i), minimum, maximum, extra, n))
                out[std::size_t(i)] = T(n);
        }
    }

    void boolean(const QJsonObject &o, const Path &at, const char *key, bool &out)
    {
        QJsonValue value;
        if (!member(o, at, key, value))
            return;
        // Strict on purpose of the format: 0, 1 and "true" are refused, because only JSON's own
        // true and false count.
        if (!value.isBool()) {
            problem(at.member(key), "not true or false");
            return;
        }
        out = value.toBool();
    }

    // The unit refuses a name the name rule refuses, so such a file is
    // refused whole before anything is sent.
    void name(const QJsonObject &o, const Path &at, const char *key, std::string &out,
              bool mustBeStorable = true)
    {
        QJsonValue value;
        if (!member(o, at, key, value))
            return;
        if (!value.isString()) {
            problem(at.member(key), "not a text");
            return;
        }
        const QString text = value.toString();
        // Switched off for the device information's two texts, which are no names to be stored in
        // the unit and are left out of every comparison.
        if (mustBeStorable) {
            const QString wrong = NameRule::problem(text);
            if (!wrong.isEmpty()) {
                problem(at.member(key), wrong);
                return;
            }
        }
        // Converts back to UTF-8, the reverse of text() on the writing side.
        out = text.toStdString();
    }

    void deviceInfo(const QJsonObject &root, DeviceInfo &i)
    {
        // Starting a new root gives the same spelling as a member of the document would, without
        // pointing at a temporary parent.
        const Path at("deviceInfo");
        QJsonObject o;
        if (!object(root, Path(), "deviceInfo", o))
            return;
        name(o, at, "text1", i.text1, false);
        name(o, at, "text2", i.text2, false);
        // The unit reports any 32-bit number here.
        const int lo = INT_MIN, hi = INT_MAX;
        number(o, at, "firmwareVersionMajor", lo, hi, i.firmwareVersionMajor);
        number(o, at, "firmwareVersionMinor", lo, hi, i.firmwareVersionMinor);
        number(o, at, "value1", lo, hi, i.value1);
        number(o, at, "value2", lo, hi, i.value2);
    }

    // Each member is read whether or not the one before it failed. Only a value that is no object
    // ends the preset early, with `p` untouched.
    void preset(const QJsonValue &value, const Path &at, PresetData &p)
    {
        QJsonObject o;
        if (!object(value, at, o))
            return;
        name(o, at, "name", p.name);
        number(o, at, "footswitchType", 0, 3, p.footswitchType);
        number(o, at, "bufferLoop", 1, 4, p.bufferLoop);
        numbers(o, at, "loops", 1, 4, {}, p.loops);
        numbers(o, at, "switches", 1, 4, {}, p.switches);
        QJsonArray list;
        if (array(o, at, "controlChanges", 0, UnitLayout::controlChanges, list)) {
            // Sized up front so that entry j of the file fills entry j of the record. An entry
            // that fails keeps its zeros, which does no harm as its problem already refuses the
            // load.
            p.controlChanges.assign(std::size_t(list.size()), ControlChangeData(0, 0, 0));
            const Path listAt = at.member("controlChanges");
            for (int j = 0; j < list.size(); ++j) {
                const Path cat = listAt.element(j);
                ControlChangeData &c = p.controlChanges[std::size_t(j)];
                QJsonObject co;
                if (!object(list[j], cat, co))
                    continue;
                number(co, cat, "midiDeviceNumber", 1, 10, c.midiDeviceNumber);
                number(co, cat, "controllerNumber", 1, 20, c.controllerNumber);
                // 254 and 255 lie outside the normal value range and have to be named separately;
                // 128 to 253 are refused.
                number(co, cat, "value", 0, 127, {254, 255}, c.value);
            }
            // Checked as written, loaded as the unit would keep it: the loader,
            // the plan and every comparison see one form.
            p.controlChanges = ControlChangeData::keptByUnit(p.controlChanges);
        }
        // These numbers count from 1, so 128 is valid and 0 is not, unlike the controller values
        // with 0 to 127.
        numbers(o, at, "programChangeNumbers", 1, 128, {255}, p.programChangeNumbers);
        QJsonObject e;
        const Path eat = at.member("expressionPedal");
        if (object(o, at, "expressionPedal", e)) {
            PresetExpressionPedal &pedal = p.expressionPedal;
            number(e, eat, "midiDeviceNumber", 1, 10, {255}, pedal.midiDeviceNumber);
            // 0 is what a preset without a pedal assignment reads back as.
            number(e, eat, "controllerNumber", 0, 20, {255}, pedal.controllerNumber);
            number(e, eat, "characteristic", 1, 3, pedal.characteristic);
            number(e, eat, "toeUp", 0, 127, pedal.toeUp);
            number(e, eat, "toeDown", 0, 127, pedal.toeDown);
        }
    }

    // A bank's own members and its ten presets, `presets` pointing at the first.
    void bank(const QJsonValue &value, const Path &at, BankData &d, PresetData *presets)
    {
        QJsonObject o;
        if (!object(value, at, o))
            return;
        name(o, at, "name", d.name);
        number(o, at, "wahPad1Action", 1, 3, d.wahPad1Action);
        number(o, at, "wahPad1PresetNumber", 0, 9, d.wahPad1PresetNumber);
        number(o, at, "wahPad2Action", 1, 3, d.wahPad2Action);
        number(o, at, "wahPad2PresetNumber", 0, 9, d.wahPad2PresetNumber);
        QJsonArray list;
        // Refusing any other length here is what allows the loop to use list[p] and presets[p] for
        // every p.
        if (!array(o, at, "presets", UnitLayout::presetsPerBank, UnitLayout::presetsPerBank, list))
            return;
        const Path listAt = at.member("presets");
        for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
            preset(list[p], listAt.element(p), presets[p]);
    }

    void banks(const QJsonObject &root, UnitBackup &b)
    {
        QJsonArray list;
        if (!array(root, Path(), "banks", UnitLayout::banks, UnitLayout::banks, list))
            return;
        const Path listAt("banks");
        // Fills the backup in place. The presets are passed as a pointer to the bank's first one,
        // the same layout toObject reads from.
        for (int n = 0; n < UnitLayout::banks; ++n)
            bank(list[n], listAt.element(n), b.bank(n), &b.preset(n, 0));
    }

    void midiDevices(const QJsonObject &root, UnitBackup &b)
    {
        QJsonArray list;
        if (!array(root, Path(), "midiDevices", UnitLayout::midiDevices, UnitLayout::midiDevices,
                   list))
            return;
        const Path listAt("midiDevices");
        // The list counts from 0 and the backup's devices from 1, so midiDevices[0] in the file is
        // device 1.
        for (int n = 0; n < UnitLayout::midiDevices; ++n)
            midiDevice(list[n], listAt.element(n), b.midiDevice(n + 1));
    }

    void midiDevice(const QJsonValue &value, const Path &at, MidiDevice &d)
    {
        {
            QJsonObject o;
            if (!object(value, at, o))
                return;
            name(o, at, "name", d.name);
            number(o, at, "channel", 1, 16, {255}, d.channel);
            boolean(o, at, "sendFirstCC", d.sendFirstCC);
            number(o, at, "tapTempo", 1, 3, d.tapTempo);
            QJsonArray controllers;
            if (array(o, at, "controllers", UnitLayout::controllersPerDevice,
                      UnitLayout::controllersPerDevice, controllers)) {
                const Path listAt = at.member("controllers");
                for (int k = 0; k < UnitLayout::controllersPerDevice; ++k) {
                    const Path cat = listAt.element(k);
                    QJsonObject co;
                    if (!object(controllers[k], cat, co))
                        continue;
                    // Written by index into the existing list, so `d.controllers` must already
                    // hold controllersPerDevice entries.
                    Controller &c = d.controllers[std::size_t(k)];
                    name(co, cat, "name", c.name);
                    number(co, cat, "number", 0, 127, {255}, c.number);
                }
            }
            number(o, at, "tapController", 1, 20, d.tapController);
            number(o, at, "tapControllerValue", 0, 127, {254, 255}, d.tapControllerValue);
            number(o, at, "noteNumber", 0, 127, d.noteNumber);
            number(o, at, "noteType", 1, 3, d.noteType);
        }
    }

    void globals(const QJsonObject &root, UnitBackup &b)
    {
        // Shared by all four groups. It is read only after object() returned true and has replaced
        // its contents, so nothing of one group reaches the next.
        QJsonObject o;
        const Path top;
        if (object(root, top, "settings", o)) {
            Settings &s = b.settings;
            const Path at("settings");
            number(o, at, "bankPresetChangeMode", 1, 2, s.bankPresetChangeMode);
            boolean(o, at, "recallUsersBankOnly", s.recallUsersBankOnly);
            boolean(o, at, "oneTimeModeMidiSend", s.oneTimeModeMidiSend);
            number(o, at, "wahPad1", 1, 7, s.wahPad1);
            number(o, at, "wahPad2", 1, 7, s.wahPad2);
            number(o, at, "clickProtection", 1, 3, s.clickProtection);
            boolean(o, at, "loopsSplit", s.loopsSplit);
            number(o, at, "keyboardType", 1, 2, s.keyboardType);
            number(o, at, "presetChangeName", 1, 2, s.presetChangeName);
        }
        if (object(root, top, "switchOut", o))
            numbers(o, Path("switchOut"), "outputs", 1, 3, {}, b.switchOut.outputs);
        if (object(root, top, "midiIn", o)) {
            const Path at("midiIn");
            number(o, at, "channel", 1, 16, {255}, b.midiIn.channel);
            number(o, at, "pcFunction", 1, 3, b.midiIn.pcFunction);
            number(o, at, "ccFunction", 1, 2, b.midiIn.ccFunction);
        }
        if (object(root, top, "expressionPedal", o)) {
            ExpressionPedalData &e = b.expressionPedal;
            const Path at("expressionPedal");
            number(o, at, "characteristic", 1, 3, e.characteristic);
            number(o, at, "period", 1, 5, e.period);
            number(o, at, "toeUp", 0, 127, e.toeUp);
            number(o, at, "toeDown", 0, 127, e.toeDown);
            // Calibration must be present and within 16 bits even though a restore does not write
            // it: the reader asks for every member the writer puts out.
            number(o, at, "calibrationUp", 0, 65535, e.calibrationUp);
            number(o, at, "calibrationDown", 0, 65535, e.calibrationDown);
            boolean(o, at, "calibrationInversion", e.calibrationInversion);
            number(o, at, "midiDeviceNumber", 1, 10, {255}, e.midiDeviceNumber);
            // 0 is refused here, while a preset's pedal accepts it; the global pedal uses only 1
            // to 20 or 255.
            number(o, at, "controllerNumber", 1, 20, {255}, e.controllerNumber);
            boolean(o, at, "onTheFlyMode", e.onTheFlyMode);
        }
    }
};

// Gives a value as a person should read it. Texts are quoted so that "1" differs from the number
// 1, and a list shows only its length.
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
    // Reached by null, by an object and by the undefined value that a missing member yields.
    return "nothing";
}

// Descends through both values together and notes each place where they part. Objects are walked
// by the keys of `wanted`, so a key found only in `found` goes unnoticed; both sides come from the
// same writing functions, which give them the same keys.
void compare(const QJsonValue &wanted, const QJsonValue &found, const QString &at,
             QList<BackupFile::Difference> &differences)
{
    if (wanted.isObject() && found.isObject()) {
        const QJsonObject w = wanted.toObject();
        const QJsonObject f = found.toObject();
        for (auto it = w.begin(); it != w.end(); ++it)
            compare(it.value(), f.value(it.key()), at.isEmpty() ? it.key() : at + "." + it.key(),
                    differences);
        return;
    }
    if (wanted.isArray() && found.isArray()) {
        const QJsonArray w = wanted.toArray();
        const QJsonArray f = found.toArray();
        // A differing length is one difference at the list's own path, such as "unit has 3
        // entries, file has 5"; the entries both lists have are still compared below.
        if (w.size() != f.size())
            differences.append({at, QString("%1 entries").arg(f.size()), QString::number(w.size()),
                                f.size(), w.size()});
        // Entries are matched by position, so one inserted at the front makes the shifted ones
        // after it show up as differences as well.
        for (int i = 0; i < std::min(w.size(), f.size()); ++i)
            compare(w[i], f[i], QString("%1[%2]").arg(at).arg(i), differences);
        return;
    }
    // Also takes pairs of different kinds, such as an object against a missing member, which end
    // up as one difference for the whole branch.
    if (wanted != found)
        differences.append({at, shown(found), shown(wanted), found, wanted});
}

// Only what a restore writes takes part in the comparison, as the unit keeps
// it. A preset pedal's controller 0 (what a preset without a pedal reads back
// as) is written as 255, and both mean none; a control change of value 255 is
// none too.
PresetData writablePreset(PresetData preset)
{
    // Without this, a wanted 0 would be reported against the 255 that the unit was sent. The
    // parameter is a copy, so the caller's preset stays as it is.
    if (preset.expressionPedal.controllerNumber == 0)
        preset.expressionPedal.controllerNumber = 255;
    preset.controlChanges = ControlChangeData::keptByUnit(preset.controlChanges);
    return preset;
}

// The global pedal's calibration and on-the-fly flag are only ever read.
QJsonObject writablePedal(const ExpressionPedalData &pedal)
{
    QJsonObject o = expressionPedalObject(pedal);
    // remove() ignores a key that is not there. If a key is renamed in expressionPedalObject but
    // not here, the member quietly joins the comparison.
    for (const char *key :
         {"calibrationUp", "calibrationDown", "calibrationInversion", "onTheFlyMode"})
        o.remove(key);
    return o;
}

// Takes the backup by value because the presets are changed in place before the document is built.
QJsonObject writablePart(UnitBackup backup)
{
    for (PresetData &preset : backup.presets)
        preset = writablePreset(preset);
    QJsonObject o = toObject(backup);
    for (const char *key : {"format", "version", "firmwareVersion", "deviceInfo"})
        o.remove(key);
    // Replaces the full pedal that toObject put under this key with the reduced one.
    o.insert("expressionPedal", writablePedal(backup.expressionPedal));
    return o;
}

// The writable part of each record of `records`, with the path it has in the
// whole document: bank by bank, then the global groups in the document's order.
QList<QPair<QString, QJsonObject>> writableRecords(const UnitBackup &backup,
                                                   const RecordSet &records)
{
    // Which parts are listed, and in what order, depends on `records` alone and not on the backup.
    // Two backups with the same records thus give lists that match index by index.
    QList<QPair<QString, QJsonObject>> parts;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        const QString at = QString("banks[%1]").arg(bank);
        if (records.hasBank(bank)) {
            QJsonObject own = bankObject(backup.bank(bank), &backup.preset(bank, 0));
            // A bank and its presets are separate records. Without the removal, choosing only the
            // bank would also compare its ten presets.
            own.remove("presets");
            parts.append({at, own});
        }
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
            if (records.hasPreset(bank, preset))
                parts.append({QString("%1.presets[%2]").arg(at).arg(preset),
                              presetObject(writablePreset(backup.preset(bank, preset)))});
    }
    if (records.hasExpressionPedal())
        parts.append({"expressionPedal", writablePedal(backup.expressionPedal)});
    // Numbers run from 1 but paths from 0, so device 3 appears as "midiDevices[2]", the place it
    // has in the file.
    for (int number = 1; number <= UnitLayout::midiDevices; ++number)
        if (records.hasMidiDevice(number))
            parts.append({QString("midiDevices[%1]").arg(number - 1),
                          midiDeviceObject(backup.midiDevice(number))});
    if (records.hasMidiIn())
        parts.append({"midiIn", midiInObject(backup.midiIn)});
    if (records.hasSettings())
        parts.append({"settings", settingsObject(backup.settings)});
    if (records.hasSwitchOut())
        parts.append({"switchOut", switchOutObject(backup.switchOut)});
    return parts;
}

} // namespace

QByteArray BackupFile::toJson(const UnitBackup &backup)
{
    return QJsonDocument(toObject(backup)).toJson(QJsonDocument::Indented);
}

QJsonObject BackupFile::toDocument(const UnitBackup &backup)
{
    return toObject(backup);
}

std::optional<UnitBackup> BackupFile::fromJson(const QByteArray &text, QStringList &problems)
{
    // Clears what the caller's list held, so that after a success it is empty and not left with
    // problems of an earlier file.
    problems.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        problems << QString("not a JSON document: %1 at byte %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset);
        return std::nullopt;
    }
    // A valid document may also be a list at the top, which has no members to look up, so it gets
    // a message of its own.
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
    // Compared as a double so that 1.5 does not pass as 1. A version written as the text "1" is
    // refused too.
    if (!version.isDouble() || version.toDouble() != formatVersion) {
        // A version of 2 reads "version: 2 is not supported (expected 1)"; with no such member the
        // message says "nothing" in its place.
        problems << QString("version: %1 is not supported (expected %2)")
                        .arg(shown(version))
                        .arg(formatVersion);
        return std::nullopt;
    }

    Reader reader;
    // Reader fills this object in place and grants it no size of its own, and it is handed out
    // only if not one problem was noted.
    UnitBackup backup;
    QJsonValue firmware;
    if (reader.member(root, Path(), "firmwareVersion", firmware) && !firmware.isString())
        reader.problem(Path("firmwareVersion"), "not a text");
    // The order of these calls decides which problems are named when there are more than
    // maxProblems: device information first, then banks, MIDI devices and the global groups.
    reader.deviceInfo(root, backup.deviceInfo);
    reader.banks(root, backup);
    reader.midiDevices(root, backup);
    reader.globals(root, backup);
    problems = reader.problems;
    if (!problems.isEmpty())
        return std::nullopt;
    return backup;
}

QJsonObject BackupFile::bankToJson(const BankData &bank, const PresetData *presets)
{
    return bankObject(bank, presets);
}

// Reads one bank outside a whole document, without looking at any format or version. `at` only
// prefixes the problem paths. On false, `bank` and the presets may be partly overwritten, so the
// caller should read into copies; `presets` needs room for presetsPerBank entries.
bool BackupFile::bankFromJson(const QJsonValue &value, const QString &at, BankData &bank,
                              PresetData *presets, QStringList &problems)
{
    Reader reader;
    reader.bank(value, Path(at), bank, presets);
    problems = reader.problems;
    return problems.isEmpty();
}

QJsonObject BackupFile::midiDeviceToJson(const MidiDevice &device)
{
    return midiDeviceObject(device);
}

// Behaves as bankFromJson does: a false result can leave `device` half filled.
bool BackupFile::midiDeviceFromJson(const QJsonValue &value, const QString &at, MidiDevice &device,
                                    QStringList &problems)
{
    Reader reader;
    reader.midiDevice(value, Path(at), device);
    problems = reader.problems;
    return problems.isEmpty();
}

bool BackupFile::save(const QString &path, const UnitBackup &backup, QString &error,
                      QStringList *refused)
{
    const QJsonObject document = toObject(backup);
    // Runs the reader over the document about to be written and keeps only its problems. They do
    // not stop the save: the file is written anyway, and the caller learns that loading it would
    // be refused.
    if (refused)
        fromObject(document, *refused);
    return FileWriter::write(path, QJsonDocument(document).toJson(QJsonDocument::Indented), error);
}

bool BackupFile::canSave(const QString &path, QString &error)
{
    return FileWriter::canWrite(path, error);
}

std::optional<UnitBackup> BackupFile::load(const QString &path, QStringList &problems)
{
    QString error;
    FileReader::Failure failure = FileReader::None;
    // The limit goes to the reader of the file, so an oversized one is turned down there and not
    // parsed.
    const std::optional<QByteArray> text = FileReader::read(path, maxFileBytes, error, &failure);
    // `failure` separates a file that is too large, which gets the message naming the limit, from
    // other failures, which pass on the error text as it came.
    if (!text) {
        problems =
            QStringList{failure == FileReader::TooLarge ? tooLargeProblem(path, "backup") : error};
        return std::nullopt;
    }
    return fromJson(*text, problems);
}

// `kind` names the sort of file in the message. The limit is shown in whole MiB, rounded down by
// the integer division.
QString BackupFile::tooLargeProblem(const QString &path, const char *kind)
{
    return QString("%1: larger than %2 MiB, not a %3 file")
        .arg(QDir::toNativeSeparators(path))
        .arg(maxFileBytes / (1024 * 1024))
        .arg(kind);
}

// Compares everything a restore writes. The starting path is empty, so paths begin with the
// top-level key, as in "settings.wahPad1".
QList<BackupFile::Difference> BackupFile::differences(const UnitBackup &wanted,
                                                      const UnitBackup &found)
{
    QList<Difference> differences;
    compare(writablePart(wanted), writablePart(found), "", differences);
    return differences;
}

// Limits the comparison to chosen records, with the same paths as the full one. A bank's own
// members come before its presets here, while the full comparison follows the sorted keys and puts
// "presets" ahead of "wahPad1Action".
QList<BackupFile::Difference>
BackupFile::differences(const UnitBackup &wanted, const UnitBackup &found, const RecordSet &records)
{
    QList<Difference> differences;
    const auto wantedParts = writableRecords(wanted, records);
    const auto foundParts = writableRecords(found, records);
    // One index serves both lists because they were built from the same `records`.
    for (int i = 0; i < wantedParts.size(); ++i)
        compare(wantedParts[i].second, foundParts[i].second, wantedParts[i].first, differences);
    return differences;
}

QStringList BackupFile::writableDifferences(const UnitBackup &wanted, const UnitBackup &found)
{
    QStringList lines;
    for (const Difference &d : differences(wanted, found))
        lines << QString("%1: unit has %2, file has %3").arg(d.path, d.found, d.wanted);
    return lines;
}
