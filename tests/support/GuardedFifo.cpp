/*
 * Makes a FIFO and starts a thread that, once the grace period is over, opens and closes the write
 * end about every 20 ms. The destructor sets the shared stop flag, joins the thread and only then
 * removes the FIFO.
 */
#include "GuardedFifo.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GuardedFifo::GuardedFifo(QString path, int graceMs)
    : location(std::move(path))
{
    const QByteArray name = QFile::encodeName(location);
    made = ::mkfifo(name.constData(), 0600) == 0;
    // When mkfifo fails, as on an existing path, no thread starts and the destructor leaves the
    // path alone.
    if (!made)
        return;
    releaser = std::thread([this, name, graceMs] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(graceMs))
                continue;
            // Succeeds only while a reader has it open (or waits in open()).
            const int handle = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // With no reader, O_NONBLOCK makes the open fail at once and the next round tries
            // again.
            if (handle >= 0)
                ::close(handle);
        }
    });
}

GuardedFifo::~GuardedFifo()
{
    stop = true;
    if (releaser.joinable())
        releaser.join();
    if (made)
        ::unlink(QFile::encodeName(location).constData());
}
