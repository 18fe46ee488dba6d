/*
 * Drives the two dialogs with mouse events it builds itself and with reports it makes up, so no
 * device and no real port is needed. The drag tests press, move and release at chosen points and
 * compare the window's position. The driver window gets its port reports from a function that it
 * calls again at intervals; the tests change what that function returns and wait for the list to
 * follow. The lists are compared as plain text, one line for each line the user sees. The last
 * tests check which addresses the about window links to and how it picks the folder of the
 * documentation.
 */
#include "../ReportsOfEveryKind.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/InstallDriversWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

// Both frameless dialogs: dragging by the top band, the driver hint's buttons, its list of what
// the search found on each port and its serial-port group advice.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void dragOnlyFromTopBand_data();
    void dragOnlyFromTopBand();
    void releaseEndsDrag();
    void installDriversSaysWhatThisSystemNeeds();
    void portsListedWithWhatToDo();
    void portListFollowsTheSearch();
    void serialDeviceGroup();
    void aboutAddressesResolve();
    void aboutLinksTheDocumentation_data();
    void aboutLinksTheDocumentation();
};

namespace {

// The caller owns the dialog. Any kind other than "about" gives the driver window.
QDialog *makeDialog(const QString &kind)
{
    if (kind == "about")
        return new AboutWindow;
    return new InstallDriversWindow;
}

// Sends the event straight to the widget with both its local and its global position, so the real
// mouse pointer is not involved.
void press(QWidget *w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Takes a global point, as the window itself moves during a drag and local points would move with
// it. The event reports the left button as held, whether or not press() came before.
void moveTo(QWidget *w, QPoint global)
{
    QMouseEvent e(QEvent::MouseMove, w->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void release(QWidget *w)
{
    // The left button is the one that changed, and none is held afterwards.
    QMouseEvent e(QEvent::MouseButtonRelease, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

void DialogsTest::dragOnlyFromTopBand_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("pressY");
    QTest::addColumn<bool>("moves");
    for (const QString dialog : {"about", "drivers"}) {
        // The band is 60 pixels high, rows 0 to 59: a press at 59 still drags the window, one at
        // 60 does not.
        QTest::newRow(qPrintable(dialog + ", in the band")) << dialog << 20 << true;
        QTest::newRow(qPrintable(dialog + ", last row of the band")) << dialog << 59 << true;
        QTest::newRow(qPrintable(dialog + ", just below the band")) << dialog << 60 << false;
        QTest::newRow(qPrintable(dialog + ", far below")) << dialog << 100 << false;
    }
}

void DialogsTest::dragOnlyFromTopBand()
{
    QFETCH(QString, dialog);
    QFETCH(int, pressY);
    QFETCH(bool, moves);
    std::unique_ptr<QDialog> w(makeDialog(dialog));
    w->move(100, 100);
    const QPoint start = w->pos();
    press(w.get(), QPoint(30, pressY));
    // The target is worked out before the window moves: the pressed point plus (40, 25). The
    // window must follow by exactly that much, or not at all.
    moveTo(w.get(), w->mapToGlobal(QPoint(30, pressY)) + QPoint(40, 25));
    QCOMPARE(w->pos() != start, moves);
    if (moves)
        QCOMPARE(w->pos(), start + QPoint(40, 25));
}

void DialogsTest::releaseEndsDrag()
{
    AboutWindow w;
    w.move(100, 100);
    press(&w, QPoint(30, 20));
    release(&w);
    const QPoint start = w.pos();
    // The event still claims that the left button is held, so it is the window that must remember
    // the release.
    moveTo(&w, w.mapToGlobal(QPoint(30, 20)) + QPoint(50, 50));
    QCOMPARE(w.pos(), start);
}

namespace {

// The list as the user reads it, a line per line of the window.
QStringList shownList(const InstallDriversWindow &window)
{
    // The label holds HTML; the document turns it into the text a reader sees, and empty lines
    // between groups are left out.
    QTextDocument document;
    document.setHtml(window.findChild<QLabel *>("label_portReports")->text());
    return document.toPlainText().split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The editor brings no driver: the button says so above the ports' findings, which go on
// following the search, and the window grows to hold both.
void DialogsTest::installDriversSaysWhatThisSystemNeeds()
{
    // The source below refers to this variable, so assigning to it later changes what the window
    // gets at its next refresh. It is declared before the window and so outlives it.
    PortReports reports{reportsOfEveryKind().first()};
    InstallDriversWindow w;
    w.setReportSource([&reports] { return reports; });
    w.show();
    auto *button = w.findChild<QPushButton *>("pushButton_installDrivers");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("INSTALL DRIVERS"));
    const QStringList before = shownList(w);
    const int height = w.height();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(w.isVisible());
    const QStringList after = shownList(w);
    // The note takes the first line and pushes the findings down by one without changing them.
    QCOMPARE(after.mid(1), before);
    QCOMPARE(after.value(0), InstallDriversWindow::driverNote());
#ifdef Q_OS_LINUX
    QVERIFY2(after.value(0).startsWith("NO DRIVER IS NEEDED"), qPrintable(after.value(0)));
    QVERIFY2(after.value(0).contains("THE UDEV RULE 70-keltra.rules"), qPrintable(after.value(0)));
    QVERIFY2(after.value(0).contains("THE keltra-editor PACKAGE INSTALLS IT"),
             qPrintable(after.value(0)));
#endif
    auto *list = w.findChild<QLabel *>("label_portReports");
    QVERIFY(w.height() > height);
    // The list must end inside the window, or its last lines would be cut off.
    QVERIFY(w.height() > list->geometry().bottom());

    // No reports any more: the advice for an empty search takes the place of the findings, below
    // the note. Three refresh periods leave time for a slow machine.
    reports = {};
    QTRY_COMPARE_WITH_TIMEOUT(shownList(w).value(1),
                              QString("NO SERIAL PORT FOUND YET: CHECK THAT THE UNIT IS "
                                      "SWITCHED ON AND ITS USB CABLE IS PLUGGED IN."),
                              3 * InstallDriversWindow::refreshMs);
    // The note stays through the refresh that replaced the findings.
    QCOMPARE(shownList(w).value(0), InstallDriversWindow::driverNote());
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton_closeWindow"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void DialogsTest::portsListedWithWhatToDo()
{
    InstallDriversWindow window;
    window.setReportSource(reportsOfEveryKind);
    window.show();
    const QStringList lines = shownList(window);

    // In capitals, but what must be typed as it is keeps its case; ports alike go together, a
    // long run of them cut short; the port that answered is not a reason.
    QCOMPARE(lines.value(0), QString("/tmp/keltra: NO SUCH PORT"));
    QVERIFY(lines.contains("ttyACM0 (KELTRA USB SERIAL): PERMISSION DENIED"));
    QVERIFY(lines.contains("ttyUSB0 (FT232R USB UART): IN USE BY MINICOM (PROCESS 4242)"));
    // Eight ports share this finding: six are named and the other two counted.
    QVERIFY(lines.contains("ttyS0, ttyS1, ttyS2, ttyS3, ttyS4, ttyS5, 2 MORE: NO ANSWER"));
    QVERIFY(lines.contains("ttyACM1: DAMAGED REPLY"));
    QVERIFY(lines.contains("ttyACM2: THE PORT VANISHED"));
    QVERIFY(lines.contains("ttyUSB1: CANNOT BE OPENED: INPUT/OUTPUT ERROR"));
    QVERIFY(!lines.join('\n').contains("ttyACM3"));
    // Every report's finding heads a group, followed by what to do about it.
    QCOMPARE(lines.size(), 2 * 7);
    for (const PortReport &report : reportsOfEveryKind()) {
        // The first ten characters are enough to recognise the advice, and comparing the whole in
        // capitals would fail where a command keeps its case.
        if (report.outcome != PortReport::Answered)
            QVERIFY2(lines.join('\n').contains(report.whatToDo().left(10).toUpper()),
                     qPrintable(report.whatToDo()));
    }
#ifdef Q_OS_LINUX
    // The expression has to match the whole line, hence the ".*"; the advice is on the line after
    // it.
    const QString permission = lines.value(lines.indexOf(QRegularExpression("ttyACM0 .*")) + 1);
    QVERIFY2(permission.contains("sudo usermod -aG dialout $USER, THEN LOG IN AGAIN"),
             qPrintable(permission));
    QVERIFY2(permission.contains("sudo cp packaging/70-keltra.rules /etc/udev/rules.d/)"),
             qPrintable(permission));
    QVERIFY2(permission.contains("THE PORT BELONGS TO THE GROUP"), qPrintable(permission));
#endif
    // The window is as high as its list.
    auto *list = window.findChild<QLabel *>("label_portReports");
    // The wrapped text needs the height that heightForWidth() gives; a lower label would hide its
    // end.
    QVERIFY(list->height() >= list->heightForWidth(list->width()));
    QVERIFY(window.height() > list->geometry().bottom());
}

void DialogsTest::portListFollowsTheSearch()
{
    // Shared with the window by reference, as its source; it starts out empty.
    PortReports reports;
    InstallDriversWindow window;
    window.setReportSource([&reports] { return reports; });
    window.show();
    QCOMPARE(shownList(window), QStringList{"NO SERIAL PORT FOUND YET: CHECK THAT THE UNIT IS "
                                            "SWITCHED ON AND ITS USB CABLE IS PLUGGED IN."});

    PortReport busy;
    busy.port = "ttyACM0";
    busy.outcome = PortReport::InUse;
    // The word "process" goes into capitals in the list, while the program's name keeps its case.
    busy.detail = "keltra-cli (process 7)";
    reports = {busy};
    QTRY_COMPARE_WITH_TIMEOUT(shownList(window).value(0),
                              QString("ttyACM0: IN USE BY keltra-cli (PROCESS 7)"),
                              3 * InstallDriversWindow::refreshMs);

    // Closed, it asks no more.
    window.close();
    // The source is empty now, but a closed window must not ask for it: two refresh periods later
    // the old finding still stands.
    reports = {};
    QTest::qWait(2 * InstallDriversWindow::refreshMs);
    QCOMPARE(shownList(window).value(0), QString("ttyACM0: IN USE BY keltra-cli (PROCESS 7)"));
}

void DialogsTest::serialDeviceGroup()
{
    QTemporaryDir dir;
    // An ordinary file serves as the device node. Its group depends on who runs the test, so the
    // expected name is read from the file itself.
    const QString node = dir.filePath("ttyACM0");
    QFile file(node);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A path that does not exist is passed over, and the next one gives the group.
    QCOMPARE(InstallDriversWindow::serialDeviceGroup({dir.filePath("absent"), node}),
             QFileInfo(node).group());
    // With no node to ask, "dialout" is the answer, for an empty list too.
    QCOMPARE(InstallDriversWindow::serialDeviceGroup({dir.filePath("absent")}), QString("dialout"));
    QCOMPARE(InstallDriversWindow::serialDeviceGroup({}), QString("dialout"));
}

void DialogsTest::aboutAddressesResolve()
{
    // Whatever the build settings, both links must be openable addresses.
    for (const QUrl &url : {AboutWindow::deviceInfoAddress(), AboutWindow::websiteAddress()}) {
        // Without a scheme an address would be a bare path, which a link cannot open reliably.
        QVERIFY2(url.isValid() && !url.scheme().isEmpty(), qPrintable(url.toString()));
    }
    // The build puts the README beside the editor; an installation in its folder of
    // documentation, whose absolute path the program knows.
    const QString editor = QFileInfo(KELTRA_EDITOR_PATH).absolutePath();
    QVERIFY(QFileInfo(QDir(editor), "README.md").isFile());
    const QStringList folders = AboutWindow::documentationFolders();
    // The program's own folder comes first, as resolve() takes the first folder that holds the
    // file; the installed folder is the last resort.
    QCOMPARE(folders.first(), QCoreApplication::applicationDirPath());
    QVERIFY2(QDir::isAbsolutePath(folders.last()) && folders.last().endsWith("/doc/keltra-editor"),
             qPrintable(folders.last()));
    AboutWindow w;
    auto *about = w.findChild<QLabel *>("label_about");
    QVERIFY(about->text().contains("CLICK HERE"));
    QVERIFY(about->text().contains("TO READ MORE ABOUT THE DEVICE."));
    auto *footer = w.findChild<QLabel *>("label_footer");
    QVERIFY(footer->text().contains("THE KELTRA EDITOR CONTRIBUTORS"));
    // The year is that of the day the test runs, so the expected text is worked out here as well.
    QVERIFY(footer->text().contains(QString::number(QDate::currentDate().year())));
}

void DialogsTest::aboutLinksTheDocumentation_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("holder"); // which folder holds README.md: program, moved, none
    QTest::addColumn<QString>("link");   // PROGRAM, MOVED and INSTALLED stand for the folders

    // A full address is taken as it is, even though the program's folder holds a README.md.
    QTest::newRow("full address") << "https://example.org/keltra"
                                  << "program"
                                  << "https://example.org/keltra";
    QTest::newRow("beside the program") << "README.md"
                                        << "program"
                                        << "PROGRAM/README.md";
    QTest::newRow("installation moved by --prefix") << "README.md"
                                                    << "moved"
                                                    << "MOVED/README.md";
    // Nothing found: the installed folder's, where a package puts it.
    QTest::newRow("installed") << "README.md"
                               << "none"
                               << "INSTALLED/README.md";
}

void DialogsTest::aboutLinksTheDocumentation()
{
    QFETCH(QString, setting);
    QFETCH(QString, holder);
    QFETCH(QString, link);

    QTemporaryDir dir;
    const QString program = dir.filePath("bin");
    const QString moved = dir.filePath("share/doc/keltra-editor");
    const QString installed = dir.filePath("usr/share/doc/keltra-editor");
    // All three folders exist in every row, so the choice depends on where README.md is and not on
    // which folder is there.
    for (const QString &folder : {program, moved, installed})
        QVERIFY(QDir().mkpath(folder));
    if (holder != "none") {
        // An empty file will do, since its presence is what counts.
        QFile readme(QDir(holder == "program" ? program : moved).filePath("README.md"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
    }
    // The words in capitals become this run's temporary folders: PROGRAM/README.md turns into the
    // file's path under bin, as a file address.
    const QUrl expected = link.startsWith("https:")
                              ? QUrl(link)
                              : QUrl::fromLocalFile(QString(link)
                                                        .replace("PROGRAM", program)
                                                        .replace("MOVED", moved)
                                                        .replace("INSTALLED", installed));
    QCOMPARE(AboutWindow::resolve(setting, {program, moved, installed}), expected);
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
