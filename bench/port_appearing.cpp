// How soon the editor connects to a unit whose port appears, and lets go of one whose port goes,
// when it hears the system's device events, against the polls alone (the system's list of ports
// looked at every three seconds, a connected unit's port looked for every half second). The two
// take turns, run by run, so that the machine's load falls on both alike.
//
// No USB port can be plugged in here, so the port that appears is keltra-sim's link, which the
// search's list of the system's ports holds from the moment it "appears"; the system says so
// with a synthetic uevent on a real serial port (writing "add", later "remove", to its uevent
// file in sysfs), which the kernel sends to every listener as it would for a port plugged in.
// That needs root, libudev in the build, and no udev daemon, which would act on the event.
//
// The time is taken from the moment the port is there to the controller's `found` (or `error`
// with the lost link) arriving on the main thread, which is where the window turns to "DEVICE
// CONNECTED" (or "DEVICE DISCONNECTED").

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

// The system's list is looked at this often, and a connected unit's port this often; the port
// appears, and goes, at a random moment within them.
const int systemListMs = 3000;
const int portWatchMs = 500;

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// A serial port whose uevent file takes synthetic events; empty, with the reason, where none
// can be used.
QString ueventFile(QString *why)
{
#ifndef KELTRA_HEARS_PORT_EVENTS
    *why = QStringLiteral("this build does not hear device events (no libudev)");
    return QString();
#else
    if (QFileInfo::exists(QStringLiteral("/run/udev/control"))) {
        *why = QStringLiteral("a udev daemon runs here and would act on a synthetic event; "
                              "plug a unit in instead");
        return QString();
    }
    if (::geteuid() != 0) {
        *why = QStringLiteral("synthetic device events need root");
        return QString();
    }
    const QDir ttys(QStringLiteral("/sys/class/tty"));
    for (const QString &name : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // A port with a device behind it, not a virtual terminal.
        if (QFileInfo::exists(ttys.filePath(name + "/device")))
            return ttys.filePath(name + "/uevent");
    }
    *why = QStringLiteral("no serial port in /sys/class/tty to announce");
    return QString();
#endif
}

void announce(const QString &uevent, const char *action)
{
    QFile file(uevent);
    if (!file.open(QIODevice::WriteOnly) || file.write(action) < 0 || !file.flush())
        std::fprintf(stderr, "cannot write %s to %s: %s\n", action, qPrintable(uevent),
                     qPrintable(file.errorString()));
}

struct Times
{
    double connectMs = -1;
    double disconnectMs = -1;
};

// One unit appearing and going. `uevent` empty: nothing is announced, the polls find it.
Times appearAndGo(const QString &simulator, const QString &uevent, int appearAfterMs, int goAfterMs)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyACM0"));
    std::atomic<bool> appeared{false};

    QThread thread;
    auto *controller = new DeviceController;
    controller->setSystemPortLister([&] {
        return appeared ? QList<PortSearch::Port>{{link, QSerialPortInfo()}}
                        : QList<PortSearch::Port>();
    });
    controller->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, controller, &DeviceController::searchDevice);

    QElapsedTimer clock;
    Times times;
    QObject receiver;
    QObject::connect(
        controller, &DeviceController::found, &receiver,
        [&](DataFromDevice *) { times.connectMs = clock.nsecsElapsed() / 1e6; },
        Qt::QueuedConnection);
    QObject::connect(
        controller, &DeviceController::error, &receiver,
        [&](QString *message) {
            if (*message == QLatin1String("Receiving timeout") && times.disconnectMs < 0)
                times.disconnectMs = clock.nsecsElapsed() / 1e6;
            delete message;
        },
        Qt::QueuedConnection);
    thread.start();
    waitFor([] { return false; }, appearAfterMs);

    QProcess unit;
    unit.start(simulator, {"--link", link, "--exit-with-parent"});
    if (unit.waitForStarted(5000) && unit.waitForReadyRead(5000)) {
        clock.start();
        appeared = true;
        if (!uevent.isEmpty())
            announce(uevent, "add");
        if (waitFor([&] { return times.connectMs >= 0; }, 10000)) {
            // The unit goes; its link goes with it as it ends.
            waitFor([] { return false; }, goAfterMs);
            unit.terminate();
            unit.waitForFinished(5000);
            clock.start();
            if (!uevent.isEmpty())
                announce(uevent, "remove");
            waitFor([&] { return times.disconnectMs >= 0; }, 10000);
        }
    }
    thread.requestInterruption();
    thread.quit();
    thread.wait();
    delete controller;
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures
{
    std::vector<double> connect, disconnect;

    void add(const Times &times)
    {
        if (times.connectMs >= 0)
            connect.push_back(times.connectMs);
        if (times.disconnectMs >= 0)
            disconnect.push_back(times.disconnectMs);
    }
    void print(const char *label) const
    {
        const auto range = [](const std::vector<double> &values) {
            if (values.empty())
                return std::make_pair(-1.0, -1.0);
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            return std::make_pair(*low, *high);
        };
        const auto [connectLow, connectHigh] = range(connect);
        const auto [goneLow, goneHigh] = range(disconnect);
        std::printf("  %-14s %4zu %9.1f %8.1f %8.1f %9.1f %8.1f %8.1f\n", label, connect.size(),
                    median(connect), connectLow, connectHigh, median(disconnect), goneLow,
                    goneHigh);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Time from a port appearing to the unit connected, and from its going to the unit "
        "lost, with the system's device events and with the polls alone.");
    parser.addHelpOption();
    const QCommandLineOption runsOption("runs", "Runs of each, default 6.", "N", "6");
    const QCommandLineOption simOption("sim", "The simulated unit's program.", "PROGRAM",
                                       KELTRA_SIM_PATH);
    const QCommandLineOption ueventOption(
        "uevent", "The uevent file that announces the port (default: the first serial port's).",
        "FILE");
    parser.addOptions({runsOption, simOption, ueventOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    // Probes that fail go to the debug output; they are no figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false");

    QString why;
    const QString uevent =
        parser.isSet(ueventOption) ? parser.value(ueventOption) : ueventFile(&why);
    std::printf("port appearing: %d runs of each; the port appears at a random moment of the "
                "system list's %d ms and goes at one of the port watch's %d ms\n",
                runs, systemListMs, portWatchMs);
    if (uevent.isEmpty())
        std::printf("device events not measured here: %s\n", qPrintable(why));
    else
        std::printf("device events announced through %s\n", qPrintable(uevent));

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> appearAfter(0, systemListMs - 1),
        goAfter(0, portWatchMs - 1);
    Figures polled, heard;
    for (int run = 0; run < runs; ++run) {
        polled.add(
            appearAndGo(parser.value(simOption), QString(), appearAfter(random), goAfter(random)));
        if (!uevent.isEmpty())
            heard.add(
                appearAndGo(parser.value(simOption), uevent, appearAfter(random), goAfter(random)));
    }

    std::printf("  %-14s %4s %9s %8s %8s %9s %8s %8s\n", "", "runs", "connect", "best", "worst",
                "lost", "best", "worst");
    std::printf("  %-14s %4s %9s %8s %8s %9s %8s %8s\n", "", "", "median ms", "ms", "ms",
                "median ms", "ms", "ms");
    polled.print("polls alone");
    if (!uevent.isEmpty()) {
        heard.print("device events");
        std::printf("  device events / polls alone, medians: connect %.3f, lost %.3f\n",
                    median(heard.connect) / median(polled.connect),
                    median(heard.disconnect) / median(polled.disconnect));
    }
    return 0;
}
