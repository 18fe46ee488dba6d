// The traffic window on a log of its own, fed from other threads as the device worker feeds it.

#include "control/DataFromDevice.h"
#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "ui/dialogs/TrafficWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// A frame that carries nothing but its number, six digits between STX and ETX: 7 becomes 000007.
// numbersOf() reads the number back from the displayed line.
std::string frameText(int n)
{
    return "\x02" + QString::number(n).rightJustified(6, '0').toStdString() + "\x03";
}

// The frame numbers of the lines in view.
QList<int> numbersOf(const QStringList &lines)
{
    // The log writes control characters by name, so the number stands between the texts <STX> and
    // <ETX>: a line ending in <STX>000002<ETX> gives 2.
    QList<int> numbers;
    for (const QString &line : lines)
        numbers << line.section("<STX>", 1).section("<ETX>", 0, 0).toInt();
    return numbers;
}

// The numbers first to first + count - 1; range(2, 3) is 2, 3, 4.
QList<int> range(int first, int count)
{
    QList<int> numbers;
    for (int n = first; n < first + count; ++n)
        numbers << n;
    return numbers;
}

} // namespace

class TestTrafficWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesArriveFromAnotherThread();
    void filterNarrowsTheLines_data();
    void filterNarrowsTheLines();
    void pauseHoldsTheViewAndResumeCatchesUp();
    void burstKeepsTheNewestLinesWithoutAGap();
    void longLinesAreWholeInTheToolTipAndTheCopy();
    void saveWritesTheLinesInViewOrSaysWhy_data();
    void saveWritesTheLinesInViewOrSaysWhy();
    void logFileStateIsSaidPlainly_data();
    void logFileStateIsSaidPlainly();

private:
    // Records frames first..first+count-1 on a thread of its own, alternating the direction.
    void recordOnAnotherThread(int first, int count)
    {
        // Even frames are sent and odd ones received, which the filter and save tests count on.
        // The join means that all lines are recorded on return, but the window takes them in
        // later, from the event loop, so callers wait with QTRY_COMPARE.
        std::thread logger([this, first, count] {
            for (int n = first; n < first + count; ++n)
                log->record(n % 2 ? TrafficLine::Received : TrafficLine::Sent, frameText(n), false);
        });
        logger.join();
    }
    // The name must be that of a label in the window, as the result of findChild is used without a
    // check; the same goes for the callers of button().
    QString label(const char *name) const { return window->findChild<QLabel *>(name)->text(); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(name); }

    // Declared before the window, which refers to it, so that the window is destroyed first.
    std::unique_ptr<TrafficLog> log;
    std::unique_ptr<TrafficWindow> window;
    // What the window is told when it asks where to save; empty means that the user cancelled.
    QString chosenPath;
};

void TestTrafficWindow::initTestCase()
{
    DataFromDevice::initFonts();
}

void TestTrafficWindow::init()
{
    // Each test, and each row of one, gets an empty log and a new window.
    log = std::make_unique<TrafficLog>();
    // The path is read when the window asks for it, so a test may set it after the window is
    // built.
    window = std::make_unique<TrafficWindow>(*log, [this] { return chosenPath; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestTrafficWindow::cleanup()
{
    // The window goes before the log it was built on.
    window.reset();
    log.reset();
    // The switch is static and shared by all tests; logFileStateIsSaidPlainly changes it.
    Connection::enableLog = false;
}

void TestTrafficWindow::linesArriveFromAnotherThread()
{
    recordOnAnotherThread(0, 3);
    // The lines come in through the event loop, which this macro keeps running while it waits.
    QTRY_COMPARE(numbersOf(window->shownLines()), range(0, 3));
    const QStringList lines = window->shownLines();
    // Frame 0 was sent and frame 1 received, hence the two directions of the arrows.
    QVERIFY2(lines[0].contains("]: PC >> <STX>000000<ETX>"), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("]: PC << <STX>000001<ETX>"), qPrintable(lines[1]));
    QCOMPARE(label("label_shown"), QString("3 LINES"));

    // The window is gone before the log: the logging thread must not reach it any more.
    window.reset();
    // Nothing is left to compare: the test passes if neither the recording nor the events handled
    // after it touch the destroyed window.
    recordOnAnotherThread(3, 1);
    QCoreApplication::processEvents();
}

// Frames 0 to 3 are in the log for every row. Without a filter the label gives the total alone;
// with one it says how many of them pass, even if all do, as in "4 OF 4 LINES".
void TestTrafficWindow::filterNarrowsTheLines_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QString>("count");

    QTest::newRow("none") << "" << range(0, 4) << "4 LINES";
    QTest::newRow("one frame") << "000002" << QList<int>{2} << "1 OF 4 LINES";
    QTest::newRow("the replies") << "PC <<" << QList<int>{1, 3} << "2 OF 4 LINES";
    // The blanks at both ends are dropped and case is ignored, which leaves <STX>00000, the
    // beginning of all four frames.
    QTest::newRow("any case, blanks around") << "  <stx>00000  " << range(0, 4) << "4 OF 4 LINES";
    QTest::newRow("nothing") << "WBP" << QList<int>{} << "0 OF 4 LINES";
}

void TestTrafficWindow::filterNarrowsTheLines()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, shown);
    QFETCH(QString, count);

    // Two frames come before the filter and two after it, so both the lines already there and the
    // new ones are put to the test.
    recordOnAnotherThread(0, 2);
    QTRY_COMPARE(window->shownLines().size(), 2);
    window->findChild<QLineEdit *>("lineEdit_filter")->setText(filter);
    // Lines that come after the filter is set pass through it as well.
    recordOnAnotherThread(2, 2);
    QTRY_COMPARE(label("label_shown"), count);
    QCOMPARE(numbersOf(window->shownLines()), shown);

    // The lines held back are still kept and return at once, so this comparison needs no waiting.
    window->findChild<QLineEdit *>("lineEdit_filter")->clear();
    QCOMPARE(numbersOf(window->shownLines()), range(0, 4));
}

void TestTrafficWindow::pauseHoldsTheViewAndResumeCatchesUp()
{
    recordOnAnotherThread(0, 2);
    QTRY_COMPARE(window->shownLines().size(), 2);

    QPushButton *pause = button("pushButton_pause");
    pause->click();
    QCOMPARE(pause->text(), QString("RESUME"));
    recordOnAnotherThread(2, 3);
    // While paused, new lines are counted but not shown: 2 in view and 3 behind them.
    QTRY_COMPARE(label("label_shown"), QString("5 LINES, 3 NEW"));
    // This filter matches all five frames, yet the view must stay at the first two until it is
    // resumed.
    window->findChild<QLineEdit *>("lineEdit_filter")->setText("00000");
    QCOMPARE(numbersOf(window->shownLines()), range(0, 2));

    pause->click();
    QCOMPARE(pause->text(), QString("PAUSE"));
    // Resuming brings in the three waiting lines at once, through the filter set in the meantime.
    QCOMPARE(numbersOf(window->shownLines()), range(0, 5));
    QCOMPARE(label("label_shown"), QString("5 OF 5 LINES"));

    button("pushButton_clear")->click();
    // Clearing empties the label too, though the filter is still set.
    QCOMPARE(window->shownLines(), QStringList());
    QCOMPARE(label("label_shown"), QString());
}

// A firmware upload logs some 3,900 lines within a second or two; a user-interface thread that
// lags behind must neither grow without bound nor show a hole in what it keeps.
void TestTrafficWindow::burstKeepsTheNewestLinesWithoutAGap()
{
    // The bound under test: the window keeps this many lines and drops the oldest beyond it.
    const int kept = TrafficWindow::keptLines;
    recordOnAnotherThread(0, 100);
    QTRY_COMPARE(window->shownLines().size(), 100);
    // The user-interface thread takes nothing while the burst goes on.
    recordOnAnotherThread(100, 3 * kept);
    // Frames 0 to 100 + 3 * kept - 1 are recorded. With a bound of 1000 that would be 0 to 3099,
    // and 2100 to 3099 would have to remain. value() gives 0 while the list is still shorter, so
    // the wait goes on instead of reading past its end.
    QTRY_COMPARE(numbersOf(window->shownLines()).value(kept - 1), 100 + 3 * kept - 1);
    QCOMPARE(numbersOf(window->shownLines()), range(100 + 2 * kept, kept));
    QCOMPARE(label("label_shown"), QString("%1 LINES").arg(kept));

    // Taken a little at a time, as the thread keeps up, the bound holds as well.
    for (int batch = 0; batch < 20; ++batch) {
        // The view is full by now, so each batch of 500 has to push out as many old lines as it
        // brings.
        recordOnAnotherThread(100 + 3 * kept + batch * 500, 500);
        QCoreApplication::processEvents();
    }
    const int last = 100 + 3 * kept + 20 * 500 - 1;
    QTRY_COMPARE(numbersOf(window->shownLines()).value(kept - 1), last);
    // Checks the whole range and not just its end, since a gap would show up in the middle.
    QCOMPARE(numbersOf(window->shownLines()), range(last - kept + 1, kept));
}

// A firmware chunk is a line of some 1,100 characters, more than any window shows.
void TestTrafficWindow::longLinesAreWholeInTheToolTipAndTheCopy()
{
    // The literal is in pieces because a hexadecimal escape takes in all the hexadecimal digits
    // that follow: \x02 would swallow the 77, and \x1d the A.
    const std::string chunk = "\x02"
                              "77\x1c"
                              "WFW\x1d"
                              "A" +
                              std::string(1024, 'E') + "\x03";
    // The lambda refers to the local chunk, so the thread is joined before the function goes on.
    std::thread logger([&] {
        log->record(TrafficLine::Sent, chunk, false);
        log->record(TrafficLine::Received, frameText(1), false);
        log->record(TrafficLine::Sent, frameText(2), false);
    });
    logger.join();
    QTRY_COMPARE(window->shownLines().size(), 3);
    const QString whole = window->shownLines().first();
    // shownLines() gives the line at full length, whatever the list has room for.
    QVERIFY(whole.endsWith("<GS>A" + QString(1024, 'E') + "<ETX>"));

    auto *list = window->findChild<QListView *>("listView_traffic");
    const QModelIndex first = list->model()->index(0, 0);
    // As much as the row has room for, and a mark that there is more.
    const QString shown = first.data().toString();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // Without the mark at its end, the text in the row must be the true beginning of the line.
    QVERIFY(whole.startsWith(shown.chopped(1)));
    const int room = list->viewport()->width();
    QVERIFY2(QFontMetrics(list->font()).horizontalAdvance(shown) <= room, qPrintable(shown));
    // Guards against cutting too much: more than three quarters of the width must be used.
    QVERIFY2(QFontMetrics(list->font()).horizontalAdvance(shown) > room * 3 / 4, qPrintable(shown));
    // Shown as text, not taken for markup: the names of control characters look like tags.
    QTextDocument toolTip;
    // Read back as the tool tip would display it. Unescaped, <STX> would be taken for a tag and
    // vanish; line breaks put in for wrapping are removed before comparing.
    toolTip.setHtml(first.data(Qt::ToolTipRole).toString());
    QCOMPARE(toolTip.toPlainText().remove('\n').remove(QChar::LineSeparator), whole);
    // The second line is short enough for its row and so has no tool tip.
    QVERIFY(!list->model()->index(1, 0).data(Qt::ToolTipRole).isValid());

    // The chosen lines, whole and in order, however they were chosen.
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(first, QItemSelectionModel::Select);
    list->setFocus();
    QTest::keySequence(list, QKeySequence::Copy);
    const QStringList lines = window->shownLines();
    QCOMPARE(QGuiApplication::clipboard()->text(), lines[0] + "\n" + lines[2] + "\n");
}

void TestTrafficWindow::saveWritesTheLinesInViewOrSaysWhy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("saved") << "traffic.txt"
                           << "2 LINES SAVED IN ";
    // The folder is not created for the user, so the file cannot be opened and the label gives the
    // reason in brackets.
    QTest::newRow("folder missing") << "missing/traffic.txt"
                                    << "NOT SAVED (";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestTrafficWindow::saveWritesTheLinesInViewOrSaysWhy()
{
    QFETCH(QString, file);
    QFETCH(QString, outcome);
    QTemporaryDir folder;
    chosenPath = file.isEmpty() ? QString() : folder.filePath(file);

    recordOnAnotherThread(0, 3);
    QTRY_COMPARE(window->shownLines().size(), 3);
    // Of frames 0 to 2 the filter leaves the sent ones, 0 and 2: the two lines that the label
    // speaks of.
    window->findChild<QLineEdit *>("lineEdit_filter")->setText("PC >>");
    button("pushButton_save")->click();

    // A cancelled save says nothing at all.
    if (outcome.isEmpty()) {
        QCOMPARE(label("label_saved"), QString());
        return;
    }
    QVERIFY2(label("label_saved").startsWith(outcome), qPrintable(label("label_saved")));
    QFile saved(chosenPath);
    // A failed save must not leave a file behind either.
    QCOMPARE(saved.exists(), outcome.startsWith("2 LINES"));
    if (!saved.exists())
        return;
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Opened without text mode, so the bytes are compared as written: every line, the last
    // included, ends in CR LF.
    QCOMPARE(QString::fromUtf8(saved.readAll()), window->shownLines().join("\r\n") + "\r\n");
    QCOMPARE(numbersOf(window->shownLines()), (QList<int>{0, 2}));
}

void TestTrafficWindow::logFileStateIsSaidPlainly_data()
{
    QTest::addColumn<bool>("logOn");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QString>("said");
    QTest::newRow("written") << true << false << "LOG FILE: ";
    QTest::newRow("switched off") << false << false
                                  << "LOG FILE SWITCHED OFF: CTRL+SHIFT+L SWITCHES IT ON";
    QTest::newRow("folder cannot be made")
        << true << true << "LOG FILE CANNOT BE WRITTEN (Cannot create its folder): ";
}

void TestTrafficWindow::logFileStateIsSaidPlainly()
{
    QFETCH(bool, logOn);
    QFETCH(bool, blocked);
    QFETCH(QString, said);
    QTemporaryDir folder;
    // A file where the log's folder should be.
    if (blocked)
        QVERIFY(QFile(folder.filePath("state")).open(QIODevice::WriteOnly));
    QString error;
    // Neither the result nor the error is looked at here: the window itself must tell the user, in
    // the label read below.
    log->startFile(folder.filePath("state"), error);
    Connection::enableLog = logOn;
    QSignalSpy toggles(window.get(), &TrafficWindow::toggleLogRequested);
    // Emits the shortcut's signal directly, without a key press. The window just asks for the
    // switch: nothing but the spy listens here, so the state set above stays.
    window->findChild<QShortcut *>()->activated();
    QCOMPARE(toggles.size(), 1);

    // The last argument was false in the other tests; here it follows the switch, as this test is
    // about the file.
    std::thread logger(
        [this] { log->record(TrafficLine::Sent, frameText(0), Connection::enableLog); });
    logger.join();
    QTRY_COMPARE(window->shownLines().size(), 1);
    // Read after the line has arrived, when the window has taken in what became of the log file.
    const QString text = label("label_logFile");
    QVERIFY2(text.startsWith(said), qPrintable(text));
    // The path, or as much of it as fits with its end in view.
    if (logOn)
        QVERIFY2(text.endsWith("log.txt"), qPrintable(text));
}

QTEST_MAIN(TestTrafficWindow)
#include "TestTrafficWindow.moc"
