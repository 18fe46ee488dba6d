/*
 * Runs whole-unit backups and restores through the main window's device menu, against a simulated
 * unit in a process of its own. A window subclass supplies the file path and records each message
 * box instead of showing it, so no test waits for a user. The tests mostly wait for the window to
 * connect, trigger a menu entry and then wait for the number of recorded boxes to grow, which
 * tells them that the job has ended. After that they look at the box text, the widgets, the file
 * or the unit's own state. The simulator is declared before the window in each test, so the window
 * is destroyed first, while its port still exists.
 */
#include "BackupFixtures.h"
#include "SimulatorProcess.h"
#include "control/files/BackupFile.h"
#include "ui/MainWindow.h"
#include "ui/TerminationRequests.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

// A whole-unit job takes minutes in a sanitizer build on a busy machine; the wait only guards
// against a job that never ends.
constexpr int wholeUnitJobMs = 600000;

// The main window with its file choice and message boxes recorded.
class JobWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    // What the file dialog answers. Left unset, it stands for a dialog the user cancelled.
    QString backupPath;
    QList<bool> choicesForSaving;
    // Grows by one entry per box and is never cleared, so a test with several jobs waits for size
    // 1, then 2, then 3. boxIcons runs parallel to it.
    QStringList boxTexts;
    QList<QMessageBox::Icon> boxIcons;
    bool overlayDuringBox = false;

    // Gives null when no child has that name and type. The tests use the result directly, so the
    // names must match those in the window's form.
    template <typename T = QWidget>
    T *widget(const QString &name) const
    {
        return findChild<T *>(name);
    }
    // Triggers an entry of a submenu of the device menu.
    bool trigger(const QString &submenu, const QString &entry)
    {
        // The menu is built anew for each call and deleted on return, so the entry is triggered
        // while its menu still exists.
        const std::unique_ptr<QMenu> menu(createDeviceMenu());
        for (QAction *action : menu->actions()) {
            // Plain entries and separators have no submenu, so the pointer is checked before the
            // title is read.
            if (!action->menu() || action->menu()->title() != submenu)
                continue;
            for (QAction *item : action->menu()->actions()) {
                if (item->text() == entry) {
                    item->trigger();
                    return true;
                }
            }
        }
        // No such entry: the caller's QVERIFY then fails at once instead of waiting for a job that
        // never began.
        return false;
    }

protected:
    void showMessageBox(QMessageBox::Icon icon, const QString &, const QString &text) override
    {
        boxIcons << icon;
        boxTexts << text;
        // isHidden() tells whether the label itself was hidden. isVisible() would be false here
        // whatever its state, because most of these tests never show the window.
        overlayDuringBox = !widget<QLabel>("label_loading")->isHidden();
    }
    QString chooseBackupFile(bool forSaving) override
    {
        choicesForSaving << forSaving;
        return backupPath;
    }
};

} // namespace

class TestWindowJobs : public QObject
{
    Q_OBJECT

private slots:
    void saveAndLoadAllFromTheMenu();
    void restoreStoppedHalfWayLeavesThePagesShowingTheUnit();
    void everyValueEntryWritesEveryValue();
    void cancelButtonStopsTheBackup();
    void terminationMidRestoreWritesItBack_data();
    void terminationMidRestoreWritesItBack();
};

// The simulator refuses a write to bank 50 with code 9, after the banks before it were written.
// The restore must then undo those writes and leave the page showing what the unit holds.
void TestWindowJobs::restoreStoppedHalfWayLeavesThePagesShowingTheUnit()
{
    SimulatorProcess unit({"--error-on", "WBB/A50/BBANK 50:9:INVALID NAME"});
    QVERIFY(unit.start());
    QTemporaryDir dir;
    JobWindow window(nullptr, {unit.portPath()});
    auto *footswitch = window.widget<QTableWidget>("tableWidget_footswitchFunction");
    // Looks the cell up on each call, since the page may put in new widgets when it is filled. A
    // missing field gives an empty text, so the wait goes on instead of using a null pointer.
    const auto bankName = [&] {
        auto *field = qobject_cast<QLineEdit *>(footswitch->cellWidget(1, 3));
        return field ? field->text() : QString();
    };
    // Bank 0 as the unit holds it from the factory.
    QTRY_COMPARE_WITH_TIMEOUT(bankName(), QString("CLEAN 1"), 10000);

    window.backupPath = writeFile(dir.filePath("unit.json"), BackupFile::toJson(variedBackup()));
    QVERIFY(window.trigger("RESTORE", "LOAD ALL FROM FILE..."));
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts.size(), 1, wholeUnitJobMs);
    // Only the fixed parts are compared: the count of exchanges and the path of the kept state lie
    // between and after them.
    QVERIFY2(
        window.boxTexts[0].startsWith("RESTORE FAILED AT WRITING BANK 50 AFTER ") &&
            window.boxTexts[0].contains(
                "\nTHE UNIT WAS RETURNED TO ITS STATE BEFORE THE RESTORE, WHICH IS ALSO KEPT IN "),
        qPrintable(window.boxTexts[0]));
    // Bank 0 was written with the file's name and written back: the page shows the unit.
    QCOMPARE(bankName(), QString("CLEAN 1"));
    // A refused write is an answer from the unit, so the link stays up.
    QCOMPARE(window.widget<QLabel>("label_deviceStatus")->text(), QString("DEVICE CONNECTED"));
}

void TestWindowJobs::everyValueEntryWritesEveryValue()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    JobWindow window(nullptr, {unit.portPath()});
    // The jobs need a connected unit, so nothing is triggered before the window reports one.
    QTRY_COMPARE_WITH_TIMEOUT(window.widget<QLabel>("label_deviceStatus")->text(),
                              QString("DEVICE CONNECTED"), 10000);
    window.backupPath = dir.filePath("unit.json");
    QVERIFY(window.trigger("BACKUP", "SAVE ALL TO FILE..."));
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts.size(), 1, wholeUnitJobMs);

    // The unit's own backup: nothing to write, and so nothing to keep, unless every value is
    // asked for.
    QVERIFY(window.trigger("RESTORE", "LOAD ALL FROM FILE..."));
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts.size(), 2, wholeUnitJobMs);
    // The exact text matters: with nothing written there is no line about changes or a kept file
    // after it.
    QCOMPARE(window.boxTexts[1], QString("RESTORE COMPLETE"));
    QVERIFY(window.trigger("RESTORE", "LOAD ALL FROM FILE, WRITING EVERY VALUE..."));
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts.size(), 3, wholeUnitJobMs);
    // The same file and the same unit as before, yet 1134 writes, because this entry does not skip
    // values that are already equal.
    QVERIFY2(window.boxTexts[2].startsWith("RESTORE COMPLETE\n1134 CHANGES WRITTEN. "),
             qPrintable(window.boxTexts[2]));
}

void TestWindowJobs::saveAndLoadAllFromTheMenu()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    JobWindow window(nullptr, {unit.portPath()});
    QTRY_COMPARE_WITH_TIMEOUT(window.widget<QLabel>("label_deviceStatus")->text(),
                              QString("DEVICE CONNECTED"), 10000);

    // A cancelled file dialog starts nothing.
    QVERIFY(window.trigger("BACKUP", "SAVE ALL TO FILE..."));
    // The dialog was asked for once, and for saving, so the job stopped at the missing path and
    // not earlier.
    QCOMPARE(window.choicesForSaving, QList<bool>{true});
    QVERIFY(window.widget<QLabel>("label_loading")->isHidden());

    window.backupPath = dir.filePath("unit.json");
    QVERIFY(window.trigger("BACKUP", "SAVE ALL TO FILE..."));
    // Checked without waiting: the overlay and the cancel button must be there as soon as the menu
    // entry returns.
    QVERIFY(!window.widget<QLabel>("label_loading")->isHidden());
    QVERIFY(!window.widget<QPushButton>("pushButton_cancelJob")->isHidden());
    // Comparing the whole list also shows that the cancelled dialog above brought up no box.
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts, QStringList{"BACKUP COMPLETE"}, wholeUnitJobMs);
    QCOMPARE(window.boxIcons.first(), QMessageBox::Information);
    // The overlay stays until the box has been dealt with and goes only afterwards, as the next
    // line checks.
    QVERIFY(window.overlayDuringBox);
    QVERIFY(window.widget<QLabel>("label_loading")->isHidden());
    QVERIFY(window.widget<QPushButton>("pushButton_cancelJob")->isHidden());
    QCOMPARE(window.widget<QProgressBar>("progressBar_firmware")->value(), 1115);
    QStringList problems;
    QVERIFY2(BackupFile::load(window.backupPath, problems), qPrintable(problems.join('\n')));

    // A bad file is refused with its first problem, and the window stays connected.
    window.backupPath = writeFile(
        dir.filePath("bad.json"),
        BackupFile::toJson(variedBackup()).replace("\"loops\": [\n", "\"loops\": [\n9,\n"));
    QVERIFY(window.trigger("RESTORE", "LOAD ALL FROM FILE..."));
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts.size(), 2, 10000);
    QVERIFY2(window.boxTexts[1].startsWith("RESTORE REFUSED, NOTHING WAS SENT:\n"
                                           "banks[0].presets[0].loops: has 7 entries instead of 6"),
             qPrintable(window.boxTexts[1]));
    QCOMPARE(window.boxIcons[1], QMessageBox::Warning);
    QCOMPARE(window.widget<QLabel>("label_deviceStatus")->text(), QString("DEVICE CONNECTED"));
}

void TestWindowJobs::cancelButtonStopsTheBackup()
{
    // Slow replies keep the backup running long enough to press CANCEL.
    SimulatorProcess unit({"--byte-delay-ms", "1"});
    QVERIFY(unit.start());
    QTemporaryDir dir;
    JobWindow window(nullptr, {unit.portPath()});
    QTRY_COMPARE_WITH_TIMEOUT(window.widget<QLabel>("label_deviceStatus")->text(),
                              QString("DEVICE CONNECTED"), 10000);
    window.backupPath = dir.filePath("unit.json");
    QVERIFY(window.trigger("BACKUP", "SAVE ALL TO FILE..."));
    // Progress above 0 proves that the backup is reading, so the click meets a running job.
    QTRY_VERIFY_WITH_TIMEOUT(window.widget<QProgressBar>("progressBar_firmware")->value() > 0,
                             10000);
    QTest::mouseClick(window.widget<QPushButton>("pushButton_cancelJob"), Qt::LeftButton);
    // Ten seconds, not the limit for a whole job: the cancel must take effect soon.
    QTRY_COMPARE_WITH_TIMEOUT(window.boxTexts.size(), 1, 10000);
    QVERIFY2(window.boxTexts[0].startsWith("BACKUP CANCELLED AT READING "),
             qPrintable(window.boxTexts[0]));
    // A cancelled backup leaves no file behind, so an incomplete one cannot be taken for a full
    // backup.
    QVERIFY(!QFile::exists(window.backupPath));
    QVERIFY(window.widget<QLabel>("label_loading")->isHidden());
}

void TestWindowJobs::terminationMidRestoreWritesItBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A polite kill (or logging out, or a closed terminal) while a restore writes: the editor
// cancels it, writes back what it wrote and only then closes.
void TestWindowJobs::terminationMidRestoreWritesItBack()
{
    QFETCH(int, signalNumber);
    // A millisecond a reply: the signal arrives while the restore writes.
    SimulatorProcess unit({"--reply-delay-ms", "1"});
    QVERIFY(unit.start());
    // Taken before the window opens the port, as the state the write-back has to reach again.
    const QJsonObject before = unit.readState();
    QTemporaryDir dir;
    JobWindow window(nullptr, {unit.portPath()});
    // Must exist before the signal is sent, since by default either signal would end the test
    // process itself. It turns the signal into a Qt signal that closes the window.
    TerminationRequests termination;
    QObject::connect(&termination, &TerminationRequests::requested, &window, &QWidget::close);
    // The window has to be visible first, or the later check that it is gone would prove nothing.
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(window.widget<QLabel>("label_deviceStatus")->text(),
                              QString("DEVICE CONNECTED"), 10000);
    window.backupPath = writeFile(dir.filePath("unit.json"), BackupFile::toJson(variedBackup()));
    QVERIFY(window.trigger("RESTORE", "LOAD ALL FROM FILE..."));
    // More than 50 write commands in the simulator's journal: the restore has changed the unit and
    // there is something to undo.
    QTRY_VERIFY_WITH_TIMEOUT(unit.journal().filter(QRegularExpression("^W")).size() > 50,
                             wholeUnitJobMs);
    ::kill(::getpid(), signalNumber);
    // The worker also does the writing back, so its end is awaited with the limit for a whole job.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorkerRunning(), wholeUnitJobMs);
    QVERIFY(!window.isVisible());
    // Read from the simulator and not from the window, so a value the write-back missed would
    // show.
    QCOMPARE(pedalNoneAs255(unit.readState()), pedalNoneAs255(before));
}

QTEST_MAIN(TestWindowJobs)
#include "TestWindowJobs.moc"
