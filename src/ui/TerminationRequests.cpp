/*
 * A signal handler writes one byte into a pipe, a notifier on the read end wakes the event loop,
 * and take() empties the pipe and emits requested(). The pipe is created once and shared by the
 * whole process; the destructor restores the default signal actions but leaves it open.
 */
#include "ui/TerminationRequests.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the notifier reads it on the window's thread.
int wakePipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    (void)ignored;
}

} // namespace
#endif

TerminationRequests::TerminationRequests(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (wakePipe[0] < 0 && ::pipe(wakePipe) != 0)
        return;
    for (int end : wakePipe)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    // Without this a full pipe would block the handler, and take() would block on an empty one.
    for (int end : wakePipe)
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequests::take);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
#endif
}

TerminationRequests::~TerminationRequests()
{
#ifdef Q_OS_UNIX
    if (m_notifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
#endif
}

void TerminationRequests::take()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    // 20 waiting bytes give reads of 16 and 4; the short read ends the loop, and all of them make
    // one requested().
    while (::read(wakePipe[0], bytes, sizeof bytes) == qint64(sizeof bytes)) {
    }
#endif
    emit requested();
}
