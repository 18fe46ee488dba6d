#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace UserGestures;

namespace {

// More than any page holds fields before the one a step edits.
constexpr int mostTabs = 400;
// Far longer than the editor takes to show an answer the unit has sent.
constexpr int settleMs = 200;

// Whether `widget` is `target` or inside it: a combo box that can be typed into has a line edit
// of its own.
bool within(QWidget *widget, QWidget *target)
{
    return widget && target && (widget == target || target->isAncestorOf(widget));
}

} // namespace

// The editor used with the keyboard alone: the keys reach every page, Tab reaches a field on it,
// and the keys change its value; after each step the unit holds that one change and no other.
class TestKeyboardWalkthrough : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPageIsEditedByKeys();

private:
    QString link() const { return dir->filePath("keltra"); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<UnitStateDiff> state;
};

void TestKeyboardWalkthrough::initTestCase()
{
    DataFromDevice::initFonts();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    unit = std::make_unique<SimulatorProcess>(
        QStringList{"--link", link(), "--state", dir->filePath("unit.json")});
    QVERIFY(unit->start());
    state = std::make_unique<UnitStateDiff>(unit->statePath());
    QVERIFY(!state->confirmed().isEmpty());
}

void TestKeyboardWalkthrough::everyPageIsEditedByKeys()
{
    struct Step
    {
        const char *page;   // the widget that is in view once the page is in front
        const char *parent; // the field's table, or none
        const char *field;  // the field's name, or none in a table
        int row, column;    // of the field in its table
        QString typed;      // into a name field; a choice is moved with the down arrow
        QString changed;    // the path of the one value that changes
        const char *read;   // the last exchange of the page's read, or none
    };
    // In the order Ctrl+PgDown walks the pages, from the first.
    const Step steps[] = {
        {"tableWidget_loops", "tableWidget_loops", nullptr, presetRow(4), 3, "LOOPS",
         "banks[0].presets[4].name", nullptr},
        {"tableWidget_switch", "tableWidget_switch", nullptr, presetRow(2), 3, "SWITCH",
         "banks[0].presets[2].name", nullptr},
        {"tableWidget_midi", "tableWidget_midi", nullptr, presetRow(3), 3, "MIDI",
         "banks[0].presets[3].name", "RMD A10 -> 0"},
        {"tableWidget_wahPads",
         "tableWidget_wahPads",
         nullptr,
         1,
         3,
         {},
         "banks[0].wahPad1Action",
         nullptr},
        {"widget_settings",
         nullptr,
         "comboBox_loopsSplit",
         0,
         0,
         {},
         "settings.loopsSplit",
         "ROS -> 0"},
        {"tableWidget_midiDevices", "tableWidget_midiDevices", nullptr, 2, 0, "WAH",
         "midiDevices[2].name", "RMD A10 -> 0"},
        {"widget_midiIn", nullptr, "comboBox_channel", 0, 0, {}, "midiIn.channel", "RMI -> 0"},
        {"widget_expressionPedal",
         nullptr,
         "comboBox_period",
         0,
         0,
         {},
         "expressionPedal.period",
         "REP -> 0"},
        {"widget_switchOut", nullptr, "comboBox_switchOut1", 0, 0, {}, "switchOut[0]", "RSO -> 0"},
        // Round to the first page again.
        {"tableWidget_footswitchFunction", "tableWidget_footswitchFunction", nullptr, presetRow(6),
         4, "KEYS", "banks[0].presets[6].name", nullptr},
    };

    DrivenMainWindow window(nullptr, QStringList{link()});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.text("label_deviceStatus") == "DEVICE CONNECTED" &&
                                 unit->journal().contains("RMD A10 -> 0"),
                             answerMs);
    QVERIFY(window.widget("tableWidget_footswitchFunction")->isVisible());

    for (const Step &step : steps) {
        const QString where = step.page;
        const int before = unit->journal().size();
        press(&window, QKeySequence(QStringLiteral("Ctrl+PgDown")));
        // A value changed before the page's read is answered would be shown over.
        // The unit answers before the editor has shown the answer, which shows nothing else
        // when the values did not change: a moment for the editor to take it.
        if (step.read) {
            QTRY_VERIFY2_WITH_TIMEOUT(unit->journal().mid(before).contains(step.read),
                                      qPrintable(where + " not read"), answerMs);
            QTest::qWait(settleMs);
        }
        QWidget *page = window.widget(step.page);
        QVERIFY2(page && page->isVisible(), qPrintable(where));
        QWidget *field =
            step.parent
                ? window.widget<QTableWidget>(step.parent)->cellWidget(step.row, step.column)
                : window.widget(step.field);
        QVERIFY2(field, qPrintable(where));

        int tabs = 0;
        while (!within(QApplication::focusWidget(), field) && tabs < mostTabs) {
            press(&window, QKeySequence(Qt::Key_Tab));
            ++tabs;
        }
        QVERIFY2(within(QApplication::focusWidget(), field),
                 qPrintable(where + " not reached by Tab"));
        // Tab goes back the way it came.
        if (tabs > 0) {
            press(&window, QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
            QVERIFY2(!within(QApplication::focusWidget(), field), qPrintable(where));
            press(&window, QKeySequence(Qt::Key_Tab));
            QVERIFY2(within(QApplication::focusWidget(), field), qPrintable(where));
        }

        if (!step.typed.isEmpty()) {
            press(&window, QKeySequence(QKeySequence::SelectAll));
            QTest::keyClicks(QApplication::focusWidget(), step.typed);
            press(&window, QKeySequence(Qt::Key_Return));
        } else {
            auto *choice = qobject_cast<QComboBox *>(field);
            QVERIFY2(choice, qPrintable(where + " holds no choice there"));
            // The down arrow, or the up arrow where no choice below may be taken.
            const int chosen = choice->currentIndex();
            press(&window, QKeySequence(Qt::Key_Down));
            if (choice->currentIndex() == chosen)
                press(&window, QKeySequence(Qt::Key_Up));
            QVERIFY2(choice->currentIndex() != chosen, qPrintable(where));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(state->changes().size() == 1,
                                  qPrintable(where + ": " + state->changes().join(", ")), answerMs);
        const QString change = state->changes().first();
        QVERIFY2(change.startsWith(step.changed), qPrintable(where + ": " + change));
        if (!step.typed.isEmpty())
            QCOMPARE(change, step.changed + "=\"" + step.typed + '"');
        // The unit keeps its change before the editor has its answer; the next step waits for
        // the field to show it again, as its answer came in.
        if (!step.typed.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QLineEdit *>(field)->text(), step.typed,
                                      answerMs);
        QVERIFY2(window.boxes.isEmpty(), qPrintable(window.boxTexts().join('\n')));
        state->confirm();
    }
}

QTEST_MAIN(TestKeyboardWalkthrough)
#include "TestKeyboardWalkthrough.moc"
