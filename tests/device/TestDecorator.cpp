/*
 * Checks, byte for byte, the command text that the Decorator encoders add to frames built by a
 * FrameFactory. A frame starts with its command and key fields, encoders append to it, and block()
 * flattens it for comparison. In that text 0x1D separates fields, 0x1E subfields and 0x1F the
 * parts of a subfield, with a one-character descriptor in front of the value. Table-driven slots
 * get their rows from the slot of the same name ending in _data, which runs first. Other slots
 * cover limits and the choice of a free slot, and a refusal has to leave the frame unchanged.
 */
#include "device/Decorator.h"
#include "device/FrameFactory.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

using Encoder = std::function<void(MasterFrame &)>;
using NameEncoder = std::function<void(MasterFrame &, const std::string &)>;
// Qt Test columns hold only types known to the meta-type system, so both function types are
// registered before addColumn and QFETCH use them. The macro has to stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(Encoder)
Q_DECLARE_METATYPE(NameEncoder)

namespace {

// Flattens the frame to its command text. The conversion goes by length, so an embedded zero byte
// survives, and QCOMPARE can print both sides of a mismatch as QByteArray.
QByteArray block(const MasterFrame &frame)
{
    return QByteArray::fromStdString(frame.parseField());
}

// Exactly as many names as the controller list call needs. Tests below drop or replace the last
// one to provoke a refusal.
std::vector<std::string> twentyNames()
{
    std::vector<std::string> names;
    // Counting from 1 puts CC1 in slot F and CC20 in slot Y.
    for (int i = 1; i <= 20; ++i)
        names.push_back("CC" + std::to_string(i));
    return names;
}

// Gives 100 to 119 to pair with the twenty names. These values cannot be mistaken for the list
// positions 0 to 19, so sending an index instead of a number would show up.
std::vector<int> twentyNumbers()
{
    std::vector<int> numbers;
    for (int i = 0; i < 20; ++i)
        numbers.push_back(100 + i);
    return numbers;
}

} // namespace

// Qt Test runs the private slots on one object, so the decorator member is shared between them,
// while frames are built afresh in each test.
class TestDecorator : public QObject
{
    Q_OBJECT

private slots:
    // Complete data blocks as the proxy sends them.
    void writeCommandDataBlocks_data()
    {
        // The encoders run while the table is built, so the rows hold finished bytes. The local
        // factory and decorator therefore need not outlive this function.
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        FrameFactory factory;
        Decorator d;

        // The factory opens the frame with WBB and A5, and the encoder appends B and the name. The
        // hex spells WBB, A5 and BRock with 0x1D between them.
        MasterFrame bankName = factory.writeBankSettings(5);
        d.insertIntoWriteBankSettings_BankName(bankName, "Rock");
        QTest::newRow("bank 5 named Rock")
            << block(bankName) << QByteArray::fromHex("5742421d41351d42526f636b");

        // The single state goes to subfield A of field E and the six loop states to B to G. With
        // on as 1, off as 2 and toggle as 3 this gives A1, B1, C2, D2, E2, F2, G3.
        MasterFrame loops = factory.writePresetSettings(5, 2);
        d.insertIntoWritePresetSettings_LoopsData(
            loops, LOOP_ON, {LOOP_ON, LOOP_OFF, LOOP_OFF, LOOP_OFF, LOOP_OFF, LOOP_TOGGLE});
        // Field D lands behind E because fields are written in the order of the calls, not of
        // their letters. The loop modifier is sent as 2.
        d.insertIntoWritePresetSettings_FootswitchType(loops, FOOTSWITCH_LOOP_MODIFIER);
        QTest::newRow("loops of bank 5 preset 2")
            << block(loops)
            << QByteArray::fromHex("5742501d41351d42321d4541311e42311e43321e44321e45321e46321e47"
                                   "331d4432");

        // A control change becomes a subfield of G, lettered from A by its position in the list,
        // with its three values as parts A, B and C. So {1, 3, 64} turns into AA1, B3, C64 and {2,
        // 1, 254} into BA2, B1, C254.
        MasterFrame controlChanges = factory.writePresetSettings(0, 1);
        d.insertIntoWritePresetSettings_ControlChangeData(controlChanges,
                                                          {{1, 3, 64}, {2, 1, 254}});
        d.insertIntoWritePresetSettings_FootswitchType(controlChanges, FOOTSWITCH_MIDI_MODIFIER);
        QTest::newRow("two control changes")
            << block(controlChanges)
            << QByteArray::fromHex("5742501d41301d42311d474141311f42331f4336341e4241321f42311f43"
                                   "3235341d4433");

        // The device index counts from zero: 2 selects the letter c in field G, the third device,
        // and 10 is the value behind it. Program changes use small letters, so they cannot clash
        // with the capital letters of control changes in the same field.
        MasterFrame programChange = factory.writePresetSettings(4, 0);
        d.insertIntoWritePresetSettings_MidiProgramValue(programChange, 2, 10);
        d.insertIntoWritePresetSettings_FootswitchType(programChange, FOOTSWITCH_PRESET);
        QTest::newRow("program change 10 for device 3")
            << block(programChange) << QByteArray::fromHex("5742501d41341d42301d476331301d4430");

        // Output numbers start at 1, so 4 gives the descriptor D. Pulse is sent as 2.
        MasterFrame switchOut = factory.writeSwitchOutSettings();
        d.insertIntoWriteSwitchOutSettings_SwitchOutSetting(switchOut, 4, SWITCH_OUT_PULSE);
        QTest::newRow("switch output 4 pulse")
            << block(switchOut) << QByteArray::fromHex("57534f1d4432");

        // Just below the range, just above it, and the largest unsigned char. None of them maps to
        // an output, so the frame stays at its bare command without even a separator.
        for (unsigned char output : {0, 7, 255}) {
            MasterFrame frame = factory.writeSwitchOutSettings();
            d.insertIntoWriteSwitchOutSettings_SwitchOutSetting(frame, output, SWITCH_OUT_PULSE);
            QTest::newRow(qPrintable(QString("switch output %1 adds nothing").arg(output)))
                << block(frame) << QByteArray("WSO");
        }

        // The six states fill subfields A to F of field F, with on, off, toggle and inactive as 1
        // to 4. Unlike the loop data there is no extra leading state.
        MasterFrame switches = factory.writePresetSettings(1, 9);
        d.insertIntoWritePresetSettings_SwitchOutData(
            switches,
            {SWITCH_ON, SWITCH_OFF, SWITCH_TOGGLE, SWITCH_INACTIVE, SWITCH_ON, SWITCH_OFF});
        // The literals break after a separator because a hex escape takes in all the hex digits
        // that follow it. Written in one piece, the A1 behind 0x1D would become part of the
        // escape. The same holds for the expected texts below.
        QTest::newRow("switches") << block(switches)
                                  << QByteArray("WBP\x1D"
                                                "A1\x1D"
                                                "B9\x1D"
                                                "FA1\x1E"
                                                "B2\x1E"
                                                "C3\x1E"
                                                "D4\x1E"
                                                "E1\x1E"
                                                "F2");

        // An empty list still creates field G, with nothing behind the letter. The result differs
        // from a frame for which the encoder was not called at all.
        MasterFrame noControlChanges = factory.writePresetSettings(0, 0);
        d.insertIntoWritePresetSettings_ControlChangeData(noControlChanges, {});
        QTest::newRow("no control changes still sends G") << block(noControlChanges)
                                                          << QByteArray("WBP\x1D"
                                                                        "A0\x1D"
                                                                        "B0\x1D"
                                                                        "G");

        // The pedal is subfield n of G. Its five values follow in constructor order as parts A to
        // E: 3, 7, then 3 for slow-fast, 10 and 120.
        MasterFrame pedal = factory.writePresetSettings(0, 0);
        d.insertIntoWritePresetSettings_PresetExpressionPedal(
            pedal, PresetExpressionPedal(3, 7, CHARACTERISTIC_SLOW_FAST, 10, 120));
        QTest::newRow("preset expression pedal") << block(pedal)
                                                 << QByteArray("WBP\x1D"
                                                               "A0\x1D"
                                                               "B0\x1D"
                                                               "GnA3\x1F"
                                                               "B7\x1F"
                                                               "C3\x1F"
                                                               "D10\x1F"
                                                               "E120");

        // One call fills G in a fixed order: control changes, program changes from a on, then the
        // pedal as n. Program changes end at the letter j, so the eleventh value, 99, is cut
        // without an error and j14 stands right before the pedal.
        MasterFrame midi = factory.writePresetSettings(0, 0);
        d.insertIntoWritePresetSettings_MidiData(
            midi, {{1, 2, 3}}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 99},
            std::make_shared<PresetExpressionPedal>(1, 2, CHARACTERISTIC_LINEAR, 0, 127));
        QTest::newRow("whole MIDI block drops the eleventh program change") << block(midi)
                                                                            << QByteArray("WBP\x1D"
                                                                                          "A0\x1D"
                                                                                          "B0\x1D"
                                                                                          "GAA1\x1F"
                                                                                          "B2\x1F"
                                                                                          "C3\x1E"
                                                                                          "a5\x1E"
                                                                                          "b6\x1E"
                                                                                          "c7\x1E"
                                                                                          "d8\x1E"
                                                                                          "e9\x1E"
                                                                                          "f10\x1E"
                                                                                          "g11\x1E"
                                                                                          "h12\x1E"
                                                                                          "i13\x1E"
                                                                                          "j14\x1E"
                                                                                          "nA1\x1F"
                                                                                          "B2\x1F"
                                                                                          "C2\x1F"
                                                                                          "D0\x1F"
                                                                                          "E127");

        // A null pedal pointer leaves out subfield n, and the empty control change list adds
        // nothing, so G begins directly with a1.
        MasterFrame midiWithoutPedal = factory.writePresetSettings(0, 0);
        d.insertIntoWritePresetSettings_MidiData(midiWithoutPedal, {}, {1, 128}, nullptr);
        QTest::newRow("whole MIDI block without pedal") << block(midiWithoutPedal)
                                                        << QByteArray("WBP\x1D"
                                                                      "A0\x1D"
                                                                      "B0\x1D"
                                                                      "Ga1\x1E"
                                                                      "b128");

        // Name and number of a controller share one field, and the fields are lettered from F in
        // list order.
        MasterFrame controllers = factory.writeMidiDeviceSettings(2);
        d.insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(controllers, twentyNames(),
                                                                      twentyNumbers());
        QByteArray expectedControllers = "WMD\x1D"
                                         "A2";
        // Builds the expected list by the same rule. For i = 0 it gives FACC1 and B100, for i = 19
        // YACC20 and B119, where the A after the slot letter is the descriptor of the name.
        for (int i = 0; i < 20; ++i)
            expectedControllers += '\x1D' + QByteArray(1, char('F' + i)) + "ACC" +
                                   QByteArray::number(i + 1) +
                                   "\x1E"
                                   "B" +
                                   QByteArray::number(100 + i);
        QTest::newRow("controller list F to Y") << block(controllers) << expectedControllers;

        // A byte becomes two capital hex digits, so 0x00 and 0x0F keep their leading zeros and the
        // data reads 00AB0F. Field A carries the chunk number.
        MasterFrame firmware = factory.writeFirmware();
        d.insertIntoWriteFirmware_FirmwareData(firmware, 3, {0x00, 0xAB, 0x0F});
        QTest::newRow("firmware chunk in hex") << block(firmware)
                                               << QByteArray("WFD\x1D"
                                                             "A3\x1D"
                                                             "B00AB0F");

        // Data and flags can be stacked in one frame. Without bytes B is still written with an
        // empty value, and the flags are the bare letters C and D, marked by their presence rather
        // than by 1 or 0.
        MasterFrame lastChunk = factory.writeFirmware();
        d.insertIntoWriteFirmware_FirmwareData(lastChunk, 0, {});
        d.insertIntoWriteFirmware_AllDataSentFlag(lastChunk);
        d.insertIntoWriteFirmware_RestartDevice(lastChunk);
        QTest::newRow("empty chunk and both flags") << block(lastChunk)
                                                    << QByteArray("WFD\x1D"
                                                                  "A0\x1D"
                                                                  "B\x1D"
                                                                  "C\x1D"
                                                                  "D");
    }

    // Runs once per row of the table, and a failing row does not keep the others from running.
    void writeCommandDataBlocks()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        QCOMPARE(actual, expected);
    }

    // The descriptor of every plain value is the contract with the unit.
    void plainFields_data()
    {
        // The column holds the encoder itself, not its output, because plainFields supplies the
        // frame to run it on.
        QTest::addColumn<Encoder>("encode");
        QTest::addColumn<QByteArray>("field");
        // The lambdas run after this function has returned, so they capture a pointer to the
        // member. A local Decorator would be gone by then.
        Decorator *d = &decorator;
        // Both column types must match exactly. The Encoder parameter turns a lambda into the
        // registered function type, and the explicit QByteArray is needed because Qt Test stores a
        // bare char pointer as a QString.
        auto row = [](const char *name, const char *field, Encoder encode) {
            QTest::newRow(name) << encode << QByteArray(field);
        };
        // Enumerations go out as their number: 3 for changing to a preset, 2 for turning a loop on
        // in the row for pad 2.
        row("wah pad 1 action", "C3", [d](MasterFrame &f) {
            d->insertIntoWriteBankSettings_WahPad1Action(f, WAH_PAD_CHANGE_TO_PRESET);
        });
        row("wah pad 1 preset", "D9",
            [d](MasterFrame &f) { d->insertIntoWriteBankSettings_WahPad1PresetNumber(f, 9); });
        row("wah pad 2 action", "E2", [d](MasterFrame &f) {
            d->insertIntoWriteBankSettings_WahPad2Action(f, WAH_PAD_TURN_LOOP_ON);
        });
        // Zero is sent as F0 like other preset numbers, not taken as a missing value.
        row("wah pad 2 preset", "F0",
            [d](MasterFrame &f) { d->insertIntoWriteBankSettings_WahPad2PresetNumber(f, 0); });
        row("preset name", "CLead",
            [d](MasterFrame &f) { d->insertIntoWritePresetSettings_PresetName(f, "Lead"); });
        // An empty name still writes the letter C, so the field is present with an empty value.
        row("empty preset name", "C",
            [d](MasterFrame &f) { d->insertIntoWritePresetSettings_PresetName(f, ""); });
        row("footswitch type", "D1", [d](MasterFrame &f) {
            d->insertIntoWritePresetSettings_FootswitchType(f, FOOTSWITCH_SWITCH_MODIFIER);
        });
        row("MIDI device name", "BAmp 2",
            [d](MasterFrame &f) { d->insertIntoWriteMidiDeviceSettings_Text(f, "Amp 2"); });
        // An inactive channel is sent as the plain number 255; the field is not left out.
        row("MIDI channel inactive", "C255",
            [d](MasterFrame &f) { d->insertIntoWriteMidiDeviceSettings_ChannelNumber(f, 255); });
        // A true flag is sent as 1. False is sent as 0, as in the one-time MIDI send row below,
        // and is not dropped.
        row("send first CC", "D1",
            [d](MasterFrame &f) { d->insertIntoWriteMidiDeviceSettings_SendFirstCC(f, true); });
        row("tap tempo", "E3", [d](MasterFrame &f) {
            d->insertIntoWriteMidiDeviceSettings_MidiDeviceTapTempo(f, TAP_TEMPO_NOTE);
        });
        // The tap tempo details use the small letters a to d, which can stand beside the capital B
        // to E of the same command without clashing.
        row("tap controller", "a20",
            [d](MasterFrame &f) { d->insertIntoWriteMidiDeviceSettings_ControllerNumber(f, 20); });
        row("tap controller value toggle", "b254",
            [d](MasterFrame &f) { d->insertIntoWriteMidiDeviceSettings_ControllerValue(f, 254); });
        row("tap note number", "c127", [d](MasterFrame &f) {
            d->insertIntoWriteMidiDeviceSettings_TapTempoNoteNumber(f, 127);
        });
        row("tap note type", "d3", [d](MasterFrame &f) {
            d->insertIntoWriteMidiDeviceSettings_TapTempoNoteType(f, TAP_NOTE_TOGGLE);
        });
        row("MIDI-in channel", "A16",
            [d](MasterFrame &f) { d->insertIntoWriteMidiInSettings_Channel(f, 16); });
        row("MIDI-in PC function", "B3", [d](MasterFrame &f) {
            d->insertIntoWriteMidiInSettings_MidiInPCFunction(f, MIDI_IN_PC_BANK_AND_PRESET);
        });
        row("MIDI-in CC function", "C2", [d](MasterFrame &f) {
            d->insertIntoWriteMidiInSettings_MidiInCCFunction(f,
                                                              MIDI_IN_CC_NUMBER_BANK_VALUE_PRESET);
        });
        row("pedal characteristic", "C1", [d](MasterFrame &f) {
            d->insertIntoWriteExpressionPedalSettings_ExpressionPedalCharacteristic(
                f, CHARACTERISTIC_FAST_SLOW);
        });
        // The value of the enumerator, 5, is sent, not the 64 milliseconds in its name.
        row("pedal period 64 ms", "D5", [d](MasterFrame &f) {
            d->insertIntoWriteExpressionPedalSettings_ExpressionPedalPeriod(f, PERIOD_64_MS);
        });
        // The toe positions are tried at 0 and 127, the two ends of the MIDI value range.
        row("pedal toe up", "E0", [d](MasterFrame &f) {
            d->insertIntoWriteExpressionPedalSettings_ExpressionPedalToeUp(f, 0);
        });
        row("pedal toe down", "F127", [d](MasterFrame &f) {
            d->insertIntoWriteExpressionPedalSettings_ExpressionPedalToeDown(f, 127);
        });
        row("pedal MIDI device", "J10", [d](MasterFrame &f) {
            d->insertIntoWriteExpressionPedalSettings_MidiDeviceNumber(f, 10);
        });
        row("pedal controller", "K255", [d](MasterFrame &f) {
            d->insertIntoWriteExpressionPedalSettings_ControllerNumber(f, 255);
        });
        // Outputs 1 and 6 are the ends of the accepted range and give A and F. Together with the
        // rows for outputs 0 and 7 in the data block table they pin down both edges.
        row("switch output 1", "A1", [d](MasterFrame &f) {
            d->insertIntoWriteSwitchOutSettings_SwitchOutSetting(f, 1, SWITCH_OUT_LATCHING);
        });
        row("switch output 6", "F3", [d](MasterFrame &f) {
            d->insertIntoWriteSwitchOutSettings_SwitchOutSetting(f, 6, SWITCH_OUT_MOMENTARY);
        });
        row("change mode", "A2", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_BankPresetChangeMode(f, CHANGE_MODE_INDIRECT);
        });
        row("recall user banks only", "B1", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_RecallUsersBankOnlyFlag(f, true);
        });
        row("one-time MIDI send", "C0", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_OneTimeModeMidiSendFlag(f, false);
        });
        // Inactive is 7, the number after the 6 that stands for loop 6 in the next row.
        row("wah pad 1 inactive", "D7", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_WahPad1Setting(f, WAH_PAD_INACTIVE);
        });
        row("wah pad 2 loop 6", "E6", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_WahPad2Setting(f, WAH_PAD_LOOP_6);
        });
        row("click protection", "F3", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_ClickProtection(f, CLICK_PROTECTION_HIGH);
        });
        row("loops split", "G1",
            [d](MasterFrame &f) { d->insertIntoWriteOtherSettings_LoopsSplitFlag(f, true); });
        // The letters go on at J after G; no row in this table expects H or I.
        row("keyboard type", "J2", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_KeyboardType(f, KEYBOARD_AZERTY);
        });
        row("preset change name", "K2", [d](MasterFrame &f) {
            d->insertIntoWriteOtherSettings_PresetChangeNameSetting(f,
                                                                    PRESET_CHANGE_NAME_PRESET_ONLY);
        });
        row("on-the-fly mode", "L1",
            [d](MasterFrame &f) { d->insertIntoWriteOtherSettings_OnTheFlyModeFlag(f, true); });
    }

    void plainFields()
    {
        QFETCH(Encoder, encode);
        QFETCH(QByteArray, field);
        // One command serves all rows because an encoder writes its letter whatever frame it gets.
        // C, for example, is a wah pad action, a preset name or a MIDI channel depending on the
        // encoder, so callers have to pair each encoder with the right command themselves.
        MasterFrame frame = FrameFactory().writeOtherSettings();
        encode(frame);
        QCOMPARE(block(frame), "WOS\x1D" + field);
    }

    // A second call adds a second B field behind the first, so it cannot be used to correct a name
    // already written.
    void encodersAppendWithoutReplacing()
    {
        MasterFrame frame = FrameFactory().writeBankSettings(1);
        decorator.insertIntoWriteBankSettings_BankName(frame, "One");
        decorator.insertIntoWriteBankSettings_BankName(frame, "Two");
        QCOMPARE(block(frame), QByteArray("WBB\x1D"
                                          "A1\x1D"
                                          "BOne\x1D"
                                          "BTwo"));
    }

    void atMostTwentyControlChangesAreSent()
    {
        std::vector<ControlChangeData> controlChanges;
        // Entry i holds i % 10 + 1, i and i * 5, which keeps the first value between 1 and 10.
        // Entry 20 becomes 1, 20, 100, and entry 21, the one to be cut, 2, 21, 105.
        for (int i = 1; i <= 21; ++i)
            controlChanges.emplace_back(i % 10 + 1, i, i * 5);
        MasterFrame frame = FrameFactory().writePresetSettings(0, 0);
        decorator.insertIntoWritePresetSettings_ControlChangeData(frame, controlChanges);

        // The optional is empty if the frame has no field G, so it is checked before it is used.
        boost::optional<Field &> midi = frame['G'];
        QVERIFY(midi);
        QCOMPARE(int(midi->subfields.size()), 20);
        // T is the twentieth letter from A. Finding entry 20 there shows that the end of the list
        // is cut, not its start.
        const Field &last = midi->subfields.back();
        QCOMPARE(last.descriptor, 'T');
        QCOMPARE(QByteArray::fromStdString(last.toString()), QByteArray("TA1\x1F"
                                                                        "B20\x1F"
                                                                        "C100"));
    }

    void twentyControllersFillTheFrameAndTheNextIsRefused()
    {
        MasterFrame frame = FrameFactory().writeMidiDeviceSettings(4);
        // Number i lands in slot F + i, which lets the loop below work out the expected number
        // from the letter alone.
        for (int i = 0; i < 20; ++i)
            decorator.insertIntoWriteMidiDeviceSettings_ControllerData(frame, "C", i);
        // Subfield 0 holds the name and subfield 1 the number, which has to be 0 in F and 19 in Y.
        for (char slot = 'F'; slot <= 'Y'; ++slot) {
            boost::optional<Field &> field = frame[slot];
            QVERIFY(field);
            QCOMPARE(field->subfields.at(1).intValue(), slot - 'F');
        }
        const QByteArray full = block(frame);

        // The encoder throws a pointer, so it is caught as one, and the unique_ptr frees it even
        // when QCOMPARE returns early. QFAIL returns from the function as well, so an accepted
        // controller does not reach the check at the end.
        try {
            decorator.insertIntoWriteMidiDeviceSettings_ControllerData(frame, "C", 20);
            QFAIL("a twenty-first controller was accepted");
        } catch (std::runtime_error *e) {
            std::unique_ptr<std::runtime_error> owned(e);
            QCOMPARE(owned->what(), "There is maximum controller data definitions in frame");
        }
        // The refused controller must not leave part of a field behind.
        QCOMPARE(block(frame), full);
    }

    // A slot taken by another field leaves a gap that the next controller fills.
    void controllerDataTakesTheFirstFreeSlot()
    {
        MasterFrame frame = FrameFactory().writeMidiDeviceSettings(1);
        // The search goes by the letters present in the frame, whichever call put them there. With
        // x in F the controller moves on to G.
        frame.addField('F', "x");
        decorator.insertIntoWriteMidiDeviceSettings_ControllerData(frame, "Gain", 7);
        QCOMPARE(block(frame), QByteArray("WMD\x1D"
                                          "A1\x1D"
                                          "Fx\x1D"
                                          "GAGain\x1E"
                                          "B7"));
    }

    // The counts are checked before anything is written, so one frame can serve both calls and
    // still end as WMD and A1.
    void shortControllerListIsRefused()
    {
        MasterFrame frame = FrameFactory().writeMidiDeviceSettings(1);
        std::vector<std::string> names = twentyNames();
        names.pop_back();
        // These errors are thrown by value, unlike the pointers caught elsewhere in this class.
        // The macro catches by reference and would not match a pointer.
        QVERIFY_EXCEPTION_THROWN(
            decorator.insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(frame, names,
                                                                                  twentyNumbers()),
            std::invalid_argument);
        // The reverse case: enough names, but one number short.
        QVERIFY_EXCEPTION_THROWN(
            decorator.insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(
                frame, twentyNames(), std::vector<int>(19, 0)),
            std::invalid_argument);
        QCOMPARE(block(frame), QByteArray("WMD\x1D"
                                          "A1"));
    }

    void namesTheUnitRefusesAreNotEncoded_data()
    {
        QTest::addColumn<NameEncoder>("encode");
        QTest::addColumn<QByteArray>("name");
        Decorator *d = &decorator;
        // The encoders take different arguments, so wrappers bring them to one signature of frame
        // and name and a single test function can run them all.
        const NameEncoder bank = [d](MasterFrame &f, const std::string &n) {
            d->insertIntoWriteBankSettings_BankName(f, n);
        };
        const NameEncoder preset = [d](MasterFrame &f, const std::string &n) {
            d->insertIntoWritePresetSettings_PresetName(f, n);
        };
        const NameEncoder device = [d](MasterFrame &f, const std::string &n) {
            d->insertIntoWriteMidiDeviceSettings_Text(f, n);
        };
        // The name under test goes last, behind nineteen acceptable ones. An encoder that wrote
        // fields as it went would already have filled F to X when it reached this name, and the
        // frame comparison would fail.
        const NameEncoder controllerList = [d](MasterFrame &f, const std::string &n) {
            std::vector<std::string> names = twentyNames();
            names[19] = n;
            d->insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(f, names,
                                                                           twentyNumbers());
        };
        const NameEncoder controller = [d](MasterFrame &f, const std::string &n) {
            d->insertIntoWriteMidiDeviceSettings_ControllerData(f, n, 1);
        };

        // The bytes that frame a command, every other control character, and DEL.
        for (char c : {'\x00', '\x01', '\x02', '\x03', '\x0A', '\x1B', '\x1C', '\x1D', '\x1E',
                       '\x1F', '\x7F'}) {
            // Adding c as a char keeps a zero byte inside the name, since QByteArray and
            // toStdString both go by length. The values end at 0x7F, so the cast to int stays
            // non-negative and the row names read 0x00 to 0x7f.
            QTest::newRow(qPrintable(QString("bank name with 0x%1").arg(int(c), 2, 16, QChar('0'))))
                << bank << QByteArray("Ro") + c + "ck";
        }
        // The last byte has to be examined too, not just those in the middle.
        QTest::newRow("bank name ending in ETX") << bank << QByteArray("Rock\x03");
        // C3 opens a two-byte sequence whose second byte is missing.
        QTest::newRow("bank name cut inside a UTF-8 sequence") << bank << QByteArray("Caf\xC3");
        // These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("preset name with an encoded surrogate")
            << preset << QByteArray("\xED\xA0\x80");
        // C0 AF spreads the slash over two bytes, while UTF-8 demands the shortest form.
        QTest::newRow("preset name with an overlong slash") << preset << QByteArray("\xC0\xAF");
        // Sent as it is, this name would end at the separator, and D3 would read as a field of its
        // own, in this command the footswitch type.
        QTest::newRow("preset name with GS") << preset
                                             << QByteArray("A\x1D"
                                                           "D3");
        QTest::newRow("MIDI device name with RS") << device
                                                  << QByteArray("\x1E"
                                                                "Amp");
        QTest::newRow("last name of controller list with US")
            << controllerList << QByteArray("Vol\x1F");
        QTest::newRow("single controller with GS") << controller
                                                   << QByteArray("\x1D"
                                                                 "F");
    }

    void namesTheUnitRefusesAreNotEncoded()
    {
        QFETCH(NameEncoder, encode);
        QFETCH(QByteArray, name);
        // The frame already has field A3, so the comparison at the end would also notice an
        // encoder that disturbed existing content.
        MasterFrame frame = FrameFactory().writeMidiDeviceSettings(3);
        const QByteArray before = block(frame);
        try {
            encode(frame, name.toStdString());
            QFAIL("the name was encoded");
        } catch (std::runtime_error *e) {
            // Takes over the thrown object, which whoever catches it has to delete.
            std::unique_ptr<std::runtime_error> owned(e);
            QCOMPARE(owned->what(), "Name contains characters that cannot be sent to the device");
        }
        QCOMPARE(block(frame), before);
    }

    // Everything from the space up to the tilde, and UTF-8, goes out unchanged.
    void otherNameBytesAreSentUnchanged()
    {
        // Space and tilde are the ends of printable ASCII. The rest covers two-byte and four-byte
        // sequences, with C2 80 as the lowest two-byte code point. The literal breaks before the e
        // because e is a hex digit and would extend the escape in front of it.
        const std::string name = " ~ Gr\xC3\xBC\xC3\x9F"
                                 "e \xF0\x9F\x8E\xB8 \xC2\x80";
        MasterFrame frame = FrameFactory().writeBankSettings(0);
        decorator.insertIntoWriteBankSettings_BankName(frame, name);
        QCOMPARE(block(frame), QByteArray("WBB\x1D"
                                          "A0\x1D"
                                          "B") +
                                   QByteArray::fromStdString(name));
    }

private:
    // Has to live as long as the test object, since the encoders stored in the tables point to it.
    Decorator decorator;
};

// Runs the tests without creating an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestDecorator)
#include "TestDecorator.moc"
