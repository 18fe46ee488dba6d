// Which of the system's device events are ports coming and going, and how the monitor passes
// them on.

#include "FakePortEvents.h"
#include "control/search/DeviceMonitor.h"

#include <QtTest>

#include <atomic>

// Checks first the rule that sorts device events, as a table of single events put to a static
// function, and then the running monitor. For the latter, a fake source is handed to a monitor,
// events are sent through the fake, and a counter tied to the monitor's signal shows what got
// through. Signals arrive from another thread, so the tests poll the counter with a time-out. The
// last test uses the real system source and is skipped where there is none.
Q_DECLARE_METATYPE(DeviceEventSource::Event)

namespace {

// Counts the monitor's signals on the thread that emits them.
struct ChangeCount
{
    explicit ChangeCount(DeviceMonitor &monitor)
    {
        // The direct connection runs the lambda inside the emit itself, so the count rises without
        // the test's event loop having to deliver anything.
        QObject::connect(
            &monitor, &DeviceMonitor::portsChanged, &monitor, [this] { ++count; },
            Qt::DirectConnection);
    }
    // Atomic because the emitting thread raises it while the test thread polls it.
    std::atomic<int> count{0};
};

} // namespace

class TestDeviceMonitor : public QObject
{
    Q_OBJECT

private slots:
    void portChanges_data();
    void portChanges();
    void eventsWakeTheListener();
    void aSourceThatEndsIsLeftAlone();
    void stopsRightAfterStarting();
    void systemSourceOpensOrSaysWhy();
};

void TestDeviceMonitor::portChanges_data()
{
    QTest::addColumn<DeviceEventSource::Event>("event");
    QTest::addColumn<bool>("change");
    const QByteArray usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/tty/";
    QTest::newRow("USB port plugged in")
        << DeviceEventSource::Event{"add", "tty", "/dev/ttyACM0", usb + "ttyACM0"} << true;
    QTest::newRow("USB port unplugged")
        << DeviceEventSource::Event{"remove", "tty", "/dev/ttyUSB0", usb + "ttyUSB0"} << true;
    QTest::newRow("port renamed") << DeviceEventSource::Event{"move", "tty", "/dev/ttyACM1",
                                                              usb + "ttyACM1"}
                                  << true;
    // An event with every field empty stands for lost ones: a port may have come or gone among
    // them, so it has to count as a change.
    QTest::newRow("events lost") << DeviceEventSource::Event{} << true;
    QTest::newRow("port's settings changed")
        << DeviceEventSource::Event{"change", "tty", "/dev/ttyACM0", usb + "ttyACM0"} << false;
    QTest::newRow("virtual terminal")
        << DeviceEventSource::Event{"add", "tty", "/dev/tty5", "/devices/virtual/tty/tty5"}
        << false;
    QTest::newRow("the USB device itself")
        << DeviceEventSource::Event{"add", "usb", "/dev/bus/usb/001/004",
                                    "/devices/pci0000:00/0000:00:14.0/usb1/1-2"}
        << false;
    // Same action, subsystem and device path as the first row; the empty device file alone turns
    // the answer to false.
    QTest::newRow("tty without a device file")
        << DeviceEventSource::Event{"add", "tty", "", usb + "ttyACM0"} << false;
}

void TestDeviceMonitor::portChanges()
{
    QFETCH(DeviceEventSource::Event, event);
    QFETCH(bool, change);
    QCOMPARE(DeviceMonitor::isPortChange(event), change);
}

void TestDeviceMonitor::eventsWakeTheListener()
{
    FakePortEvents events;
    DeviceMonitor monitor(events.takeSource());
    QVERIFY(monitor.isListening());
    ChangeCount changes(monitor);

    // Read, and passed by: the first signal can only come from the port behind them.
    events.send({"add", "tty", "/dev/tty5", "/devices/virtual/tty/tty5"});
    events.send({"change", "tty", "/dev/ttyACM0", "/devices/usb1/tty/ttyACM0"});
    events.sendUsbPort("add", "/dev/ttyACM0");
    QTRY_COMPARE(changes.count.load(), 1);

    // The count is never reset, so 2 means one more signal for the removal.
    events.sendUsbPort("remove", "/dev/ttyACM0");
    QTRY_COMPARE(changes.count.load(), 2);
}

void TestDeviceMonitor::aSourceThatEndsIsLeftAlone()
{
    FakePortEvents events;
    DeviceMonitor monitor(events.takeSource());
    ChangeCount changes(monitor);
    events.sendUsbPort("add", "/dev/ttyACM0");
    QTRY_COMPARE(changes.count.load(), 1);

    // The closed socket stays readable; a monitor that went on listening would read it in a
    // loop and keep a core busy.
    const int readsBefore = events.reads();
    events.close();
    // Waits for the read that meets the end of the source; a total taken earlier could still grow
    // by that read and fail the comparison below.
    QTRY_VERIFY(events.reads() > readsBefore);
    const int readsAtEnd = events.reads();
    QTest::qWait(100);
    QCOMPARE(events.reads(), readsAtEnd);
}

void TestDeviceMonitor::stopsRightAfterStarting()
{
    // The stop may come before the monitor's thread listens at all.
    for (int i = 0; i < 50; ++i) {
        FakePortEvents events;
        // Each pass destroys the monitor at once, before the fake it listens to, as locals go in
        // reverse order.
        DeviceMonitor monitor(events.takeSource());
    }
    DeviceMonitor deaf(nullptr);
    QVERIFY(!deaf.isListening());
}

void TestDeviceMonitor::systemSourceOpensOrSaysWhy()
{
    QString why;
    std::unique_ptr<DeviceEventSource> source = DeviceMonitor::systemSource(&why);
    if (!source) {
        QVERIFY(!why.isEmpty());
        QSKIP(qPrintable("No device events here: " + why));
    }
    QVERIFY(source->descriptor() >= 0);
    std::vector<DeviceEventSource::Event> waiting;
    // Reading has to succeed whether or not events are waiting, and comes before the move, which
    // leaves this pointer null.
    QVERIFY(source->readEvents(waiting));
    DeviceMonitor monitor(std::move(source));
    QVERIFY(monitor.isListening());
}

QTEST_GUILESS_MAIN(TestDeviceMonitor)
#include "TestDeviceMonitor.moc"
