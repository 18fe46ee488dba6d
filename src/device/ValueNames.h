#pragma once

#include <QString>
#include <QStringList>

#include <string>

// What the pages call the values of the unit's enumerations and its special numbers, exactly as
// their lists show them: one home for the pages' lists, the batch edit and every line that tells
// what differs or what a change did. A list holds the names of its enumeration's values from the
// first on: FootswitchType counts from 0, every other enumeration from 1, a flag is NO (0) and
// YES (1).
class ValueNames
{
public:
    enum class List
    {
        FootswitchType,
        LoopType,
        SwitchType,
        WahPadAction,
        WahPadSetting,
        SwitchOutSetting,
        TapTempoNote,
        MidiDeviceTapTempo,
        MidiInCCFunction,
        MidiInPCFunction,
        KeyboardType,
        PresetChangeName,
        BankPresetChangeMode,
        ClickProtection,
        ExpressionPedalCharacteristic,
        ExpressionPedalPeriod,
        Flag,
    };

    // Every name of `list`, the first value's first.
    static const QStringList &names(List list);
    static int firstValue(List list);
    // The name of `value`; the number itself for a value the list has no name for.
    static QString name(List list, int value);

    // 255 in a one-byte field: none, or inactive.
    static const QString inactive;
    // 254 as a controller value.
    static const QString toggle;
    // A number whose 255 means none: the number or INACTIVE.
    static QString numberOrInactive(int value);
    // A controller value as the MIDI editor lists it: 0 to 127, TOGGLE or INACTIVE.
    static QString controllerValue(int value);
    // `thing` followed by the name the unit keeps for it, when it has one: "MIDI DEVICE 4 (AMP)".
    static QString withName(const QString &thing, const std::string &name);
    // Controller slot `slot` (1 to 20) as every list shows it: the name the unit keeps for it,
    // or "CONTROLLER 7 (UNNAMED)" for a slot with none, which would otherwise be a blank row.
    static QString controllerName(int slot, const std::string &name);
    // The same for a box too narrow for that: "SLOT 7" for a slot with no name.
    static QString shortControllerName(int slot, const std::string &name);
};
