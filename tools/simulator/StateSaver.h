#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Writes the texts of the --state file on a thread of its own, so that the
// unit's reply waits for its disk only as long as the caller allows: on a
// machine whose disk is busy with other programs, creating, writing and
// renaming the file has taken over a second, and a reply held that long
// misses the editor's time-out. A text handed over while another is being
// written replaces any that still waits; the last one is always written.
class StateSaver
{
public:
    explicit StateSaver(QString path);
    // Writes the text still waiting, then ends the thread.
    ~StateSaver();

    StateSaver(const StateSaver &) = delete;
    StateSaver &operator=(const StateSaver &) = delete;

    void save(std::string text);
    // True once every text handed over is written (or failed, which is
    // reported on standard error); false when `limit` passed first.
    bool waitWritten(std::chrono::milliseconds limit);

private:
    void run();

    const QString path;
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable done;
    std::string waiting;
    bool hasWaiting = false;
    bool writing = false;
    bool stopping = false;
    std::thread writer;
};
