#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs keltra-sim as a child process for one test: a simulated unit on its own
// pseudo-terminal, with its state kept in a temporary JSON file and a journal
// of the commands it received, both of which the test can read back, and a
// panel through which the test changes the unit as a musician at the unit
// would. Create,
// start and stop it on one thread: the unit is started with
// --exit-with-parent, which ends it when the starting thread ends.
class SimulatorProcess
{
public:
    // extraArgs go to keltra-sim unchanged (fault options and the like). When
    // they hold "--state FILE" or "--journal FILE", that file is used instead
    // of a temporary one.
    explicit SimulatorProcess(QStringList extraArgs = {});
    ~SimulatorProcess();

    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // Spawns keltra-sim and waits for the slave path on its first stdout line.
    // False when the program did not start or printed nothing in time.
    bool start(int timeoutMs = 5000);
    // The slave side of the pseudo-terminal, empty before start().
    QString portPath() const;
    // The --state file; the unit writes it at start and after each accepted write.
    QString statePath() const;
    // The saved state, or an empty object when the file cannot be read.
    QJsonObject readState() const;
    // The journal's lines so far, one per command the unit received, such as
    // "WBP A5 B2 -> 0"; empty when there are none. A line is there before
    // the unit sends its reply.
    QStringList journal() const;
    // Changes a member of the running unit as its own panel would: later
    // reads show the value, and nothing is sent on the link. memberPath is
    // the member's path in the state file ("banks/5/presets/2/name",
    // "midiDevices/0/controllers/3"); an object value changes the members it
    // holds. Returns once the unit has made the change and saved its state;
    // false, with the unit's reason as a warning, when it refused it. A
    // frozen unit makes it when it is thawed, so this waits in vain.
    bool changeOnPanel(const QString &memberPath, const QJsonValue &value);
    // Stops the unit's process (SIGSTOP) and returns once it is stopped: it
    // answers nothing until thaw(), and its port stays as it is.
    bool freeze();
    // Lets a frozen unit go on (SIGCONT); it then answers what came meanwhile.
    void thaw();
    // Ends the unit (SIGTERM, then SIGKILL after a grace period) and waits.
    void stop();

private:
    // The file given with option in the extra arguments, or one in the
    // temporary folder, which is added to them.
    QString fileArgument(const QString &option, const QString &fileName);

    QStringList extraArgs;
    QTemporaryDir tempDir;
    QString stateFile;
    QString journalFile;
    QString panelFile;
    QString port;
    std::unique_ptr<QProcess> process;
};
