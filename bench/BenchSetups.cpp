// Measures setup files and the librarian on the simulated unit: the time to
// open, compare and send a setup file with 10 and with 1,000 changes, and
// the time and exchanges of swapping two banks and of moving bank 0 to 99.
// The controller is driven directly on this thread, as the editor's worker
// thread would run it.

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/files/BackupFile.h"
#include "control/files/SetupDifferences.h"
#include "control/files/SetupFile.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/RestoreJob.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Owns the simulator process for the whole run. Once the constructor has returned, port holds the
// first line the program printed, and a program that does not start or stays silent for five
// seconds ends in an exception instead.
struct Simulator
{
    QProcess process;
    QString port;

    Simulator()
    {
        process.start(KELTRA_SIM_PATH, {"--exit-with-parent"});
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            throw std::runtime_error("keltra-sim did not start");
        port = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~Simulator()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Takes its own copy, so the sorting leaves the caller's order alone. It needs at least one value;
// an even count averages the middle two, so 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Counts only what work does before it returns, in milliseconds with fractions: 2,500,000 ns gives
// 2.5.
double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// A setup that differs from `base` in `changes` preset names, spread over the unit.
UnitBackup withChanges(UnitBackup base, int changes)
{
    for (int i = 0; i < changes; ++i) {
        // Multiplying before dividing spreads the indexes evenly, and long long keeps the product
        // from overflowing. With 1,000 presets, say, 10 changes fall on 0, 100, 200 and so on to
        // 900. The indexes stay distinct as long as changes is not above the number of presets.
        const int index = int((long long)i * UnitLayout::presets / changes);
        base.presets[std::size_t(index)].name += "~";
    }
    return base;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption("runs", "Runs per figure (default 5).", "N", "5");
    parser.addOption(runsOption);
    parser.process(app);
    // Text that is no number becomes 0 and is raised to 1, so median gets at least one value.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir dir;
    Simulator sim;
    std::atomic<bool> cancel{false};
    KELTRA proxy(std::make_shared<Connection>(sim.port, 2000));
    BackupJob read(proxy, cancel);
    read.read();
    // The state read at the start is both the base of the changed files and what is put back after
    // each send.
    const UnitBackup own = read.backup();

    std::printf("Setup files (median of %d runs; the unit holds its own setup before each send)\n",
                runs);
    std::printf("  %-8s %12s %12s %12s %10s %10s\n", "changes", "open ms", "compare ms", "send ms",
                "send exch", "writes");
    for (const int changes : {10, 1000}) {
        const QString path = dir.filePath(QString("setup-%1.json").arg(changes));
        QString error;
        // Saved once, ahead of the runs, so writing the file is not part of the open figure.
        SetupFile::save(path, withChanges(own, changes), error);
        std::vector<double> openMs, compareMs, sendMs;
        int exchanges = 0, writes = 0;
        for (int run = 0; run < runs; ++run) {
            std::optional<UnitBackup> file;
            openMs.push_back(timed([&] {
                QStringList problems;
                file = SetupFile::open(path, problems);
                DataFromDevice model;
                (void)model;
            }));
            // The figure includes reading the whole unit afresh, not just the comparison.
            compareMs.push_back(timed([&] {
                BackupJob unit(proxy, cancel);
                unit.read();
                const QStringList lines = SetupDifferences::between(unit.backup(), *file);
                // Each changed name should give one line. Were the file's names still in the unit
                // from the run before, this would report 0 differences instead of 10.
                if (lines.size() != changes)
                    std::printf("  unexpected: %d differences\n", int(lines.size()));
            }));
            sendMs.push_back(timed([&] {
                RestoreJob send(proxy, cancel);
                send.setSnapshotFolder(dir.filePath("snapshots"));
                const JobOutcome outcome = send.run(*file);
                // Overwritten in each run: the table shows the counts of the last run beside the
                // median times.
                exchanges = outcome.done;
                writes = outcome.writes;
            }));
            // Untimed. Without it the second run would meet a unit that already holds the changed
            // names.
            RestoreJob back(proxy, cancel);
            back.setSnapshotFolder(dir.filePath("snapshots"));
            back.run(own);
        }
        std::printf("  %-8d %12.1f %12.1f %12.1f %10d %10d\n", changes, median(openMs),
                    median(compareMs), median(sendMs), exchanges, writes);
    }

    // The librarian through the controller itself, on this thread.
    DeviceController controller;
    controller.setSnapshotFolder(dir.filePath("snapshots"));
    controller.addPortName(sim.port);
    controller.setSystemPortsProbed(false);
    int lastDone = 0;
    // The signals hand over heap values that the handlers delete. Connected without a receiver
    // object, a handler runs directly inside the emit, so no event loop is needed.
    QObject::connect(&controller, &DeviceController::jobProgress, [&](int *done, int *total) {
        lastDone = *done;
        delete done;
        delete total;
    });
    QString outcome;
    int undoStep = 0;
    QObject::connect(&controller, &DeviceController::historyChanged,
                     [&](QString *undo, QString *redo, int *undoId, int *redoId) {
                         undoStep = *undoId;
                         delete undo;
                         delete redo;
                         delete undoId;
                         delete redoId;
                     });
    QObject::connect(&controller, &DeviceController::jobFinished,
                     [&](QString *text, bool *succeeded) {
                         // Empty stands for success, which the loop below tests.
                         outcome = *succeeded ? QString() : *text;
                         delete text;
                         delete succeeded;
                     });
    controller.searchDevice();
    std::printf("Librarian (median of %d runs, each undone untimed before the next)\n", runs);
    std::printf("  %-22s %10s %10s\n", "step", "ms", "exchanges");
    // The callables run once per run, so each call makes new ints. They hold the controller by
    // reference.
    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"swap banks 0 and 1", [&] { controller.swapBanks(new int(0), new int(1)); }},
        {"move bank 0 to 99", [&] { controller.moveBank(new int(0), new int(99)); }},
    };
    for (const auto &step : steps) {
        std::vector<double> ms;
        int exchanges = 0;
        for (int run = 0; run < runs; ++run) {
            ms.push_back(timed(step.second));
            // Copied before the undo, whose own progress could overwrite lastDone.
            exchanges = lastDone;
            if (!outcome.isEmpty())
                std::printf("  failed: %s\n", qPrintable(outcome));
            // Takes back the step last reported by historyChanged, so that each run starts from
            // the same order of banks.
            controller.undo(new int(undoStep));
        }
        std::printf("  %-22s %10.1f %10d\n", step.first, median(ms), exchanges);
    }
    return 0;
}
