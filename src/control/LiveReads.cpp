/*
 * Turns a RecordSet into a list of integer keys and hands them out in rotation, while a map under
 * the same keys holds the unit's changes to each record. keep() rebuilds the list and drops
 * changes whose key has left it, next() walks it, noteUnitChange() folds new changes into the map,
 * and overriddenBy() reports and removes them. keep() has to supply at least one key before next()
 * is called.
 */
#include "control/LiveReads.h"

#include "control/files/SetupDifferences.h"
#include "device/UnitLayout.h"

#include <algorithm>

namespace {

constexpr int firstPresetKey = UnitLayout::banks;
constexpr int firstMidiDeviceKey = firstPresetKey + UnitLayout::presets;
constexpr int firstGlobalKey = firstMidiDeviceKey + UnitLayout::midiDevices;

// The union holds both sets, so equal counts mean neither added anything to the other. Comparing
// the two counts alone would not do: {bank 1} and {bank 2} both count 1, but their union counts 2.
bool sameSet(const RecordSet &a, const RecordSet &b)
{
    RecordSet both = a;
    both.add(b);
    return both.readExchanges() == a.readExchanges() && both.readExchanges() == b.readExchanges();
}

} // namespace

int LiveReads::bankKey(int bank)
{
    return bank;
}

int LiveReads::presetKey(int bank, int preset)
{
    return firstPresetKey + UnitLayout::presetIndex(bank, preset);
}

int LiveReads::midiDeviceKey(int deviceNumber)
{
    return firstMidiDeviceKey + deviceNumber - 1;
}

// Takes the kinds from Settings on: Settings gives firstGlobalKey, ExpressionPedal firstGlobalKey
// + 3. An earlier kind would land below the global range.
int LiveReads::globalKey(Kind kind)
{
    return firstGlobalKey + (int(kind) - int(Settings));
}

LiveReads::Record LiveReads::recordOf(int key)
{
    // The ranges are tested in ascending order, so each test needs only its upper bound.
    if (key < firstPresetKey)
        return {Bank, key, 0};
    if (key < firstMidiDeviceKey) {
        const int index = key - firstPresetKey;
        return {Preset, index / UnitLayout::presetsPerBank, index % UnitLayout::presetsPerBank};
    }
    if (key < firstGlobalKey)
        return {MidiDevice, key - firstMidiDeviceKey + 1, 0};
    return {Kind(int(Settings) + key - firstGlobalKey), 0, 0};
}

bool LiveReads::keep(const RecordSet &records)
{
    // An unchanged set returns before turn is reset, so repeated calls do not restart the
    // rotation.
    if (sameSet(records, kept))
        return false;
    kept = records;
    keys.clear();
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank))
            keys.push_back(bankKey(bank));
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            if (records.hasPreset(bank, preset))
                keys.push_back(presetKey(bank, preset));
        }
    }
    for (int device = 1; device <= UnitLayout::midiDevices; ++device) {
        if (records.hasMidiDevice(device))
            keys.push_back(midiDeviceKey(device));
    }
    const std::pair<bool, Kind> globals[] = {{records.hasSettings(), Settings},
                                             {records.hasSwitchOut(), SwitchOut},
                                             {records.hasMidiIn(), MidiIn},
                                             {records.hasExpressionPedal(), ExpressionPedal}};
    for (const auto &[held, kind] : globals) {
        if (held)
            keys.push_back(globalKey(kind));
    }
    turn = 0;
    for (auto it = unitChanges.begin(); it != unitChanges.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end())
            it = unitChanges.erase(it);
        else
            ++it;
    }
    return true;
}

int LiveReads::next()
{
    const int key = keys.at(turn % keys.size());
    turn = (turn + 1) % keys.size();
    return key;
}

// Changes are merged by path: 1 to 2 followed by 2 to 3 is kept as 1 to 3, and a further 3 to 1
// removes the entry, as the value is back where it started.
void LiveReads::noteUnitChange(int key, const QList<BackupFile::Difference> &changes)
{
    QList<BackupFile::Difference> &noted = unitChanges[key];
    for (const BackupFile::Difference &change : changes) {
        auto same = std::find_if(noted.begin(), noted.end(), [&](const BackupFile::Difference &d) {
            return d.path == change.path;
        });
        // What the page showed stays the older value; the unit's newest is the newer.
        if (same != noted.end() && same->found == change.wanted)
            noted.erase(same);
        else if (same != noted.end())
            same->wanted = change.wanted;
        else
            noted.append(change);
    }
}

QStringList LiveReads::overriddenBy(int key, const QList<BackupFile::Difference> &userChanges)
{
    const auto found = unitChanges.find(key);
    if (found == unitChanges.end())
        return {};
    QStringList lines;
    for (const BackupFile::Difference &unit : found->second) {
        for (const BackupFile::Difference &user : userChanges) {
            if (user.path == unit.path) {
                lines << QString("%1 %2 \u2192 %3")
                             .arg(SetupDifferences::describe(unit.path), unit.found, unit.wanted);
                break;
            }
        }
    }
    // Erased only here, because the loop above reads the list through found.
    unitChanges.erase(found);
    return lines;
}
