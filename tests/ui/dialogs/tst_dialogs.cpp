#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/InstallDriversWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Both frameless dialogs: dragging by the top band, the driver hint's buttons and
// its serial-port group advice.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void dragOnlyFromTopBand_data();
    void dragOnlyFromTopBand();
    void releaseEndsDrag();
    void installDriversDoesNothing();
    void serialDeviceGroup();
    void aboutAddressesResolve();
};

namespace {

QDialog *makeDialog(const QString &kind)
{
    if (kind == "about")
        return new AboutWindow;
    return new InstallDriversWindow;
}

void press(QWidget *w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void moveTo(QWidget *w, QPoint global)
{
    QMouseEvent e(QEvent::MouseMove, w->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void release(QWidget *w)
{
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
    moveTo(&w, w.mapToGlobal(QPoint(30, 20)) + QPoint(50, 50));
    QCOMPARE(w.pos(), start);
}

void DialogsTest::installDriversDoesNothing()
{
    InstallDriversWindow w;
    w.show();
    auto *button = w.findChild<QPushButton *>("pushButton_installDrivers");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("INSTALL DRIVERS"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QTest::mouseClick(w.findChild<QPushButton *>("pushButton_closeWindow"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void DialogsTest::serialDeviceGroup()
{
    QTemporaryDir dir;
    const QString node = dir.filePath("ttyACM0");
    QFile file(node);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(InstallDriversWindow::serialDeviceGroup({dir.filePath("absent"), node}),
             QFileInfo(node).group());
    QCOMPARE(InstallDriversWindow::serialDeviceGroup({dir.filePath("absent")}), QString("dialout"));
    QCOMPARE(InstallDriversWindow::serialDeviceGroup({}), QString("dialout"));
#ifdef Q_OS_LINUX
    QVERIFY(InstallDriversWindow::serialAccessHint().contains("LOG IN AGAIN"));
#endif
}

void DialogsTest::aboutAddressesResolve()
{
    // Whatever the build settings, both links must be openable addresses.
    for (const QUrl &url : {AboutWindow::deviceInfoAddress(), AboutWindow::websiteAddress()}) {
        QVERIFY2(url.isValid() && !url.scheme().isEmpty(), qPrintable(url.toString()));
    }
    AboutWindow w;
    auto *about = w.findChild<QLabel *>("label_about");
    QVERIFY(about->text().contains("CLICK HERE"));
    QVERIFY(about->text().contains("TO READ MORE ABOUT THE DEVICE."));
    auto *footer = w.findChild<QLabel *>("label_footer");
    QVERIFY(footer->text().contains("THE KELTRA EDITOR CONTRIBUTORS"));
    QVERIFY(footer->text().contains(QString::number(QDate::currentDate().year())));
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
