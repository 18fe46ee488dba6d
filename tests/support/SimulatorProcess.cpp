#include "SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QtDebug>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

SimulatorProcess::SimulatorProcess(QStringList extraArgs)
    : extraArgs(std::move(extraArgs))
{
    stateFile = fileArgument(QStringLiteral("--state"), QStringLiteral("keltra-state.json"));
    journalFile = fileArgument(QStringLiteral("--journal"), QStringLiteral("keltra-journal.txt"));
    panelFile = fileArgument(QStringLiteral("--panel"), QStringLiteral("keltra-panel"));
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

bool SimulatorProcess::changeOnPanel(const QString &memberPath, const QJsonValue &value)
{
    if (!process || process->state() != QProcess::Running) {
        return false;
    }
    // A plain value is no JSON document of its own; inside a list it is.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const QByteArray line = memberPath.toUtf8() + ' ' + list.mid(1, list.size() - 2) + '\n';
    // The unit holds its pipe open, so this open never waits for a reader.
    const int fd = ::open(QFile::encodeName(panelFile).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool sent = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    if (!sent) {
        return false;
    }
    // The unit answers each line on its standard output once it is saved.
    QDeadlineTimer deadline(5000);
    while (!process->canReadLine()) {
        if (deadline.hasExpired() || process->state() != QProcess::Running) {
            return false;
        }
        process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    const QString answer = QString::fromUtf8(process->readLine()).trimmed();
    if (answer != "panel: " + memberPath) {
        qWarning().noquote() << "keltra-sim's panel refused" << line.trimmed() << "-" << answer;
        return false;
    }
    return true;
}

bool SimulatorProcess::freeze()
{
    if (!process || process->state() != QProcess::Running ||
        ::kill(pid_t(process->processId()), SIGSTOP) != 0) {
        return false;
    }
    // The signal is delivered on its own time; the third field of the
    // process's stat line turns to T when it has stopped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process->processId()));
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            stat.close();
            const int end = line.lastIndexOf(')');
            if (end >= 0 && line.mid(end + 2, 1) == "T") {
                return true;
            }
        }
        QThread::usleep(500);
    }
    return false;
}

void SimulatorProcess::thaw()
{
    if (process && process->state() == QProcess::Running) {
        ::kill(pid_t(process->processId()), SIGCONT);
    }
}

void SimulatorProcess::stop()
{
    if (!process) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        // A frozen unit takes the signal when it goes on.
        thaw();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
    port.clear();
}
