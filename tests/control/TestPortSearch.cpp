// What the search finds on each port, and why a port is not the unit.

#include "SimulatorProcess.h"
#include "control/PortSearch.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal whose far end answers every command with the start of a
// frame that never ends.
class HalfAnsweringPeer
{
public:
    HalfAnsweringPeer()
    {
        openpty(&master, &slave, nullptr, nullptr, nullptr);
        termios settings{};
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
        path = QString::fromLocal8Bit(ttyname(slave));
        answering = std::thread([this] {
            while (!stop) {
                pollfd pending{master, POLLIN, 0};
                if (::poll(&pending, 1, 20) <= 0)
                    continue;
                char buffer[256];
                if (::read(master, buffer, sizeof buffer) > 0 && ::write(master,
                                                                         "\x02"
                                                                         "1\x1c"
                                                                         "0",
                                                                         4) < 0)
                    return;
            }
        });
    }
    ~HalfAnsweringPeer()
    {
        stop = true;
        answering.join();
        ::close(master);
        ::close(slave);
    }
    QString path;

private:
    int master = -1;
    int slave = -1;
    std::atomic<bool> stop{false};
    std::thread answering;
};

// One pass over a single named port; what it reported.
PortReport probeOnce(const QString &port, bool *answered = nullptr)
{
    PortSearch search;
    search.addPortName(port);
    search.setSystemPortsProbed(false);
    const bool found =
        search.pass([](const PortSearch::Port &) { return true; }, [] { return false; });
    if (answered)
        *answered = found;
    const PortReports reports = search.reports();
    return reports.size() == 1 ? reports.first() : PortReport();
}

} // namespace

class TestPortSearch : public QObject
{
    Q_OBJECT

private slots:
    void aUnitAnswers();
    void silentPortHasNoAnswer();
    void halfAFrameIsADamagedReply();
    void portHeldByAnotherProgramNamesIt();
    void namedPortThatIsNotThere();
    void portThatWentAwayVanished();
    void presenceFollowsThePortsFile();
};

void TestPortSearch::aUnitAnswers()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    bool answered = false;
    const PortReport report = probeOnce(unit.portPath(), &answered);
    QVERIFY(answered);
    QCOMPARE(report.port, unit.portPath());
    QCOMPARE(int(report.outcome), int(PortReport::Answered));
}

void TestPortSearch::silentPortHasNoAnswer()
{
    SimulatorProcess silent({"--silent-after", "0"});
    QVERIFY(silent.start());
    const PortReport report = probeOnce(silent.portPath());
    QCOMPARE(int(report.outcome), int(PortReport::NoAnswer));
    QCOMPARE(report.finding(), QString("no answer"));
    QVERIFY(!report.whatToDo().isEmpty());
}

void TestPortSearch::halfAFrameIsADamagedReply()
{
    HalfAnsweringPeer peer;
    const PortReport report = probeOnce(peer.path);
    QCOMPARE(int(report.outcome), int(PortReport::DamagedReply));
}

void TestPortSearch::portHeldByAnotherProgramNamesIt()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QSerialPort other(unit.portPath());
    QVERIFY(other.open(QIODevice::ReadWrite));
    const PortReport report = probeOnce(unit.portPath());
    QCOMPARE(int(report.outcome), int(PortReport::InUse));
    // Qt's lock file says which program holds the port: here, this test.
    QCOMPARE(report.detail, QString("%1 (process %2)")
                                .arg(QCoreApplication::applicationName())
                                .arg(QCoreApplication::applicationPid()));
    QVERIFY(report.finding().startsWith("in use by "));
    other.close();
    QCOMPARE(int(probeOnce(unit.portPath()).outcome), int(PortReport::Answered));
}

void TestPortSearch::namedPortThatIsNotThere()
{
    const PortReport report = probeOnce("/nonexistent/keltra-port");
    QCOMPARE(int(report.outcome), int(PortReport::NotFound));
    QCOMPARE(report.finding(), QString("no such port"));
}

void TestPortSearch::portThatWentAwayVanished()
{
    // Through a link that goes with the unit: the pseudo-terminal's own number
    // may be taken by another test's terminal before the second pass.
    QTemporaryDir dir;
    SimulatorProcess unit({"--link", dir.filePath("keltra")});
    QVERIFY(unit.start());
    PortSearch search;
    search.addPortName(dir.filePath("keltra"));
    search.setSystemPortsProbed(false);
    const auto accept = [](const PortSearch::Port &) { return true; };
    const auto never = [] { return false; };
    QVERIFY(search.pass(accept, never));
    unit.stop();
    QVERIFY(!search.pass(accept, never));
    QCOMPARE(search.reports().size(), 1);
    QCOMPARE(int(search.reports().first().outcome), int(PortReport::Vanished));
}

void TestPortSearch::presenceFollowsThePortsFile()
{
    // A link that goes with the unit, as a USB port's node does; the number
    // of a pseudo-terminal is soon taken by the next one.
    QTemporaryDir dir;
    SimulatorProcess unit({"--link", dir.filePath("keltra")});
    QVERIFY(unit.start());
    const PortSearch::Port port{dir.filePath("keltra"), QSerialPortInfo()};
    QVERIFY(PortSearch::isPresent(port));
    unit.stop();
    QVERIFY(!PortSearch::isPresent(port));
}

QTEST_GUILESS_MAIN(TestPortSearch)
#include "TestPortSearch.moc"
