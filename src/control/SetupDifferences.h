#pragma once

#include <QStringList>

struct UnitBackup;

// What differs between what a unit holds and a setup file, as a musician
// reads it: one line per member a send would write, the unit's value first,
// for example `bank 3 preset 2: name "VERSE" → "CHORUS"` or
// `MIDI device 4: channel 2 → 5`. Banks and presets count from 0, MIDI
// devices, controllers, loops, switches and outputs from 1, as on the pages.
class SetupDifferences
{
public:
    static QStringList between(const UnitBackup &unit, const UnitBackup &file);
    // One member's path in a backup file ("banks[3].presets[2].name") as
    // the lines above name it ("bank 3 preset 2: name").
    static QString describe(const QString &path);
};
