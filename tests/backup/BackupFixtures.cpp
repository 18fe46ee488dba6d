#include "BackupFixtures.h"

#include <QJsonArray>

UnitBackup variedBackup()
{
    UnitBackup b;
    b.deviceInfo = DeviceInfo("KELTRA", "SN 17", 2, 13, 3, 42);
    for (int bank = 0; bank < 100; ++bank) {
        b.banks[std::size_t(bank)] = BankData(
            "BANK " + std::to_string(bank), WahPadAction(1 + bank % 3), (unsigned char)(bank % 10),
            WahPadAction(1 + (bank + 1) % 3), (unsigned char)((bank + 3) % 10));
        for (int preset = 0; preset < 10; ++preset) {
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
            if (n % 2)
                p.expressionPedal = PresetExpressionPedal(1 + n % 10, 1 + n % 20,
                                                          ExpressionPedalCharacteristic(1 + n % 3),
                                                          n % 128, 127 - n % 128);
        }
    }
    // Multi-byte UTF-8, an empty name and the longest control-change list.
    b.banks[98].name = "CAF\xC3\x89 \xE2\x99\xAA";
    b.banks[99].name.clear();
    b.preset(7, 7).controlChanges.clear();
    for (int j = 0; j < 20; ++j)
        b.preset(7, 7).controlChanges.emplace_back(1 + j % 10, 1 + j, j == 19 ? 254 : j);
    for (int d = 0; d < 10; ++d) {
        MidiDevice &m = b.midiDevices[std::size_t(d)];
        m.name = "DEVICE " + std::to_string(d + 1);
        m.channel = d == 9 ? 255 : (unsigned char)(d + 1);
        m.sendFirstCC = d % 2;
        m.tapTempo = MidiDeviceTapTempo(1 + d % 3);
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

QJsonValue withMember(const QJsonValue &root, QVariantList path, const QJsonValue &value)
{
    if (path.isEmpty())
        return value;
    const QVariant step = path.takeFirst();
    if (step.type() == QVariant::String) {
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
