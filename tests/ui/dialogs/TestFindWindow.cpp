// FIND: NEXT (Return) and PREVIOUS (Shift+Return) step through the results and have each shown
// behind the window; the window opens again with the text typed last and goes on from the
// result it showed last.

#include "ui/dialogs/FindWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// An entry is bank, preset and name. A preset of -1 stands for the bank itself, so {7, -1, "LEAD
// BANK"} is described as BANK 7 LEAD BANK, with no preset in it.
const QVector<FindWindow::Entry> entries = {
    {0, -1, "CLEAN"},   {0, 0, "LEAD ONE"},   {0, 1, "RHYTHM"},
    {4, 2, "LEAD TWO"}, {7, -1, "LEAD BANK"}, {9, 9, "SOLO"},
};
// What "lead" finds, in its order.
const QStringList found = {"BANK 0 PRESET 0 LEAD ONE", "BANK 4 PRESET 2 LEAD TWO",
                           "BANK 7 LEAD BANK"};

} // namespace

class TestFindWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot without _data once for each row that its _data namesake adds, so every
    // row gets a fresh window from open().
    void stepsThroughTheResults_data();
    void stepsThroughTheResults();
    void opensAgainWhereItLeftOff();
    void closesWithTheOneShownOrChosen_data();
    void closesWithTheOneShownOrChosen();

private:
    // The window shown and active, as a user meets it, with its shown entries collected.
    std::unique_ptr<FindWindow> open(const QString &query = QString(),
                                     const std::optional<FindWindow::Entry> &lastShown = {});
    // One gesture: "Return", "Shift+Return", "F3", "Shift+F3", a button's name, "row N" (a click
    // on a result) or "type TEXT".
    void act(FindWindow *window, const QString &gesture);

    // Descriptions of the entries shown since the last open(), in order and with repeats.
    QStringList shown;
};

// The caller owns the window. A test that opens twice compares what the second window showed and
// nothing from before it, because the collection is emptied here first.
std::unique_ptr<FindWindow> TestFindWindow::open(const QString &query,
                                                 const std::optional<FindWindow::Entry> &lastShown)
{
    shown.clear();
    auto window = std::make_unique<FindWindow>(entries, query, lastShown);
    // Connected once the window is built, so an entry announced from within the constructor would
    // not be collected.
    connect(window.get(), &FindWindow::entryShown, this,
            [this](const FindWindow::Entry &entry) { shown << FindWindow::describe(entry); });
    window->show();
    window->activateWindow();
    // A desktop that does not activate the window in time brings a warning and no failure; the
    // test goes on.
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the find window did not become active");
    return window;
}

// Gestures are told apart by how they begin. Whatever fits no prefix is taken for a key, and a key
// other than F3 is sent as Return.
void TestFindWindow::act(FindWindow *window, const QString &gesture)
{
    auto *field = window->findChild<QLineEdit *>("lineEdit_find");
    auto *list = window->findChild<QListWidget *>("listWidget_results");
    if (gesture.startsWith("type ")) {
        // Cuts off "type " with its one blank; a second blank is typed. After "lead", the gesture
        // "type  T" makes the text "lead T".
        QTest::keyClicks(field, gesture.mid(5));
    } else if (gesture.startsWith("row ")) {
        const int row = gesture.mid(4).toInt();
        // visualItemRect() answers in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    } else if (gesture.startsWith("pushButton_")) {
        QTest::mouseClick(window->findChild<QPushButton *>(gesture), Qt::LeftButton);
    } else {
        const bool shift = gesture.startsWith("Shift+");
        const QString key = shift ? gesture.mid(6) : gesture;
        // Keys go to the text field even after a click on a result, as the stepping must work from
        // there.
        QTest::keyClick(field, key == "F3" ? Qt::Key_F3 : Qt::Key_Return,
                        shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void TestFindWindow::stepsThroughTheResults_data()
{
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<QStringList>("expected"); // what the window had shown, in turn

    // The first press shows the highlighted result, the first one.
    QTest::newRow("Return goes forward and wraps around")
        << QStringList{"Return", "Return", "Return", "Return"}
        << QStringList{found[0], found[1], found[2], found[0]};
    // One step back from found[0] wraps to found[2], the next reaches found[1].
    QTest::newRow("Shift+Return goes back and wraps around")
        << QStringList{"Return", "Shift+Return", "Shift+Return"}
        << QStringList{found[0], found[2], found[1]};
    // PREVIOUS as the first press does not step back to found[2]: it shows the highlighted
    // found[0], just as NEXT would.
    QTest::newRow("buttons") << QStringList{"pushButton_previous", "pushButton_next",
                                            "pushButton_next", "pushButton_previous"}
                             << QStringList{found[0], found[1], found[2], found[1]};
    QTest::newRow("F3 and Shift+F3")
        << QStringList{"F3", "F3", "Shift+F3"} << QStringList{found[0], found[1], found[0]};
    // The click by itself shows nothing, so four gestures give three results: the Return after it
    // shows found[2] and the last one wraps to found[0].
    QTest::newRow("a result clicked is where it goes on")
        << QStringList{"Return", "row 2", "Return", "Return"}
        << QStringList{found[0], found[2], found[0]};
    // The text "lead T" leaves one result, and the Return after it shows that one instead of going
    // on from found[1] to found[2].
    QTest::newRow("typing starts again")
        << QStringList{"Return", "Return", "type  T", "Return"}
        << QStringList{found[0], found[1], "BANK 4 PRESET 2 LEAD TWO"};
    // The text becomes "leadx", which no entry contains.
    QTest::newRow("nothing found, nothing shown")
        << QStringList{"type x", "Return", "F3"} << QStringList{};
}

void TestFindWindow::stepsThroughTheResults()
{
    QFETCH(QStringList, gestures);
    QFETCH(QStringList, expected);

    const std::unique_ptr<FindWindow> window = open();
    act(window.get(), "type lead");
    // Typing narrows the results but must not have one shown before the first step.
    QVERIFY(shown.isEmpty());
    for (const QString &gesture : gestures)
        act(window.get(), gesture);
    // The whole sequence is compared, so a result shown twice or once too often fails as well.
    QCOMPARE(shown, expected);
    // The window stays open for the next step.
    QVERIFY(window->isVisible());
}

void TestFindWindow::opensAgainWhereItLeftOff()
{
    std::unique_ptr<FindWindow> window = open();
    act(window.get(), "type lead");
    act(window.get(), "Return");
    act(window.get(), "Return");
    act(window.get(), "pushButton_close");
    // Both values are copied out of the closed window, since that object is destroyed when the
    // next one is assigned below.
    const QString query = window->query();
    const std::optional<FindWindow::Entry> last = window->shown();
    QCOMPARE(query, QString("lead"));
    QVERIFY(last);

    window = open(query, last);
    auto *field = window->findChild<QLineEdit *>("lineEdit_find");
    QCOMPARE(field->text(), QString("lead"));
    // Selected, so that typing replaces it.
    QCOMPARE(field->selectedText(), QString("lead"));
    // The second Return showed found[1], the second of three. The new window counts it as shown
    // already, so its first Return goes on to found[2].
    QCOMPARE(window->findChild<QLabel *>("label_count")->text(), QString("2 OF 3 FOUND"));
    act(window.get(), "Return");
    QCOMPARE(shown, QStringList{found[2]});

    // A last result that the text no longer finds leaves it to start from the first.
    window = open("bank", last);
    // "bank" finds the name LEAD BANK alone; the word BANK that starts every description does not
    // count. LEAD TWO is not among the results, so the label gives no position.
    QCOMPARE(window->findChild<QLabel *>("label_count")->text(), QString("1 FOUND"));
    act(window.get(), "Return");
    QCOMPARE(shown, QStringList{found[2]});
}

void TestFindWindow::closesWithTheOneShownOrChosen_data()
{
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<QString>("chosen"); // empty: none
    QTest::newRow("closed at once") << QStringList{"pushButton_close"} << QString();
    // Two steps showed found[0] and then found[1]; closing keeps the one shown last as the choice.
    QTest::newRow("closed after NEXT")
        << QStringList{"Return", "Return", "pushButton_close"} << found[1];
    // SHOW takes the highlighted result, with no step needed before it.
    QTest::newRow("SHOW") << QStringList{"pushButton_show"} << found[0];
    // The click moves the highlight from found[0] to found[2], and SHOW takes the highlighted one,
    // not the one shown last.
    QTest::newRow("SHOW after a click")
        << QStringList{"Return", "row 2", "pushButton_show"} << found[2];
}

void TestFindWindow::closesWithTheOneShownOrChosen()
{
    QFETCH(QStringList, gestures);
    QFETCH(QString, chosen);
    const std::unique_ptr<FindWindow> window = open();
    act(window.get(), "type lead");
    for (const QString &gesture : gestures)
        act(window.get(), gesture);
    // Each row's last gesture is a button that closes the window; the choice is read from it
    // afterwards.
    QVERIFY(!window->isVisible());
    const std::optional<FindWindow::Entry> entry = window->chosen();
    QCOMPARE(entry ? FindWindow::describe(*entry) : QString(), chosen);
}

QTEST_MAIN(TestFindWindow)
#include "TestFindWindow.moc"
