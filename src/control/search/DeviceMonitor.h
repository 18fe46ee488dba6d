#pragma once

#include "control/search/DeviceEventSource.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// Hears the system say that a serial port appeared or went, on a thread of its own, so that a
// search can look again at once instead of at its next look at the system's list, and a unit
// unplugged is noticed as it goes. Where the system says nothing of the kind (a build without
// libudev, a system other than Linux, events that cannot be heard) it hears nothing, and the
// search's own looks are all there is; pseudo-terminals are never reported at all.
class DeviceMonitor : public QObject
{
    Q_OBJECT

public:
    // Listens to `source` from a thread of its own until destroyed; to nothing when it is null.
    explicit DeviceMonitor(std::unique_ptr<DeviceEventSource> source);
    ~DeviceMonitor() override;

    // The system's own events; null, with the reason in `why`, where there are none to hear.
    static std::unique_ptr<DeviceEventSource> systemSource(QString *why);

    // Whether an event is one of a serial port that came or went, or a sign that events were
    // lost. The unit is a USB device: virtual terminals, the console and other virtual
    // devices are never the unit.
    static bool isPortChange(const DeviceEventSource::Event &event);

    bool isListening() const { return thread != nullptr; }

signals:
    // A serial port appeared or went, or events were lost: what the system lists has changed.
    // Emitted on the monitor's own thread, once for a burst of events read together.
    void portsChanged();

private:
    // Takes what waits; false once the source can give no more.
    bool readEvents();

    std::unique_ptr<DeviceEventSource> source;
    QThread *thread = nullptr;
};
