#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs keltra-sim as a child process for one test: a simulated unit on its own
// pseudo-terminal, with its state kept in a temporary JSON file and a journal
// of the commands it received, both of which the test can read back. Create,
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
    QString port;
    std::unique_ptr<QProcess> process;
};
