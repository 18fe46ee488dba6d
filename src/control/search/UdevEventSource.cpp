#include "control/search/UdevEventSource.h"

#include <QDebug>

#include <cerrno>
#include <cstring>

#include <libudev.h>
#include <unistd.h>

namespace {

// The udev daemon's own control socket: where it runs, its events are the ones to hear; where it
// does not, libudev's monitor of them would stay silent.
const char *const udevRunning = "/run/udev/control";

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::unique_ptr<UdevEventSource> UdevEventSource::open(QString *why)
{
    udev *context = udev_new();
    if (!context) {
        *why = QStringLiteral("libudev could not start: %1").arg(systemError(errno));
        return nullptr;
    }
    const bool fromDaemon = ::access(udevRunning, F_OK) == 0;
    udev_monitor *monitor = udev_monitor_new_from_netlink(context, fromDaemon ? "udev" : "kernel");
    int failure = monitor ? 0 : errno;
    if (monitor && failure == 0)
        failure = -udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr);
    if (monitor && failure == 0)
        failure = -udev_monitor_enable_receiving(monitor);
    if (failure != 0) {
        *why = QStringLiteral("the system's device events cannot be heard: %1")
                   .arg(systemError(failure));
        if (monitor)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    qDebug().noquote() << "Ports coming and going are heard from"
                       << (fromDaemon ? "the udev daemon" : "the kernel");
    return std::unique_ptr<UdevEventSource>(new UdevEventSource(context, monitor));
}

UdevEventSource::UdevEventSource(udev *context, udev_monitor *monitor)
    : context(context)
    , monitor(monitor)
{
}

UdevEventSource::~UdevEventSource()
{
    udev_monitor_unref(monitor);
    udev_unref(context);
}

qintptr UdevEventSource::descriptor() const
{
    return udev_monitor_get_fd(monitor);
}

bool UdevEventSource::readEvents(std::vector<Event> &events)
{
    for (;;) {
        errno = 0;
        udev_device *device = udev_monitor_receive_device(monitor);
        if (!device) {
            const int error = errno;
            // Older libudev leaves errno alone when the last message waiting was filtered out.
            if (error == 0 || error == EAGAIN || error == EWOULDBLOCK)
                return true;
            if (error == EINTR)
                continue;
            // The kernel dropped events its buffer had no room for: any port may have come or
            // gone meanwhile.
            events.push_back({});
            if (error == ENOBUFS)
                continue;
            qDebug().noquote() << "The system's device events are no longer heard:"
                               << systemError(error);
            return false;
        }
        events.push_back({udev_device_get_action(device), udev_device_get_subsystem(device),
                          udev_device_get_devnode(device), udev_device_get_devpath(device)});
        udev_device_unref(device);
    }
}
