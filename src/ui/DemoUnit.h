#pragma once

#include <QProcess>
#include <QString>

// The simulated unit that --demo runs beside the editor: keltra-sim from the editor's own folder,
// started as a child process that keeps its state in the user's data folder and ends with the
// editor.
class DemoUnit
{
public:
    // `program` is keltra-sim beside the running editor unless given.
    explicit DemoUnit(QString program = programPath());
    ~DemoUnit();

    DemoUnit(const DemoUnit &) = delete;
    DemoUnit &operator=(const DemoUnit &) = delete;

    // Starts the unit and waits for the port it announces on its first output line. False with a
    // message in errorText when it cannot be started or announces nothing within timeoutMs.
    bool start(int timeoutMs = 5000);
    void stop();

    QString portPath() const { return port; }
    QString statePath() const { return state; }
    QString errorText() const { return error; }
    bool isRunning() const { return process.state() != QProcess::NotRunning; }

    static QString programPath();
    static QString defaultStatePath();

private:
    QString program;
    QProcess process;
    QString port;
    QString state;
    QString error;
};
