/*
 * Turns the numbers the unit stores into the texts shown for them. Each list is a constant table
 * pairing the number of its first entry with its texts in value order, so finding a text is one
 * subtraction and a bounds check. The full list, its first value and the single name all come from
 * the same table and so agree with each other. The special numbers and the fallbacks for empty
 * names need no table.
 */
#include "device/ValueNames.h"

namespace {

// Entry i names the value first + i, so a table can't skip a value, and reordering its texts
// changes their meaning.
struct Names
{
    int first;
    QStringList names;
};

// The tables are built on the first call and last until the program ends, so references into them
// may be kept.
const Names &namesOf(ValueNames::List list)
{
    using L = ValueNames::List;
    static const QStringList states = {"ON", "OFF", "TOGGLE", "INACTIVE"};
    static const Names footswitch = {
        0, {"P - PRESET", "S - SWITCH MODIFIER", "L - LOOP MODIFIER", "M - MIDI MODIFIER"}};
    static const Names loop = {1, states};
    static const Names wahPadAction = {1, {"ADD", "TURN LOOP ON", "CHANGE TO PRESET"}};
    // Inactive is an ordinary entry here, value 7 at index 6, not the special 255.
    static const Names wahPadSetting = {
        1, {"LOOP 1", "LOOP 2", "LOOP 3", "LOOP 4", "LOOP 5", "LOOP 6", "INACTIVE"}};
    static const Names switchOut = {1, {"LATCHING", "PULSE", "MOMENTARY"}};
    static const Names tapNote = {1, {"ON", "OFF", "TOGGLE"}};
    static const Names tapTempo = {1, {"UNUSED", "TAP CTRL", "TAP TEMPO NOTE"}};
    static const Names ccFunction = {1, {"UNUSED", "NUMBER-BANK, VALUE-PRESET"}};
    static const Names pcFunction = {1, {"UNUSED", "BANK 1-10", "BANK + PRESET"}};
    static const Names keyboard = {1, {"QWERTY", "AZERTY"}};
    static const Names presetChangeName = {1, {"ALWAYS", "PRESET ONLY"}};
    static const Names changeMode = {1, {"DIRECT", "INDIRECT"}};
    static const Names clickProtection = {1, {"LOW", "MID", "HIGH"}};
    static const Names characteristic = {1, {"FAST/SLOW", "LINEAR", "SLOW/FAST"}};
    // The page pads the two short ones to the width of the others.
    static const Names period = {1, {"4 [ms] ", "8 [ms] ", "16 [ms]", "32 [ms]", "64 [ms]"}};
    static const Names flag = {0, {"NO", "YES"}};
    switch (list) {
    case L::FootswitchType:
        return footswitch;
    case L::LoopType:
    case L::SwitchType:
        return loop;
    case L::WahPadAction:
        return wahPadAction;
    case L::WahPadSetting:
        return wahPadSetting;
    case L::SwitchOutSetting:
        return switchOut;
    case L::TapTempoNote:
        return tapNote;
    case L::MidiDeviceTapTempo:
        return tapTempo;
    case L::MidiInCCFunction:
        return ccFunction;
    case L::MidiInPCFunction:
        return pcFunction;
    case L::KeyboardType:
        return keyboard;
    case L::PresetChangeName:
        return presetChangeName;
    case L::BankPresetChangeMode:
        return changeMode;
    case L::ClickProtection:
        return clickProtection;
    case L::ExpressionPedalCharacteristic:
        return characteristic;
    case L::ExpressionPedalPeriod:
        return period;
    // Leaves for the return below, which also serves any list without a case: a new list needs its
    // own, or it shows NO and YES.
    case L::Flag:
        break;
    }
    return flag;
}

} // namespace

const QString ValueNames::inactive = QStringLiteral("INACTIVE");
const QString ValueNames::toggle = QStringLiteral("TOGGLE");

const QStringList &ValueNames::names(List list)
{
    return namesOf(list).names;
}

int ValueNames::firstValue(List list)
{
    return namesOf(list).first;
}

QString ValueNames::name(List list, int value)
{
    const Names &of = namesOf(list);
    const int index = value - of.first;
    // Replies are decoded without a range check, so unknown values can arrive. For LoopType, 3
    // gives index 2, TOGGLE; 0 gives index -1 and shows as "0".
    if (index >= 0 && index < of.names.size())
        return of.names[index];
    return QString::number(value);
}

QString ValueNames::numberOrInactive(int value)
{
    return value == 255 ? inactive : QString::number(value);
}

QString ValueNames::controllerValue(int value)
{
    // 254 is tested first because numberOrInactive would print it as a plain number.
    return value == 254 ? toggle : numberOrInactive(value);
}

QString ValueNames::withName(const QString &thing, const std::string &name)
{
    if (name.empty())
        return thing;
    // Both texts go in with one arg call, so a "%1" inside a name stays as typed; chained calls
    // could replace it.
    return QStringLiteral("%1 (%2)").arg(thing, QString::fromStdString(name));
}

QString ValueNames::controllerName(int slot, const std::string &name)
{
    if (!name.empty())
        return QString::fromStdString(name);
    return QStringLiteral("CONTROLLER %1 (UNNAMED)").arg(slot);
}

QString ValueNames::shortControllerName(int slot, const std::string &name)
{
    // A stored name is returned at full length; only the fallback is shorter.
    if (!name.empty())
        return QString::fromStdString(name);
    return QStringLiteral("SLOT %1").arg(slot);
}
