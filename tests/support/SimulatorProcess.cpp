#include "SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

SimulatorProcess::SimulatorProcess(QStringList extraArgs)
    : extraArgs(std::move(extraArgs))
{
    int stateIndex = this->extraArgs.indexOf(QStringLiteral("--state"));
    if (stateIndex >= 0 && stateIndex + 1 < this->extraArgs.size()) {
        stateFile = this->extraArgs.at(stateIndex + 1);
    } else {
        tempDir = std::make_unique<QTemporaryDir>();
        stateFile = tempDir->filePath(QStringLiteral("keltra-state.json"));
        this->extraArgs << QStringLiteral("--state") << stateFile;
    }
}

SimulatorProcess::~SimulatorProcess()
{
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

    QDeadlineTimer deadline(timeoutMs);
    if (!process->waitForStarted(timeoutMs)) {
        process.reset();
        return false;
    }
    while (!process->canReadLine()) {
        if (deadline.hasExpired() || process->state() != QProcess::Running) {
            stop();
            return false;
        }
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

void SimulatorProcess::stop()
{
    if (!process) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
    port.clear();
}
