#include "control/search/DeviceMonitor.h"

#ifdef KELTRA_HAVE_LIBUDEV
#include "control/search/UdevEventSource.h"
#endif

#include <QDebug>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>

#include <vector>

namespace {

// Qt 5.15 has two activated() signals, each ending in a type of Qt's own that cannot be named
// here; deduction picks the one Qt 6 keeps.
template <typename... Private>
auto activatedSignal(void (QSocketNotifier::*signal)(QSocketDescriptor, QSocketNotifier::Type,
                                                     Private...))
{
    return signal;
}

} // namespace

DeviceMonitor::DeviceMonitor(std::unique_ptr<DeviceEventSource> eventSource)
    : source(std::move(eventSource))
{
    if (!source)
        return;
    // The notifier is made, used and destroyed on the monitor's thread, as Qt wants it.
    thread = QThread::create([this] {
        QSocketNotifier notifier(source->descriptor(), QSocketNotifier::Read);
        QObject::connect(&notifier, activatedSignal(&QSocketNotifier::activated),
                         [this, &notifier] {
                             // A socket that failed stays readable: listening on would spin.
                             if (!readEvents())
                                 notifier.setEnabled(false);
                         });
        // The destructor's quit() ends this loop even when it comes before exec().
        QEventLoop loop;
        loop.exec();
    });
    thread->start();
}

DeviceMonitor::~DeviceMonitor()
{
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
}

bool DeviceMonitor::readEvents()
{
    std::vector<DeviceEventSource::Event> events;
    const bool more = source->readEvents(events);
    bool changed = false;
    for (const DeviceEventSource::Event &event : events) {
        if (!isPortChange(event))
            continue;
        changed = true;
        if (event.action.isEmpty())
            qDebug() << "Device events were lost: any port may have come or gone";
        else
            qDebug().noquote() << "Port" << event.node << "reported:" << event.action;
    }
    if (changed)
        emit portsChanged();
    return more;
}

std::unique_ptr<DeviceEventSource> DeviceMonitor::systemSource(QString *why)
{
#ifdef KELTRA_HAVE_LIBUDEV
    return UdevEventSource::open(why);
#else
    // Windows and macOS report ports too; docs/port-events.md says how they would be heard.
    *why = QStringLiteral("this build does not hear of ports coming and going");
    return nullptr;
#endif
}

bool DeviceMonitor::isPortChange(const DeviceEventSource::Event &event)
{
    if (event.action.isEmpty())
        return true;
    if (event.subsystem != "tty" || event.node.isEmpty() ||
        event.devicePath.startsWith("/devices/virtual/"))
        return false;
    // "move" is a port renamed: gone under its old name, there under its new one.
    return event.action == "add" || event.action == "remove" || event.action == "move";
}
