/*
 * Owns the device controller and the thread it works on. Starting moves the controller over and
 * lets the thread's started signal launch the search; stopping interrupts that search, queues the
 * quit and waits, after which the controller can be deleted from this thread.
 */
#include "ui/ControllerThread.h"

#include "control/DeviceController.h"

#include <QCoreApplication>

ControllerThread::ControllerThread(const QStringList &portNames)
    : m_controller(new DeviceController(nullptr))
{
    for (const QString &portName : portNames)
        m_controller->addPortName(portName);
    connect(&m_thread, &QThread::started, m_controller, &DeviceController::searchDevice);
    // With the controller as context, the lambda runs in the worker's event loop, behind the calls
    // already queued there.
    connect(this, &ControllerThread::stopRequested, m_controller, [this] { m_thread.quit(); });
}

ControllerThread::~ControllerThread()
{
    stop();
    delete m_controller;
}

void ControllerThread::start()
{
    m_controller->moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);
}

void ControllerThread::stop()
{
    if (m_stopped)
        return;
    if (m_thread.isRunning()) {
        // The flag goes up before the signal because a running search must return before the
        // worker can reach the queued quit.
        m_thread.requestInterruption();
        emit stopRequested();
        m_thread.wait();
    }
    // Set before the leftover answers are delivered, so that their receivers already see
    // isStopped() as true.
    m_stopped = true;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
