#pragma once

#include "control/search/DeviceEventSource.h"

#include <atomic>
#include <memory>

// Stands in for the system's device events: a socket pair whose one end is read as the event
// source a DeviceMonitor listens to, the other written by the test, one datagram an event.
class FakePortEvents
{
public:
    FakePortEvents();
    ~FakePortEvents();

    FakePortEvents(const FakePortEvents &) = delete;
    FakePortEvents &operator=(const FakePortEvents &) = delete;

    // The end to listen to; there is one, and it may outlive this object.
    std::unique_ptr<DeviceEventSource> takeSource();
    // Reports one event as the system would.
    void send(const DeviceEventSource::Event &event);
    // Reports a USB serial port at `node` plugged in ("add") or unplugged ("remove").
    void sendUsbPort(const char *action, const QByteArray &node);
    // Closes the test's end: the source reads the end of its socket next.
    void close();
    // How often the source has been read so far.
    int reads() const { return *readCount; }

private:
    int writeEnd = -1;
    int readEnd = -1;
    std::shared_ptr<std::atomic<int>> readCount;
};
