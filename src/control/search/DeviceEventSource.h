#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// Where DeviceMonitor hears of devices coming and going: the system's device events, or a
// test's. Used from the monitor's thread only, once it has started.
class DeviceEventSource
{
public:
    // One device event as the system reports it.
    struct Event
    {
        QByteArray action;     // "add", "remove", "move", "change" ...; empty: events were lost
        QByteArray subsystem;  // "tty" for a serial port
        QByteArray node;       // its device file, "/dev/ttyACM0"; empty for a device without one
        QByteArray devicePath; // where it sits among the devices, "/devices/pci0000:00/..."
    };

    virtual ~DeviceEventSource() = default;

    // Turns readable when events wait.
    virtual qintptr descriptor() const = 0;
    // Appends every event waiting, without blocking. False once the source can give no more
    // (its socket closed or failed for good).
    virtual bool readEvents(std::vector<Event> &events) = 0;
};
