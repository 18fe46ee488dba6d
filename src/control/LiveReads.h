#pragma once

#include "control/files/BackupFile.h"
#include "control/jobs/RecordSet.h"

#include <QList>
#include <QStringList>

#include <map>
#include <vector>

// Which records the page in view keeps fresh while the unit is idle, read one a turn so that
// the link is never busy for long, and what the unit changed behind the editor's back that
// the user has not changed since. Each record has a key of its own (banks, presets, MIDI
// devices, then the four global groups).
//
// Used on the device controller's thread only.
class LiveReads
{
public:
    enum Kind
    {
        Bank,
        Preset,
        MidiDevice,
        Settings,
        SwitchOut,
        MidiIn,
        ExpressionPedal
    };
    struct Record
    {
        Kind kind;
        int bank = 0; // or the MIDI device's number
        int preset = 0;
    };

    static int bankKey(int bank);
    static int presetKey(int bank, int preset);
    static int midiDeviceKey(int deviceNumber);
    static int globalKey(Kind kind);
    static Record recordOf(int key);

    // The records to keep fresh from now on; changes the unit made to others are forgotten.
    // False when they are the ones kept already.
    bool keep(const RecordSet &records);
    bool isEmpty() const { return keys.empty(); }
    int size() const { return int(keys.size()); }
    // The key of the record whose turn it is; the set must not be empty.
    int next();

    // The unit changed the record of `key` (each change the unit's new value as `wanted`):
    // kept until the user changes that record or it leaves the set. A later change of the
    // unit's adds to the first.
    void noteUnitChange(int key, const QList<BackupFile::Difference> &changes);
    // The user just changed the record of `key` as `userChanges` say: the lines ("bank 3
    // preset 2: name "VERSE" → "SOLO"") of what the unit had changed there meanwhile that the
    // user's change overrode, empty when it overrode nothing. The record's changes are
    // forgotten either way: the user has acted on the record as it stands now.
    bool hasUnitChange(int key) const { return unitChanges.count(key) > 0; }
    QStringList overriddenBy(int key, const QList<BackupFile::Difference> &userChanges);
    void forgetUnitChanges() { unitChanges.clear(); }

private:
    RecordSet kept;
    std::vector<int> keys;
    std::size_t turn = 0;
    std::map<int, QList<BackupFile::Difference>> unitChanges;
};
