#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

struct PresetData;

// One setting of a preset with a value, as a batch edit gives it to several presets at once:
// the footswitch function, the buffer loop, a loop, a switch or the program change for a MIDI
// device. It names both as the pages do ("LOOP 3", "S - SWITCH MODIFIER", from ValueNames), and
// holds the rule of which loop and switch states a preset's footswitch function allows.
class PresetSetting
{
public:
    enum class Kind
    {
        FootswitchFunction,
        BufferLoop,
        Loop,          // index 0 to 5: "LOOP 1" to "LOOP 6"
        Switch,        // index 0 to 5: "SWITCH 1" to "SWITCH 6"
        ProgramChange, // index 0 to 9: MIDI devices 1 to 10
    };

    PresetSetting() = default;
    // `value` as the record keeps it: a FootswitchType, a LoopType or SwitchType (1 to 4), a
    // program change 1 to 128 or 255 for none.
    PresetSetting(Kind kind, int index, int value);

    Kind kind() const { return m_kind; }
    int index() const { return m_index; }
    int value() const { return m_value; }

    // Every setting a batch edit offers, in the order of the pages, each with its first value.
    static QVector<PresetSetting> every();
    // The values the setting can take, in the order the pages list them.
    QVector<int> values() const;
    // The same setting with another value.
    PresetSetting withValue(int value) const { return {m_kind, m_index, value}; }
    // Whether kind, index and value are ones the unit has.
    bool isValid() const;

    // "FOOTSWITCH FUNCTION", "BUFFER", "LOOP 3", "SWITCH 2", "MIDI 4 PROGRAM CHANGE".
    QString name() const;
    // "L - LOOP MODIFIER", "TOGGLE", "INACTIVE", "12"; the number itself for a value the pages
    // have no name for.
    QString valueName() const { return valueName(m_value); }
    QString valueName(int value) const;

    // What `preset` holds for this setting.
    int valueIn(const PresetData &preset) const;
    void applyTo(PresetData &preset) const;
    // Whether `preset` can take the value, as the pages allow it.
    bool allowedOn(const PresetData &preset) const;
    // Why the value cannot be given to all of `presets` (preset number, record), naming those
    // that cannot take it; empty when all can.
    QString refusalOn(const QVector<QPair<int, PresetData>> &presets) const;

    // The loop and switch rule: ON and OFF (states 1, 2) for a plain preset and for the
    // setting's modifier, TOGGLE and INACTIVE (3, 4) only for the modifier (the loop modifier
    // for loops, the switch modifier for switches).
    static bool allowsState(int footswitchType, int state, int modifierType);

    bool operator==(const PresetSetting &other) const
    {
        return m_kind == other.m_kind && m_index == other.m_index && m_value == other.m_value;
    }

private:
    Kind m_kind = Kind::FootswitchFunction;
    int m_index = 0;
    int m_value = 0;
};
