#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Runs functions on the thread this object lives on, in the order they were
// posted from any thread.
//
// Qt's own event queue would do, but its locks live in a library built
// without ThreadSanitizer, so that sanitizer cannot see that a posted
// function happens after the code that posted it and reports the hand-over
// itself as a race. Here the functions pass through a standard mutex it
// does see; Qt's queue only carries the wake-up.
class ThreadMailbox : public QObject
{
    Q_OBJECT

public:
    void post(std::function<void()> work);

private slots:
    void runNext();

private:
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
};
