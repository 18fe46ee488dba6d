#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace UserGestures;

namespace {

// A frozen unit is shown lost within this time of its last answer.
constexpr int frozenNoticeMs = 3000;
// A change made on the unit's panel shows on the page in view within this time.
constexpr int panelShownMs = 5000;
// The editor's own round of live reads, which the walk-through windows leave off.
constexpr int liveRoundMs = 3000;

// The preset-name columns of the first bank tables.
constexpr int footswitchNameColumn = 4;
constexpr int loopsNameColumn = 3;

// What a page shows of a member.
using Shown = std::function<QString(DrivenMainWindow &)>;

} // namespace

Q_DECLARE_METATYPE(Shown)

// While the editor is connected and idle, the page in view follows changes made on the unit's
// own panel; a name being typed keeps what is typed, and a user's change that replaces what the
// unit changed meanwhile is made and reported.
class TestLiveUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panelChangeShowsOnThePageInView_data();
    void panelChangeShowsOnThePageInView();
    void nameBeingTypedIsKeptAndTheReplacedChangeReported();
    void changeOfAnotherValueIsNotReported();
    void pageBehindIsNotRead();
    void frozenUnitIsNoticedWhileReading();

private:
    QString link() const { return dir->filePath("keltra"); }
    std::unique_ptr<DrivenMainWindow> openEditor();
    // The name of preset `preset` of bank 0 as the unit held it at the start.
    QString confirmedName(int preset) const
    {
        const QJsonObject confirmed = state->confirmed();
        return confirmed["banks"][0]["presets"][preset]["name"].toString();
    }
    QTableWidget *table(DrivenMainWindow &window, const char *name) const
    {
        return window.widget<QTableWidget>(name);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<UnitStateDiff> state;
};

void TestLiveUnit::initTestCase()
{
    DataFromDevice::initFonts();
}

void TestLiveUnit::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    unit = std::make_unique<SimulatorProcess>(
        QStringList{"--link", link(), "--state", dir->filePath("unit.json")});
    QVERIFY(unit->start());
    state = std::make_unique<UnitStateDiff>(unit->statePath());
    QVERIFY(!state->confirmed().isEmpty());
}

void TestLiveUnit::cleanup()
{
    state.reset();
    unit.reset();
    dir.reset();
}

// Connected, the first bank on the screen and the MIDI devices read: the editor is idle.
std::unique_ptr<DrivenMainWindow> TestLiveUnit::openEditor()
{
    auto window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{link()});
    window->setLiveRoundMs(liveRoundMs);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    const QString name = confirmedName(9);
    auto *footswitch = table(*window, "tableWidget_footswitchFunction");
    if (!QTest::qWaitFor(
            [&] {
                return window->text("label_deviceStatus") == "DEVICE CONNECTED" &&
                       cellText(footswitch, presetRow(9), footswitchNameColumn) == name &&
                       unit->journal().contains("RMD A10 -> 0");
            },
            answerMs))
        return nullptr;
    return window;
}

void TestLiveUnit::panelChangeShowsOnThePageInView_data()
{
    QTest::addColumn<QString>("pageButton");
    QTest::addColumn<QString>("memberPath");
    QTest::addColumn<QJsonValue>("value");
    // What the page shows of the member, once it has refreshed.
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a preset's name, presets page")
        << "pushButton_presetsTab"
        << "banks/0/presets/2/name" << QJsonValue("SOLO") << Shown([](DrivenMainWindow &w) {
               return cellText(w.widget<QTableWidget>("tableWidget_footswitchFunction"),
                               presetRow(2), footswitchNameColumn);
           })
        << "SOLO";
    QTest::newRow("a bank's name, presets page")
        << "pushButton_presetsTab"
        << "banks/0/name" << QJsonValue("LIVE") << Shown([](DrivenMainWindow &w) {
               return cellText(w.widget<QTableWidget>("tableWidget_footswitchFunction"),
                               presetRow(0), 3);
           })
        << "LIVE";
    QTest::newRow("loop split, SETTINGS")
        << "pushButton_settingsTab"
        << "settings/loopsSplit" << QJsonValue(true) << Shown([](DrivenMainWindow &w) {
               return w.widget<QComboBox>("comboBox_loopsSplit")->currentText();
           })
        << "YES";
    QTest::newRow("a device's name, MIDI DEVICES")
        << "pushButton_midiDevicesTab"
        << "midiDevices/2/name" << QJsonValue("WAH") << Shown([](DrivenMainWindow &w) {
               return cellText(w.widget<QTableWidget>("tableWidget_midiDevices"), 2, 0);
           })
        << "WAH";
}

void TestLiveUnit::panelChangeShowsOnThePageInView()
{
    QFETCH(QString, pageButton);
    QFETCH(QString, memberPath);
    QFETCH(QJsonValue, value);
    QFETCH(Shown, shown);
    QFETCH(QString, expected);
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(window);
    click(window->widget<QPushButton>(pageButton));
    QTRY_VERIFY_WITH_TIMEOUT(!shown(*window).isEmpty() && shown(*window) != expected, answerMs);

    QVERIFY(unit->changeOnPanel(memberPath, value));
    QElapsedTimer changed;
    changed.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown(*window), expected, panelShownMs + 2000);
    QVERIFY2(changed.elapsed() <= panelShownMs, qPrintable(QString::number(changed.elapsed())));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// The user is typing a new name for preset 2 when the unit's panel renames it: the other tables
// show the unit's name, the field keeps what is typed, and Return makes the user's name the
// unit's, with a word about the name it replaced.
void TestLiveUnit::nameBeingTypedIsKeptAndTheReplacedChangeReported()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(window);
    const QString before = confirmedName(2);
    auto *field = cell<QLineEdit>(table(*window, "tableWidget_footswitchFunction"), presetRow(2),
                                  footswitchNameColumn);
    QVERIFY(field);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "LEA");
    QVERIFY(field->hasFocus());

    QVERIFY(unit->changeOnPanel("banks/0/presets/2/name", "SOLO"));
    QTRY_COMPARE_WITH_TIMEOUT(
        cellText(table(*window, "tableWidget_loops"), presetRow(2), loopsNameColumn),
        QString("SOLO"), panelShownMs);
    QCOMPARE(field->text(), QString("LEA"));

    QTest::keyClicks(field, "D");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(state->changes(), QStringList{"banks[0].presets[2].name=\"LEAD\""},
                              answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    const DrivenMainWindow::Box box = window->boxes.first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith("THE UNIT CHANGED BANK 0 PRESET 2 MEANWHILE: name \"" + before +
                                 "\" \u2192 \"SOLO\"."),
             qPrintable(box.text));
    QVERIFY2(box.text.contains("RENAME BANK 0 PRESET 2"), qPrintable(box.text));
    QCOMPARE(cellText(table(*window, "tableWidget_loops"), presetRow(2), loopsNameColumn),
             QString("LEAD"));
}

// The unit renamed preset 2; the user then changes its footswitch function: nothing of the
// unit's was replaced, so nothing is said, and the unit keeps both.
void TestLiveUnit::changeOfAnotherValueIsNotReported()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(window);
    auto *footswitch = table(*window, "tableWidget_footswitchFunction");
    QVERIFY(unit->changeOnPanel("banks/0/presets/2/name", "SOLO"));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch, presetRow(2), footswitchNameColumn),
                              QString("SOLO"), panelShownMs);
    auto *function = cell<QComboBox>(footswitch, presetRow(2), 2);
    QVERIFY(function);
    const int other = function->currentIndex() == 0 ? 1 : 0;
    function->setCurrentIndex(other);
    QTRY_COMPARE_WITH_TIMEOUT(state->changes().size(), 2, answerMs);
    QVERIFY(state->changes().contains("banks[0].presets[2].name=\"SOLO\""));
    QTest::qWait(200);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// Only the page in front is read: with SETTINGS in front no bank or preset is read again, and
// bank 0 renamed on the panel shows once the presets page is back.
void TestLiveUnit::pageBehindIsNotRead()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(window);
    click(window->widget<QPushButton>("pushButton_settingsTab"));
    QTRY_VERIFY_WITH_TIMEOUT(unit->journal().contains("ROS -> 0"), answerMs);
    const int before = unit->journal().size();
    QVERIFY(unit->changeOnPanel("banks/0/presets/2/name", "SOLO"));
    QTest::qWait(liveRoundMs + 500);
    const QStringList since = unit->journal().mid(before);
    QVERIFY(!since.isEmpty());
    for (const QString &line : since)
        QVERIFY2(!line.startsWith("RB"), qPrintable(since.join('\n')));
    QCOMPARE(cellText(table(*window, "tableWidget_footswitchFunction"), presetRow(2),
                      footswitchNameColumn),
             confirmedName(2));

    click(window->widget<QPushButton>("pushButton_presetsTab"));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table(*window, "tableWidget_footswitchFunction"),
                                       presetRow(2), footswitchNameColumn),
                              QString("SOLO"), panelShownMs);
}

// The reads stand in for the probe of the idle link: a unit that froze is still shown lost in
// time, with no box, and found again once it goes on.
void TestLiveUnit::frozenUnitIsNoticedWhileReading()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(window);
    QVERIFY(unit->freeze());
    QElapsedTimer frozen;
    frozen.start();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              frozenNoticeMs + 1000);
    QVERIFY2(frozen.elapsed() <= frozenNoticeMs, qPrintable(QString::number(frozen.elapsed())));
    unit->thaw();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

QTEST_MAIN(TestLiveUnit)
#include "TestLiveUnit.moc"
