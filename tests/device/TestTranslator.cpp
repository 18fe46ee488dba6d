/*
 * Feeds hand-built reply blocks to the Translator and checks the records, names and exceptions
 * that come out. A block is "0" followed by fields that each start with GS and a descriptor
 * letter; containers nest subfields behind RS, and those nest further behind US. Small builders
 * assemble the blocks, reply() turns them into a SlaveFrame, and one shared Translator decodes it.
 * Good replies are compared member by member, while replies that lack a field or hold a malformed
 * number must throw two different exception types.
 */
#include "ReplyFrame.h"
#include "device/Translator.h"

#include <boost/lexical_cast.hpp>

#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

using Decode = std::function<void(Translator &, SlaveFrame)>;
// Lets a Decode travel through a test table as a column value. The macro has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Decode)

namespace {

// The separators are strings of their own because a hex escape takes in every hex digit that
// follows: "\x1DA" in one literal would not be GS and then A.
const std::string GS = "\x1D";
const std::string RS = "\x1E";
const std::string US = "\x1F";

// Level-1 subfields joined by RS, each given as descriptor and value text.
std::string container(char descriptor, std::initializer_list<std::string> subfields)
{
    // The descriptor stands directly before the first subfield, with no separator: container('E',
    // {"A1", "B2"}) gives EA1, RS, B2.
    std::string text(1, descriptor);
    bool first = true;
    for (const std::string &subfield : subfields) {
        if (!first)
            text += RS;
        text += subfield;
        first = false;
    }
    return text;
}

// Level-2 subfields joined by US.
std::string inner(char descriptor, std::initializer_list<std::string> subfields)
{
    // Here too the letter touches the first subfield, so inner('A', {"A1", "B2"}) gives AA1, US,
    // B2: slot A with its fields A and B.
    std::string text(1, descriptor);
    bool first = true;
    for (const std::string &subfield : subfields) {
        if (!first)
            text += US;
        text += subfield;
        first = false;
    }
    return text;
}

// A reply block holding every field a MIDI-device reply needs; 'skip' leaves one out.
std::string midiDeviceBlock(char skip = 0)
{
    std::string block = "0";
    // The default skip of 0 equals no descriptor letter, so the block is then complete.
    auto add = [&](char descriptor, const std::string &rest) {
        if (descriptor != skip)
            block += GS + descriptor + rest;
    };
    add('A', "7"); // addressing echo, ignored
    add('B', "Amp \xC3\xA9");
    add('C', "16");
    add('D', "2");
    add('E', "3");
    // Twenty slots take the letters F to Y. Each holds a name and a number: k = 6 gives letter L,
    // name Ctl7 and number 36, the slot that later tests damage.
    for (int k = 0; k < 20; ++k)
        add(char('F' + k), "ACtl" + std::to_string(k + 1) + RS + "B" + std::to_string(k * 6));
    add('a', "20");
    add('b', "254");
    // Too large for one byte on purpose: 300 - 256 = 44 is what the note number must become.
    add('c', "300");
    add('d', "3");
    return block;
}

std::string expressionPedalBlock(char skip = 0)
{
    // Several values exceed their members to exercise the narrowing: 300 and -1 go into one byte,
    // 70000 into two. The letter B does not occur, and the decoder must manage without it.
    std::string block = "0";
    const std::pair<char, const char *> fields[] = {
        {'A', "99"},    {'C', "3"},    {'D', "5"}, {'E', "300"}, {'F', "-1"},
        {'G', "70000"}, {'H', "4095"}, {'I', "7"}, {'J', "10"},  {'K', "255"}};
    for (const auto &field : fields) {
        if (field.first != skip)
            block += GS + field.first + field.second;
    }
    return block;
}

// Without 'H' and 'I', which the unit may send but the settings do not hold.
std::string otherSettingsBlock(char skip = 0)
{
    std::string block = "0";
    const std::pair<char, const char *> fields[] = {{'A', "2"}, {'B', "0"}, {'C', "5"},
                                                    {'D', "7"}, {'E', "3"}, {'F', "1"},
                                                    {'G', "1"}, {'J', "2"}, {'K', "1"}};
    for (const auto &field : fields) {
        if (field.first != skip)
            block += GS + field.first + field.second;
    }
    return block;
}

} // namespace

class TestTranslator : public QObject
{
    Q_OBJECT

private slots:
    void presetWithOnlyNameAndFootswitchKeepsDefaults()
    {
        // The decoder returns a raw pointer that the caller owns, hence the unique_ptr here and in
        // the other tests. The block has no E, F or G container, so those parts must keep their
        // defaults.
        std::unique_ptr<PresetData> preset(translator.fromReadPresetSettings_getPresetData(
            reply("0" + GS + "A3" + GS + "B1" + GS + "CClean" + GS + "D2")));
        const PresetData defaults;
        QCOMPARE(preset->name, std::string("Clean"));
        QCOMPARE(preset->footswitchType, FOOTSWITCH_LOOP_MODIFIER);
        QCOMPARE(preset->bufferLoop, defaults.bufferLoop);
        QVERIFY(preset->loops == defaults.loops);
        QVERIFY(preset->switches == defaults.switches);
        QVERIFY(preset->controlChanges.empty());
        QVERIFY(preset->programChangeNumbers == defaults.programChangeNumbers);
        QCOMPARE(preset->expressionPedal.midiDeviceNumber, (unsigned char)255);
        QCOMPARE(preset->expressionPedal.controllerNumber, (unsigned char)0);
        QCOMPARE(preset->expressionPedal.characteristic, CHARACTERISTIC_LINEAR);
    }

    void presetWithEveryPart()
    {
        // C is present but empty, which is a valid empty name and not a missing field. In
        // container E the letter A is the buffer loop and B to G are the six loops; container F
        // has only the six switches. In G, the capitals A to T are control changes, a to j are
        // program changes and n is the pedal. Their order is mixed on purpose.
        const std::string block =
            "0" + GS + "C" + GS + "D3" + GS +
            container('E', {"A1", "B2", "C3", "D4", "E1", "F2", "G3"}) + GS +
            container('F', {"A4", "B3", "C2", "D1", "E4", "F3"}) + GS +
            container('G',
                      {inner('F', {"A3", "B20", "C255"}), "c12", inner('A', {"A1", "B2", "C300"}),
                       "j128", inner('C', {"A10", "B1", "C254"}),
                       inner('n', {"A4", "B5", "C3", "D6", "E7"}), inner('U', {"A9", "B9", "C9"})});
        std::unique_ptr<PresetData> preset(
            translator.fromReadPresetSettings_getPresetData(reply(block)));

        QVERIFY(preset->name.empty());
        QCOMPARE(preset->footswitchType, FOOTSWITCH_MIDI_MODIFIER);
        QCOMPARE(preset->bufferLoop, LOOP_ON);
        // The loops start at letter B: B2 is off, C3 toggle, D4 inactive, E1 on, and F2 and G3
        // repeat off and toggle. A1 went to the buffer loop.
        const std::array<LoopType, 6> loops{LOOP_OFF, LOOP_TOGGLE, LOOP_INACTIVE,
                                            LOOP_ON,  LOOP_OFF,    LOOP_TOGGLE};
        QVERIFY(preset->loops == loops);
        const std::array<SwitchType, 6> switches{SWITCH_INACTIVE, SWITCH_TOGGLE,   SWITCH_OFF,
                                                 SWITCH_ON,       SWITCH_INACTIVE, SWITCH_TOGGLE};
        QVERIFY(preset->switches == switches);

        // Letter order, not reply order; 'U' lies beyond the twenty slots and is not read.
        QCOMPARE(int(preset->controlChanges.size()), 3);
        // Each row is device, controller and value. Slot A comes first, with its value 300 cut to
        // 300 - 256 = 44, then C, then F, although F led the reply. Empty slots leave no entry in
        // the list.
        const int expected[3][3] = {{1, 2, 44}, {10, 1, 254}, {3, 20, 255}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(preset->controlChanges[i].midiDeviceNumber), expected[i][0]);
            QCOMPARE(int(preset->controlChanges[i].controllerNumber), expected[i][1]);
            QCOMPARE(int(preset->controlChanges[i].value), expected[i][2]);
        }
        // The letter gives the index: c is index 2 and j is index 9. Slots the reply does not name
        // stay at 255, and 128 must survive as an unsigned byte.
        const std::array<unsigned char, 10> programs{255, 255, 12,  255, 255,
                                                     255, 255, 255, 255, 128};
        QVERIFY(preset->programChangeNumbers == programs);
        QCOMPARE(int(preset->expressionPedal.midiDeviceNumber), 4);
        QCOMPARE(int(preset->expressionPedal.controllerNumber), 5);
        QCOMPARE(preset->expressionPedal.characteristic, CHARACTERISTIC_SLOW_FAST);
        QCOMPARE(int(preset->expressionPedal.toeUp), 6);
        QCOMPARE(int(preset->expressionPedal.toeDown), 7);
    }

    // A container holding one subfield renders like a plain value; the MIDI
    // container must read the same whether or not the unit leads with RS.
    void midiContainerWithOneSubfield_data()
    {
        // Besides the bytes of the G field, each row gives the program in the third slot, the
        // number of control changes and the pedal's device. The values 255, 0 and 255 mean that
        // the part was not sent.
        QTest::addColumn<QByteArray>("midi");
        QTest::addColumn<int>("program3");
        QTest::addColumn<int>("controlChanges");
        QTest::addColumn<int>("pedalDevice");
        QTest::newRow("program change after RS")
            << QByteArray::fromStdString("G" + RS + "c12") << 12 << 0 << 255;
        QTest::newRow("program change as plain value") << QByteArray("Gc12") << 12 << 0 << 255;
        // Without an RS the letters run together: in GAA1 the G is the container, the first A the
        // slot and the second A its device field, so the US-separated B and C still belong to slot
        // A.
        QTest::newRow("control change as plain value")
            << QByteArray::fromStdString(inner('G', {"AA1", "B2", "C3"})) << 255 << 1 << 255;
        QTest::newRow("pedal as plain value")
            << QByteArray::fromStdString(inner('G', {"nA4", "B5", "C3", "D6", "E7"})) << 255 << 0
            << 4;
        // A container with nothing in it is no error and leaves the defaults, unlike the loop and
        // switch containers, which must be complete once they are sent.
        QTest::newRow("empty container") << QByteArray("G") << 255 << 0 << 255;
    }

    void midiContainerWithOneSubfield()
    {
        QFETCH(QByteArray, midi);
        QFETCH(int, program3);
        QFETCH(int, controlChanges);
        QFETCH(int, pedalDevice);
        // C and D are filled in because a preset reply without either of them throws before the
        // MIDI part could be judged.
        std::unique_ptr<PresetData> preset(translator.fromReadPresetSettings_getPresetData(
            reply("0" + GS + "CX" + GS + "D0" + GS + midi.toStdString())));
        QCOMPARE(int(preset->programChangeNumbers[2]), program3);
        QCOMPARE(int(preset->controlChanges.size()), controlChanges);
        QCOMPARE(int(preset->expressionPedal.midiDeviceNumber), pedalDevice);
    }

    void midiDevice()
    {
        std::unique_ptr<MidiDevice> device(
            translator.fromReadMidiDeviceSettings_getMidiDevice(reply(midiDeviceBlock())));
        QCOMPARE(device->name, std::string("Amp \xC3\xA9"));
        QCOMPARE(int(device->channel), 16);
        // The block sends 2 for this flag; it counts as true because it is not zero.
        QCOMPARE(device->sendFirstCC, true);
        QCOMPARE(device->tapTempo, TAP_TEMPO_NOTE);
        for (int k = 0; k < 20; ++k) {
            // The leading A of ACtl1 is the subfield's descriptor and does not belong to the name.
            QCOMPARE(device->controllers[k].name, "Ctl" + std::to_string(k + 1));
            QCOMPARE(int(device->controllers[k].number), k * 6);
        }
        QCOMPARE(int(device->tapController), 20);
        QCOMPARE(int(device->tapControllerValue), 254);
        QCOMPARE(int(device->noteNumber), 44);
        QCOMPARE(device->noteType, TAP_NOTE_TOGGLE);
    }

    // One-byte members keep the low 8 bits, two-byte ones the low 16; any
    // non-zero number is true.
    void expressionPedalConversions()
    {
        std::unique_ptr<ExpressionPedalData> pedal(
            translator.fromReadExpressionPedalSettings_getExpressionPedalData(
                reply(expressionPedalBlock())));
        QCOMPARE(pedal->characteristic, CHARACTERISTIC_SLOW_FAST);
        QCOMPARE(pedal->period, PERIOD_64_MS);
        // 300 keeps its low 8 bits, 300 - 256 = 44, and -1 has all bits set, which gives 255.
        // Out-of-range numbers are cut and not refused.
        QCOMPARE(int(pedal->toeUp), 44);
        QCOMPARE(int(pedal->toeDown), 255);
        QCOMPARE(int(pedal->calibrationUp), 70000 - 65536);
        QCOMPARE(int(pedal->calibrationDown), 4095);
        QCOMPARE(pedal->calibrationInversion, true);
        QCOMPARE(int(pedal->midiDeviceNumber), 10);
        QCOMPARE(int(pedal->controllerNumber), 255);
        // No field of the block stands for this flag. The last letter, K, already went to the
        // controller number.
        QCOMPARE(pedal->onTheFlyMode, false);
    }

    void flatReplies()
    {
        // The empty B must give an empty text and not an exception, and the numbers may carry a
        // sign, minus or plus.
        const DeviceInfo info = translator.fromReadDeviceInfo_getDeviceInfo(reply(
            "0" + GS + "AKELTRA" + GS + "B" + GS + "C2" + GS + "D14" + GS + "E-5" + GS + "F+9"));
        QCOMPARE(info.text1, std::string("KELTRA"));
        QVERIFY(info.text2.empty());
        QCOMPARE(info.firmwareVersionMajor, 2);
        QCOMPARE(info.firmwareVersionMinor, 14);
        QCOMPARE(info.value1, -5);
        QCOMPARE(info.value2, 9);

        // One reply serves both bank decoders, so the short one that reads only the name and the
        // full one must agree on B.
        const SlaveFrame bankReply =
            reply("0" + GS + "A42" + GS + "BRock" + GS + "C3" + GS + "D9" + GS + "E1" + GS + "F0");
        QCOMPARE(translator.fromReadBankSettings_getBankName(bankReply), std::string("Rock"));
        std::unique_ptr<BankData> bank(translator.fromReadBankSettings_getBankData(bankReply));
        QCOMPARE(bank->name, std::string("Rock"));
        QCOMPARE(bank->wahPad1Action, WAH_PAD_CHANGE_TO_PRESET);
        QCOMPARE(int(bank->wahPad1PresetNumber), 9);
        QCOMPARE(bank->wahPad2Action, WAH_PAD_ADD);
        QCOMPARE(int(bank->wahPad2PresetNumber), 0);

        const SlaveFrame presetReply = reply("0" + GS + "CLead" + GS + "D1");
        QCOMPARE(translator.fromReadPresetSettings_getPresetName(presetReply), std::string("Lead"));
        QCOMPARE(translator.fromReadPresetSettings_getFootswitchFunction(presetReply),
                 FOOTSWITCH_SWITCH_MODIFIER);

        // 255 is a legal channel here and must come through unchanged, although it is far above
        // the sixteen MIDI channels.
        std::unique_ptr<MidiInData> midiIn(translator.fromReadMidiInSettings_getMidiInData(
            reply("0" + GS + "A255" + GS + "B3" + GS + "C2")));
        QCOMPARE(int(midiIn->channel), 255);
        QCOMPARE(midiIn->pcFunction, MIDI_IN_PC_BANK_AND_PRESET);
        QCOMPARE(midiIn->ccFunction, MIDI_IN_CC_NUMBER_BANK_VALUE_PRESET);

        std::unique_ptr<SwitchOutData> switchOut(
            translator.fromReadSwitchOutSettings_getSwitchOutData(reply(
                "0" + GS + "A3" + GS + "B1" + GS + "C2" + GS + "D2" + GS + "E3" + GS + "F1")));
        const std::array<SwitchOutSetting, 6> outputs{SWITCH_OUT_MOMENTARY, SWITCH_OUT_LATCHING,
                                                      SWITCH_OUT_PULSE,     SWITCH_OUT_PULSE,
                                                      SWITCH_OUT_MOMENTARY, SWITCH_OUT_LATCHING};
        QVERIFY(switchOut->outputs == outputs);

        QCOMPARE(translator.fromReadErrorDescription_getErrorDescription(
                     reply("0" + GS + "A7" + GS + "BBank locked")),
                 std::string("Bank locked"));
    }

    // 'H' and 'I' are not part of the other settings, so their absence does not matter.
    void otherSettingsWithoutHAndI()
    {
        std::unique_ptr<Settings> settings(
            translator.fromReadOtherSettings_getSettings(reply(otherSettingsBlock())));
        QCOMPARE(settings->bankPresetChangeMode, CHANGE_MODE_INDIRECT);
        QCOMPARE(settings->recallUsersBankOnly, false);
        QCOMPARE(settings->oneTimeModeMidiSend, true);
        // D7 is the inactive choice and E3 is loop 3, so both pads share one numbering.
        QCOMPARE(settings->wahPad1, WAH_PAD_INACTIVE);
        QCOMPARE(settings->wahPad2, WAH_PAD_LOOP_3);
        QCOMPARE(settings->clickProtection, CLICK_PROTECTION_LOW);
        QCOMPARE(settings->loopsSplit, true);
        QCOMPARE(settings->keyboardType, KEYBOARD_AZERTY);
        QCOMPARE(settings->presetChangeName, PRESET_CHANGE_NAME_ALWAYS);
    }

    void missingRequiredField_data()
    {
        QTest::addColumn<Decode>("decode");
        QTest::addColumn<QByteArray>("block");
        // The wrappers give decoders with different return types one signature. Those that get a
        // raw pointer delete it, so a call that wrongly succeeds does not leak.
        const Decode deviceInfo = [](Translator &t, SlaveFrame r) {
            t.fromReadDeviceInfo_getDeviceInfo(r);
        };
        const Decode bankName = [](Translator &t, SlaveFrame r) {
            t.fromReadBankSettings_getBankName(r);
        };
        const Decode bank = [](Translator &t, SlaveFrame r) {
            delete t.fromReadBankSettings_getBankData(r);
        };
        const Decode presetName = [](Translator &t, SlaveFrame r) {
            t.fromReadPresetSettings_getPresetName(r);
        };
        const Decode footswitch = [](Translator &t, SlaveFrame r) {
            t.fromReadPresetSettings_getFootswitchFunction(r);
        };
        const Decode preset = [](Translator &t, SlaveFrame r) {
            delete t.fromReadPresetSettings_getPresetData(r);
        };
        const Decode midiDevice = [](Translator &t, SlaveFrame r) {
            delete t.fromReadMidiDeviceSettings_getMidiDevice(r);
        };
        const Decode midiIn = [](Translator &t, SlaveFrame r) {
            delete t.fromReadMidiInSettings_getMidiInData(r);
        };
        const Decode pedal = [](Translator &t, SlaveFrame r) {
            delete t.fromReadExpressionPedalSettings_getExpressionPedalData(r);
        };
        const Decode switchOut = [](Translator &t, SlaveFrame r) {
            delete t.fromReadSwitchOutSettings_getSwitchOutData(r);
        };
        const Decode settings = [](Translator &t, SlaveFrame r) {
            delete t.fromReadOtherSettings_getSettings(r);
        };
        const Decode errorText = [](Translator &t, SlaveFrame r) {
            t.fromReadErrorDescription_getErrorDescription(r);
        };
        // The block is stored as a QByteArray, a type Qt can already carry in a table, and it
        // keeps the control bytes as they are.
        auto row = [](const char *name, const Decode &decode, const std::string &block) {
            QTest::newRow(name) << decode << QByteArray::fromStdString(block);
        };
        // A valid name and footswitch field, so that in the rows built on it only the container
        // can cause the exception. It ends in GS, ready for the next descriptor.
        const std::string presetHead = "0" + GS + "CP" + GS + "D0" + GS;

        row("device info without F", deviceInfo,
            "0" + GS + "Ax" + GS + "By" + GS + "C1" + GS + "D2" + GS + "E3");
        row("bank name without B", bankName, "0" + GS + "A1");
        row("bank without F", bank, "0" + GS + "Bx" + GS + "C1" + GS + "D2" + GS + "E3");
        row("preset name without C", presetName, "0" + GS + "D1");
        row("footswitch without D", footswitch, "0" + GS + "Cx");
        row("preset without D", preset, "0" + GS + "Cx");
        // E and F may be left out as a whole, but once sent they must hold all their letters:
        // seven for the loops with the buffer, six for the switches.
        row("loops without G", preset,
            presetHead + container('E', {"A1", "B1", "C1", "D1", "E1", "F1"}));
        row("switches without F", preset,
            presetHead + container('F', {"A1", "B1", "C1", "D1", "E1"}));
        // The extra a5 brings an RS into the container, so slot A is read as a nested subfield and
        // does not take the path for a container with a single subfield. The pedal row uses it for
        // the same reason.
        row("control change without C", preset,
            presetHead + container('G', {inner('A', {"A1", "B2"}), "a5"}));
        row("pedal without E", preset,
            presetHead + container('G', {inner('n', {"A1", "B2", "C3", "D4"}), "a5"}));
        row("MIDI device without B", midiDevice, midiDeviceBlock('B'));
        // F, P and Y are the first, the eleventh and the last controller slot, so no slot may be
        // skipped silently.
        row("MIDI device without F", midiDevice, midiDeviceBlock('F'));
        row("MIDI device without P", midiDevice, midiDeviceBlock('P'));
        row("MIDI device without Y", midiDevice, midiDeviceBlock('Y'));
        row("MIDI device without d", midiDevice, midiDeviceBlock('d'));
        std::string slotWithoutNumber = midiDeviceBlock();
        // The nine characters are ACtl7, RS and B36. Only the letter B becomes X, so the slot is
        // still there with its name but has no number.
        slotWithoutNumber.replace(slotWithoutNumber.find("ACtl7" + RS + "B36"), 9,
                                  "ACtl7" + RS + "X36");
        row("controller slot without B", midiDevice, slotWithoutNumber);
        row("MIDI in without C", midiIn, "0" + GS + "A1" + GS + "B1");
        row("expression pedal without G", pedal, expressionPedalBlock('G'));
        row("expression pedal without K", pedal, expressionPedalBlock('K'));
        row("switch out without F", switchOut,
            "0" + GS + "A1" + GS + "B1" + GS + "C1" + GS + "D1" + GS + "E1");
        row("other settings without J", settings, otherSettingsBlock('J'));
        row("other settings without A", settings, otherSettingsBlock('A'));
        row("error reply without text", errorText, "0" + GS + "A7");
    }

    void missingRequiredField()
    {
        QFETCH(Decode, decode);
        QFETCH(QByteArray, block);
        // The exception type tells the two failures apart: out_of_range for an absent field,
        // bad_lexical_cast for one that is present but not a number.
        QVERIFY_EXCEPTION_THROWN(decode(translator, reply(block.toStdString())), std::out_of_range);
    }

    void nonNumericValueIsAConversionFailure_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("midiDevice");
        // Only the x in C is at fault, since B is the name and may hold any text.
        QTest::newRow("wah pad action x")
            << QByteArray::fromStdString("0" + GS + "Bx" + GS + "Cx" + GS + "D1" + GS + "E1" + GS +
                                         "F1")
            << false;
        // D is present without digits. An empty text is accepted elsewhere, but an empty number is
        // a failed conversion and not a missing field or a 0.
        QTest::newRow("empty preset number")
            << QByteArray::fromStdString("0" + GS + "Bx" + GS + "C1" + GS + "D" + GS + "E1" + GS +
                                         "F1")
            << false;
        std::string slotNumber = midiDeviceBlock();
        // B36 occurs once in the block. The whole text has to be a number, so reading must not
        // stop at the 3 and accept it.
        slotNumber.replace(slotNumber.find("B36"), 3, "B3 6");
        QTest::newRow("controller number with a blank")
            << QByteArray::fromStdString(slotNumber) << true;
    }

    void nonNumericValueIsAConversionFailure()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, midiDevice);
        const SlaveFrame frame = reply(block.toStdString());
        // The flag picks the decoder that fits the block. If the decoder throws, there is no
        // record to delete; the delete matters only when it returns.
        if (midiDevice)
            QVERIFY_EXCEPTION_THROWN(
                delete translator.fromReadMidiDeviceSettings_getMidiDevice(frame),
                boost::bad_lexical_cast);
        else
            QVERIFY_EXCEPTION_THROWN(delete translator.fromReadBankSettings_getBankData(frame),
                                     boost::bad_lexical_cast);
    }

private:
    // Shared by all tests of a run, so later replies are decoded by the same object that has
    // already thrown on earlier ones.
    Translator translator;
};

// No QApplication is created, as decoding needs no event loop. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestTranslator)
#include "TestTranslator.moc"
