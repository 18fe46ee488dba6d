// The unit's state as JSON: what --state files hold.

#include "UnitState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each private slot as a test, and badFiles() once for each row that badFiles_data()
// adds. The tests share no members: each starts from UnitState::initial(), and those that need a
// file put it in a temporary folder of their own, removed when the test returns.
class TestUnitState : public QObject
{
    Q_OBJECT

private slots:
    void factoryStateIsVaried();
    void savedStateLoadsBack();
    void partialFileKeepsFactoryValues();
    void badFiles_data();
    void badFiles();
    void everyMemberCountsForEquality();
};

void TestUnitState::factoryStateIsVaried()
{
    // Tests of the editor rely on these: every footswitch type, defined and
    // undefined controllers, channels including 255.
    UnitState s = UnitState::initial();
    QSet<int> types;
    for (const UnitState::Preset &p : s.banks[0].presets) {
        types.insert(p.footswitchType);
    }
    // Comparing whole sets fails on a type that is missing as well as on one outside 0 to 3.
    QCOMPARE(types, (QSet<int>{0, 1, 2, 3}));
    QCOMPARE(s.midiDevices[9].channel, 255);
    QCOMPARE(s.midiDevices[6].controllers[0].number, 255);
    QCOMPARE(int(s.midiDevices[4].controllers[19].number), 70);
    QCOMPARE(int(s.banks[0].presets[7].controlChanges.size()), 20);
    QVERIFY(s.banks[0].name != s.banks[1].name);
    // Two calls must give the same text, since later tests compare against a fresh initial().
    QCOMPARE(UnitState::initial().toJsonText(), s.toJsonText());
}

void TestUnitState::savedStateLoadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    UnitState s = UnitState::initial();
    // Quote, backslash and tab all need escaping in JSON, so a writer that copied the name as it
    // stands would break the file here.
    s.banks[3].name = "quote \" backslash \\ tab \t";
    s.banks[3].presets[9].controlChanges = {{10, 20, 254}};
    // 4294967295 does not fit a signed 32-bit int, so a narrowing on the way out or in shows up.
    s.firmware.installedCrc32 = 0xFFFFFFFFu;
    s.firmware.installedSize = 983040;
    s.settings.onTheFlyMode = true;
    QString error;
    QVERIFY2(s.save(path, error), qPrintable(error));
    QVERIFY(!QFile::exists(path + ".tmp"));

    UnitState loaded;
    bool found = false;
    QVERIFY2(UnitState::load(path, loaded, found, error), qPrintable(error));
    QVERIFY(found);
    QCOMPARE(loaded.toJsonText(), s.toJsonText());
    // The hand-written text is plain JSON.
    QFile file(path);
    // A round trip alone would also pass if save() and load() shared a mistake, so the file is
    // read here without UnitState.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject parsed = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(parsed["banks"].toArray()[3].toObject()["name"].toString(),
             QString("quote \" backslash \\ tab \t"));
    // A double holds every 32-bit value exactly; toInt() would return its default, 0, for a number
    // beyond the range of int.
    QCOMPARE(parsed["firmware"].toObject()["installedCrc32"].toDouble(), 4294967295.0);
}

void TestUnitState::partialFileKeepsFactoryValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"settings": {"wahPad1": 5}, "switchOut": [3, 3, 3, 3, 3, 3]})");
    file.close();

    UnitState loaded;
    bool found = false;
    QString error;
    QVERIFY2(UnitState::load(path, loaded, found, error), qPrintable(error));
    // Only the two members named in the file may differ from the factory state; load() has to see
    // to the rest.
    UnitState expected = UnitState::initial();
    expected.settings.wahPad1 = 5;
    expected.switchOut.fill(3);
    QCOMPARE(loaded.toJsonText(), expected.toJsonText());
}

void TestUnitState::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty file is a new unit") << QByteArray("\n") << true << QString();
    QTest::newRow("not JSON") << QByteArray("{banks") << false << "not a JSON object";
    QTest::newRow("wrong type") << QByteArray(R"({"midiIn": {"channel": "one"}})") << false
                                << "midiIn.channel: not an integer";
    QTest::newRow("too few banks")
        << QByteArray(R"({"banks": []})") << false << "state.banks: wrong number of elements";
    // Ten elements, so that the expected error concerns the first element and not the length of
    // the list.
    QTest::newRow("device not an object")
        << QByteArray(R"({"midiDevices": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})") << false
        << "state.midiDevices[0]: not an object";
}

void TestUnitState::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // The marker name must survive in each row, the accepted one included, and found starts as
    // true so that load() has to clear it.
    UnitState state = UnitState::initial();
    state.banks[0].name = "UNTOUCHED";
    bool found = true;
    QString error;
    QCOMPARE(UnitState::load(path, state, found, error), accepted);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!found);
    QCOMPARE(state.banks[0].name, std::string("UNTOUCHED"));
}

namespace {

// Every leaf of the JSON tree, visiting the first element of each list only, so
// each kind of member appears once.
void collectLeaves(const QJsonValue &value, const QStringList &path, QList<QStringList> &out)
{
    // A path lists the keys and indexes from the root, such as banks, 0, name. An empty list adds
    // no path.
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            collectLeaves(it.value(), path + QStringList{it.key()}, out);
    } else if (value.isArray()) {
        if (!value.toArray().isEmpty())
            collectLeaves(value.toArray().first(), path + QStringList{"0"}, out);
    } else {
        out.append(path);
    }
}

// Returns a copy of value that differs only in the leaf at path, taking one step off the path per
// call. The path must come from collectLeaves() on the same tree, because indexing a QJsonArray
// needs an element that exists.
QJsonValue changedLeaf(const QJsonValue &value, const QStringList &path)
{
    if (path.isEmpty()) {
        // The new value keeps the JSON type and surely differs: true becomes false, "AB" becomes
        // "ABX", 5 becomes 6.
        if (value.isBool())
            return !value.toBool();
        if (value.isString())
            return value.toString() + "X";
        return value.toDouble() + 1;
    }
    if (value.isArray()) {
        // toArray() and toObject() give copies, so the changed child has to be stored back at each
        // level.
        QJsonArray a = value.toArray();
        a[path.first().toInt()] = changedLeaf(a[path.first().toInt()], path.mid(1));
        return a;
    }
    QJsonObject o = value.toObject();
    o[path.first()] = changedLeaf(o[path.first()], path.mid(1));
    return o;
}

} // namespace

// The unit saves its state only when a write changed it; a member left out of the
// comparison would make such a change vanish from the state file.
void TestUnitState::everyMemberCountsForEquality()
{
    const UnitState initial = UnitState::initial();
    const QJsonObject json = initial.toJson();
    QList<QStringList> leaves;
    collectLeaves(json, {}, leaves);
    // Without a lower bound, a walk that found nothing would let the loop below pass with nothing
    // checked.
    QVERIFY(leaves.size() > 60);
    for (const QStringList &leaf : leaves) {
        UnitState changed;
        QString error;
        QVERIFY2(UnitState::fromJson(changedLeaf(json, leaf).toObject(), changed, error),
                 qPrintable(leaf.join('.') + ": " + error));
        // Fails if fromJson() ignores the member as well as if the comparison does.
        QVERIFY2(changed != initial, qPrintable(leaf.join('.')));
    }
    // Changing leaves never alters a list's length, so that is tested apart: 20 control changes
    // become 19.
    UnitState shorter = initial;
    shorter.banks[0].presets[7].controlChanges.pop_back();
    QVERIFY(shorter != initial);
    QVERIFY(UnitState::initial() == initial);
}

// Supplies a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestUnitState)
#include "TestUnitState.moc"
