#pragma once

#include "protocol/TrafficLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QFile;
class TrafficTap;

// The traffic log: one line per frame that passes through a connection. While the log is
// switched on, each line goes to the log file, when one was started, and to the terminal, when
// the logging category "keltra.traffic" is enabled (QT_LOGGING_RULES="keltra.traffic.debug=true");
// each line goes to every tap (a window showing the traffic) whether the log is on or not.
//
// The file is kept open between lines and rotated: before a line would take it past
// `fileLimit` bytes, log.txt becomes log.1.txt, log.1.txt becomes log.2.txt and so on, and the
// oldest of `filesKept` files is removed. A file that cannot be written is reopened at the next
// line; the failure is only reported (fileProblem), never thrown, since nothing of the user's
// settings depends on it.
//
// Any thread may record; the file, the taps and the status each have a lock of their own, so a
// reader of the status or a tap never waits for a write to the disk.
class TrafficLog
{
public:
    static constexpr qint64 defaultFileLimit = 1024 * 1024;
    static constexpr int defaultFilesKept = 3;

    explicit TrafficLog(qint64 fileLimit = defaultFileLimit, int filesKept = defaultFilesKept);
    ~TrafficLog();
    TrafficLog(const TrafficLog &) = delete;
    TrafficLog &operator=(const TrafficLog &) = delete;

    // The log every connection records to.
    static TrafficLog &shared();

    // The line of one frame: "[" stamp "]: ", "PC >> " or "PC << ", the frame with its control
    // characters by name, every "%s" removed.
    static std::string lineOf(TrafficLine::Direction direction, const std::string &frameText,
                              const std::string &stamp);
    // The name of file `age` of the log: 0 is log.txt, the one written to; 1 is log.1.txt.
    static QString fileName(int age);

    // Writes the log into `folder` from now on, creating the folder if needed and appending to
    // a log.txt already there. False, with the system's reason in `error`, when the file cannot
    // be opened now; it is tried again at each line.
    bool startFile(const QString &folder, QString &error);
    void stopFile();
    // The file written to; empty without one.
    QString filePath() const;
    // Why the last line could not be written to the file; empty while the file takes them.
    QString fileProblem() const;

    // One frame. `logOn`: the log is switched on, so the line goes to the file and the terminal.
    void record(TrafficLine::Direction direction, const std::string &frameText, bool logOn);

private:
    friend class TrafficTap;
    void attach(TrafficTap *tap);
    void detach(TrafficTap *tap);

    // Under fileMutex; setProblem takes statusMutex as well.
    void writeToFile(const QByteArray &bytes);
    bool openFile(QString &error);
    void rotate();
    void setProblem(const QString &problem);
    std::string timeStamp();

    const qint64 fileLimit;
    const int filesKept;

    std::mutex fileMutex;
    std::unique_ptr<QFile> file;
    QString folder;
    qint64 fileSize = 0;
    bool hadProblem = false;
    std::atomic<bool> fileStarted{false};

    mutable std::mutex statusMutex;
    QString currentPath;
    QString problem;

    std::mutex stampMutex;
    qint64 stampSecond = -1;
    std::string stamp;

    std::mutex tapsMutex;
    std::vector<TrafficTap *> taps;
    std::atomic<int> tapCount{0};
};
