/*
 * Describes one setting of a preset together with a value for it, and reads, writes, names and
 * checks that value. The kind selects the member of the preset, and the index selects the entry
 * where that member is a list. `isValid` judges the setting by itself, while `allowedOn` and
 * `refusalOn` judge it against the footswitch function of given presets. `applyTo` checks the
 * first but not the second, so callers ask `refusalOn` before they apply.
 */
#include "control/jobs/PresetSetting.h"

#include "device/PresetData.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"

#include <QMap>

namespace {

// The four states that buffer, loops and switches share; 0 is not one of them.
bool isState(int value)
{
    return value >= 1 && value <= 4;
}

} // namespace

PresetSetting::PresetSetting(Kind kind, int index, int value)
    : m_kind(kind)
    , m_index(index)
    , m_value(value)
{
}

// One entry for each setting, with a valid value to start from. Indexes count from 0.
QVector<PresetSetting> PresetSetting::every()
{
    QVector<PresetSetting> settings{{Kind::FootswitchFunction, 0, FOOTSWITCH_PRESET},
                                    {Kind::BufferLoop, 0, LOOP_ON}};
    for (int loop = 0; loop < UnitLayout::loops; ++loop)
        settings.append({Kind::Loop, loop, LOOP_ON});
    for (int number = 0; number < UnitLayout::switches; ++number)
        settings.append({Kind::Switch, number, SWITCH_ON});
    for (int device = 0; device < UnitLayout::midiDevices; ++device)
        settings.append({Kind::ProgramChange, device, 255});
    return settings;
}

// What is listed here has to agree with what `isValid` accepts, or a listed value would be
// refused.
QVector<int> PresetSetting::values() const
{
    switch (m_kind) {
    case Kind::FootswitchFunction:
        return {0, 1, 2, 3};
    case Kind::BufferLoop:
    case Kind::Loop:
    case Kind::Switch:
        return {1, 2, 3, 4};
    case Kind::ProgramChange: {
        // As the MIDI editor lists them: none first.
        QVector<int> numbers{255};
        for (int number = 1; number <= 128; ++number)
            numbers.append(number);
        return numbers;
    }
    }
    return {};
}

// The index limits here are also what keeps `applyTo` within the preset's lists. Kinds without a
// list accept index 0 alone.
bool PresetSetting::isValid() const
{
    switch (m_kind) {
    case Kind::FootswitchFunction:
        return m_index == 0 && m_value >= 0 && m_value <= 3;
    case Kind::BufferLoop:
        return m_index == 0 && isState(m_value);
    case Kind::Loop:
        return m_index >= 0 && m_index < UnitLayout::loops && isState(m_value);
    case Kind::Switch:
        return m_index >= 0 && m_index < UnitLayout::switches && isState(m_value);
    case Kind::ProgramChange:
        return m_index >= 0 && m_index < UnitLayout::midiDevices &&
               ((m_value >= 1 && m_value <= 128) || m_value == 255);
    }
    return false;
}

QString PresetSetting::name() const
{
    switch (m_kind) {
    case Kind::FootswitchFunction:
        return QStringLiteral("FOOTSWITCH FUNCTION");
    case Kind::BufferLoop:
        return QStringLiteral("BUFFER");
    case Kind::Loop:
        // Indexes start at 0 and the names at 1, so index 0 reads "LOOP 1".
        return QStringLiteral("LOOP %1").arg(m_index + 1);
    case Kind::Switch:
        return QStringLiteral("SWITCH %1").arg(m_index + 1);
    case Kind::ProgramChange:
        return QStringLiteral("MIDI %1 PROGRAM CHANGE").arg(m_index + 1);
    }
    return QString();
}

QString PresetSetting::valueName(int value) const
{
    switch (m_kind) {
    case Kind::FootswitchFunction:
        return ValueNames::name(ValueNames::List::FootswitchType, value);
    case Kind::BufferLoop:
    case Kind::Loop:
        return ValueNames::name(ValueNames::List::LoopType, value);
    case Kind::Switch:
        return ValueNames::name(ValueNames::List::SwitchType, value);
    case Kind::ProgramChange:
        return ValueNames::numberOrInactive(value);
    }
    return QString::number(value);
}

// An index outside the list gives 0, which is no valid state or program number. For the footswitch
// function, however, 0 is a real value.
int PresetSetting::valueIn(const PresetData &preset) const
{
    // A negative index becomes a very large number here, so the single comparison with the size
    // catches it as well.
    const auto at = std::size_t(m_index);
    switch (m_kind) {
    case Kind::FootswitchFunction:
        return preset.footswitchType;
    case Kind::BufferLoop:
        return preset.bufferLoop;
    case Kind::Loop:
        return at < preset.loops.size() ? preset.loops[at] : 0;
    case Kind::Switch:
        return at < preset.switches.size() ? preset.switches[at] : 0;
    case Kind::ProgramChange:
        return at < preset.programChangeNumbers.size() ? preset.programChangeNumbers[at] : 0;
    }
    return 0;
}

void PresetSetting::applyTo(PresetData &preset) const
{
    // An invalid setting leaves the preset as it was. The unchecked indexing and the casts below
    // depend on this test.
    if (!isValid())
        return;
    const auto at = std::size_t(m_index);
    switch (m_kind) {
    case Kind::FootswitchFunction:
        preset.footswitchType = FootswitchType(m_value);
        break;
    case Kind::BufferLoop:
        preset.bufferLoop = LoopType(m_value);
        break;
    case Kind::Loop:
        preset.loops[at] = LoopType(m_value);
        break;
    case Kind::Switch:
        preset.switches[at] = SwitchType(m_value);
        break;
    case Kind::ProgramChange:
        preset.programChangeNumbers[at] = static_cast<unsigned char>(m_value);
        break;
    }
}

// On and off are taken by presets with the plain preset function and by those with the matching
// modifier; toggle and inactive by the modifier alone. Other states are refused. Switch states are
// compared with the LOOP_ constants too, so both enumerations must number their states alike.
bool PresetSetting::allowsState(int footswitchType, int state, int modifierType)
{
    if (state == LOOP_ON || state == LOOP_OFF)
        return footswitchType == FOOTSWITCH_PRESET || footswitchType == modifierType;
    if (state == LOOP_TOGGLE || state == LOOP_INACTIVE)
        return footswitchType == modifierType;
    return false;
}

bool PresetSetting::allowedOn(const PresetData &preset) const
{
    switch (m_kind) {
    case Kind::BufferLoop:
    case Kind::Loop:
        return allowsState(preset.footswitchType, m_value, FOOTSWITCH_LOOP_MODIFIER);
    // A loop modifier preset takes all four loop states but no switch state, as its function
    // matches neither the preset function nor the switch modifier.
    case Kind::Switch:
        return allowsState(preset.footswitchType, m_value, FOOTSWITCH_SWITCH_MODIFIER);
    case Kind::FootswitchFunction:
    case Kind::ProgramChange:
        return true;
    }
    return true;
}

QString PresetSetting::refusalOn(const QVector<QPair<int, PresetData>> &presets) const
{
    // Those that cannot take it, by their footswitch function.
    QMap<int, QStringList> refusing;
    for (const auto &preset : presets)
        if (!allowedOn(preset.second))
            refusing[preset.second.footswitchType] << QString::number(preset.first);
    if (refusing.isEmpty())
        return QString();
    // Serves just to turn footswitch functions into names; its own value of 0 plays no part.
    const PresetSetting function(Kind::FootswitchFunction, 0, 0);
    QStringList groups;
    // Presets 1 and 4 with one function and 7 with another give two groups, "PRESETS 1, 4 ARE ..."
    // and "PRESET 7 IS ...".
    for (auto group = refusing.cbegin(); group != refusing.cend(); ++group)
        groups << QStringLiteral("%1 %2 %3 %4")
                      .arg(group->size() == 1 ? "PRESET" : "PRESETS", group->join(", "),
                           group->size() == 1 ? "IS" : "ARE")
                      .arg(function.valueName(group.key()));
    // Kinds other than buffer, loop and switch are allowed on all presets and have returned above,
    // so two modifiers are enough.
    const int modifier =
        m_kind == Kind::Switch ? FOOTSWITCH_SWITCH_MODIFIER : FOOTSWITCH_LOOP_MODIFIER;
    const QString modifierName = function.valueName(modifier);
    // Words the same rule as `allowsState`; a change to one needs the other changed with it.
    const QString takers = m_value == LOOP_TOGGLE || m_value == LOOP_INACTIVE
                               ? modifierName
                               : function.valueName(FOOTSWITCH_PRESET) + " AND " + modifierName;
    return QStringLiteral("%1 CAN BE %2 ONLY ON %3 PRESETS; %4")
        .arg(name(), valueName(), takers, groups.join(", "));
}
