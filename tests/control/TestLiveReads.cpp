/*
 * Checks how LiveReads takes a set of records, hands out their keys in turn and ties the unit's
 * changes to them. keep() sets the round that next() walks. noteUnitChange() stores changes under
 * a record's key, and they stay until overriddenBy() takes them or keep() drops the record. Each
 * test builds its own LiveReads, so no state passes between them.
 */
#include "control/LiveReads.h"

#include <QtTest>

using Difference = BackupFile::Difference;
// QTest carries column values in QVariant, so the element type must be declared before
// QList<Difference> can be a column.
Q_DECLARE_METATYPE(Difference)

// The round of the records kept fresh, and which of the unit's own changes a user's change
// replaced.
class TestLiveReads : public QObject
{
    Q_OBJECT

private slots:
    void roundGoesThroughTheSetInOrder();
    void overriddenChangesAreThoseOfTheSameMember_data();
    void overriddenChangesAreThoseOfTheSameMember();
    void unitChangesLeaveWithTheirRecord();
};

// A bank page: the bank, then its ten presets, then the bank again; the same set kept again
// does not start the round over.
void TestLiveReads::roundGoesThroughTheSetInOrder()
{
    LiveReads live;
    QVERIFY(live.keep(RecordSet::bankWithPresets(7)));
    QCOMPARE(live.size(), 11);
    QList<int> order;
    // Twelve reads over eleven records, so the last one shows the wrap back to the bank.
    for (int i = 0; i < 12; ++i)
        order << live.next();
    QList<int> expected{LiveReads::bankKey(7)};
    for (int preset = 0; preset < 10; ++preset)
        expected << LiveReads::presetKey(7, preset);
    expected << LiveReads::bankKey(7);
    QCOMPARE(order, expected);
    QVERIFY(!live.keep(RecordSet::bankWithPresets(7)));
    // The twelfth read gave the bank, so preset 0 is due; a restarted round would give the bank
    // again.
    QCOMPARE(live.next(), LiveReads::presetKey(7, 0));

    RecordSet settings;
    settings.addSettings();
    QVERIFY(live.keep(settings));
    QCOMPARE(live.next(), LiveReads::globalKey(LiveReads::Settings));
    // A round of one record wraps onto itself, giving the same key at every call.
    QCOMPARE(live.next(), LiveReads::globalKey(LiveReads::Settings));
    const LiveReads::Record preset = LiveReads::recordOf(LiveReads::presetKey(7, 9));
    QCOMPARE(int(preset.kind), int(LiveReads::Preset));
    QCOMPARE(preset.bank, 7);
    QCOMPARE(preset.preset, 9);
    // A MIDI device's number comes back in the bank field.
    QCOMPARE(LiveReads::recordOf(LiveReads::midiDeviceKey(10)).bank, 10);
    QCOMPARE(int(LiveReads::recordOf(LiveReads::globalKey(LiveReads::ExpressionPedal)).kind),
             int(LiveReads::ExpressionPedal));
}

void TestLiveReads::overriddenChangesAreThoseOfTheSameMember_data()
{
    QTest::addColumn<QList<Difference>>("unitChanges");
    QTest::addColumn<QList<Difference>>("userChanges");
    QTest::addColumn<QStringList>("told");

    // The fields are path, value before, value after; the expected texts below rely on that order.
    const Difference name{"banks[3].presets[2].name", "\"VERSE\"", "\"SOLO\""};
    const Difference loop{"banks[3].presets[2].loops[1]", "OFF", "ON"};
    QTest::newRow("the name on both sides")
        << QList<Difference>{name, loop}
        << QList<Difference>{{"banks[3].presets[2].name", "\"SOLO\"", "\"LEAD\""}}
        << QStringList{"bank 3 preset 2: name \"VERSE\" \u2192 \"SOLO\""};
    // Same preset but a different path: the user's loop change leaves the unit's new name
    // standing, so nothing is told.
    QTest::newRow("another member")
        << QList<Difference>{name} << QList<Difference>{{loop.path, "ON", "OFF"}} << QStringList();
    // Renamed twice on the panel: from what the page showed to the unit's newest.
    QTest::newRow("changed and changed back on the unit")
        << QList<Difference>{name, {name.path, "\"SOLO\"", "\"VERSE\""}}
        << QList<Difference>{{name.path, "\"VERSE\"", "\"LEAD\""}} << QStringList();
    // Successive changes join into one, first value to last: VERSE to SOLO and SOLO to OUTRO are
    // told as VERSE to OUTRO.
    QTest::newRow("the same member changed twice on the unit")
        << QList<Difference>{name, {name.path, "\"SOLO\"", "\"OUTRO\""}}
        << QList<Difference>{{name.path, "\"OUTRO\"", "\"LEAD\""}}
        << QStringList{"bank 3 preset 2: name \"VERSE\" \u2192 \"OUTRO\""};
}

// The record's changes are forgotten after the user's change, told or not.
void TestLiveReads::overriddenChangesAreThoseOfTheSameMember()
{
    QFETCH(QList<Difference>, unitChanges);
    QFETCH(QList<Difference>, userChanges);
    QFETCH(QStringList, told);
    LiveReads live;
    live.keep(RecordSet::bankWithPresets(3));
    const int key = LiveReads::presetKey(3, 2);
    // One call per change, so that joining is tested across separate notes.
    for (const Difference &change : unitChanges)
        live.noteUnitChange(key, {change});
    QCOMPARE(live.overriddenBy(key, userChanges), told);
    QVERIFY(!live.hasUnitChange(key));
    QCOMPARE(live.overriddenBy(key, userChanges), QStringList());
}

void TestLiveReads::unitChangesLeaveWithTheirRecord()
{
    LiveReads live;
    live.keep(RecordSet::bankWithPresets(3));
    live.noteUnitChange(LiveReads::bankKey(3), {{"banks[3].name", "\"A\"", "\"B\""}});
    live.keep(RecordSet::bankWithPresets(4));
    live.keep(RecordSet::bankWithPresets(3));
    // Bank 3 is in the round again, but its note went when bank 4 replaced it.
    QVERIFY(!live.hasUnitChange(LiveReads::bankKey(3)));
}

QTEST_MAIN(TestLiveReads)
#include "TestLiveReads.moc"
