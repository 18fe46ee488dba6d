/*
 * Turns the member-by-member differences BackupFile finds between two setups into wording a
 * musician can read. Both between and changes go through changesOf, which splits a difference's
 * path into steps, builds the record and member labels from them and then words the old and the
 * new value. The last key of the path decides how a number is shown, while the earlier steps tell
 * which bank, preset or device its name is looked up in. Names carries the setups through this by
 * pointer; with no setup the same code gives labels without names, which describe relies on.
 */
#include "control/files/SetupDifferences.h"

#include "control/files/BackupFile.h"
#include "device/ValueNames.h"

#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QVector>

namespace {

using L = ValueNames::List;

// One step of a member's path: "presets[2]" is key "presets", index 2.
struct Step
{
    QString key;
    // Counts from 0 as in the path; -1 when the part has no brackets, which tells a whole list
    // from one of its elements.
    int index = -1;
};

// Cuts the path at its dots and matches each part, so "banks[3].presets[2].name" gives banks 3,
// presets 2 and name -1. A part of another form gives an empty key and -1. Splitting yields at
// least one part even for an empty path, so callers may take the first and last step without
// checking.
QVector<Step> stepsOf(const QString &path)
{
    static const QRegularExpression segment("^([A-Za-z0-9]+)(?:\\[([0-9]+)\\])?$");
    QVector<Step> steps;
    for (const QString &part : path.split('.')) {
        const QRegularExpressionMatch match = segment.match(part);
        steps.append(
            {match.captured(1), match.capturedLength(2) > 0 ? match.captured(2).toInt() : -1});
    }
    return steps;
}

// "wahPad1Action" as words: "wah pad 1 action"; "sendFirstCC": "send first CC".
QString words(const QString &key)
{
    // The general split would give "footswitch type", "MIDI device number" and "controller
    // number", so these three keys are answered before it.
    if (key == "footswitchType")
        return QStringLiteral("footswitch function");
    if (key == "midiDeviceNumber")
        return QStringLiteral("MIDI device");
    if (key == "controllerNumber")
        return QStringLiteral("controller");
    // The look-ahead makes a run of capitals give back its last letter when that letter begins a
    // word: "CCFunction" splits into "CC" and "Function".
    static const QRegularExpression parts("[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+");
    QStringList found;
    QRegularExpressionMatchIterator it = parts.globalMatch(key);
    while (it.hasNext()) {
        QString word = it.next().captured();
        const QString lower = word.toLower();
        if (lower == "midi" || lower == "cc" || lower == "pc")
            found << word.toUpper();
        else
            found << lower;
    }
    return found.join(' ');
}

// The names the records of a side give to MIDI devices, controllers and presets; a MIDI device
// the side leaves unnamed takes the name the other side gives it, if any. Without a side,
// nothing has a name.
class Names
{
public:
    // Keeps the pointers without copying the setups, so both must outlive this object. `other` is
    // asked for device names only; controllers and presets are named from `side` alone.
    explicit Names(const UnitBackup *side, const UnitBackup *other = nullptr)
        : side(side)
        , other(other)
    {
    }

    std::string device(int number) const
    {
        if (!side || !UnitLayout::isMidiDevice(number))
            return {};
        const std::string &name = side->midiDevice(number).name;
        return name.empty() && other ? other->midiDevice(number).name : name;
    }
    std::string controller(int device, int slot) const
    {
        if (!side || !UnitLayout::isMidiDevice(device) || !UnitLayout::isControllerSlot(slot))
            return {};
        // Slots count from 1 and the array from 0, so slot 3 is element 2.
        return side->midiDevice(device).controllers[std::size_t(slot - 1)].name;
    }
    std::string preset(int bank, int preset) const
    {
        return side && UnitLayout::isPreset(bank, preset) ? side->preset(bank, preset).name
                                                          : std::string();
    }

    // What the pages show for a MIDI device number or a controller slot of `device`; 255, and
    // 0 where a preset pedal reads back without a controller, are none.
    QString deviceValue(int number) const
    {
        if (number == 255)
            return ValueNames::inactive;
        return ValueNames::withName(QString::number(number), device(number));
    }
    QString slotValue(int device, int slot, bool zeroIsNone) const
    {
        if (slot == 255 || (zeroIsNone && slot == 0))
            return ValueNames::inactive;
        return ValueNames::withName(QString::number(slot), controller(device, slot));
    }

    // Read directly by numberText, which needs the setup itself to find the device a slot belongs
    // to.
    const UnitBackup *side;
    const UnitBackup *other;
};

// A list element among a record's members, numbered as the pages number it.
QString element(const QString &key, int index, const Names &names)
{
    // The path counts elements from 0 and the pages from 1, so "loops[3]" becomes "loop 4".
    if (key == "controllers")
        return QString("controller %1").arg(index + 1);
    if (key == "controlChanges")
        return QString("control change %1").arg(index + 1);
    if (key == "loops")
        return QString("loop %1").arg(index + 1);
    if (key == "switches")
        return QString("switch %1").arg(index + 1);
    if (key == "programChangeNumbers")
        return "program change for " +
               ValueNames::withName(QString("MIDI device %1").arg(index + 1),
                                    names.device(index + 1));
    if (key == "outputs")
        return QString("output %1").arg(index + 1);
    return QString("%1 %2").arg(words(key)).arg(index + 1);
}

// "bank 3 preset 2" and "loop 4" of a member's path.
QPair<QString, QString> recordAndMember(const QVector<Step> &steps, const Names &names)
{
    // The first step, and a preset directly under a bank, go to the record; the rest goes to the
    // member. "banks[3].presets[2].loops[3]" gives "bank 3 preset 2" and "loop 4", while
    // "settings.wahPad1" gives "other settings" and "wah pad 1".
    QStringList record;
    QStringList member;
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        const bool indexed = step.index >= 0;
        if (i == 0 && step.key == "banks" && indexed)
            record << QString("bank %1").arg(step.index);
        else if (i == 1 && step.key == "presets" && indexed)
            record << QString("preset %1").arg(step.index);
        else if (i == 0 && step.key == "midiDevices" && indexed)
            record << ValueNames::withName(QString("MIDI device %1").arg(step.index + 1),
                                           names.device(step.index + 1));
        else if (i == 0 && step.key == "settings")
            record << "other settings";
        else if (i == 0 && step.key == "switchOut")
            record << "switch outputs";
        else if (i == 0)
            record << words(step.key);
        else
            member << (indexed ? element(step.key, step.index, names) : words(step.key));
    }
    return {record.join(' '), member.join(' ')};
}

// The MIDI device a controller slot at `steps` belongs to, as `side` holds it.
int deviceOfSlot(const QVector<Step> &steps, const UnitBackup *side)
{
    // 0 is returned whenever the device cannot be told, since devices count from 1.
    if (!side)
        return 0;
    const QString &top = steps.first().key;
    // A device's tap controller is a slot in its own list, so the path already names the device:
    // "midiDevices[3]" is device 4.
    if (top == "midiDevices")
        return steps.first().index + 1;
    if (top == "expressionPedal")
        return side->expressionPedal.midiDeviceNumber;
    if (top != "banks" || steps.size() < 3)
        return 0;
    const int bank = steps[0].index, number = steps[1].index;
    if (!UnitLayout::isPreset(bank, number))
        return 0;
    const PresetData &preset = side->preset(bank, number);
    if (steps[2].key == "expressionPedal")
        return preset.expressionPedal.midiDeviceNumber;
    // The comparison numbers the control changes the unit keeps.
    const std::vector<ControlChangeData> kept =
        ControlChangeData::keptByUnit(preset.controlChanges);
    // An index into the filtered list; in the preset's full list the same index could land on
    // another entry, with another device. It is -1 when the step has no brackets.
    const int change = steps[2].index;
    return change >= 0 && std::size_t(change) < kept.size()
               ? kept[std::size_t(change)].midiDeviceNumber
               : 0;
}

// A number at `steps` as the page that shows it names it.
QString numberText(const QVector<Step> &steps, int value, const Names &names)
{
    const QString &key = steps.last().key;
    // Looked up by the last key alone, so a key listed here must mean the same kind of value in
    // every record that has it. An element such as "loops[3]" is found under "loops".
    static const QMap<QString, L> enumerations = {
        {"footswitchType", L::FootswitchType},
        {"bufferLoop", L::LoopType},
        {"loops", L::LoopType},
        {"switches", L::SwitchType},
        {"wahPad1Action", L::WahPadAction},
        {"wahPad2Action", L::WahPadAction},
        {"outputs", L::SwitchOutSetting},
        {"wahPad1", L::WahPadSetting},
        {"wahPad2", L::WahPadSetting},
        {"bankPresetChangeMode", L::BankPresetChangeMode},
        {"clickProtection", L::ClickProtection},
        {"keyboardType", L::KeyboardType},
        {"presetChangeName", L::PresetChangeName},
        {"pcFunction", L::MidiInPCFunction},
        {"ccFunction", L::MidiInCCFunction},
        {"period", L::ExpressionPedalPeriod},
        {"characteristic", L::ExpressionPedalCharacteristic},
        {"tapTempo", L::MidiDeviceTapTempo},
        {"noteType", L::TapTempoNote},
    };
    const auto enumeration = enumerations.find(key);
    if (enumeration != enumerations.end())
        return ValueNames::name(*enumeration, value).trimmed();
    // A wah pad's preset is looked up in the bank the path starts with: value 2 at
    // "banks[3].wahPad1PresetNumber" takes the name of bank 3 preset 2.
    if (key == "wahPad1PresetNumber" || key == "wahPad2PresetNumber")
        return ValueNames::withName(QString::number(value),
                                    names.preset(steps.first().index, value));
    if (key == "programChangeNumbers" || key == "channel" || key == "number")
        return ValueNames::numberOrInactive(value);
    if (key == "value" || key == "tapControllerValue")
        return ValueNames::controllerValue(value);
    if (key == "midiDeviceNumber")
        return names.deviceValue(value);
    // The device is taken from the same side as the value, because the two setups may point a
    // pedal at different devices and one slot number then has two names.
    if (key == "controllerNumber" || key == "tapController")
        return names.slotValue(deviceOfSlot(steps, names.side), value,
                               steps.first().key == "banks");
    // Keys without a rule above, such as noteNumber or toeUp, are shown as plain numbers.
    return QString::number(value);
}

// Lists are recognised by key, so a new list member has to be added here for its length to be
// worded as entries.
bool isList(const QString &key)
{
    static const QStringList lists = {"loops",       "switches",    "controlChanges",
                                      "controllers", "outputs",     "presets",
                                      "banks",       "midiDevices", "programChangeNumbers"};
    return lists.contains(key);
}

// The length test has to come before the number test: a length is a number too, and numberText
// would read the length of "loops" as a loop type. What is neither a flag nor a number is printed
// as `shown`, the comparison's own text.
QString valueText(const QVector<Step> &steps, const QJsonValue &value, const QString &shown,
                  const Names &names)
{
    // A list of another length is told by its length.
    if (steps.last().index < 0 && isList(steps.last().key))
        return QString("%1 entries").arg(value.toInt());
    if (value.isBool())
        return ValueNames::name(L::Flag, value.toBool() ? 1 : 0);
    if (value.isDouble())
        return numberText(steps, value.toInt(), names);
    return shown;
}

// Expects differences whose found values come from `from` and whose wanted values come from `to`;
// each value is worded with its own side's names.
QList<SetupDifferences::Change> changesOf(const QList<BackupFile::Difference> &differences,
                                          const UnitBackup &from, const UnitBackup &to)
{
    const Names fromNames(&from, &to);
    const Names toNames(&to, &from);
    QList<SetupDifferences::Change> changes;
    for (const BackupFile::Difference &d : differences) {
        const QVector<Step> steps = stepsOf(d.path);
        // The labels use the `from` side's names, with `to` filling in for an unnamed device. The
        // second call below, without a side, gives the same member free of names.
        const QPair<QString, QString> where = recordAndMember(steps, fromNames);
        changes.append({where.first, where.second, recordAndMember(steps, Names(nullptr)).second,
                        valueText(steps, d.foundValue, d.found, fromNames),
                        valueText(steps, d.wantedValue, d.wanted, toNames)});
    }
    return changes;
}

} // namespace

QString SetupDifferences::Change::line() const
{
    // The member is empty when the path names nothing below the record, as "banks" alone does.
    const QString where = member.isEmpty() ? record : record + ": " + member;
    // One arg call fills all three places in a single pass, so a "%1" typed into a preset's name
    // is not taken for a placeholder.
    return QString("%1 %2 \u2192 %3").arg(where, from, to);
}

QString SetupDifferences::describe(const QString &path)
{
    const QPair<QString, QString> where = recordAndMember(stepsOf(path), Names(nullptr));
    return where.second.isEmpty() ? where.first : where.first + ": " + where.second;
}

// The comparison takes the wanted setup first and the found one second, while changesOf takes them
// as from and to, hence the opposite orders. Turning round only one of the two would word values
// with the wrong side's names.
QStringList SetupDifferences::between(const UnitBackup &unit, const UnitBackup &file)
{
    QStringList lines;
    for (const Change &change : changesOf(BackupFile::differences(file, unit), unit, file))
        lines << change.line();
    return lines;
}

// As between, with `after` as the wanted side, but limited to `records` and returned in parts
// instead of finished lines.
QList<SetupDifferences::Change> SetupDifferences::changes(const UnitBackup &before,
                                                          const UnitBackup &after,
                                                          const RecordSet &records)
{
    return changesOf(BackupFile::differences(after, before, records), before, after);
}
