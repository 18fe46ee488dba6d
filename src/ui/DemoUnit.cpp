/*
 * Runs the simulated unit as a child process. Starting it prepares the state folder, launches the
 * program and takes its first output line as the port; a failure leaves a message in error and
 * returns false. Stopping is shared by the destructor and the failed announcements, so no child is
 * left running after either.
 */
#include "ui/DemoUnit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

DemoUnit::DemoUnit(QString program)
    : program(std::move(program))
{
}

DemoUnit::~DemoUnit()
{
    stop();
}

QString DemoUnit::programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("keltra-sim"));
}

QString DemoUnit::defaultStatePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("demo-unit.json"));
}

bool DemoUnit::start(int timeoutMs)
{
    state = defaultStatePath();
    if (!QDir().mkpath(QFileInfo(state).absolutePath())) {
        error = QStringLiteral("Cannot create the folder of %1").arg(state);
        return false;
    }
    // Diagnostics of the unit go to the editor's own error output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --exit-with-parent: a crashed editor must not leave the unit behind.
    process.start(program,
                  {QStringLiteral("--state"), state, QStringLiteral("--exit-with-parent")});
    if (!process.waitForStarted(timeoutMs)) {
        error = QStringLiteral("Cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    // The announcement gets a time limit of its own, so with 5000 ms the launch and the wait
    // together may take about 10 seconds.
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        // Checked only while no full line is there, so a line printed just before the process
        // ended still counts. A process that ends silently stops the wait early.
        if (deadline.hasExpired() || process.state() != QProcess::Running) {
            error = QStringLiteral("%1 announced no port").arg(program);
            stop();
            return false;
        }
        // A remaining time of 0, or -1 for an unlimited deadline, becomes a 1 ms wait, so the loop
        // conditions keep being checked.
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    // Trimming removes the line ending; a blank line therefore counts as no announcement.
    port = QString::fromLocal8Bit(process.readLine()).trimmed();
    if (port.isEmpty()) {
        error = QStringLiteral("%1 announced no port").arg(program);
        stop();
        return false;
    }
    return true;
}

void DemoUnit::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end and kills it only after 3 seconds, so this call can block for up to
    // about 6.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
