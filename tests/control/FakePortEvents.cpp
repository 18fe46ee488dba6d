/*
 * Carries made-up device events over a local socket pair, so a listener can wait on a real
 * descriptor. send() packs an event into one datagram, and the source handed out by takeSource()
 * unpacks it in readEvents().
 */
#include "FakePortEvents.h"

#include <QList>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

class SocketSource : public DeviceEventSource
{
public:
    SocketSource(int socket, std::shared_ptr<std::atomic<int>> reads)
        : socket(socket)
        , reads(std::move(reads))
    {
    }
    ~SocketSource() override { ::close(socket); }

    qintptr descriptor() const override { return socket; }

    bool readEvents(std::vector<Event> &events) override
    {
        // Counts calls, not datagrams: one call drains whatever is queued.
        ++*reads;
        for (;;) {
            char datagram[1024];
            const ssize_t size = ::recv(socket, datagram, sizeof datagram, MSG_DONTWAIT);
            // Zero means the test's end is closed; events read earlier in this call stay in the
            // list.
            if (size == 0)
                return false;
            // An empty queue or an interrupted call leaves the source usable, while other errors
            // end it.
            if (size < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            const QList<QByteArray> fields = QByteArray(datagram, int(size)).split('\0');
            // A datagram without exactly four fields is dropped.
            if (fields.size() == 4)
                events.push_back({fields[0], fields[1], fields[2], fields[3]});
        }
    }

private:
    int socket;
    std::shared_ptr<std::atomic<int>> reads;
};

} // namespace

FakePortEvents::FakePortEvents()
    : readCount(std::make_shared<std::atomic<int>>(0))
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0) {
        readEnd = ends[0];
        writeEnd = ends[1];
    }
}

FakePortEvents::~FakePortEvents()
{
    close();
    if (readEnd >= 0)
        ::close(readEnd);
}

std::unique_ptr<DeviceEventSource> FakePortEvents::takeSource()
{
    auto source = std::make_unique<SocketSource>(readEnd, readCount);
    // The source now owns the descriptor, so the destructor must not close it too.
    readEnd = -1;
    return source;
}

void FakePortEvents::send(const DeviceEventSource::Event &event)
{
    const QByteArray datagram =
        event.action + '\0' + event.subsystem + '\0' + event.node + '\0' + event.devicePath;
    // MSG_NOSIGNAL turns a vanished reader into an error reported here instead of a SIGPIPE.
    if (::send(writeEnd, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL) < 0)
        qFatal("FakePortEvents: cannot send an event: %s", strerror(errno));
}

void FakePortEvents::sendUsbPort(const char *action, const QByteArray &node)
{
    // "/dev/ttyACM0" gives "ttyACM0"; a node without a slash is used whole.
    const QByteArray name = node.mid(node.lastIndexOf('/') + 1);
    send({action, "tty", node, "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/tty/" + name});
}

void FakePortEvents::close()
{
    if (writeEnd >= 0)
        ::close(writeEnd);
    // Resetting it lets the destructor call close() again harmlessly.
    writeEnd = -1;
}
