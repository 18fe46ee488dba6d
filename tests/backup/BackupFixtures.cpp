/*
 * Supplies data for backup tests: a filled UnitBackup, an altered copy of one, JSON edited at a
 * given path, the simulator state expected for a backup, and a file written to disk. Values are
 * computed from bank, preset and device indexes, so they are the same on each run and differ
 * between neighbouring records. variedBackup() is the natural input for changedEverywhere(), and
 * simulatorState() goes through BackupFile::toJson() to get its member names and values.
 */
#include "BackupFixtures.h"

#include "control/files/BackupFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

UnitBackup variedBackup()
{
    UnitBackup b;
    b.deviceInfo = DeviceInfo("KELTRA", "SN 17", 2, 13, 3, 42);
    for (int bank = 0; bank < 100; ++bank) {
        // The two pads get different values within a bank: bank 7 has action 2 with preset 7, then
        // action 3 with preset 0.
        b.banks[std::size_t(bank)] = BankData(
            "BANK " + std::to_string(bank), WahPadAction(1 + bank % 3), (unsigned char)(bank % 10),
            WahPadAction(1 + (bank + 1) % 3), (unsigned char)((bank + 3) % 10));
        for (int preset = 0; preset < 10; ++preset) {
            // n runs from 0 to 999 and drives the fields below. Bank 3, preset 7 gives n = 37:
            // footswitch type 1, buffer loop 2, one control change (1, 18, 37), program change 38
            // in slot 7, and an expression pedal of (8, 18, 2, 37, 90).
            const int n = bank * 10 + preset;
            PresetData &p = b.preset(bank, preset);
            p.name = "P" + std::to_string(n);
            p.footswitchType = FootswitchType(n % 4);
            p.bufferLoop = LoopType(1 + n % 4);
            for (int i = 0; i < 6; ++i) {
                p.loops[std::size_t(i)] = LoopType(1 + (n + i) % 4);
                p.switches[std::size_t(i)] = SwitchType(1 + (n + 2 * i) % 4);
            }
            for (int j = 0; j < n % 4; ++j)
                p.controlChanges.emplace_back(1 + j, 1 + (n + j) % 20,
                                              (unsigned char)((n + j) % 128));
            p.programChangeNumbers[std::size_t(n % 10)] = (unsigned char)(1 + n % 128);
            // Even-numbered presets keep the default pedal record, so the backup holds both kinds.
            if (n % 2)
                p.expressionPedal = PresetExpressionPedal(1 + n % 10, 1 + n % 20,
                                                          ExpressionPedalCharacteristic(1 + n % 3),
                                                          n % 128, 127 - n % 128);
        }
    }
    // Multi-byte UTF-8, an empty name and the longest control-change list.
    b.banks[98].name = "CAF\xC3\x89 \xE2\x99\xAA";
    b.banks[99].name.clear();
    // The generated entry (n = 77 gives one) is dropped first, so that the list ends up with
    // exactly the 20 added here. Their values are 0 to 18, then 254.
    b.preset(7, 7).controlChanges.clear();
    for (int j = 0; j < 20; ++j)
        b.preset(7, 7).controlChanges.emplace_back(1 + j % 10, 1 + j, j == 19 ? 254 : j);
    for (int d = 0; d < 10; ++d) {
        MidiDevice &m = b.midiDevices[std::size_t(d)];
        m.name = "DEVICE " + std::to_string(d + 1);
        m.channel = d == 9 ? 255 : (unsigned char)(d + 1);
        m.sendFirstCC = d % 2;
        m.tapTempo = MidiDeviceTapTempo(1 + d % 3);
        // Device d has 2 * d named controllers, from none on the first to 18 on the last, numbered
        // in steps of 6 up to 17 * 6 = 102. The rest have an empty name and number 255.
        for (int k = 0; k < 20; ++k)
            m.controllers[std::size_t(k)] =
                Controller(k < d * 2 ? "CC " + std::to_string(k) : "", k < d * 2 ? k * 6 : 255);
        m.tapController = (unsigned char)(1 + d);
        m.tapControllerValue = d == 0 ? 254 : (unsigned char)(d * 10);
        m.noteNumber = (unsigned char)(36 + d);
        m.noteType = TapTempoNote(1 + (d + 1) % 3);
    }
    b.settings = {CHANGE_MODE_INDIRECT, true, false,           WahPadSetting(3),   WahPadSetting(7),
                  ClickProtection(2),   true, KeyboardType(2), PresetChangeName(1)};
    b.switchOut = SwitchOutData({SwitchOutSetting(1), SwitchOutSetting(2), SwitchOutSetting(3),
                                 SwitchOutSetting(3), SwitchOutSetting(2), SwitchOutSetting(1)});
    b.midiIn = MidiInData(16, MidiInPCFunction(3), MidiInCCFunction(2));
    b.expressionPedal =
        ExpressionPedalData(ExpressionPedalCharacteristic(3), ExpressionPedalPeriod(5), 5, 120, 112,
                            3987, true, 4, 17, true);
    return b;
}

// Returns a copy of `root` with the value at `path` replaced, or removed if `value` is undefined.
// String steps enter objects and other steps are array indexes. `path` is taken by value, so each
// recursion level consumes its own copy, and the containers are rebuilt on the way back. A missing
// object key is created, but an array index must already exist.
QJsonValue withMember(const QJsonValue &root, QVariantList path, const QJsonValue &value)
{
    if (path.isEmpty())
        return value;
    const QVariant step = path.takeFirst();
    if (step.userType() == QMetaType::QString) {
        QJsonObject o = root.toObject();
        const QString key = step.toString();
        if (path.isEmpty() && value.isUndefined())
            o.remove(key);
        else
            o.insert(key, withMember(o.value(key), path, value));
        return o;
    }
    QJsonArray a = root.toArray();
    const int i = step.toInt();
    if (path.isEmpty() && value.isUndefined())
        a.removeAt(i);
    else
        a.replace(i, withMember(a.at(i), path, value));
    return a;
}

// Takes the backup by value, so the caller's copy stays as it was for comparison.
UnitBackup changedEverywhere(UnitBackup b)
{
    for (int bank = 0; bank < 100; ++bank) {
        BankData &d = b.banks[std::size_t(bank)];
        d.name = "CHANGED " + std::to_string(bank);
        // For values from 1 to 3 this steps to the next and wraps, so the result always differs: 1
        // becomes 2 and 3 becomes 1. Footswitch types start at 0 and therefore use (x + 1) % 4
        // instead.
        d.wahPad1Action = WahPadAction(1 + d.wahPad1Action % 3);
        d.wahPad2PresetNumber = (unsigned char)((d.wahPad2PresetNumber + 1) % 10);
        for (int preset = 0; preset < 10; ++preset) {
            PresetData &p = b.preset(bank, preset);
            p.name += "*";
            p.footswitchType = FootswitchType((p.footswitchType + 1) % 4);
            p.bufferLoop = LoopType(1 + p.bufferLoop % 4);
            p.loops[5] = LoopType(1 + p.loops[5] % 4);
            p.switches[0] = SwitchType(1 + p.switches[0] % 4);
            // Either branch changes the list's length: an empty one gains an entry, and the 20
            // entries of preset 7 in bank 7 become 19.
            if (p.controlChanges.empty())
                p.controlChanges.emplace_back(3, 7, 99);
            else
                p.controlChanges.pop_back();
            p.programChangeNumbers[9] = p.programChangeNumbers[9] == 255 ? 128 : 255;
            // A pedal whose device number is 255 is left alone.
            if (p.expressionPedal.midiDeviceNumber != 255)
                p.expressionPedal.toeDown = (unsigned char)((p.expressionPedal.toeDown + 1) % 128);
        }
    }
    for (MidiDevice &m : b.midiDevices) {
        m.name += "*";
        m.channel = m.channel == 255 ? 1 : 255;
        m.sendFirstCC = !m.sendFirstCC;
        m.controllers[19] = Controller("LAST", 119);
        m.noteNumber = (unsigned char)((m.noteNumber + 1) % 128);
        m.noteType = TapTempoNote(1 + m.noteType % 3);
    }
    b.settings.loopsSplit = !b.settings.loopsSplit;
    b.settings.wahPad2 = WahPadSetting(1 + b.settings.wahPad2 % 7);
    b.switchOut.outputs[2] = SwitchOutSetting(1 + b.switchOut.outputs[2] % 3);
    // This channel and the controller number 20 below are fixed, not derived; a backup already
    // holding them keeps them.
    b.midiIn.channel = 9;
    b.expressionPedal.period = ExpressionPedalPeriod(1 + b.expressionPedal.period % 5);
    b.expressionPedal.controllerNumber = 20;
    return b;
}

QJsonObject simulatorState(const QJsonObject &original, const UnitBackup &backup)
{
    const QJsonObject wanted = QJsonDocument::fromJson(BackupFile::toJson(backup)).object();
    QJsonObject state = original;
    for (const char *group : {"banks", "midiDevices", "midiIn"})
        state[group] = wanted[group];
    // The backup wraps the outputs in an object, while the state holds the bare array.
    state["switchOut"] = wanted["switchOut"].toObject()["outputs"];
    // Settings are taken whole from the backup and get one member back from the original. The
    // pedal below works the other way round: it starts from the original and takes over just the
    // listed members.
    QJsonObject settings = wanted["settings"].toObject();
    settings["onTheFlyMode"] = original["settings"].toObject()["onTheFlyMode"];
    state["settings"] = settings;
    // Calibration and the on-the-fly flag are the unit's own: no write reaches them.
    QJsonObject pedal = original["expressionPedal"].toObject();
    for (const char *member :
         {"characteristic", "period", "toeUp", "toeDown", "midiDeviceNumber", "controllerNumber"})
        pedal[member] = wanted["expressionPedal"].toObject()[member];
    state["expressionPedal"] = pedal;
    return state;
}

// Replaces any earlier content. The file is closed when `file` goes out of scope, so the returned
// path can be used directly in the calling expression; it is returned even if opening fails.
QString writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    return path;
}
