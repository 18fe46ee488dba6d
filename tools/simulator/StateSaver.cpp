/*
 * Passes texts from the caller to one writer thread through a slot that holds a single text. The
 * mutex guards the slot and its flags; work wakes the writer and done wakes waitWritten(). The
 * file is written with the mutex released, so save() doesn't wait for the disk.
 */
#include "StateSaver.h"

#include "UnitState.h"

#include <cstdio>
#include <utility>

// The thread is the last member declared, so run() starts after everything it uses is constructed.
StateSaver::StateSaver(QString path)
    : path(std::move(path))
    , writer([this] { run(); })
{
}

StateSaver::~StateSaver()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    work.notify_one();
    writer.join();
}

void StateSaver::save(std::string text)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting = std::move(text);
        hasWaiting = true;
    }
    work.notify_one();
}

bool StateSaver::waitWritten(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, limit, [this] { return !hasWaiting && !writing; });
}

void StateSaver::run()
{
    std::string text;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        work.wait(lock, [this] { return hasWaiting || stopping; });
        // Stopping counts only with the slot empty, so a waiting text is still written.
        if (!hasWaiting) {
            return;
        }
        std::swap(text, waiting);
        hasWaiting = false;
        // Keeps waitWritten() waiting while the slot is empty but the file is unfinished.
        writing = true;
        lock.unlock();
        QString error;
        if (!UnitState::writeText(path, text, error)) {
            std::fprintf(stderr, "keltra-sim: cannot save the state: %s\n",
                         error.toLocal8Bit().constData());
        }
        lock.lock();
        writing = false;
        done.notify_all();
    }
}
