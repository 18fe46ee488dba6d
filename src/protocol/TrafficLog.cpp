#include "protocol/TrafficLog.h"

#include "protocol/Converter.h"
#include "protocol/TrafficTap.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace {

// Off unless asked for: every frame in the terminal floods it, and under a desktop session the
// terminal of a program started from the menu is the system journal.
Q_LOGGING_CATEGORY(trafficToTerminal, "keltra.traffic", QtInfoMsg)

} // namespace

TrafficLog::TrafficLog(qint64 fileLimit, int filesKept)
    : fileLimit(std::max<qint64>(fileLimit, 1))
    , filesKept(std::max(filesKept, 1))
{
}

TrafficLog::~TrafficLog() = default;

TrafficLog &TrafficLog::shared()
{
    static TrafficLog log;
    return log;
}

std::string TrafficLog::lineOf(TrafficLine::Direction direction, const std::string &frameText,
                               const std::string &stamp)
{
    std::string line = "[" + stamp +
                       "]: " + (direction == TrafficLine::Sent ? "PC >> " : "PC << ") +
                       Converter::toLogString(frameText);
    Converter::eraseAllSubStr(line, "%s");
    return line;
}

QString TrafficLog::fileName(int age)
{
    return age == 0 ? QStringLiteral("log.txt") : QStringLiteral("log.%1.txt").arg(age);
}

bool TrafficLog::startFile(const QString &newFolder, QString &error)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    file.reset();
    folder = newFolder;
    fileStarted = true;
    {
        std::lock_guard<std::mutex> status(statusMutex);
        currentPath = QDir(folder).filePath(fileName(0));
    }
    if (!openFile(error)) {
        setProblem(error);
        return false;
    }
    setProblem(QString());
    return true;
}

void TrafficLog::stopFile()
{
    std::lock_guard<std::mutex> lock(fileMutex);
    file.reset();
    folder.clear();
    fileStarted = false;
    std::lock_guard<std::mutex> status(statusMutex);
    currentPath.clear();
    problem.clear();
}

QString TrafficLog::filePath() const
{
    std::lock_guard<std::mutex> lock(statusMutex);
    return currentPath;
}

QString TrafficLog::fileProblem() const
{
    std::lock_guard<std::mutex> lock(statusMutex);
    return problem;
}

void TrafficLog::record(TrafficLine::Direction direction, const std::string &frameText, bool logOn)
{
    const bool toFile = logOn && fileStarted;
    const bool toTerminal = logOn && trafficToTerminal().isDebugEnabled();
    if (!toFile && !toTerminal && tapCount == 0) {
        return;
    }
    const std::string line = lineOf(direction, frameText, timeStamp());

    if (toFile) {
        // Binary: the line ending is "\r\n" on every system.
        const QByteArray bytes = QByteArray::fromStdString(line) + "\r\n";
        std::lock_guard<std::mutex> lock(fileMutex);
        if (fileStarted) {
            writeToFile(bytes);
        }
    }
    if (toTerminal) {
        qCDebug(trafficToTerminal).noquote() << QString::fromStdString(line);
    }
    if (tapCount > 0) {
        const TrafficLine entry{direction, QString::fromStdString(line)};
        std::lock_guard<std::mutex> lock(tapsMutex);
        for (TrafficTap *tap : taps) {
            tap->offer(entry);
        }
    }
}

// Local time in Qt's text form costs some 8 us, more than the rest of a line and its write
// together; it changes once a second.
std::string TrafficLog::timeStamp()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    std::lock_guard<std::mutex> lock(stampMutex);
    if (second != stampSecond) {
        stampSecond = second;
        stamp = QDateTime::fromSecsSinceEpoch(second).toString(Qt::TextDate).toStdString();
    }
    return stamp;
}

void TrafficLog::attach(TrafficTap *tap)
{
    std::lock_guard<std::mutex> lock(tapsMutex);
    taps.push_back(tap);
    tapCount = static_cast<int>(taps.size());
}

void TrafficLog::detach(TrafficTap *tap)
{
    std::lock_guard<std::mutex> lock(tapsMutex);
    taps.erase(std::remove(taps.begin(), taps.end(), tap), taps.end());
    tapCount = static_cast<int>(taps.size());
}

void TrafficLog::writeToFile(const QByteArray &bytes)
{
    QString error;
    if (!file && !openFile(error)) {
        setProblem(error);
        return;
    }
    if (fileSize > 0 && fileSize + bytes.size() > fileLimit) {
        rotate();
        if (!file) {
            return;
        }
    }
    // A write cut short says why only when it is tried again.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 part = file->write(bytes.constData() + written, bytes.size() - written);
        if (part <= 0) {
            break;
        }
        written += part;
    }
    if (written != bytes.size()) {
        setProblem(file->errorString());
        // A line cut short by a full disk is taken back, so that the next line starts a line.
        if (written > 0) {
            file->resize(fileSize);
        }
        file.reset();
        return;
    }
    fileSize += written;
    if (hadProblem) {
        setProblem(QString());
    }
}

bool TrafficLog::openFile(QString &error)
{
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create its folder");
        return false;
    }
    const QString path = QDir(folder).filePath(fileName(0));
    // Opening a FIFO would block the logging thread until a reader came; a device is no log.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile()) {
        error = QStringLiteral("Not a regular file");
        return false;
    }
    auto opened = std::make_unique<QFile>(path);
    // Unbuffered: each line reaches the system at once, so a program killed in the middle of a
    // job has logged every frame up to that moment, and a full disk fails the very line it hits.
    if (!opened->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = opened->errorString();
        return false;
    }
    fileSize = opened->size();
    file = std::move(opened);
    return true;
}

void TrafficLog::rotate()
{
    // Closed first: some systems rename no file that is open.
    file.reset();
    QDir dir(folder);
    dir.remove(fileName(filesKept - 1));
    for (int age = filesKept - 2; age >= 0; --age) {
        dir.rename(fileName(age), fileName(age + 1));
    }
    QString error;
    if (!openFile(error)) {
        setProblem(error);
        return;
    }
    // A log.txt that could not be renamed, because another program holds it, is emptied
    // instead: the log stays within its bound whatever happens.
    if (fileSize > 0) {
        file->resize(0);
        fileSize = file->size();
    }
}

void TrafficLog::setProblem(const QString &newProblem)
{
    hadProblem = !newProblem.isEmpty();
    std::lock_guard<std::mutex> lock(statusMutex);
    problem = newProblem;
}
