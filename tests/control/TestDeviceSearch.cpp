#include "ConfigLines.h"
#include "ControllerRig.h"
#include "FakePortEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// The probe's receive time-out, and the proxy's.
const qint64 probeTimeoutMs = 1000;
const qint64 proxyTimeoutMs = 2000;
// How long a connected unit's link stays quiet before the controller probes it.
const qint64 idleProbeMs = 1000;

// Failed probes are only written to the debug output, so that is where the
// passes of a search are counted.
std::mutex probeLogMutex;
QString probeLogPort;
QElapsedTimer probeLogClock;
std::vector<qint64> probeLogTimes;

void recordProbeFailures(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard<std::mutex> guard(probeLogMutex);
    if (!probeLogPort.isEmpty() && message.contains(probeLogPort))
        probeLogTimes.push_back(probeLogClock.elapsed());
}

std::size_t probeFailures()
{
    std::lock_guard<std::mutex> guard(probeLogMutex);
    return probeLogTimes.size();
}

// Qt's complaints about objects used from a thread they do not belong to.
std::mutex threadWarningsMutex;
QStringList threadWarnings;

void recordThreadWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard<std::mutex> guard(threadWarningsMutex);
    if (message.contains(QLatin1String("another thread")))
        threadWarnings.append(message);
}

// The system's list of ports as a test gives it: one port, once the test says it appeared;
// when it was looked at, and from which look on the port was in it.
class ListedPort
{
public:
    explicit ListedPort(QString port)
        : port(std::move(port))
    {
        clock.start();
    }
    std::function<QList<PortSearch::Port>()> lister()
    {
        return [this] {
            std::lock_guard<std::mutex> guard(mutex);
            looks.push_back(clock.elapsed());
            if (!appeared)
                return QList<PortSearch::Port>();
            if (firstLookWithPort < 0)
                firstLookWithPort = int(looks.size()) - 1;
            return QList<PortSearch::Port>{{port, QSerialPortInfo()}};
        };
    }
    void appear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        appeared = true;
    }
    std::size_t looksSoFar() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return looks.size();
    }
    // How long after the look before it the port was first listed; -1 before then.
    qint64 listedAfter() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (firstLookWithPort < 1)
            return -1;
        return looks[std::size_t(firstLookWithPort)] - looks[std::size_t(firstLookWithPort) - 1];
    }

private:
    const QString port;
    mutable std::mutex mutex;
    QElapsedTimer clock;
    bool appeared = false;
    std::vector<qint64> looks;
    int firstLookWithPort = -1;
};

} // namespace

// How the controller finds the unit among the ports, and how a search ends.
class TestDeviceSearch : public QObject
{
    Q_OBJECT

private slots:
    void silentPortIsSkipped();
    void unitSilentAfterTheProbeIsLostWhileIdle();
    void frozenUnitIsLostWhileIdleAndFoundWhenThawed();
    void anyExchangeCountsAsTheIdleProbe();
    void secondControllerIsRefusedUntilTheFirstLetsGo();
    void deviceInfoFailureReportsThenConnects();
    void stopEndsSearchWithinOneProbe();
    void stopEndsTheWorkersTimersOnItsThread_data();
    void stopEndsTheWorkersTimersOnItsThread();
    void passesWithoutUnitAreSpacedOut();
    void unplugWhileIdleIsNoticedWithoutARequest();
    void aPortTheSystemReportsIsLookedAtOnce();
    void reportsSayWhyEachPortFailed();
};

void TestDeviceSearch::silentPortIsSkipped()
{
    SimulatorProcess silent({"--silent-after", "0"});
    QVERIFY(silent.start());
    ControllerRig rig;
    rig.addPortName(silent.portPath());
    QVERIFY(rig.startUnit());
    QElapsedTimer clock;
    clock.start();
    rig.startThread();

    QVERIFY(rig.spy("found").wait(int(probeTimeoutMs) + 3000));
    QVERIFY2(clock.elapsed() >= probeTimeoutMs, "the silent port was not probed first");
    QCOMPARE(rig.spy("error").count(), 0);
    const ConfigLines unitInfo = configLines::under(configLines::fromUnit(rig.unit().readState()),
                                                    QStringLiteral("deviceInfo."));
    QCOMPARE(unitInfo.size(), 6);
    QCOMPARE(configLines::text(configLines::fromModel(*rig.model())), configLines::text(unitInfo));
}

// The probe's reply is the device information, so a unit that answered it is connected at once;
// once it falls silent, the probe of the idle link finds it lost without any request: within
// the second of quiet and the probe's own second of waiting.
void TestDeviceSearch::unitSilentAfterTheProbeIsLostWhileIdle()
{
    SimulatorProcess answersOnce({"--silent-after", "1"});
    QVERIFY(answersOnce.start());
    ControllerRig rig;
    rig.addPortName(answersOnce.portPath());
    rig.setSystemPortsProbed(false);
    rig.startThread();

    QVERIFY(rig.spy("found").wait(int(probeTimeoutMs) + 3000));
    QElapsedTimer quiet;
    quiet.start();
    const ConfigLines unitInfo = configLines::under(configLines::fromUnit(answersOnce.readState()),
                                                    QStringLiteral("deviceInfo."));
    QCOMPARE(configLines::text(configLines::fromModel(*rig.model())), configLines::text(unitInfo));
    QCOMPARE(rig.spy("error").count(), 0);

    QVERIFY(rig.spy("error").wait(int(idleProbeMs + probeTimeoutMs) + 2000));
    QCOMPARE(rig.onlyError(), QString("Receiving timeout"));
    QVERIFY2(quiet.elapsed() >= idleProbeMs + probeTimeoutMs - 100,
             qPrintable(QString::number(quiet.elapsed())));
    QCOMPARE(answersOnce.journal(), QStringList({"RDI -> 0", "RDI -> -"}));
}

// Frozen, the unit keeps its port: only the probe of the idle link can tell. Thawed, it is
// found again by the next search.
void TestDeviceSearch::frozenUnitIsLostWhileIdleAndFoundWhenThawed()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    QVERIFY(rig.sync());
    QVERIFY(rig.unit().freeze());
    QElapsedTimer frozen;
    frozen.start();
    QVERIFY(rig.spy("error").wait(int(idleProbeMs + probeTimeoutMs) + 2000));
    QCOMPARE(rig.onlyError(), QString("Receiving timeout"));
    QVERIFY2(frozen.elapsed() <= idleProbeMs + probeTimeoutMs + 1000,
             qPrintable(QString::number(frozen.elapsed())));

    rig.unit().thaw();
    rig.post([](DeviceController *c) { c->searchDevice(); });
    QVERIFY(rig.spy("found").wait(int(probeTimeoutMs) + 3000));
    rig.post([](DeviceController *c) { c->getSettings(); });
    QVERIFY(rig.spy("gotSettings").wait(int(proxyTimeoutMs)));
    QCOMPARE(rig.spy("error").count(), 1);
}

// A link in use needs no probe: every exchange tells as much. One comes only after a second of
// quiet.
void TestDeviceSearch::anyExchangeCountsAsTheIdleProbe()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    QVERIFY(rig.sync());
    const int start = rig.unit().journal().size();
    QElapsedTimer busy;
    busy.start();
    // Requests 100 ms apart, for twice the probe's interval.
    while (busy.elapsed() < 2 * idleProbeMs) {
        rig.post([](DeviceController *c) { c->getSwitchOut(); });
        QVERIFY(rig.sync());
        QTest::qWait(100);
    }
    const QStringList inUse = rig.unit().journal().mid(start);
    QVERIFY(inUse.size() >= 5);
    QCOMPARE(inUse.filter("RDI").size(), 0);

    QVERIFY(QTest::qWaitFor([&] { return rig.unit().journal().last() == "RDI -> 0"; },
                            int(idleProbeMs) + 2000));
    QCOMPARE(rig.spy("error").count(), 0);
}

// The first controller holds the port for as long as it is connected: the second is refused and
// told who holds it, and finds the unit once the first lets go (MENU, DISCONNECT).
void TestDeviceSearch::secondControllerIsRefusedUntilTheFirstLetsGo()
{
    ControllerRig first;
    QVERIFY(first.connectToUnit());
    ControllerRig second;
    second.addPortName(first.unit().portPath());
    second.setSystemPortsProbed(false);
    second.startThread();
    const QString holder = QString("in use by %1 (process %2)")
                               .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                               .arg(QCoreApplication::applicationPid());
    const QString port = first.unit().portPath();
    const auto findingOf = [&port](const ControllerRig &rig) {
        for (const PortReport &report : rig.portReports())
            if (report.port == port)
                return report.finding();
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(findingOf(second), holder, 3000);
    QCOMPARE(second.spy("found").count(), 0);

    first.post([](DeviceController *c) {
        c->allowConnection(false);
        c->releaseUnit();
    });
    QVERIFY(second.spy("found").wait(3000));
    // The first looks for no unit until CONNECT; then it is the one refused.
    QTest::qWait(600);
    QCOMPARE(first.spy("found").count(), 1);
    first.post([](DeviceController *c) {
        c->allowConnection(true);
        c->searchDevice();
    });
    QTRY_VERIFY_WITH_TIMEOUT(findingOf(first).startsWith("in use by "), 3000);
    QCOMPARE(first.spy("found").count(), 1);
    QCOMPARE(first.spy("error").count() + second.spy("error").count(), 0);
}

void TestDeviceSearch::deviceInfoFailureReportsThenConnects()
{
    // The probe takes the error reply as an answer; the device information
    // read that follows gets the error text.
    ControllerRig rig({"--error-on", "RDI:4:INFO UNAVAILABLE"});
    QStringList order;
    QObject::connect(&rig.relayed(), &DeviceController::error, [&order] { order << "error"; });
    QObject::connect(&rig.relayed(), &DeviceController::found, [&order] { order << "found"; });
    QVERIFY(rig.connectToUnit());

    QCOMPARE(order, QStringList({"error", "found"}));
    QCOMPARE(rig.onlyError(), QStringLiteral("INFO UNAVAILABLE"));
    const std::optional<DeviceInfo> info = rig.model()->deviceInfoCopy();
    QVERIFY(info);
    QCOMPARE(info->firmwareVersionMajor, 0);
    QCOMPARE(info->text1, std::string());
}

void TestDeviceSearch::stopEndsSearchWithinOneProbe()
{
    SimulatorProcess silent({"--silent-after", "0"});
    QVERIFY(silent.start());
    ControllerRig rig;
    rig.addPortName(silent.portPath());
    rig.startThread();
    QTest::qWait(100); // into the first probe

    QElapsedTimer clock;
    clock.start();
    rig.stopThread();
    // The probe under way ends by its time-out; a second probe would take the whole time-out
    // again. What lies between is the thread's own end, which a loaded machine stretches.
    QVERIFY2(clock.elapsed() < 2 * probeTimeoutMs - 100,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rig.spy("found").count(), 0);
}

void TestDeviceSearch::stopEndsTheWorkersTimersOnItsThread_data()
{
    QTest::addColumn<bool>("withSetupFile");
    // The port watch runs while a unit is connected; beside a setup file the search runs on a
    // thread of its own, and a timer looks for its answer.
    QTest::newRow("connected unit") << false;
    QTest::newRow("search beside a setup file") << true;
}

// The controller is destroyed on the thread that made it, after its worker thread finished.
void TestDeviceSearch::stopEndsTheWorkersTimersOnItsThread()
{
    QFETCH(bool, withSetupFile);
    auto rig = std::make_unique<ControllerRig>();
    if (withSetupFile) {
        rig->setSystemPortsProbed(false);
        rig->startThread();
        rig->prepareForSetupFile();
        rig->post([](DeviceController *c) { c->newSetupFile(); });
        QVERIFY(rig->spy("setupFileOpened").wait(5000));
    } else {
        QVERIFY(rig->connectToUnit());
    }
    QVERIFY(rig->sync());

    {
        std::lock_guard<std::mutex> guard(threadWarningsMutex);
        threadWarnings.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(recordThreadWarnings);
    rig.reset();
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> guard(threadWarningsMutex);
    QVERIFY2(threadWarnings.isEmpty(), qPrintable(threadWarnings.join('\n')));
}

void TestDeviceSearch::passesWithoutUnitAreSpacedOut()
{
    // A named port that cannot be opened fails at once and the system's ports
    // (a silent one costs a whole probe time-out) are left out, so without a
    // pause the passes would follow each other at once.
    const QString missingPort = QStringLiteral("/nonexistent/keltra-port");
    {
        std::lock_guard<std::mutex> guard(probeLogMutex);
        probeLogPort = missingPort;
        probeLogTimes.clear();
        probeLogClock.start();
    }
    const QtMessageHandler previous = qInstallMessageHandler(recordProbeFailures);
    ControllerRig rig;
    rig.addPortName(missingPort);
    rig.setSystemPortsProbed(false);
    rig.startThread();
    const bool threePasses = QTest::qWaitFor([] { return probeFailures() >= 3; }, 5000);
    rig.stopThread();
    qInstallMessageHandler(previous);

    QVERIFY(threePasses);
    std::lock_guard<std::mutex> guard(probeLogMutex);
    for (std::size_t i = 1; i < probeLogTimes.size(); ++i) {
        // A pass lasts 500 ms from its start; two probe messages come closer by
        // as much as the first probe was slow to fail, which under
        // ThreadSanitizer on a busy machine was 170 ms, and 275 ms at a load of
        // four times the cores. Without the pause they come about a millisecond
        // apart, so a tenth of a second tells the two apart on any machine.
        const qint64 gap = probeLogTimes[i] - probeLogTimes[i - 1];
        QVERIFY2(gap >= 100, qPrintable(QStringLiteral("passes %1 ms apart").arg(gap)));
    }
}

// Nothing is sent while the editor sits idle; the unit's port disappearing
// must still end the connection, so that the window can say so.
void TestDeviceSearch::unplugWhileIdleIsNoticedWithoutARequest()
{
    // By its link, which goes with the unit as a USB port's node does: a
    // pseudo-terminal's own number is soon taken by the next one.
    QTemporaryDir dir;
    const QString link = dir.filePath("keltra");
    SimulatorProcess unit({"--link", link});
    QVERIFY(unit.start());
    ControllerRig rig;
    rig.addPortName(link);
    rig.setSystemPortsProbed(false);
    rig.startThread();
    QVERIFY(rig.spy("found").wait(5000));
    QVERIFY(rig.sync());
    const int exchanges = unit.journal().size();
    QElapsedTimer clock;
    unit.stop();
    clock.start();
    QVERIFY(rig.spy("error").wait(2000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rig.onlyError(), QString("Receiving timeout"));
    QCOMPARE(unit.journal().size(), exchanges);
}

// The system's list is looked at every three seconds; a port that the system says has
// appeared is looked for at once.
void TestDeviceSearch::aPortTheSystemReportsIsLookedAtOnce()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyACM0");
    ListedPort listed(link);
    FakePortEvents events;
    ControllerRig rig;
    rig.setPortEvents(events.takeSource());
    rig.setSystemPortLister(listed.lister());
    rig.startThread();
    QTRY_VERIFY(listed.looksSoFar() >= 1);

    SimulatorProcess unit({"--link", link});
    QVERIFY(unit.start());
    listed.appear();
    events.sendUsbPort("add", link.toLocal8Bit());
    QVERIFY(rig.spy("found").wait(5000));
    const qint64 listedAfter = listed.listedAfter();
    QVERIFY2(listedAfter >= 0 && listedAfter < 3000,
             qPrintable(QStringLiteral("listed %1 ms after the look before").arg(listedAfter)));
    QCOMPARE(rig.model()->deviceInfoCopy()->firmwareVersionMajor,
             unit.readState()["deviceInfo"].toObject()["firmwareVersionMajor"].toInt());
}

void TestDeviceSearch::reportsSayWhyEachPortFailed()
{
    SimulatorProcess silent({"--silent-after", "0"});
    QVERIFY(silent.start());
    ControllerRig rig;
    rig.addPortName("/nonexistent/keltra-port");
    rig.addPortName(silent.portPath());
    QVERIFY(rig.connectToUnit(int(probeTimeoutMs) + 5000));
    QStringList found;
    rig.post([&found](DeviceController *controller) {
        for (const PortReport &report : controller->portReports())
            found << report.port + ": " + report.finding();
    });
    QVERIFY(rig.sync());
    QCOMPARE(found, QStringList({"/nonexistent/keltra-port: no such port",
                                 silent.portPath() + ": no answer",
                                 rig.unit().portPath() + ": a unit answered"}));
}

QTEST_GUILESS_MAIN(TestDeviceSearch)
#include "TestDeviceSearch.moc"
