/*
 * Each post queues one function and one wake-up; runNext takes one function per wake-up and runs
 * it after releasing the mutex, so it may post again.
 */
#include "ThreadMailbox.h"

void ThreadMailbox::post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        queue.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void ThreadMailbox::runNext()
{
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (queue.empty())
            return;
        work = std::move(queue.front());
        queue.pop_front();
    }
    work();
}
