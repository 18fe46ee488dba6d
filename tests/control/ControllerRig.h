#pragma once

#include "SimulatorProcess.h"
#include "ThreadMailbox.h"
#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/search/DeviceEventSource.h"

#include <QMap>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

Q_DECLARE_METATYPE(QString *)
Q_DECLARE_METATYPE(int *)
Q_DECLARE_METATYPE(FootswitchType *)
Q_DECLARE_METATYPE(bool *)
Q_DECLARE_METATYPE(QStringList *)
Q_DECLARE_METATYPE(StatusReport *)

// A device controller on its own worker thread, wired the way the editor
// wires it, and a simulated unit for it to find.
//
// Every signal of the worker's controller is passed on to the test thread and
// emitted there again by a second controller object that is never started
// (`relay`). The spies watch the relay, so they only ever run on the test
// thread. Like the editor's pages, the rig is the receiver of every pointer
// the controller emits, and deletes them when it is destroyed.
//
// Requests and relayed signals cross between the threads through mailboxes
// rather than Qt's queued connections (see ThreadMailbox), so that
// ThreadSanitizer judges the controller and the model, not Qt's event queue.
class ControllerRig
{
public:
    explicit ControllerRig(QStringList simulatorArgs = {});
    ~ControllerRig();

    ControllerRig(const ControllerRig &) = delete;
    ControllerRig &operator=(const ControllerRig &) = delete;

    // Starts the unit, gives its port to the controller before any port
    // the system lists, and starts the worker thread, whose start runs the search.
    bool startUnit();
    void addPortName(const QString &portName) { controller->addPortName(portName); }
    void setSystemPortsProbed(bool probed) { controller->setSystemPortsProbed(probed); }
    void setPortEvents(std::unique_ptr<DeviceEventSource> source)
    {
        controller->setPortEvents(std::move(source));
    }
    void setSystemPortLister(std::function<QList<PortSearch::Port>()> lister)
    {
        controller->setSystemPortLister(std::move(lister));
    }
    void setSnapshotFolder(const QString &folder) { controller->setSnapshotFolder(folder); }
    // As the window does before it asks for a setup file.
    void prepareForSetupFile() { controller->prepareForSetupFile(); }
    // As the window does: straight from the test's thread, even while the worker searches.
    PortReports portReports() const { return controller->portReports(); }
    void startThread();
    // Starts everything and waits for `found`.
    bool connectToUnit(int timeoutMs = 5000);
    // Asks the search to stop, ends the worker thread and waits for it.
    void stopThread();

    // Runs `work` on the worker thread, after every request posted before it.
    void post(std::function<void(DeviceController *)> work);
    // Returns once the worker has run everything posted so far and every
    // signal it emitted meanwhile has reached the spies.
    bool sync(int timeoutMs = 5000);

    QSignalSpy &spy(const char *signalName);
    int emissionCount() const;
    // The message of the only `error` emitted so far, or a note saying why not.
    QString onlyError() const;
    // Every `error` message so far, in order.
    QStringList errors() const;
    // The last line reported for the status line; an empty one before the first.
    StatusReport lastReport() const;

    DataFromDevice *model() const { return foundModel; }
    // Passes on every signal of the controller on the test thread, for tests
    // that connect their own receivers.
    const DeviceController &relayed() const { return relay; }
    SimulatorProcess &unit() { return simulator; }
    QThread &workerThread() { return thread; }

private:
    template <typename... Args>
    void relaySignal(void (DeviceController::*signal)(Args...));
    void keep(QString *text) { strings.emplace_back(text); }
    void keep(int *number) { numbers.emplace_back(number); }

    SimulatorProcess simulator;
    QThread thread;
    DeviceController *controller;
    DeviceController relay;
    ThreadMailbox *toWorker;
    ThreadMailbox toTest;
    // Taken by the worker as it finishes, so the test thread can see that
    // everything the worker did is over once the thread has been waited for.
    std::mutex finishMutex;
    QMap<QByteArray, QSignalSpy *> spies;
    DataFromDevice *foundModel = nullptr;
    std::vector<std::unique_ptr<QString>> strings;
    std::vector<std::unique_ptr<int>> numbers;
    std::vector<std::unique_ptr<FootswitchType>> types;
    std::vector<std::unique_ptr<bool>> flags;
    std::vector<std::unique_ptr<QStringList>> lists;
    std::vector<std::unique_ptr<StatusReport>> reports;
};
