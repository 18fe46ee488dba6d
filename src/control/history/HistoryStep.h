#pragma once

#include "control/files/UnitBackup.h"
#include "control/jobs/RecordSet.h"

#include <QString>

#include <map>
#include <optional>

// The values of some records of the unit: what one step of the edit history
// found and what it left. Only the records of the step are kept, so that a
// long history of small edits costs little.
class RecordValues
{
public:
    RecordValues() = default;
    // The records of `records` as `image` holds them.
    RecordValues(const UnitBackup &image, const RecordSet &records);

    // One record more, as given.
    void keepBank(int bank, const BankData &data);
    void keepPreset(int bank, int preset, const PresetData &data);
    void keepMidiDevice(int deviceNumber, const MidiDevice &data);
    void keepSettings(const Settings &data);
    void keepSwitchOut(const SwitchOutData &data);
    void keepMidiIn(const MidiInData &data);
    void keepExpressionPedal(const ExpressionPedalData &data);

    // `image` with these records in place of its own.
    void placeInto(UnitBackup &image) const;
    const RecordSet &records() const { return set; }

private:
    RecordSet set;
    std::map<int, BankData> banks;
    std::map<int, PresetData> presets; // by UnitLayout::presetIndex
    std::map<int, MidiDevice> midiDevices;
    std::optional<Settings> settings;
    std::optional<SwitchOutData> switchOut;
    std::optional<MidiInData> midiIn;
    std::optional<ExpressionPedalData> expressionPedal;
};

// One step of the edit history: what it is called in the menu ("RENAME BANK
// 3"), and its records before and after it: only those it changed, as the
// unit answered. A send from an open setup file
// changed the unit, not the file, and is undone on the unit.
struct HistoryStep
{
    QString label;
    RecordValues before;
    RecordValues after;
    bool onUnit = false;
    // Given by the history: the step an undo or redo request names.
    int id = 0;
    // The bank the pages show once the step is undone and once it is made (a moved bank where
    // it was and where it went); -1 for a step of no one bank.
    int bankBefore = -1;
    int bankAfter = -1;
};
