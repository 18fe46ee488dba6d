/*
 * Pins the values that freshly constructed device records hold before any reply or user input
 * fills them. One test covers the preset, whose defaults carry meaning because a decoder may leave
 * them standing; the other covers records that must start at zero. The tests share no state and
 * need no order. Enum values are cast to int, so renumbering an enum shows up here as well.
 */
#include "device/BankData.h"
#include "device/DeviceInfo.h"
#include "device/ExpressionPedalData.h"
#include "device/MidiDevice.h"
#include "device/MidiInData.h"
#include "device/PresetData.h"
#include "device/Settings.h"
#include "device/SwitchOutData.h"

#include <QtTest>

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    // A preset reply may omit loops, switches and MIDI data; these defaults then stand.
    void defaultPresetIsAllOffWithoutMidi()
    {
        const PresetData preset;
        QVERIFY(preset.name.empty());
        // 2 is the off state for loops and switches alike, so a preset that names none of them
        // starts with all of them off.
        QCOMPARE(int(preset.bufferLoop), 2);
        for (LoopType loop : preset.loops)
            QCOMPARE(int(loop), 2);
        for (SwitchType sw : preset.switches)
            QCOMPARE(int(sw), 2);
        QVERIFY(preset.controlChanges.empty());
        // 255 is what a program change slot holds until a reply fills it; 0 would be an ordinary
        // value.
        for (unsigned char program : preset.programChangeNumbers)
            QCOMPARE(int(program), 255);
        QCOMPARE(int(preset.expressionPedal.midiDeviceNumber), 255);
        QCOMPARE(int(preset.expressionPedal.controllerNumber), 0);
        QCOMPARE(int(preset.expressionPedal.characteristic), 2);
        QCOMPARE(int(preset.expressionPedal.toeUp), 0);
        QCOMPARE(int(preset.expressionPedal.toeDown), 0);
        // On its own the pedal record starts with controller 255, while the one inside a
        // PresetData starts with 0. The preset sets its own value, so the two defaults must be
        // kept apart.
        QCOMPARE(int(PresetExpressionPedal().controllerNumber), 255);
    }

    // Members without a meaningful default start at 0 so a half-filled record
    // never carries garbage into the model or onto the wire.
    void unsetMembersStartAtZero()
    {
        const DeviceInfo info;
        QCOMPARE(info.firmwareVersionMajor + info.firmwareVersionMinor + info.value1 + info.value2,
                 0);
        const BankData bank;
        QCOMPARE(int(bank.wahPad1Action) + bank.wahPad1PresetNumber + int(bank.wahPad2Action) +
                     bank.wahPad2PresetNumber,
                 0);
        const MidiDevice device;
        QCOMPARE(int(device.channel) + device.sendFirstCC + int(device.tapTempo) +
                     device.tapController + device.tapControllerValue + device.noteNumber +
                     int(device.noteType),
                 0);
        for (const Controller &controller : device.controllers) {
            QVERIFY(controller.name.empty());
            QCOMPARE(int(controller.number), 0);
        }
        // The empty braces value-initialise the record, so a member that has no initialiser of its
        // own is still zero here.
        const Settings settings{};
        QCOMPARE(int(settings.bankPresetChangeMode) + settings.recallUsersBankOnly +
                     settings.oneTimeModeMidiSend + int(settings.wahPad1) + int(settings.wahPad2) +
                     int(settings.clickProtection) + settings.loopsSplit +
                     int(settings.keyboardType) + int(settings.presetChangeName),
                 0);
        // The loop binds to a member of the temporary, which keeps the whole temporary alive until
        // the loop ends.
        for (SwitchOutSetting output : SwitchOutData().outputs)
            QCOMPARE(int(output), 0);
        const MidiInData midiIn;
        QCOMPARE(int(midiIn.channel) + int(midiIn.pcFunction) + int(midiIn.ccFunction), 0);
        const ExpressionPedalData pedal;
        QCOMPARE(int(pedal.characteristic) + int(pedal.period) + pedal.toeUp + pedal.toeDown +
                     pedal.calibrationUp + pedal.calibrationDown + pedal.calibrationInversion +
                     pedal.midiDeviceNumber + pedal.controllerNumber + pedal.onTheFlyMode,
                 0);
    }
};

QTEST_APPLESS_MAIN(TestRecords)
#include "TestRecords.moc"
