#include "ui/DemoUnit.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

// The simulated unit that --demo starts: it announces a port, keeps its state in the user's data
// folder, and ends with its owner.
class TestDemoUnit : public QObject
{
    Q_OBJECT

private slots:
    void startsAnnouncesAndStops();
    void missingProgramIsReported();
};

void TestDemoUnit::startsAnnouncesAndStops()
{
    DemoUnit unit(QStringLiteral(KELTRA_SIM_PATH));
    QVERIFY2(unit.start(), qPrintable(unit.errorText()));
    QVERIFY(QFile::exists(unit.portPath()));
    QCOMPARE(unit.statePath(), DemoUnit::defaultStatePath());
    QVERIFY(unit.statePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    QTRY_VERIFY(QFile::exists(unit.statePath()));

    unit.stop();
    QVERIFY(!unit.isRunning());
}

void TestDemoUnit::missingProgramIsReported()
{
    DemoUnit unit(QStringLiteral("/nonexistent/keltra-sim"));
    QVERIFY(!unit.start(2000));
    QVERIFY(unit.errorText().contains("/nonexistent/keltra-sim"));
    QVERIFY(!unit.isRunning());
}

QTEST_MAIN(TestDemoUnit)
#include "TestDemoUnit.moc"
