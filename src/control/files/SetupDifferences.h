#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RecordSet;
struct UnitBackup;

// What differs between what a unit holds and a setup file, as a musician
// reads it: one line per member a send would write, the unit's value first,
// for example `bank 3 preset 2: name "VERSE" → "CHORUS"` or
// `MIDI device 4 (AMP): channel 2 → 5`. Banks and presets count from 0, MIDI
// devices, controllers, loops, switches and outputs from 1, as on the pages;
// values are named as the pages name them (ValueNames: `loop 4 OFF →
// TOGGLE`), MIDI devices and their controllers with the names each side
// gives them (`expression pedal controller 3 (VOLUME) → 5 (WAH)`).
class SetupDifferences
{
public:
    // One member that differs.
    struct Change
    {
        QString record; // "bank 3 preset 2", "MIDI device 4 (AMP)", "other settings"
        QString member; // "loop 4", "program change for MIDI device 5 (AMP)"
        // The member without any name in it, to be written in capitals:
        // "program change for MIDI device 5".
        QString plainMember;
        QString from; // "OFF", "\"VERSE\""
        QString to;
        // "record: member from → to"
        QString line() const;
    };

    static QStringList between(const UnitBackup &unit, const UnitBackup &file);
    // The members of `records` in which `after` differs from `before`.
    static QList<Change> changes(const UnitBackup &before, const UnitBackup &after,
                                 const RecordSet &records);
    // One member's path in a backup file ("banks[3].presets[2].name") as
    // the lines above name it ("bank 3 preset 2: name"), without names.
    static QString describe(const QString &path);
};
