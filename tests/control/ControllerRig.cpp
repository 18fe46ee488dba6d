/*
 * Runs a DeviceController on a worker thread and replays its signals on the test thread. The
 * constructor does all the wiring before the thread starts: a relayed signal travels through
 * toTest to relay, where its spy records it and the receivers store the pointers that the spies
 * are asked for later. Requests travel the other way through toWorker. Since starting the thread
 * launches the search, connectToUnit() sets up the unit and its port first. The destructor ends
 * the thread before it deletes the controller.
 */
#include "ControllerRig.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTest>

template <typename... Args>
void ControllerRig::relaySignal(void (DeviceController::*signal)(Args...))
{
    // Runs on the emitting thread, inside the emission.
    QObject::connect(controller, signal, [this, signal](Args... args) {
        // The arguments are captured by value because the emission may have returned before this
        // runs. For a pointer only the address is copied, so the object behind it must stay alive
        // until the relay's receivers have taken it.
        toTest.post([this, signal, args...] { emit(relay.*signal)(args...); });
    });
}

ControllerRig::ControllerRig(QStringList simulatorArgs)
    : simulator(std::move(simulatorArgs))
    , controller(new DeviceController)
    , toWorker(new ThreadMailbox)
{
    // Lets the spies keep the pointer arguments; queued delivery needs no registration.
    qRegisterMetaType<QString *>("QString*");
    qRegisterMetaType<int *>("int*");
    qRegisterMetaType<FootswitchType *>("FootswitchType*");
    qRegisterMetaType<bool *>("bool*");
    qRegisterMetaType<QStringList *>("QStringList*");
    qRegisterMetaType<StatusReport *>("StatusReport*");
    qRegisterMetaType<DataFromDevice *>("DataFromDevice*");

    // Neither object has a parent, since Qt refuses to move a child to another thread. The move is
    // made here because only the thread an object lives in may push it elsewhere.
    controller->moveToThread(&thread);
    toWorker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, controller, &DeviceController::searchDevice);
    // Taking and releasing the lock is all this does. The direct connection runs it on the worker,
    // and stopThread() locks the same mutex after its wait, which orders the worker's writes
    // before the test's reads.
    QObject::connect(
        &thread, &QThread::finished, controller,
        [this] { std::lock_guard<std::mutex> guard(finishMutex); }, Qt::DirectConnection);

    // A new controller signal needs a line here as well: the loop below would give it a spy, but
    // without the relay that spy would stay at a count of 0.
    relaySignal(&DeviceController::found);
    relaySignal(&DeviceController::finished);
    relaySignal(&DeviceController::deviceNotConnected);
    relaySignal(&DeviceController::timeout);
    relaySignal(&DeviceController::error);
    relaySignal(&DeviceController::gotBankName);
    relaySignal(&DeviceController::gotPresetName);
    relaySignal(&DeviceController::gotFootswitchFunction);
    relaySignal(&DeviceController::gotBankAndPresetData);
    relaySignal(&DeviceController::gotMidiDevicesData);
    relaySignal(&DeviceController::gotSettings);
    relaySignal(&DeviceController::gotMidiIn);
    relaySignal(&DeviceController::gotExpressionPedal);
    relaySignal(&DeviceController::gotSwitchOut);
    relaySignal(&DeviceController::updateComplete);
    relaySignal(&DeviceController::updateFailed);
    relaySignal(&DeviceController::updateProgress);
    relaySignal(&DeviceController::firmwareBackupKept);
    relaySignal(&DeviceController::firmwareBackupFailed);
    relaySignal(&DeviceController::jobProgress);
    relaySignal(&DeviceController::jobFinished);
    relaySignal(&DeviceController::reported);
    relaySignal(&DeviceController::setupFileOpened);
    relaySignal(&DeviceController::setupFileChanged);
    relaySignal(&DeviceController::setupFileClosed);
    relaySignal(&DeviceController::setupFileProblem);
    relaySignal(&DeviceController::comparisonReady);
    relaySignal(&DeviceController::historyChanged);
    relaySignal(&DeviceController::jobCutShort);
    relaySignal(&DeviceController::gotAllNames);

    // methodOffset() skips what is inherited from QObject, so `destroyed` gets no spy. The spies
    // connect to the relay before the receivers below and therefore record an emission first.
    const QMetaObject &meta = DeviceController::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod signal = meta.method(i);
        if (signal.methodType() == QMetaMethod::Signal)
            spies.insert(signal.name(), new QSignalSpy(&relay, signal));
    }

    // The rig receives every pointer like the editor's pages would.
    QObject::connect(&relay, &DeviceController::found,
                     [this](DataFromDevice *model) { foundModel = model; });
    // The spies hold only addresses, which errors() and onlyError() dereference later, so the rig
    // keeps the objects until it is destroyed. Each emission must bring newly allocated ones: an
    // address kept twice would be deleted twice.
    QObject::connect(&relay, &DeviceController::error, [this](QString *text) { keep(text); });
    QObject::connect(&relay, &DeviceController::gotBankName, [this](QString *text) { keep(text); });
    QObject::connect(&relay, &DeviceController::gotPresetName, [this](QString *text, int *preset) {
        keep(text);
        keep(preset);
    });
    QObject::connect(&relay, &DeviceController::gotFootswitchFunction,
                     [this](FootswitchType *type, int *preset) {
                         types.emplace_back(type);
                         keep(preset);
                     });
    QObject::connect(&relay, &DeviceController::gotBankAndPresetData,
                     [this](int *bank) { keep(bank); });
    QObject::connect(&relay, &DeviceController::updateProgress, [this](int *sent, int *total) {
        keep(sent);
        keep(total);
    });
    QObject::connect(&relay, &DeviceController::jobProgress, [this](int *done, int *total) {
        keep(done);
        keep(total);
    });
    QObject::connect(&relay, &DeviceController::jobFinished,
                     [this](QString *outcome, bool *succeeded) {
                         keep(outcome);
                         flags.emplace_back(succeeded);
                     });
    // Only the name is taken over here; the model pointer is left alone.
    QObject::connect(&relay, &DeviceController::setupFileOpened,
                     [this](DataFromDevice *, QString *name) { keep(name); });
    QObject::connect(&relay, &DeviceController::setupFileChanged,
                     [this](QString *name, bool *unsaved) {
                         keep(name);
                         flags.emplace_back(unsaved);
                     });
    QObject::connect(&relay, &DeviceController::setupFileProblem,
                     [this](QString *text) { keep(text); });
    QObject::connect(&relay, &DeviceController::historyChanged,
                     [this](QString *undoLabel, QString *redoLabel, int *undoStep, int *redoStep) {
                         keep(undoLabel);
                         keep(redoLabel);
                         keep(undoStep);
                         keep(redoStep);
                     });
    QObject::connect(&relay, &DeviceController::jobCutShort, [this](QString *job) { keep(job); });
    // Both signals have the same signature, so their member pointers fit into one list.
    for (auto signal :
         {&DeviceController::firmwareBackupKept, &DeviceController::firmwareBackupFailed})
        QObject::connect(&relay, signal, [this](QString *text) { keep(text); });
    QObject::connect(&relay, &DeviceController::comparisonReady,
                     [this](QStringList *lines) { lists.emplace_back(lines); });
    QObject::connect(&relay, &DeviceController::reported,
                     [this](StatusReport *report) { reports.emplace_back(report); });
}

ControllerRig::~ControllerRig()
{
    stopThread();
    // The thread has finished, so nothing else touches the controller; what
    // it emitted last is handed over here.
    QCoreApplication::sendPostedEvents();
    delete controller;
    delete toWorker;
    qDeleteAll(spies);
}

bool ControllerRig::startUnit()
{
    if (!simulator.start())
        return false;
    controller->addPortName(simulator.portPath());
    return true;
}

void ControllerRig::startThread()
{
    thread.start();
}

bool ControllerRig::connectToUnit(int timeoutMs)
{
    if (!startUnit())
        return false;
    startThread();
    // wait() counts only emissions that arrive after it begins, so a single `found` recorded
    // earlier is accepted through the count.
    return spy("found").wait(timeoutMs) || spy("found").count() == 1;
}

void ControllerRig::stopThread()
{
    // quit() ends the event loop but cannot break off a slot that is still running, so the
    // interruption is requested first for a search in progress. wait() has no time limit.
    thread.requestInterruption();
    thread.quit();
    thread.wait();
    std::lock_guard<std::mutex> guard(finishMutex);
}

void ControllerRig::post(std::function<void(DeviceController *)> work)
{
    toWorker->post([this, work = std::move(work)] { work(controller); });
}

bool ControllerRig::sync(int timeoutMs)
{
    // The answer comes back behind every signal the worker emitted before it.
    // The flag is shared because a late answer may arrive after a failed wait.
    auto done = std::make_shared<bool>(false);
    // If the worker emitted `found` in an earlier request, its relay is already in toTest ahead of
    // this answer, so the spy has it by the time the flag turns true. A timeout returns false.
    toWorker->post([this, done] { toTest.post([done] { *done = true; }); });
    return QTest::qWaitFor([done] { return *done; }, timeoutMs);
}

QSignalSpy &ControllerRig::spy(const char *signalName)
{
    // Keys are bare signal names, "error" rather than "error(QString*)". A misspelled name yields
    // null and trips the assertion, which prints it.
    QSignalSpy *found = spies.value(signalName);
    Q_ASSERT_X(found, "ControllerRig::spy", signalName);
    return *found;
}

int ControllerRig::emissionCount() const
{
    int count = 0;
    for (const QSignalSpy *signalSpy : spies)
        count += signalSpy->count();
    return count;
}

QStringList ControllerRig::errors() const
{
    QStringList messages;
    for (const QList<QVariant> &emission : *spies.value("error"))
        messages << *emission.at(0).value<QString *>();
    return messages;
}

QString ControllerRig::onlyError() const
{
    const QSignalSpy *errors = spies.value("error");
    // No error gives "<0 errors>" and two give "<2 errors>", so a failed comparison shows the
    // count.
    if (errors->count() != 1)
        return QStringLiteral("<%1 errors>").arg(errors->count());
    return *errors->at(0).at(0).value<QString *>();
}

StatusReport ControllerRig::lastReport() const
{
    const QSignalSpy *told = spies.value("reported");
    return told->isEmpty() ? StatusReport{} : *told->last().at(0).value<StatusReport *>();
}
