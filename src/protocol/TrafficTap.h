#pragma once

#include "protocol/TrafficLine.h"

#include <QVector>

#include <deque>
#include <functional>
#include <mutex>

class TrafficLog;

// A bounded queue of the traffic log's lines for one reader, usually a window on the
// user-interface thread, filled by whichever thread logs. The logging thread never waits for
// the reader: when `capacity` lines are waiting, the oldest gives way and is counted.
//
// The tap receives lines from its construction to its destruction. `wake` is called on the
// logging thread when a line arrives in an empty queue, never after the destructor has begun;
// it must not block (a queued call to the reader, for example).
class TrafficTap
{
public:
    TrafficTap(TrafficLog &log, int capacity, std::function<void()> wake = {});
    ~TrafficTap();
    TrafficTap(const TrafficTap &) = delete;
    TrafficTap &operator=(const TrafficTap &) = delete;

    // The lines that arrived since the last take, oldest first; `dropped`, when given, counts
    // those that gave way meanwhile.
    QVector<TrafficLine> take(int *dropped = nullptr);

private:
    friend class TrafficLog;
    // Called by the log with its tap list locked.
    void offer(const TrafficLine &line);

    TrafficLog &log;
    const int capacity;
    const std::function<void()> wake;
    std::mutex mutex;
    std::deque<TrafficLine> lines;
    int dropped = 0;
};
