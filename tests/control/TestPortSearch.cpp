// What the search finds on each port, and why a port is not the unit.

#include "SimulatorProcess.h"
#include "control/search/PortSearch.h"
#include "device/FrameFactory.h"
#include "device/Translator.h"
#include "protocol/Connection.h"
#include "protocol/Converter.h"
#include "protocol/Errors.h"
#include "protocol/MasterFrame.h"
#include "protocol/SlaveFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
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
    void aUnitAnswersUnderEachOfItsNames_data();
    void aUnitAnswersUnderEachOfItsNames();
    void silentPortHasNoAnswer();
    void halfAFrameIsADamagedReply();
    void portHeldByAnotherProgramNamesIt();
    void portInUseUnderAnotherNameIsInUse_data();
    void portInUseUnderAnotherNameIsInUse();
    void heldPortIsNotProbedUnderAnyName();
    void repliesOfAWakingUnitToEarlierCommandsAreNoAnswer();
    void inUseSaysWhoAndWhatToDo_data();
    void inUseSaysWhoAndWhatToDo();
    void namedPortThatIsNotThere();
    void portThatWentAwayVanished();
    void presenceFollowsThePortsFile();
    void aPortThatAppearsIsProbedFirst();
};

namespace {

// The names of one unit's terminal: its own path, a link to it, and the link
// relative to the working folder, with and without "./" ("r/k" is as good a
// path as "./r/k").
struct UnitNames
{
    UnitNames()
        : dir(QDir::currentPath() + "/portsXXXXXX")
        , unit({"--link", dir.filePath("keltra")})
    {
    }

    bool start() { return dir.isValid() && unit.start(); }
    QString name(const QString &kind) const
    {
        const QString link = dir.filePath("keltra");
        if (kind == "terminal")
            return unit.portPath();
        if (kind == "link")
            return link;
        const QString relative = QDir::current().relativeFilePath(link);
        return kind == "relative" ? relative : "./" + relative;
    }

    QTemporaryDir dir;
    SimulatorProcess unit;
};

void addNameKinds()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"terminal", "link", "relative", "./relative"})
        QTest::newRow(kind) << kind;
}

} // namespace

void TestPortSearch::aUnitAnswersUnderEachOfItsNames_data()
{
    addNameKinds();
}

void TestPortSearch::aUnitAnswersUnderEachOfItsNames()
{
    QFETCH(QString, kind);
    UnitNames names;
    QVERIFY(names.start());
    const QString name = names.name(kind);
    QVERIFY2(kind != "relative" || !name.startsWith('.'), qPrintable(name));
    bool answered = false;
    const PortReport report = probeOnce(name, &answered);
    QVERIFY(answered);
    QCOMPARE(report.port, name);
    QCOMPARE(int(report.outcome), int(PortReport::Answered));
    // Every name leads to the one terminal, and so to the one lock file.
    QCOMPARE(PortSearch::locationOf({name, QSerialPortInfo()}), names.unit.portPath());
    QVERIFY(PortSearch::isPresent({name, QSerialPortInfo()}));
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

void TestPortSearch::portInUseUnderAnotherNameIsInUse_data()
{
    QTest::addColumn<QString>("heldAs");
    QTest::addColumn<QString>("probedAs");
    QTest::newRow("held by its terminal, probed by a link") << "terminal"
                                                            << "link";
    QTest::newRow("held by a link, probed by its terminal") << "link"
                                                            << "terminal";
    QTest::newRow("held by a link, probed by a relative path") << "link"
                                                               << "relative";
}

// Opened under one name, the port is refused under every other, and the search
// says who holds it: two openers of one terminal would take each other's
// replies.
void TestPortSearch::portInUseUnderAnotherNameIsInUse()
{
    QFETCH(QString, heldAs);
    QFETCH(QString, probedAs);
    UnitNames names;
    QVERIFY(names.start());
    const std::shared_ptr<Connection> holder = PortSearch::connectionTo(
        {names.name(heldAs), QSerialPortInfo()}, PortSearch::probeTimeoutMs);
    holder->beginSession();
    QVERIFY(holder->isOpen());

    const PortReport report = probeOnce(names.name(probedAs));
    QCOMPARE(int(report.outcome), int(PortReport::InUse));
    QCOMPARE(report.detail, QString("%1 (process %2)")
                                .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                .arg(QCoreApplication::applicationPid()));
    QCOMPARE(names.unit.journal(), QStringList());
}

// The editor's own search never breaks into the exchanges with the unit it
// holds.
void TestPortSearch::heldPortIsNotProbedUnderAnyName()
{
    UnitNames names;
    QVERIFY(names.start());
    PortSearch search;
    for (const char *kind : {"terminal", "link", "relative"})
        search.addPortName(names.name(kind));
    search.setSystemPortsProbed(false);
    search.setHeldLocation(PortSearch::locationOf({names.name("link"), QSerialPortInfo()}));
    QVERIFY(!search.pass([](const PortSearch::Port &) { return true; }, [] { return false; }));
    QCOMPARE(search.reports().size(), 0);
    QCOMPARE(names.unit.journal(), QStringList());

    search.setHeldLocation(QString());
    QVERIFY(search.pass([](const PortSearch::Port &) { return true; }, [] { return false; }));
    QCOMPARE(names.unit.journal(), QStringList{"RDI -> 0"});
}

// A unit that was stopped answers everything it was sent meanwhile once it goes
// on, in order: the probe's answer, which is taken as the device information,
// is the one to its own command.
void TestPortSearch::repliesOfAWakingUnitToEarlierCommandsAreNoAnswer()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QVERIFY(unit.freeze());
    for (int bank = 0; bank < 3; ++bank) {
        Connection earlier(unit.portPath(), 20);
        MasterFrame command = FrameFactory().readBankSettings(bank);
        std::string reply;
        try {
            earlier << command;
            earlier >> reply;
        } catch (std::runtime_error *e) {
            keltra::takeOwnership(e);
        }
    }
    std::thread waking([&unit] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        unit.thaw();
    });
    PortSearch search;
    search.addPortName(unit.portPath());
    search.setSystemPortsProbed(false);
    std::string answer;
    const bool answered = search.pass(
        [&answer](const PortSearch::Port &port) {
            answer = port.reply;
            return true;
        },
        [] { return false; });
    waking.join();

    QVERIFY(answered);
    QCOMPARE(unit.journal(),
             QStringList({"RBB A0 -> 0", "RBB A1 -> 0", "RBB A2 -> 0", "RDI -> 0"}));
    const DeviceInfo info = Translator().fromReadDeviceInfo_getDeviceInfo(
        SlaveFrame(Converter::stringToVector(answer)));
    QCOMPARE(info.text1, std::string("KELTRA"));
}

void TestPortSearch::inUseSaysWhoAndWhatToDo_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("finding");
    QTest::addColumn<bool>("moreAdvice");
    // An editor lets go of its port when told to; the finding says how.
    QTest::newRow("an editor") << "keltra-editor"
                               << "keltra-editor (process 42)"
                               << "in use by keltra-editor (process 42): choose DISCONNECT in its "
                                  "MENU, or close it"
                               << false;
    QTest::newRow("another program with a lock file") << "minicom"
                                                      << "minicom (process 7)"
                                                      << "in use by minicom (process 7)" << true;
    QTest::newRow("a program without one") << ""
                                           << ""
                                           << "in use by another program" << true;
}

void TestPortSearch::inUseSaysWhoAndWhatToDo()
{
    QFETCH(QString, holder);
    QFETCH(QString, detail);
    QFETCH(QString, finding);
    QFETCH(bool, moreAdvice);
    PortReport report;
    report.outcome = PortReport::InUse;
    report.holder = holder;
    report.detail = detail;
    QCOMPARE(report.finding(), finding);
    QCOMPARE(!report.whatToDo().isEmpty(), moreAdvice);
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

// Each silent port keeps a pass for a whole probe's wait; the port the system has just listed is
// the one a unit was plugged into.
void TestPortSearch::aPortThatAppearsIsProbedFirst()
{
    SimulatorProcess silent1({"--silent-after", "0"}), silent2({"--silent-after", "0"});
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyACM0");
    SimulatorProcess unit({"--link", link});
    QVERIFY(silent1.start() && silent2.start() && unit.start());
    std::atomic<bool> appeared{false};
    PortSearch search;
    search.setSystemPortLister([&] {
        QList<PortSearch::Port> ports{{silent1.portPath(), QSerialPortInfo()},
                                      {silent2.portPath(), QSerialPortInfo()}};
        if (appeared)
            ports.append({link, QSerialPortInfo()});
        return ports;
    });
    search.startSearching([] { return false; });
    // Into the first probe, which waits a second for its answer.
    QTRY_COMPARE(silent1.journal().size(), 1);
    appeared = true;
    search.wake();

    std::optional<PortSearch::Port> answer;
    QTRY_VERIFY_WITH_TIMEOUT(answer || (answer = search.takeAnswer()), 5000);
    QCOMPARE(answer->name, link);
    // The pass the port appeared in ended with the probe under way, and the next one began
    // with the new port.
    QCOMPARE(silent1.journal().size(), 1);
    QCOMPARE(silent2.journal().size(), 0);
}

QTEST_GUILESS_MAIN(TestPortSearch)
#include "TestPortSearch.moc"
