// Built in ThreadSanitizer builds only: the hand-overs taught to the sanitizer must order what Qt
// orders and nothing more. A hook that orders too much hides races between threads that both
// take queued calls, so the probe plants one and must be reported; its twin, where a queued call
// really hands the write over, must stay clean.

#include <QProcess>
#include <QtTest>
// qt_signal_spy_callback_set: Qt Core's hook for watching signals, which the hand-overs hold.
#include <private/qobject_p.h>

class TestThreadSanitizerHandOvers : public QObject
{
    Q_OBJECT

private slots:
    void probe_data();
    void probe();
};

void TestThreadSanitizerHandOvers::probe_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("reported");

    QTest::newRow("two workers' calls from one emission") << "unordered" << true;
    QTest::newRow("worker to main to worker") << "handed-over" << false;
}

void TestThreadSanitizerHandOvers::probe()
{
    QFETCH(QString, mode);
    QFETCH(bool, reported);

    // The probe inherits this test's TSAN_OPTIONS: the suite's suppressions and halt_on_error.
    QProcess probe;
    probe.start(KELTRA_HANDOVER_PROBE, {mode});
    QVERIFY2(probe.waitForFinished(60000), "the probe hung");
    const QString report = QString::fromLocal8Bit(probe.readAllStandardError());

    if (reported) {
        QVERIFY2(probe.exitCode() != 0, qPrintable(report));
        QVERIFY2(report.contains("WARNING: ThreadSanitizer: data race"), qPrintable(report));
        QVERIFY2(report.contains("plantedValue"), qPrintable(report));
        QVERIFY2(report.contains("writeOnFirstWorker"), qPrintable(report));
        QVERIFY2(report.contains("writeOnSecondWorker"), qPrintable(report));
    } else {
        QVERIFY2(!report.contains("ThreadSanitizer"), qPrintable(report));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
    }
}

// Run after another test object: Qt Test lets go of the signal hook when a run ends, and the
// walk-throughs run two test objects in one program.
class TestHandOversAfterARun : public QObject
{
    Q_OBJECT

private slots:
    void emissionsAreStillWatched()
    {
        QVERIFY(qt_signal_spy_callback_set.loadRelaxed() != nullptr);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestThreadSanitizerHandOvers probes;
    TestHandOversAfterARun afterARun;
    const int failed = QTest::qExec(&probes, argc, argv);
    return failed + QTest::qExec(&afterARun, argc, argv);
}

#include "TestThreadSanitizerHandOvers.moc"
