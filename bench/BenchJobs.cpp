// Measures the whole-unit jobs (backup, firmware upload, a restore onto a unit
// that differs in every record, a restore of the unit's own backup, moving
// bank 0 to 99), the start to the first bank shown and `keltra-cli backup` as
// a whole process against a raw POSIX client that keeps the port open and
// replays the very command frames the job sent, to the same simulated unit,
// interleaved run by run; at each reply delay of the unit, 0 for the
// pseudo-terminal alone and 2 ms for a link with a USB round trip. Also runs a
// backup while another program tries `keltra-cli info` on the same port in a
// loop.

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/files/BackupFile.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/RestoreJob.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr int timeoutMs = 2000;

using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond; the steady clock is not moved by changes of the system time.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Opens a terminal in raw mode and hands the descriptor to the caller, who must close it. O_NOCTTY
// keeps the port from becoming this program's controlling terminal, and raw mode lets control
// bytes such as STX and ETX pass as plain data.
int openRaw(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// A write may take only part of the data, so the loop goes on from where the last one ended until
// nothing is left.
void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            throw std::runtime_error("write failed");
        data += n;
        size -= std::size_t(n);
    }
}

// Sits between a job and the unit on a pseudo-terminal of its own, passes
// every byte on and keeps the frames the job sent.
class Tap
{
public:
    // The order matters: the worker starts last because run() uses both descriptors at once, and
    // port() needs the path of the slave side, which is where the job connects.
    explicit Tap(const QString &unitPort)
        : unit(openRaw(unitPort))
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        termios settings{};
        // Without raw mode the pseudo-terminal would echo input, translate line ends and take ETX
        // as an interrupt character, so the job's frames would not arrive unchanged.
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
        path = QString::fromLocal8Bit(ttyname(slave));
        worker = std::thread([this] { run(); });
    }
    ~Tap()
    {
        // The worker must have ended before the descriptors are closed, as it polls and reads
        // them. It sees the flag after at most one poll timeout of 20 ms when the line is quiet.
        stop = true;
        worker.join();
        ::close(master);
        ::close(slave);
        ::close(unit);
    }
    QString port() const { return path; }
    std::vector<QByteArray> takeCommands()
    {
        // The worker appends to the same list, so it is moved out under the lock. compare() calls
        // this once, after the job has returned.
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(commands);
    }

private:
    // Forwards in both directions on the worker thread, but records only what comes from the job's
    // side; replies from the unit are passed on unrecorded.
    void run()
    {
        // Lives outside the loop because a read can end in the middle of a frame: if one read ends
        // after STX and two bytes, the next read adds the rest up to ETX to the same frame.
        QByteArray frame;
        char buffer[4096];
        while (!stop) {
            pollfd fds[2] = {{master, POLLIN, 0}, {unit, POLLIN, 0}};
            // A timeout leads back to the test of the stop flag, so a silent line cannot keep the
            // destructor waiting.
            if (::poll(fds, 2, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) {
                    // The bytes go to the unit before they are recorded, so the bookkeeping does
                    // not hold up the command.
                    writeAll(unit, buffer, std::size_t(n));
                    std::lock_guard<std::mutex> lock(mutex);
                    for (ssize_t i = 0; i < n; ++i) {
                        // STX starts a new frame and drops whatever was gathered since the last
                        // one, so stray bytes between frames are not replayed. ETX is added before
                        // the frame is stored, which makes each stored frame complete from STX to
                        // ETX.
                        if (buffer[i] == STX)
                            frame.clear();
                        frame += buffer[i];
                        if (buffer[i] == ETX)
                            commands.push_back(frame);
                    }
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::read(unit, buffer, sizeof buffer);
                if (n > 0)
                    writeAll(master, buffer, std::size_t(n));
            }
        }
    }

    int unit;
    int master = -1;
    // Stays open here for the life of the tap, although the job opens the same terminal by its
    // path. If the job held the only descriptor, its closing of the port would put the master side
    // into the hung-up state.
    int slave = -1;
    QString path;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    // Guarded by the mutex: the worker fills it and takeCommands() empties it from the job's
    // thread.
    std::vector<QByteArray> commands;
    std::thread worker;
};

// Opens the port once and replays the frames, each up to the reply's ETX.
void replay(const QString &port, const std::vector<QByteArray> &commands)
{
    // The cost of opening and closing the port is paid once for the whole list, not once per
    // frame.
    const int fd = openRaw(port);
    char buffer[4096];
    for (const QByteArray &command : commands) {
        // Drops input left from the previous exchange, so that an old ETX is not taken for the end
        // of this reply.
        tcflush(fd, TCIFLUSH);
        writeAll(fd, command.constData(), std::size_t(command.size()));
        bool done = false;
        while (!done) {
            pollfd pending{fd, POLLIN, 0};
            // The time limit applies to each wait for more bytes, not to the whole reply, so a
            // long reply that keeps arriving does not run into it.
            if (::poll(&pending, 1, timeoutMs) <= 0) {
                ::close(fd);
                throw std::runtime_error("no reply");
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A reply may come in several pieces; the search looks through each new piece only,
            // since ETX is a single byte and cannot be split.
            done = n > 0 && std::find(buffer, buffer + n, ETX) != buffer + n;
        }
    }
    ::close(fd);
}

// The simulated unit, reached through a link of its own that stays where it
// is when the unit is started again.
struct Simulator
{
    QProcess process;
    QString port;
    QStringList args;

    Simulator(const QString &link, const QStringList &options)
        : port(link)
        , args(options + QStringList{"--link", link, "--exit-with-parent"})
    {
        start();
    }
    ~Simulator() { stop(); }
    // The unit as it first was, for a job that changes it on every run.
    void restart()
    {
        stop();
        start();
    }

private:
    void start()
    {
        process.start(KELTRA_SIM_PATH, args);
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            throw std::runtime_error("keltra-sim did not start");
        process.readLine();
    }
    void stop()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Demands an empty list of differences too, so a job that ran to its end but left the unit or file
// differing counts as failed.
bool completed(const JobOutcome &outcome)
{
    return outcome.status == JobOutcome::Completed && outcome.differences.isEmpty();
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the mean of
// the two middle values: 4, 1, 3, 2 gives 2.5. The list must not be empty, which holds in
// compare() because every run adds one sample to each of the two lists.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// When a job's last exchange was answered, for the time of its exchanges
// without the file work that follows them.
Clock::time_point lastExchange;

// When a job's result reached its user, for a job that goes on after that
// (a worker answering what was asked later, its thread ending); untimed then.
Clock::time_point resultShown;

// Gives a progress callback that stamps the time when the count reaches the total. The stamp is a
// shared variable, so compare() clears it before each timed job and reads it right after.
UnitJob::Progress markLastExchange()
{
    return [](int done, int total) {
        if (done == total)
            lastExchange = Clock::now();
    };
}

// One job of the table, timed at each reply delay it lists.
struct Operation
{
    const char *name;
    std::vector<int> delaysMs;
    // One run on the port given; false when the job failed.
    std::function<bool(const QString &port)> job;
    // Brings the unit back to where each run starts; not timed. May be empty.
    std::function<void()> reset;
};

// The ratio to the replay a job must stay within: the pseudo-terminal alone
// shows the editor's own work, a delayed link what a user waits for.
double goalAt(int delayMs)
{
    return delayMs == 0 ? 1.5 : 1.1;
}

// Runs `job` once through the tap for its frames, then `runs` times against
// the unit directly, alternating with the replay of those frames. `reset`
// brings the unit back to where each run starts; it is not timed.
bool compare(const char *what, const QString &port, int runs, double goal,
             const std::function<bool(const QString &)> &job, std::function<void()> reset)
{
    if (!reset)
        reset = [] {};
    std::vector<QByteArray> commands;
    {
        reset();
        Tap tap(port);
        if (!job(tap.port())) {
            std::printf("%-22s FAILED while recording\n", what);
            return false;
        }
        commands = tap.takeCommands();
    }
    std::vector<double> jobMs, exchangeMs, rawMs;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            reset();
            const bool jobFirst = run % 2 == 0;
            const Clock::time_point start = Clock::now();
            if (jobFirst == (turn == 0)) {
                lastExchange = Clock::time_point();
                resultShown = Clock::time_point();
                if (!job(port)) {
                    std::printf("%-22s FAILED\n", what);
                    return false;
                }
                const Clock::time_point end =
                    resultShown != Clock::time_point() ? resultShown : Clock::now();
                jobMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                if (lastExchange != Clock::time_point())
                    exchangeMs.push_back(
                        std::chrono::duration<double, std::milli>(lastExchange - start).count());
            } else {
                replay(port, commands);
                rawMs.push_back(msSince(start));
            }
        }
    }
    const double ratio = median(jobMs) / median(rawMs);
    std::printf("  %-24s %6zu frames  job %8.1f ms  raw replay %8.1f ms  ratio %5.2f  %s\n", what,
                commands.size(), median(jobMs), median(rawMs), ratio,
                ratio <= goal ? "goal met" : "GOAL MISSED");
    if (!exchangeMs.empty())
        std::printf("  %-24s %6s         its exchanges %8.1f ms               ratio %5.2f\n", "",
                    "", median(exchangeMs), median(exchangeMs) / median(rawMs));
    return ratio <= goal;
}

// Moves bank 0 to 99 through the controller's own request, on this thread as
// its worker thread would run it: a search that finds the unit on `port`,
// then the move with its journal, its writes and their read-back.
bool moveBankZeroToLast(const QString &port, const QString &snapshots)
{
    DeviceController controller;
    controller.setSnapshotFolder(snapshots);
    controller.addPortName(port);
    controller.setSystemPortsProbed(false);
    bool succeeded = false;
    QObject::connect(&controller, &DeviceController::jobFinished, [&](QString *text, bool *ok) {
        succeeded = *ok;
        if (!*ok)
            std::printf("  the move failed: %s\n", qPrintable(*text));
        delete text;
        delete ok;
    });
    controller.searchDevice();
    controller.moveBank(new int(0), new int(UnitLayout::banks - 1));
    return succeeded;
}

// What the window asks for first once the unit is found: bank 0 for the page
// in view. The MIDI devices it asks for next wait behind bank 0 on the worker
// and cannot delay it; left out, the replay is the same exchanges as the
// time measured. Keep this in step with the window.
void askAsTheWindowDoes(DeviceController *controller)
{
    QMetaObject::invokeMethod(controller,
                              [controller] { controller->getBankAndPresetData(new int(0)); });
}

// From the start of the controller's search on its worker thread to bank 0
// arriving on this thread, where the window would show it; false when it did
// not come within the time-out.
bool firstBankShown(const QString &port, const QString &snapshots)
{
    QThread worker;
    auto *controller = new DeviceController;
    controller->setSnapshotFolder(snapshots);
    controller->addPortName(port);
    controller->setSystemPortsProbed(false);
    controller->moveToThread(&worker);
    QEventLoop window;
    bool shown = false;
    QObject::connect(&worker, &QThread::started, controller, &DeviceController::searchDevice);
    QObject::connect(controller, &DeviceController::found, &window,
                     [controller](DataFromDevice *) { askAsTheWindowDoes(controller); });
    QObject::connect(controller, &DeviceController::gotBankAndPresetData, &window, [&](int *bank) {
        if (!shown && *bank == 0) {
            resultShown = Clock::now();
            shown = true;
        }
        delete bank;
        if (shown)
            window.quit();
    });
    QTimer::singleShot(10 * timeoutMs, &window, &QEventLoop::quit);
    worker.start();
    window.exec();
    // The worker's end is not timed.
    worker.requestInterruption();
    QMetaObject::invokeMethod(controller, [&worker] { worker.quit(); });
    worker.wait();
    delete controller;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return shown;
}

// `keltra-cli backup` as a user runs it, the program's start and the file
// included. Its data folder is one of its own: the journals other programs
// left in the user's would be read at its start.
bool cliBackup(const QString &cli, const QString &port, const QString &file,
               const QString &dataHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    process.setProcessEnvironment(environment);
    process.start(cli, {"--port", port, "backup", file});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Changes a copy, so the caller's setup stays as it is. Each bank, preset and MIDI device gets a
// longer name, and the settings get one flipped flag, so no record compares equal.
UnitBackup differentEverywhere(UnitBackup b)
{
    for (BankData &bank : b.banks)
        bank.name += "~";
    for (PresetData &preset : b.presets) {
        preset.name += "~";
        // Any state other than LOOP_ON becomes LOOP_ON, so the value changes whatever it was.
        preset.loops[0] = preset.loops[0] == LOOP_ON ? LOOP_OFF : LOOP_ON;
    }
    for (MidiDevice &device : b.midiDevices)
        device.name += "~";
    b.settings.loopsSplit = !b.settings.loopsSplit;
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Whole-unit jobs against a raw replay of their frames");
    parser.addHelpOption();
    QCommandLineOption runsOption("runs", "Timed runs per job and client (default 5).", "N", "5");
    QCommandLineOption delaysOption(
        "delays", "The unit's reply delays in ms, separated by commas (default 0,2).", "LIST",
        "0,2");
    QCommandLineOption cliOption("cli", "keltra-cli for the port contention run.", "PROGRAM",
                                 KELTRA_CLI_PATH);
    parser.addOptions({runsOption, delaysOption, cliOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::vector<int> delays;
    for (const QString &delay : parser.value(delaysOption).split(',', Qt::SkipEmptyParts))
        delays.push_back(std::max(0, delay.toInt()));

    QTemporaryDir dir;
    std::atomic<bool> cancel{false};
    auto proxyOn = [](const QString &port) {
        return KELTRA(std::make_shared<Connection>(port, timeoutMs));
    };
    bool ok = true;
    std::printf("Median of %d runs each, job and raw replay alternating.\n", runs);

    for (const int delay : delays) {
        // No state file: the unit's own saving would be most of a restore's time.
        Simulator sim(dir.filePath("unit"),
                      delay > 0 ? QStringList{"--reply-delay-ms", QString::number(delay)}
                                : QStringList{});

        // What the unit holds at first, and a setup that differs from it in every record.
        const QString ownFile = dir.filePath("own.json");
        {
            KELTRA proxy = proxyOn(sim.port);
            BackupJob backup(proxy, cancel);
            if (!completed(backup.run(ownFile)))
                return 1;
        }
        QStringList problems;
        const UnitBackup own = *BackupFile::load(ownFile, problems);
        const UnitBackup other = differentEverywhere(own);
        auto makeUnitHold = [&](const UnitBackup &backup) {
            KELTRA proxy = proxyOn(sim.port);
            RestoreJob restore(proxy, cancel);
            restore.setSnapshotFolder(dir.filePath("setup-snapshots"));
            if (!completed(restore.run(backup)))
                throw std::runtime_error("the unit could not be set up");
        };
        // A restore of backup that leaves the number of its writes in *writes.
        auto restoreOf = [&](const UnitBackup &backup, int *writes) {
            return [&proxyOn, &cancel, &dir, backup, writes](const QString &port) {
                KELTRA proxy = proxyOn(port);
                RestoreJob restore(proxy, cancel, markLastExchange());
                restore.setSnapshotFolder(dir.filePath("snapshots"));
                const JobOutcome outcome = restore.run(backup);
                *writes = outcome.writes;
                return completed(outcome);
            };
        };
        const std::vector<unsigned char> image(983040, 0x5A);
        // Set by the restores that ran; -1 when one did not.
        int differingWrites = -1, ownWrites = -1;

        // A further job is one more row: its name, the delays it is timed at, a run and what
        // brings the unit back to where each run starts.
        const std::vector<Operation> operations = {
            {"backup",
             {0, 2},
             [&](const QString &port) {
                 KELTRA proxy = proxyOn(port);
                 BackupJob backup(proxy, cancel, markLastExchange());
                 return completed(backup.run(dir.filePath("backup.json")));
             },
             {}},
            {"firmware upload",
             {0},
             [&](const QString &port) {
                 KELTRA proxy = proxyOn(port);
                 try {
                     proxy.installFirmware(image);
                     return true;
                 } catch (std::runtime_error *e) {
                     delete e;
                     return false;
                 }
             },
             {}},
            {"restore, all differs",
             {0},
             restoreOf(own, &differingWrites),
             [&] { makeUnitHold(other); }},
            // The unit holds its own backup here: the restore before this one ends there.
            {"restore of own backup", {0, 2}, restoreOf(own, &ownWrites), {}},
            // Every run starts on the unit as it was first, which is its own backup again.
            {"move bank 0 to 99",
             {0, 2},
             [&](const QString &port) {
                 return moveBankZeroToLast(port, dir.filePath("controller-snapshots"));
             },
             [&] { sim.restart(); }},
            // A folder of its own: the journals the move left would be read at every start.
            {"first bank shown",
             {0, 2},
             [&](const QString &port) {
                 return firstBankShown(port, dir.filePath("start-snapshots"));
             },
             {}},
            {"keltra-cli backup",
             {0, 2},
             [&](const QString &port) {
                 return cliBackup(parser.value(cliOption), port, dir.filePath("cli.json"),
                                  dir.filePath("cli-data"));
             },
             {}},
        };

        std::printf("Reply delay %d ms (goal: within %.2f times the replay):\n", delay,
                    goalAt(delay));
        for (const Operation &operation : operations) {
            if (std::find(operation.delaysMs.begin(), operation.delaysMs.end(), delay) ==
                operation.delaysMs.end())
                continue;
            ok = compare(operation.name, sim.port, runs, goalAt(delay), operation.job,
                         operation.reset) &&
                 ok;
        }
        if (differingWrites >= 0)
            std::printf("  (the restore onto a unit that differs wrote %d changes of %d a restore "
                        "of every value writes)\n",
                        differingWrites, RestoreJob::writeExchanges());
        if (ownWrites >= 0) {
            std::printf("  the restore of the unit's own backup wrote %d times (goal 0): %s\n",
                        ownWrites, ownWrites == 0 ? "goal met" : "GOAL MISSED");
            ok = ok && ownWrites == 0;
        }
    }

    // A backup while another program keeps trying the same port.
    {
        Simulator sim(dir.filePath("contended-unit"), {});
        std::atomic<bool> backingUp{true};
        // The other program starts once the backup holds the port: a program that is there
        // first keeps the backup out, as it should, and that is not what is measured here.
        std::atomic<bool> started{false};
        int tries = 0, refused = 0, answered = 0;
        std::thread other([&] {
            while (!started && backingUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            while (backingUp) {
                QProcess cli;
                cli.start(parser.value(cliOption), {"--port", sim.port, "info"});
                cli.waitForFinished(10000);
                ++tries;
                (cli.exitCode() == 0 ? answered : refused) += 1;
            }
        });
        // The device the link leads to, as keltra-cli opens it: Qt names the lock file after
        // the name opened, and under the link's name the backup's lock would not keep it off.
        KELTRA proxy = proxyOn(QFileInfo(sim.port).canonicalFilePath());
        BackupJob backup(proxy, cancel, [&started](int, int) { started = true; });
        const Clock::time_point start = Clock::now();
        const JobOutcome outcome = backup.run(dir.filePath("contended.json"));
        const double ms = msSince(start);
        backingUp = false;
        other.join();
        std::printf("backup while keltra-cli info loops on the port: %s in %.1f ms; keltra-cli "
                    "tried %d times, refused %d, answered %d\n",
                    completed(outcome) ? "completed" : qPrintable(outcome.text("BACKUP")), ms,
                    tries, refused, answered);
        ok = ok && completed(outcome);
    }
    return ok ? 0 : 1;
}
