/*
 * Checks DataFromDevice on its own, with no connection to a unit. The tests fill its public
 * pointer arrays by hand and read them back through the accessors, which hand out optionals: empty
 * for a missing record or a number outside the range, otherwise a copy. The static colours and
 * fonts are compared with fixed expected values. Numbering differs by kind: banks and presets
 * count from 0, MIDI devices from 1.
 */
#include "control/DataFromDevice.h"

#include <QtTest>

// The model's accessors and the shared look, without any unit.
class TestDataFromDevice : public QObject
{
    Q_OBJECT

private slots:
    void emptyOrOutsideGivesNothing_data();
    void emptyOrOutsideGivesNothing();
    void copiesAreDetachedFromTheModel();
    void footswitchColors();
    void fonts_data();
    void fonts();
};

void TestDataFromDevice::emptyOrOutsideGivesNothing_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("midiDevice");
    QTest::addColumn<bool>("inside");

    // MIDI device numbers run from 1 to 10 while their array slots run from 0 to 9, so 0 is
    // already outside and 10 is the last valid number.
    QTest::newRow("first of each") << 0 << 0 << 1 << true;
    QTest::newRow("last of each") << 99 << 9 << 10 << true;
    QTest::newRow("below") << -1 << -1 << 0 << false;
    QTest::newRow("above") << 100 << 10 << 11 << false;
}

// Every slot filled: numbers inside the model find their record, numbers
// outside find nothing (and read nothing outside the arrays).
void TestDataFromDevice::emptyOrOutsideGivesNothing()
{
    QFETCH(int, bank);
    QFETCH(int, preset);
    QFETCH(int, midiDevice);
    QFETCH(bool, inside);

    DataFromDevice empty;
    QVERIFY(!empty.bankCopy(bank));
    QVERIFY(!empty.presetCopy(bank, preset));
    QVERIFY(!empty.midiDeviceCopy(midiDevice));
    QVERIFY(!empty.deviceInfoCopy());
    QVERIFY(!empty.settingsCopy());
    QVERIFY(!empty.switchOutCopy());
    QVERIFY(!empty.midiInCopy());
    QVERIFY(!empty.expressionPedalCopy());

    DataFromDevice full;
    for (int b = 0; b < 100; ++b) {
        full.banks[b] = new BankData;
        for (int p = 0; p < 10; ++p)
            full.presets[b][p] = new PresetData;
    }
    // The loop variable is a reference to the pointer, since a plain copy would leave the array
    // slots null.
    for (MidiDevice *&device : full.midiDevices)
        device = new MidiDevice;
    QCOMPARE(bool(full.bankCopy(bank)), inside);
    QCOMPARE(bool(full.presetCopy(bank, preset)), inside);
    // Pairing each index with a valid 0 shows that a single index out of range is enough for an
    // empty result.
    QCOMPARE(bool(full.presetCopy(0, preset)), inside);
    QCOMPARE(bool(full.presetCopy(bank, 0)), inside);
    QCOMPARE(bool(full.midiDeviceCopy(midiDevice)), inside);
}

void TestDataFromDevice::copiesAreDetachedFromTheModel()
{
    DataFromDevice model;
    model.presets[3][4] = new PresetData;
    model.presets[3][4]->name = "SOLO";
    model.midiDevices[9] = new MidiDevice;
    model.midiDevices[9]->name = "TUNER";
    model.settings = new Settings;
    model.settings->loopsSplit = true;

    std::optional<PresetData> preset = model.presetCopy(3, 4);
    QVERIFY(preset);
    QCOMPARE(preset->name, std::string("SOLO"));
    preset->name = "CHANGED";
    QCOMPARE(model.presets[3][4]->name, std::string("SOLO"));
    QCOMPARE(model.midiDeviceCopy(10)->name, std::string("TUNER"));
    // Device number 9 maps to slot 8, which was left null; a lookup that forgot the offset by one
    // would find TUNER here.
    QVERIFY(!model.midiDeviceCopy(9));
    QCOMPARE(model.settingsCopy()->loopsSplit, true);
}

void TestDataFromDevice::footswitchColors()
{
    const QMap<FootswitchType, QColor> &colors = DataFromDevice::footswitchColors;
    QCOMPARE(colors.size(), 4);
    QCOMPARE(colors.value(FOOTSWITCH_PRESET), QColor(0x8b, 0x00, 0x00));
    QCOMPARE(colors.value(FOOTSWITCH_SWITCH_MODIFIER), QColor(0x5c, 0x77, 0x28));
    QCOMPARE(colors.value(FOOTSWITCH_LOOP_MODIFIER), QColor(0x00, 0x05, 0xf3));
    QCOMPARE(colors.value(FOOTSWITCH_MIDI_MODIFIER), QColor(0xfa, 0x83, 0x0f));
    QVERIFY(!colors.contains(FootswitchType(4)));
}

void TestDataFromDevice::fonts_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");

    // The rows copy the fonts as they are streamed in, so the static fonts must be set up before
    // the first row is built.
    DataFromDevice::initFonts();
    QTest::newRow("tabs") << DataFromDevice::fontTabs << 13 << int(QFont::Normal);
    QTest::newRow("table header") << DataFromDevice::fontTableHeader << 12 << int(QFont::Bold);
    QTest::newRow("table content") << DataFromDevice::fontTableContent << 12 << int(QFont::Normal);
    QTest::newRow("device status") << DataFromDevice::fontDeviceStatus << 15 << int(QFont::Normal);
    QTest::newRow("settings label")
        << DataFromDevice::fontSettingsLabel << 14 << int(QFont::Normal);
    QTest::newRow("firmware version")
        << DataFromDevice::fontFirmwareVersion << 11 << int(QFont::Normal);
}

void TestDataFromDevice::fonts()
{
    QFETCH(QFont, font);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QCOMPARE(font.family(), QStringLiteral("Open Sans"));
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.weight(), weight);
    QVERIFY(!font.italic());
}

// QFont needs a GUI application object, which this macro creates and the guiless variant would
// not.
QTEST_MAIN(TestDataFromDevice)
#include "TestDataFromDevice.moc"
