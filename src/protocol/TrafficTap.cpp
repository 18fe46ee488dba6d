/*
 * Hands log lines from the logging threads to a reader through a queue under one mutex.
 */
#include "protocol/TrafficTap.h"

#include "protocol/TrafficLog.h"

#include <algorithm>
#include <utility>

TrafficTap::TrafficTap(TrafficLog &log, int capacity, std::function<void()> wake)
    : log(log)
    , capacity(std::max(capacity, 1))
    , wake(std::move(wake))
{
    // Comes last because another thread may call offer as soon as the tap is attached.
    log.attach(this);
}

TrafficTap::~TrafficTap()
{
    // Waits for the log's tap list lock, so no offer is still running when the members go.
    log.detach(this);
}

QVector<TrafficLine> TrafficTap::take(int *droppedLines)
{
    std::deque<TrafficLine> taken;
    int gone = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        taken.swap(lines);
        std::swap(gone, dropped);
    }
    if (droppedLines) {
        *droppedLines = gone;
    }
    return QVector<TrafficLine>(taken.begin(), taken.end());
}

void TrafficTap::offer(const TrafficLine &line)
{
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        wasEmpty = lines.empty();
        lines.push_back(line);
        if (static_cast<int>(lines.size()) > capacity) {
            lines.pop_front();
            ++dropped;
        }
    }
    // One wake per batch: the reader takes everything that came until it runs.
    if (wasEmpty && wake) {
        // The queue is unlocked here but the log's tap list is not, so wake must not create or
        // destroy a tap of this log.
        wake();
    }
}
