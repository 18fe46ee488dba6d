#pragma once

#include "protocol/TrafficTap.h"

#include <QString>
#include <QStringList>

#include <memory>

// Records the commands a test's proxy sends, read from the connection's own
// traffic log through a tap of its own, so a test can tell exactly what went
// over the wire, whether the log is switched on or not.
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
    // Moves what the tap holds into the lists below.
    void collect() const;

    std::unique_ptr<TrafficTap> tap;
    mutable QStringList sentLines;
    mutable int received = 0;
};
