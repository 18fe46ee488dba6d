#pragma once

#include "control/search/DeviceEventSource.h"

#include <QString>

#include <memory>

struct udev;
struct udev_monitor;

// The serial ports' events on Linux, through libudev: udev's own once a udev daemon has applied
// its rules to the port (its permissions and links are in place by then), else the kernel's,
// where no udev daemon runs (containers, small systems). Only the tty subsystem's events are
// let through.
class UdevEventSource : public DeviceEventSource
{
public:
    // Null, with the reason in `why`, where the events cannot be heard.
    static std::unique_ptr<UdevEventSource> open(QString *why);
    ~UdevEventSource() override;

    UdevEventSource(const UdevEventSource &) = delete;
    UdevEventSource &operator=(const UdevEventSource &) = delete;

    qintptr descriptor() const override;
    bool readEvents(std::vector<Event> &events) override;

private:
    UdevEventSource(udev *context, udev_monitor *monitor);

    udev *context;
    udev_monitor *monitor;
};
