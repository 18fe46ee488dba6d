// Counts the exchanges of the editor's write jobs from the simulated unit's journal: on a unit
// that takes several field groups in one write command, and side by side, in the same run, on
// one started with --one-group-per-write, to which the editor writes group by group as it did
// before it combined them (plus the one refused write, and its error text, that teach it so).
// With a unit behind a USB link a job takes its exchanges times the round trip, so these counts
// are what a user waits for.

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/RestoreJob.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// keltra-sim with a journal of every command it receives.
class Unit
{
public:
    Unit(const QStringList &options, const QString &journalPath)
        : journalPath(journalPath)
    {
        process.start(KELTRA_SIM_PATH,
                      QStringList{"--exit-with-parent", "--journal", journalPath} + options);
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            throw std::runtime_error("keltra-sim did not start");
        port = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~Unit()
    {
        process.terminate();
        process.waitForFinished(5000);
    }

    QStringList journal() const
    {
        QFile file(journalPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString port;

private:
    QString journalPath;
    QProcess process;
};

// What the unit's journal shows of one job.
struct Count
{
    int exchanges = 0;
    int writes = 0;
    int refused = 0;
    // A record read again with no write of it in between.
    int repeatedReads = 0;
};

// "RBP A5 B2 -> 0": the command, its addressing, its status.
Count counted(const QStringList &lines)
{
    static const QRegularExpression line("^([RW])(\\w\\w)((?: [AB]\\d+)*) -> (\\S+)$");
    Count count;
    QMap<QString, bool> readSinceWrite;
    for (const QString &text : lines) {
        ++count.exchanges;
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch() || match.captured(2) == "ET")
            continue;
        const QString record = match.captured(2) + match.captured(3);
        if (match.captured(1) == "W") {
            ++count.writes;
            if (match.captured(4) != "0")
                ++count.refused;
            readSinceWrite[record] = false;
        } else {
            if (readSinceWrite.value(record))
                ++count.repeatedReads;
            readSinceWrite[record] = true;
        }
    }
    return count;
}

// A device controller connected to the unit, driven on this thread as its worker thread would
// run it, with a connection of its own.
class Librarian
{
public:
    Librarian(const QString &port, const QString &snapshots)
    {
        controller.setSnapshotFolder(snapshots);
        controller.addPortName(port);
        controller.setSystemPortsProbed(false);
        // Nothing but the jobs in the journal.
        controller.setIdleProbeMs(0);
        QObject::connect(&controller, &DeviceController::found,
                         [this](DataFromDevice *) { connected = true; });
        QObject::connect(&controller, &DeviceController::historyChanged,
                         [this](QString *undo, QString *redo, int *undoId, int *redoId) {
                             undoStep = *undoId;
                             delete undo;
                             delete redo;
                             delete undoId;
                             delete redoId;
                         });
        QObject::connect(&controller, &DeviceController::jobFinished,
                         [this](QString *text, bool *succeeded) {
                             if (!*succeeded)
                                 failure = *text;
                             delete text;
                             delete succeeded;
                         });
        controller.searchDevice();
        if (!connected)
            throw std::runtime_error("the controller found no unit");
    }
    void undo() { controller.undo(new int(undoStep)); }

    DeviceController controller;
    QString failure;

private:
    bool connected = false;
    int undoStep = 0;
};

UnitBackup differentEverywhere(UnitBackup b)
{
    for (BankData &bank : b.banks)
        bank.name += "~";
    for (PresetData &preset : b.presets) {
        preset.name += "~";
        preset.loops[0] = preset.loops[0] == LOOP_ON ? LOOP_OFF : LOOP_ON;
    }
    for (MidiDevice &device : b.midiDevices)
        device.name += "~";
    b.settings.loopsSplit = !b.settings.loopsSplit;
    return b;
}

// `base` with `changes` preset names changed, spread over the unit.
UnitBackup withChanges(UnitBackup base, int changes)
{
    for (int i = 0; i < changes; ++i)
        base.presets[std::size_t(i * UnitLayout::presets / changes)].name += "~";
    return base;
}

struct Operation
{
    const char *name;
    int goal;
    // Uncounted: what brings the unit (and the controller) to where the job starts.
    std::function<void(const QString &port)> setUp;
    // The job, counted; a failure's text, or nothing.
    std::function<QString(const QString &port)> job;
    // Uncounted: what takes back what the job wrote.
    std::function<void(const QString &port)> reset;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString snapshots = dir.filePath("snapshots");
    std::atomic<bool> cancel{false};
    const auto restoreOnto = [&](const QString &port, const UnitBackup &backup,
                                 const QString &job) {
        KELTRA proxy(std::make_shared<Connection>(port, 2000));
        RestoreJob restore(proxy, cancel, {}, job);
        restore.setSnapshotFolder(snapshots);
        const JobOutcome outcome = restore.run(backup);
        return outcome.status == JobOutcome::Completed && outcome.differences.isEmpty()
                   ? QString()
                   : outcome.text(job);
    };

    // Both units start from the factory state; its backup is what the jobs start from.
    UnitBackup own;
    {
        Unit unit({}, dir.filePath("first.journal"));
        KELTRA proxy(std::make_shared<Connection>(unit.port, 2000));
        BackupJob read(proxy, cancel);
        if (read.read().status != JobOutcome::Completed)
            return 1;
        own = read.backup();
    }
    std::unique_ptr<Librarian> kept;
    QVector<PresetData> bankZero;
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
        bankZero.append(own.preset(0, p));

    // The connected controller holds the unit's port: the one before lets go of it first.
    const auto connectController = [&](const QString &port) {
        kept.reset();
        kept = std::make_unique<Librarian>(port, snapshots);
    };
    const auto undo = [&](const QString &) { kept->undo(); };
    const std::vector<Operation> operations = {
        {"move bank 0 to 99",
         3300,
         connectController,
         [&](const QString &) {
             kept->controller.moveBank(new int(0), new int(99));
             return kept->failure;
         },
         {}},
        // The step just taken, on the same connection.
        {"  and its undo",
         3300,
         {},
         [&](const QString &) {
             kept->undo();
             return kept->failure;
         },
         {}},
        {"swap banks 0 and 1", 66, connectController,
         [&](const QString &) {
             kept->controller.swapBanks(new int(0), new int(1));
             return kept->failure;
         },
         undo},
        {"paste a bank", 33, connectController,
         [&](const QString &) {
             kept->controller.pasteBank(new int(5), new BankData(own.bank(0)),
                                        new QVector<PresetData>(bankZero));
             return kept->failure;
         },
         undo},
        {"restore onto a unit that differs everywhere",
         3337,
         [&](const QString &port) {
             kept.reset();
             restoreOnto(port, differentEverywhere(own), "RESTORE");
         },
         [&](const QString &port) { return restoreOnto(port, own, "RESTORE"); },
         {}},
        {"send with 10 changes",
         1135,
         {},
         [&](const QString &port) { return restoreOnto(port, withChanges(own, 10), "SEND"); },
         [&](const QString &port) { restoreOnto(port, own, "RESTORE"); }},
    };

    struct Row
    {
        Count combined, oneByOne;
    };
    std::vector<Row> rows(operations.size());
    bool ok = true;
    for (const bool combined : {true, false}) {
        const QString journal = dir.filePath(combined ? "combined.journal" : "one.journal");
        Unit unit(combined ? QStringList() : QStringList{"--one-group-per-write"}, journal);
        for (std::size_t i = 0; i < operations.size(); ++i) {
            const Operation &operation = operations[i];
            if (operation.setUp)
                operation.setUp(unit.port);
            const int mark = unit.journal().size();
            const QString failure = operation.job(unit.port);
            (combined ? rows[i].combined : rows[i].oneByOne) = counted(unit.journal().mid(mark));
            if (!failure.isEmpty()) {
                std::printf("%s failed: %s\n", operation.name, qPrintable(failure));
                ok = false;
            }
            if (operation.reset)
                operation.reset(unit.port);
        }
        kept.reset();
    }

    std::printf("Exchanges of each job, from the simulated unit's journal\n");
    std::printf("  %-44s %6s  %-30s %-30s\n", "job", "goal", "several groups a write",
                "one group a write (before)");
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Count &c = rows[i].combined, &o = rows[i].oneByOne;
        const bool met = c.exchanges <= operations[i].goal && c.repeatedReads == 0;
        ok = ok && met;
        std::printf("  %-44s %6d  %6d (%4d writes, %d again) %6d (%4d writes, %d refused)  %s\n",
                    operations[i].name, operations[i].goal, c.exchanges, c.writes, c.repeatedReads,
                    o.exchanges, o.writes, o.refused, met ? "met" : "MISSED");
        ok = ok && o.repeatedReads == 0;
    }
    std::printf("(\"again\": records read a second time without a write between; goal 0)\n");
    std::printf("goals: %s\n", ok ? "all met" : "NOT ALL MET");
    return ok ? 0 : 1;
}
