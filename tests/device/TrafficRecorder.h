#pragma once

#include "protocol/Connection.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the commands a test's proxy sends, read from the connection's own
// traffic log, so a test can tell exactly what went over the wire. One
// recorder at a time; it switches the log on for its lifetime.
class TrafficRecorder
{
public:
    // One command as logged: the frame ID and the data block split at the
    // level-0 separator, so parts[0] is the command name ("WBB") and every
    // further part one level-0 field as sent ("A5", "BRock"). Deeper
    // separators stay in the log's notation (<RS>, <US>).
    struct Command
    {
        unsigned long long frameID = 0;
        QStringList parts;
    };

    TrafficRecorder();
    ~TrafficRecorder();
    TrafficRecorder(const TrafficRecorder &) = delete;
    TrafficRecorder &operator=(const TrafficRecorder &) = delete;

    QList<Command> sent() const;
    QStringList sentNames() const;
    int receivedCount() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static TrafficRecorder *current;
    QStringList sentLines;
    int received = 0;
    QtMessageHandler previous = nullptr;
    bool wasLogging = false;
};
