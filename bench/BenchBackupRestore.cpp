// Measures a full backup and a full restore of the simulated unit: exchanges,
// seconds and milliseconds per exchange, with the unit saving its state file
// after every accepted write (as the tests run it) and without a state file.

#include "control/BackupJob.h"
#include "control/RestoreJob.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Owns one keltra-sim child for one measurement. The destructor asks it to terminate and waits up
// to five seconds for that, so each call of measure() talks to a newly started unit.
struct Simulator
{
    QProcess process;
    QString port;

    // Takes the first line the simulator prints as its port. Starting and printing may each take
    // five seconds; a timeout or an empty line gives false.
    bool start(const QStringList &args)
    {
        process.start(KELTRA_SIM_PATH, args + QStringList{"--exit-with-parent"});
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            return false;
        port = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !port.isEmpty();
    }
    ~Simulator()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

void report(const char *what, const JobOutcome &outcome, qint64 ms)
{
    // A completed job still counts as failed here when it lists differences. With no exchanges
    // done the average is printed as 0 instead of dividing by zero.
    std::printf("  %-8s %-10s %6d exchanges  %7.2f s  %5.2f ms/exchange\n", what,
                outcome.status == JobOutcome::Completed && outcome.differences.isEmpty() ? "ok"
                                                                                         : "FAILED",
                outcome.done, ms / 1000.0, outcome.done ? double(ms) / outcome.done : 0.0);
}

bool measure(const char *title, const QStringList &simulatorArgs, const QString &file)
{
    Simulator sim;
    if (!sim.start(simulatorArgs)) {
        std::fprintf(stderr, "keltra-sim did not start\n");
        return false;
    }
    KELTRA proxy(std::make_shared<Connection>(sim.port, 2000));
    std::atomic<bool> cancel{false};
    std::printf("%s\n", title);

    QElapsedTimer timer;
    timer.start();
    BackupJob backup(proxy, cancel);
    const JobOutcome saved = backup.run(file);
    report("backup", saved, timer.elapsed());

    // The restore reads the file the backup has just written, so the two jobs cannot change
    // places.
    timer.restart();
    RestoreJob restore(proxy, cancel);
    const JobOutcome restored = restore.run(file);
    report("restore", restored, timer.elapsed());
    return saved.status == JobOutcome::Completed && restored.status == JobOutcome::Completed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath("unit.json");
    bool ok = measure(
        "unit saving its state after every write:", {"--state", dir.filePath("state.json")}, file);
    // The call stands before "&& ok" so that this second measurement runs even when the first one
    // failed.
    ok = measure("unit without a state file:", {}, file) && ok;
    return ok ? 0 : 1;
}
