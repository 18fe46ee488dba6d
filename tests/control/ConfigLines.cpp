/*
 * Turns the unit's JSON state and the program's data model into the same flat form, a sorted map
 * from keys such as "banks[3].presets[2].name" to values as text, so the two can be compared line
 * by line. fromUnit() takes its keys from the JSON, while fromModel() spells them out, so its
 * names, indexes and number formats have to match the JSON. changes() and unitChanges() give the
 * lines that differ with their new values, and mark removed ones with a special text. setInUnit()
 * goes the other way and uses such a key to change one value in the JSON.
 */
#include "ConfigLines.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

namespace configLines {

// Stands for a key that is gone. An empty text could not do this, since an empty string or a JSON
// null also gives one.
const QString absent = QStringLiteral("<absent>");

namespace {

// Walks down to the single values and writes one line for each: {"a": {"b": [true]}} gives
// "a.b[0]" = "true". An empty object or array gives no line at all.
void flatten(ConfigLines &lines, const QString &path, const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            flatten(lines, path.isEmpty() ? it.key() : path + '.' + it.key(), it.value());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            flatten(lines, QStringLiteral("%1[%2]").arg(path).arg(i), array.at(i));
    } else if (value.isBool()) {
        lines.insert(path, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    } else if (value.isDouble()) {
        // Writes up to six significant digits. Whole numbers below a million thus read the same as
        // the int texts of Writer, while 1000000 would become "1e+06".
        lines.insert(path, QString::number(value.toDouble()));
    } else {
        // Takes strings as they are; null becomes an empty text.
        lines.insert(path, value.toString());
    }
}

// Leaves out the dot at the root, so top-level keys do not begin with one.
QString join(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + '.' + key;
}

QString item(const QString &path, int index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

// Descends only where the two sides differ.
void diff(ConfigLines &changed, const QString &path, const QJsonValue &before,
          const QJsonValue &after)
{
    // Compares whole subtrees at once, so equal parts are neither walked nor flattened.
    if (before == after)
        return;
    if (before.isObject() && after.isObject()) {
        const QJsonObject b = before.toObject();
        const QJsonObject a = after.toObject();
        // A member that is new in a has no value in b; value() then gives Undefined, and the call
        // ends in the last branch as an addition.
        for (auto it = a.begin(); it != a.end(); ++it)
            diff(changed, join(path, it.key()), b.value(it.key()), it.value());
        // Members found on both sides were handled above, so only removed ones are left here.
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (!a.contains(it.key()))
                diff(changed, join(path, it.key()), it.value(), QJsonValue::Undefined);
        }
    } else if (before.isArray() && after.isArray()) {
        const QJsonArray b = before.toArray();
        const QJsonArray a = after.toArray();
        // Elements are matched by position, and the shorter side is filled up with Undefined. From
        // [1, 2, 3] to [2, 3] this gives [0] = 2, [1] = 3 and [2] = <absent>.
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            diff(changed, item(path, i), i < b.size() ? b.at(i) : QJsonValue::Undefined,
                 i < a.size() ? a.at(i) : QJsonValue::Undefined);
    } else if (after.isUndefined()) {
        // Flattens the old value to learn its keys, so each line below a removed object is marked,
        // not just the object.
        ConfigLines removed;
        flatten(removed, path, before);
        for (auto it = removed.begin(); it != removed.end(); ++it)
            changed.insert(it.key(), absent);
    } else {
        // Also reached by a changed single value, for which flatten() gives one line with the new
        // text.
        ConfigLines added;
        flatten(added, path, after);
        for (auto it = added.begin(); it != added.end(); ++it)
            changed.insert(it.key(), it.value());
    }
}

// Collects the lines of one record under a path prefix.
class Writer
{
public:
    // Keeps a reference to the map, which must outlive the writer. Several writers can fill one
    // map, each with its own prefix, and the prefix has to bring its closing dot along.
    Writer(ConfigLines &lines, QString prefix)
        : lines(lines)
        , prefix(std::move(prefix))
    {
    }

    // Expects a std::string. A plain const char * would pick the bool overload, since that
    // conversion ranks above building a string.
    void put(const QString &key, const std::string &text)
    {
        lines.insert(prefix + key, QString::fromStdString(text));
    }
    void put(const QString &key, bool flag)
    {
        lines.insert(prefix + key, flag ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void put(const QString &key, int number)
    {
        lines.insert(prefix + key, QString::number(number));
    }
    void put(const QString &key, unsigned char number) { put(key, int(number)); }
    void put(const QString &key, unsigned short number) { put(key, int(number)); }
    // Limited to enums so that it does not compete with the number overloads. The enum is written
    // as its number, so its values have to equal those in the unit's JSON.
    template <typename Enum, typename = std::enable_if_t<std::is_enum<Enum>::value>>
    void put(const QString &key, Enum value)
    {
        put(key, int(value));
    }
    // Gives each element its own line, such as "loops[0]", through the overload for its type;
    // indexes count from 0 as in flatten().
    template <typename T, std::size_t n>
    void put(const QString &key, const std::array<T, n> &values)
    {
        for (std::size_t i = 0; i < n; ++i)
            put(QStringLiteral("%1[%2]").arg(key).arg(i), values[i]);
    }

private:
    ConfigLines &lines;
    QString prefix;
};

QString indexed(const char *name, int index)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(index);
}

// Writes the lines of one preset. The nested records get writers of their own because a writer's
// prefix is fixed; a key then reads "banks[3].presets[2].controlChanges[19].value".
void addPreset(ConfigLines &lines, const QString &prefix, const PresetData &p)
{
    Writer w(lines, prefix);
    w.put("name", p.name);
    w.put("footswitchType", p.footswitchType);
    w.put("bufferLoop", p.bufferLoop);
    w.put("loops", p.loops);
    w.put("switches", p.switches);
    for (std::size_t i = 0; i < p.controlChanges.size(); ++i) {
        Writer c(lines, prefix + indexed("controlChanges", int(i)) + '.');
        c.put("midiDeviceNumber", p.controlChanges[i].midiDeviceNumber);
        c.put("controllerNumber", p.controlChanges[i].controllerNumber);
        c.put("value", p.controlChanges[i].value);
    }
    w.put("programChangeNumbers", p.programChangeNumbers);
    Writer e(lines, prefix + "expressionPedal.");
    e.put("midiDeviceNumber", p.expressionPedal.midiDeviceNumber);
    e.put("controllerNumber", p.expressionPedal.controllerNumber);
    e.put("characteristic", p.expressionPedal.characteristic);
    e.put("toeUp", p.expressionPedal.toeUp);
    e.put("toeDown", p.expressionPedal.toeDown);
}

void addMidiDevice(ConfigLines &lines, const QString &prefix, const MidiDevice &d)
{
    Writer w(lines, prefix);
    w.put("name", d.name);
    w.put("channel", d.channel);
    w.put("sendFirstCC", d.sendFirstCC);
    w.put("tapTempo", d.tapTempo);
    for (std::size_t k = 0; k < d.controllers.size(); ++k) {
        Writer c(lines, prefix + indexed("controllers", int(k)) + '.');
        c.put("name", d.controllers[k].name);
        c.put("number", d.controllers[k].number);
    }
    w.put("tapController", d.tapController);
    w.put("tapControllerValue", d.tapControllerValue);
    w.put("noteNumber", d.noteNumber);
    w.put("noteType", d.noteType);
}

} // namespace

// Starts with an empty path, so the members of the state become the first part of the keys.
ConfigLines fromUnit(const QJsonObject &state)
{
    ConfigLines lines;
    flatten(lines, QString(), state);
    return lines;
}

// Writes lines only for the records the model holds. In a comparison with the unit, a record not
// yet loaded therefore shows up as absent keys, not as default values.
ConfigLines fromModel(const DataFromDevice &model)
{
    ConfigLines lines;
    for (int b = 0; b < 100; ++b) {
        const QString bankPrefix = indexed("banks", b) + '.';
        if (const std::optional<BankData> bank = model.bankCopy(b)) {
            Writer w(lines, bankPrefix);
            w.put("name", bank->name);
            w.put("wahPad1Action", bank->wahPad1Action);
            w.put("wahPad1PresetNumber", bank->wahPad1PresetNumber);
            w.put("wahPad2Action", bank->wahPad2Action);
            w.put("wahPad2PresetNumber", bank->wahPad2PresetNumber);
        }
        // Asked for even when the bank itself is not held, as the model hands out presets
        // separately.
        for (int p = 0; p < 10; ++p) {
            if (const std::optional<PresetData> preset = model.presetCopy(b, p))
                addPreset(lines, bankPrefix + indexed("presets", p) + '.', *preset);
        }
    }
    // The model counts MIDI devices from 1 and the keys from 0: device 4 becomes "midiDevices[3]".
    for (int n = 1; n <= 10; ++n) {
        if (const std::optional<MidiDevice> device = model.midiDeviceCopy(n))
            addMidiDevice(lines, indexed("midiDevices", n - 1) + '.', *device);
    }
    if (const std::optional<DeviceInfo> info = model.deviceInfoCopy()) {
        Writer w(lines, "deviceInfo.");
        w.put("text1", info->text1);
        w.put("text2", info->text2);
        w.put("firmwareVersionMajor", info->firmwareVersionMajor);
        w.put("firmwareVersionMinor", info->firmwareVersionMinor);
        w.put("value1", info->value1);
        w.put("value2", info->value2);
    }
    if (const std::optional<Settings> s = model.settingsCopy()) {
        Writer w(lines, "settings.");
        w.put("bankPresetChangeMode", s->bankPresetChangeMode);
        w.put("recallUsersBankOnly", s->recallUsersBankOnly);
        w.put("oneTimeModeMidiSend", s->oneTimeModeMidiSend);
        w.put("wahPad1", s->wahPad1);
        w.put("wahPad2", s->wahPad2);
        w.put("clickProtection", s->clickProtection);
        w.put("loopsSplit", s->loopsSplit);
        w.put("keyboardType", s->keyboardType);
        w.put("presetChangeName", s->presetChangeName);
    }
    // Written without a record prefix, which gives "switchOut[0]". Backup file paths have one more
    // level, as in "switchOut.outputs[5]".
    if (const std::optional<SwitchOutData> s = model.switchOutCopy())
        Writer(lines, QString()).put("switchOut", s->outputs);
    if (const std::optional<MidiInData> m = model.midiInCopy()) {
        Writer w(lines, "midiIn.");
        w.put("channel", m->channel);
        w.put("pcFunction", m->pcFunction);
        w.put("ccFunction", m->ccFunction);
    }
    if (const std::optional<ExpressionPedalData> e = model.expressionPedalCopy()) {
        Writer w(lines, "expressionPedal.");
        w.put("characteristic", e->characteristic);
        w.put("period", e->period);
        w.put("toeUp", e->toeUp);
        w.put("toeDown", e->toeDown);
        w.put("calibrationUp", e->calibrationUp);
        w.put("calibrationDown", e->calibrationDown);
        w.put("calibrationInversion", e->calibrationInversion);
        w.put("midiDeviceNumber", e->midiDeviceNumber);
        w.put("controllerNumber", e->controllerNumber);
    }
    return lines;
}

// Compares two flat maps, from whichever source. From a = 1, b = 2 to a = 1, c = 3 it gives b =
// <absent> and c = 3.
ConfigLines changes(const ConfigLines &before, const ConfigLines &after)
{
    ConfigLines changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
        // The default value lets one comparison catch both a changed value and a new key.
        if (before.value(it.key(), absent) != it.value())
            changed.insert(it.key(), it.value());
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            changed.insert(it.key(), absent);
    }
    return changed;
}

// Works on the JSON trees directly and flattens only what differs, which spares building all lines
// of both states.
ConfigLines unitChanges(const QJsonObject &before, const QJsonObject &after)
{
    ConfigLines changed;
    diff(changed, QString(), before, after);
    return changed;
}

// Picks the lines whose key starts with the prefix. This is a plain text match: "banks[1" would
// take in banks[10] as well, "banks[1]." would not.
ConfigLines under(const ConfigLines &lines, const QString &prefix)
{
    ConfigLines selected;
    // The keys are sorted, so all matches stand together, and the loop can stop at the first key
    // that does not fit.
    for (auto it = lines.lowerBound(prefix); it != lines.end() && it.key().startsWith(prefix); ++it)
        selected.insert(it.key(), it.value());
    return selected;
}

namespace {

// One step of a key: a member name, or the index of an array element.
bool setAt(QJsonValue &node, QStringList steps, const QJsonValue &value)
{
    // No steps left means the target is reached, and its old value is replaced whatever its type.
    if (steps.isEmpty()) {
        node = value;
        return true;
    }
    const QString step = steps.takeFirst();
    if (step.startsWith('[')) {
        QJsonArray array = node.toArray();
        // Cuts off the brackets, so "[12]" gives 12.
        const int index = step.mid(1, step.size() - 2).toInt();
        // Refuses an index past the end, so an array is not extended.
        if (!node.isArray() || index < 0 || index >= array.size())
            return false;
        QJsonValue element = array.at(index);
        if (!setAt(element, steps, value))
            return false;
        // JSON values are copies, so each level has to store its changed child again on the way
        // back up.
        array[index] = element;
        node = array;
        return true;
    }
    QJsonObject object = node.toObject();
    // Only an existing member can be set; a misspelled key gives false and does not add one.
    if (!node.isObject() || !object.contains(step))
        return false;
    QJsonValue member = object.value(step);
    if (!setAt(member, steps, value))
        return false;
    object[step] = member;
    node = object;
    return true;
}

} // namespace

// Sets the value a key points to, and gives false with the state unchanged if the path does not
// exist.
bool setInUnit(QJsonObject &state, const QString &key, const QJsonValue &value)
{
    QStringList steps;
    // Splits "banks[3].name" into "banks", "[3]" and "name". The dots match neither alternative
    // and drop out.
    const QRegularExpression step(QStringLiteral("([^.\\[]+)|(\\[\\d+\\])"));
    for (auto it = step.globalMatch(key); it.hasNext();)
        steps.append(it.next().captured(0));
    // The change is made in this copy and taken over only when all steps succeeded.
    QJsonValue root = state;
    if (!setAt(root, steps, value))
        return false;
    state = root.toObject();
    return true;
}

// Lists the lines as "key = value" in the map's order. Keys sort as text, so banks[10] comes
// before banks[2].
QStringList text(const ConfigLines &lines)
{
    QStringList result;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        result.append(it.key() + QStringLiteral(" = ") + it.value());
    return result;
}

} // namespace configLines
