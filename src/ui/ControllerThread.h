#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>

class DeviceController;

// The device controller on its worker thread, for the window's whole life: created without a
// parent and moved to the thread before the thread starts, whose start runs the device search.
class ControllerThread : public QObject
{
    Q_OBJECT

public:
    // The controller probes `portNames` before the ports the system lists, in the given order.
    explicit ControllerThread(const QStringList &portNames);
    // Stops the thread if need be, then deletes the controller and with it the models it handed
    // out; whoever still holds one must be gone by then.
    ~ControllerThread() override;

    DeviceController *controller() const { return m_controller; }
    void start();
    // The worker first finishes what is already queued for it (a search in progress returns at
    // its next check of the interruption flag, queued requests release their arguments), then
    // quits. Answers still queued for this thread are delivered afterwards, so that their
    // arguments are released too; from then on isStopped() tells their receivers to ignore them.
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }
    bool isStopped() const { return m_stopped; }

signals:
    // Queued to the worker behind everything already waiting there; the thread then quits. A
    // signal rather than a posted call, so that a test application that marks every emission
    // for ThreadSanitizer covers this hand-over too.
    void stopRequested();

private:
    QThread m_thread;
    DeviceController *m_controller;
    bool m_stopped = false;
};
