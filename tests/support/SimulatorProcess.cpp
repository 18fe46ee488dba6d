/*
 * Starts the simulator, learns its port from the first line it prints, and ends it again. The
 * constructor settles the state and journal paths once, so each later start() passes the same
 * files and a restarted unit finds what the previous one saved. The readers open those files
 * afresh on each call and therefore still work after stop().
 */
#include "SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

SimulatorProcess::SimulatorProcess(QStringList extraArgs)
    : extraArgs(std::move(extraArgs))
{
    stateFile = fileArgument(QStringLiteral("--state"), QStringLiteral("keltra-state.json"));
    journalFile = fileArgument(QStringLiteral("--journal"), QStringLiteral("keltra-journal.txt"));
}

QString SimulatorProcess::fileArgument(const QString &option, const QString &fileName)
{
    // Searches the member, not the constructor's parameter, which has been moved from by now.
    const int index = extraArgs.indexOf(option);
    if (index >= 0 && index + 1 < extraArgs.size()) {
        return extraArgs.at(index + 1);
    }
    const QString path = tempDir.filePath(fileName);
    extraArgs << option << path;
    return path;
}

SimulatorProcess::~SimulatorProcess()
{
    // Ends the unit before the temporary folder that holds its files is removed.
    stop();
}

bool SimulatorProcess::start(int timeoutMs)
{
    stop();
    process = std::make_unique<QProcess>();
    // stdout carries the slave path; diagnostics of the unit go straight to
    // the test's own stderr so that they show up in the test log.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = extraArgs;
    // A crashed test must not leave units behind.
    args << QStringLiteral("--exit-with-parent");
    process->start(QStringLiteral(KELTRA_SIM_PATH), args);

    // One deadline covers both waits: if starting takes 200 of 5000 ms, 4800 remain for the line.
    QDeadlineTimer deadline(timeoutMs);
    if (!process->waitForStarted(timeoutMs)) {
        process.reset();
        return false;
    }
    // Output may arrive in pieces, so one waitForReadyRead() does not promise a whole line.
    while (!process->canReadLine()) {
        if (deadline.hasExpired() || process->state() != QProcess::Running) {
            stop();
            return false;
        }
        // With a timeout of -1 the remaining time is -1 too; the minimum of 1 ms turns that into
        // polling, so an exit is still noticed.
        process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    port = QString::fromLocal8Bit(process->readLine()).trimmed();
    return !port.isEmpty();
}

QString SimulatorProcess::portPath() const
{
    return port;
}

QString SimulatorProcess::statePath() const
{
    return stateFile;
}

QJsonObject SimulatorProcess::readState() const
{
    QFile file(stateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList SimulatorProcess::journal() const
{
    QFile file(journalFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Skipping empty parts drops the one after the final newline.
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void SimulatorProcess::stop()
{
    if (!process) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        // With both waits used up, stopping takes about six seconds.
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
    port.clear();
}
