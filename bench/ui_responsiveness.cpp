// How the editor's user-interface thread fares while the worker talks to the unit: the longest
// stall of its event loop during a bank load, the load of the ten MIDI devices and a full-size
// firmware upload against keltra-sim, also with the TRAFFIC window open; the time from start to
// the first bank on the screen; the processor time the editor takes while it searches for a unit
// that is not there; and what the probe of an idle link costs a connected editor, beside the same
// editor without it.
//
// A stall is measured with a 1 ms timer on the user-interface thread: the longest gap between
// two of its ticks, less the interval, is the longest time the loop could not react to input.

#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/TrafficWindow.h"
#include "ui/look/Appearance.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int firmwareBytes = 983040;

QElapsedTimer sinceStart;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Processor time per thread of this process, in clock ticks, by thread id.
QMap<QString, qint64> threadTicks()
{
    QMap<QString, qint64> ticks;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name in parentheses may hold blanks; the fields after it are blank-separated.
        const int close = line.lastIndexOf(')');
        const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        if (fields.size() > 12)
            ticks.insert(task + ' ' + QString::fromUtf8(name),
                         fields[11].toLongLong() + fields[12].toLongLong());
    }
    return ticks;
}

// Records the longest gap between ticks of a 1 ms timer on the thread it lives on.
class StallProbe
{
public:
    StallProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longestGapNs = std::max(longestGapNs, now - lastTickNs);
            lastTickNs = now;
        });
        clock.start();
        timer.start();
    }
    void stop() { timer.stop(); }
    void reset()
    {
        lastTickNs = clock.nsecsElapsed();
        longestGapNs = 0;
    }
    // The longest gap since reset(), less the timer's own interval, in milliseconds.
    double longestStallMs() const
    {
        const qint64 gapNs = std::max(longestGapNs, clock.nsecsElapsed() - lastTickNs);
        return std::max(0.0, double(gapNs) / 1e6 - 1.0);
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    qint64 longestGapNs = 0;
};

// The real window, answering its message boxes, the file dialog and the device menu itself.
class BenchWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    QString firmwarePath;
    QStringList boxTitles;

protected:
    void showMessageBox(QMessageBox::Icon, const QString &title, const QString &) override
    {
        boxTitles << title;
    }
    QString chooseFirmwareFile() override { return firmwarePath; }
    void runDialog(QDialog *) override {}
    void runMenu(QMenu *menu, const QPoint &) override
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("FIRMWARE UPGRADE"))
                action->trigger();
        }
    }
};

// Runs the event loop, sleeping in it as the program does, until `done` or the time-out.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || waited.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
    return done();
}

// Runs the event loop for `ms` with nothing of the benchmark's own waking it.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString cellText(QTableWidget *table, int row, int column)
{
    auto *field = qobject_cast<QLineEdit *>(table->cellWidget(row, column));
    return field ? field->text() : QString();
}

struct Sample
{
    double worst = 0;
    double median = 0;
};

Sample summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values.back(), values[values.size() / 2]};
}

class Unit
{
public:
    bool start(const QString &stateFile)
    {
        journal = stateFile + QStringLiteral(".journal");
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(KELTRA_SIM_PATH),
                      {QStringLiteral("--state"), stateFile, QStringLiteral("--journal"), journal,
                       QStringLiteral("--exit-with-parent")});
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        port = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !port.isEmpty();
    }
    ~Unit()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
    // Commands the unit received so far.
    int commands() const
    {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    QString port;
    QString journal;

private:
    QProcess process;
};

// Loads `loads` banks on one page by typing their numbers into its first bank-number field, and
// prints the longest stall and the load time; false when a load did not finish.
bool measureBankLoads(StallProbe &probe, QTableWidget *table, int presetNameColumn, int loads,
                      const char *page)
{
    std::vector<double> bankStalls;
    std::vector<double> bankTimes;
    for (int i = 1; i <= loads; ++i) {
        const int bank = i % 98 + 1;
        auto *field = qobject_cast<QLineEdit *>(table->cellWidget(1, 0));
        probe.reset();
        QElapsedTimer load;
        load.start();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(bank));
        QTest::keyClick(field, Qt::Key_Return);
        if (!waitUntil(
                [&] {
                    return cellText(table, 1, presetNameColumn)
                        .endsWith(QStringLiteral(" %1").arg(bank));
                },
                5000))
            return false;
        bankTimes.push_back(double(load.nsecsElapsed()) / 1e6);
        bankStalls.push_back(probe.longestStallMs());
    }
    const Sample bankStall = summarise(bankStalls);
    const Sample bankTime = summarise(bankTimes);
    std::printf("bank load on %s (%d loads): longest stall %.1f ms (median of loads %.1f ms); "
                "load takes %.1f ms median, %.1f ms at most\n",
                page, loads, bankStall.worst, bankStall.median, bankTime.median, bankTime.worst);
    return true;
}

int fail(const char *what)
{
    std::fprintf(stderr, "ui_responsiveness: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Appearance::prepareApplication();
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stalls of the editor's user-interface thread against keltra-sim."));
    parser.addHelpOption();
    const QCommandLineOption searchSeconds(QStringLiteral("search-seconds"),
                                           QStringLiteral("Length of the search without a unit."),
                                           QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption idleSeconds(
        QStringLiteral("idle-seconds"),
        QStringLiteral("Length of each of the six idle stretches while connected."),
        QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption bankLoads(QStringLiteral("bank-loads"),
                                       QStringLiteral("Bank loads to measure."),
                                       QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption trafficRounds(
        QStringLiteral("traffic-rounds"),
        QStringLiteral("Firmware uploads without a log, with the log file, and with the log "
                       "file and the TRAFFIC window, each."),
        QStringLiteral("N"), QStringLiteral("3"));
    parser.addOption(searchSeconds);
    parser.addOption(idleSeconds);
    parser.addOption(bankLoads);
    parser.addOption(trafficRounds);
    parser.process(application);
    // The program's own fonts and style, which decide what polishing and painting cost.
    Appearance::install();
    // The traffic log is switched off, as a log file is not the point, except where the TRAFFIC
    // window is measured.

    QTemporaryDir dir;
    Unit unit;
    if (!dir.isValid() || !unit.start(dir.filePath(QStringLiteral("unit.json"))))
        return fail("keltra-sim did not start");

    StallProbe probe;

    // Start to the first bank on the screen.
    const qint64 beforeWindowMs = sinceStart.elapsed();
    QElapsedTimer firstBank;
    firstBank.start();
    auto window = std::make_unique<BenchWindow>(nullptr, QStringList{unit.port});
    window->show();
    auto *footswitch =
        window->findChild<QTableWidget *>(QStringLiteral("tableWidget_footswitchFunction"));
    if (!footswitch ||
        !waitUntil([&] { return cellText(footswitch, 10, 4) == QLatin1String("DRY 0"); }, 10000))
        return fail("the first bank did not appear");
    const qint64 firstBankMs = firstBank.elapsed();
    const double startStall = probe.longestStallMs();
    std::printf("start to first bank shown: %lld ms from the window's construction, %lld ms from "
                "the program's start (stall meanwhile %.1f ms)\n",
                firstBankMs, beforeWindowMs + firstBankMs, startStall);

    // Bank loads, each started by typing a bank number as a user does: on the FOOTSWITCH
    // FUNCTION page, and on the LOOPS page, which recolours seven editors per preset.
    const int loads = parser.value(bankLoads).toInt();
    if (!measureBankLoads(probe, footswitch, 4, loads, "FOOTSWITCH FUNCTION"))
        return fail("a bank load did not finish");
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton_loopsTab")),
                      Qt::LeftButton);
    auto *loops = window->findChild<QTableWidget *>(QStringLiteral("tableWidget_loops"));
    if (!measureBankLoads(probe, loops, 3, loads, "LOOPS"))
        return fail("a bank load did not finish");

    // The ten MIDI devices, read when their page opens; the pedal page's device list is filled
    // from the same answer, so its refill marks the end of the load.
    auto *devicesTab =
        window->findChild<QPushButton *>(QStringLiteral("pushButton_midiDevicesTab"));
    auto *deviceList = window->findChild<QComboBox *>(QStringLiteral("comboBox_midiDeviceNumber"));
    int listed = 0;
    QObject::connect(
        deviceList->model(), &QAbstractItemModel::rowsInserted,
        [&listed](const QModelIndex &, int first, int last) { listed += last - first + 1; });
    std::vector<double> midiStalls;
    std::vector<double> midiTimes;
    for (int i = 0; i < 10; ++i) {
        const int before = listed;
        probe.reset();
        QElapsedTimer load;
        load.start();
        QTest::mouseClick(devicesTab, Qt::LeftButton);
        // INACTIVE and the ten names.
        if (!waitUntil([&] { return listed >= before + 11; }, 5000))
            return fail("the MIDI devices did not arrive");
        midiTimes.push_back(double(load.nsecsElapsed()) / 1e6);
        midiStalls.push_back(probe.longestStallMs());
    }
    // The first load is also the page's first showing, which lays out and paints its ninety
    // editors for the first time; it is given apart from the loads that follow.
    const Sample midiStall = summarise({midiStalls.begin() + 1, midiStalls.end()});
    const Sample midiTime = summarise({midiTimes.begin() + 1, midiTimes.end()});
    std::printf("ten MIDI devices, first opening of the page: stall %.1f ms, load takes %.1f ms\n",
                midiStalls.front(), midiTimes.front());
    std::printf("ten MIDI devices (9 more loads): longest stall %.1f ms (median %.1f ms); load "
                "takes %.1f ms median\n",
                midiStall.worst, midiStall.median, midiTime.median);

    // A firmware image of the largest size the unit takes.
    QFile image(dir.filePath(QStringLiteral("keltra.bin")));
    if (!image.open(QIODevice::WriteOnly))
        return fail("cannot write the firmware image");
    std::mt19937 random(42);
    QByteArray bytes(firmwareBytes, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xFF);
    image.write(bytes);
    image.close();
    window->firmwarePath = image.fileName();
    // One upload through MENU, FIRMWARE UPGRADE, until its box: the longest stall and the time.
    // The processor time of the user-interface thread as well, which the machine's load does
    // not change as it changes the stalls.
    double uiThreadMs = 0;
    const auto uploadFirmware = [&](double &stall, double &seconds) {
        window->boxTitles.clear();
        probe.reset();
        QElapsedTimer upload;
        upload.start();
        const double cpuBefore = threadCpuMs();
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton_menu")),
                          Qt::LeftButton);
        if (!waitUntil([&] { return !window->boxTitles.isEmpty(); }, 120000))
            return false;
        stall = probe.longestStallMs();
        seconds = double(upload.elapsed()) / 1000.0;
        uiThreadMs = threadCpuMs() - cpuBefore;
        return true;
    };
    double uploadStall = 0;
    double uploadSeconds = 0;
    if (!uploadFirmware(uploadStall, uploadSeconds))
        return fail("the upload did not end");
    std::printf("firmware upload of %d bytes: %s after %.2f s, longest stall %.1f ms\n",
                firmwareBytes, qPrintable(window->boxTitles.value(0)), uploadSeconds, uploadStall);

    // The same upload, some 3,850 frames, with the log file written (as the editor starts), and
    // with the TRAFFIC window open as well, against the upload with neither, taking turns.
    struct Setup
    {
        const char *name;
        bool logFile;
        bool window;
        std::vector<double> stalls;
        std::vector<double> times;
        std::vector<double> uiThread;
    };
    Setup setups[] = {{"neither", false, false, {}, {}, {}},
                      {"log file", true, false, {}, {}, {}},
                      {"log file and TRAFFIC", true, true, {}, {}, {}}};
    QTemporaryDir stateFolder;
    const int rounds = parser.value(trafficRounds).toInt();
    for (int round = 0; round < rounds; ++round) {
        for (Setup &setup : setups) {
            std::unique_ptr<TrafficWindow> traffic;
            if (setup.window) {
                traffic =
                    std::make_unique<TrafficWindow>(TrafficLog::shared(), [] { return QString(); });
                traffic->show();
            }
            QString error;
            if (setup.logFile) {
                Connection::enableLog = true;
                TrafficLog::shared().startFile(stateFolder.path(), error);
            }
            double stall = 0;
            double seconds = 0;
            const bool ended = uploadFirmware(stall, seconds);
            const int shown = traffic ? int(traffic->shownLines().size()) : 0;
            Connection::enableLog = false;
            TrafficLog::shared().stopFile();
            if (!ended)
                return fail("the upload did not end");
            setup.stalls.push_back(stall);
            setup.times.push_back(seconds);
            setup.uiThread.push_back(uiThreadMs);
            std::printf("  round %d, %s: %.2f s, longest stall %.1f ms, user-interface thread "
                        "%.0f ms%s\n",
                        round + 1, setup.name, seconds, stall, uiThreadMs,
                        traffic ? qPrintable(QString(", %1 lines shown").arg(shown)) : "");
        }
    }
    if (rounds > 0) {
        const Sample referenceStall = summarise(setups[0].stalls);
        const Sample referenceTime = summarise(setups[0].times);
        const Sample referenceThread = summarise(setups[0].uiThread);
        for (const Setup &setup : setups) {
            const Sample stall = summarise(setup.stalls);
            const Sample time = summarise(setup.times);
            const Sample thread = summarise(setup.uiThread);
            std::printf("firmware upload, %s, %d rounds: longest stall %.1f ms (median %.1f ms, "
                        "%.2f of neither's); time %.2f s median (%.2f of neither's); "
                        "user-interface thread %.0f ms median (%.2f of neither's)\n",
                        setup.name, rounds, stall.worst, stall.median,
                        stall.median / std::max(referenceStall.median, 0.1), time.median,
                        time.median / std::max(referenceTime.median, 1e-3), thread.median,
                        thread.median / std::max(referenceThread.median, 1e-3));
        }
    }
    // The probe's own ticks would count as the editor's processor time.
    probe.stop();

    // Connected and idle on the presets page: the editor as it is (the bank in view read again,
    // the idle link probed when a read leaves it quiet), the probe alone, and neither, in turns,
    // so that the machine's load falls on all alike.
    const int idleMs = parser.value(idleSeconds).toInt() * 1000;
    struct IdleSetup
    {
        const char *name;
        int probeMs;
        int liveRoundMs;
        double cpu = 0;
        double wall = 0;
        int commands = 0;
    };
    IdleSetup idleSetups[] = {
        {"neither (reference)", 0, 0},
        {"idle link probed, no live reads", 1000, 0},
        {"live reads of the bank in view and probe (the editor)", 1000, 3000}};
    for (int round = 0; round < 9; ++round) {
        IdleSetup &setup = idleSetups[round % 3];
        window->setIdleProbeMs(setup.probeMs);
        window->setLiveRoundMs(setup.liveRoundMs);
        // The settings take effect at the next check: one quiet second passes first.
        idle(1500);
        const int commandsBefore = unit.commands();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        idle(idleMs);
        setup.cpu += cpuSeconds() - cpuBefore;
        setup.wall += double(wall.elapsed()) / 1000.0;
        setup.commands += unit.commands() - commandsBefore;
    }
    const double referenceShare = idleSetups[0].cpu / idleSetups[0].wall;
    for (const IdleSetup &setup : idleSetups) {
        const double share = setup.cpu / setup.wall;
        std::printf("connected and idle, %s: %.3f %% of one core (%.2f times the reference's), "
                    "%.1f exchanges a minute\n",
                    setup.name, share * 100.0, referenceShare > 0 ? share / referenceShare : 0.0,
                    setup.commands * 60.0 / setup.wall);
    }
    window->setLiveRoundMs(3000);
    window->setIdleProbeMs(1000);
    window->close();
    window.reset();

    // Searching with no unit: no port named, then a named port that does not exist (the unit
    // unplugged while the editor was told to use it).
    const int seconds = parser.value(searchSeconds).toInt();
    for (const QStringList &ports :
         {QStringList{}, QStringList{dir.filePath(QStringLiteral("gone"))}}) {
        BenchWindow searching(nullptr, ports);
        searching.show();
        QCoreApplication::processEvents();
        const QMap<QString, qint64> ticksBefore = threadTicks();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        idle(seconds * 1000);
        const double share = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
        std::printf("search without a unit%s, %d s: %.2f %% of one core\n",
                    ports.isEmpty() ? "" : " (named port missing)", seconds, share * 100.0);
        const QMap<QString, qint64> ticksAfter = threadTicks();
        const double tick = double(sysconf(_SC_CLK_TCK));
        for (auto it = ticksAfter.begin(); it != ticksAfter.end(); ++it) {
            const qint64 used = it.value() - ticksBefore.value(it.key(), 0);
            if (used > 0)
                std::printf("    thread %s: %.0f ms\n", qPrintable(it.key()),
                            double(used) * 1000.0 / tick);
        }
        searching.close();
    }
    return 0;
}
