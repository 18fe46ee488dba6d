/*
 * Drives a DeviceController on a worker thread against a simulated unit and checks what it
 * announces and what it leaves on disk. ControllerOnThread starts the simulator, configures the
 * controller and lets it search; jobs then go through post(), which queues them on the worker.
 * Handlers running there store the announcements in an Announcements record, which the test thread
 * polls under its mutex until the expected value appears or time runs out. A job may be posted
 * once start() has returned true, because until then there may be no controller or no unit found.
 */
#include "BackupFixtures.h"
#include "SimulatorProcess.h"
#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/files/BackupFile.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <mutex>

// Waits like QTRY_VERIFY_WITH_TIMEOUT, in a function that returns bool.
#define QTRY_VERIFY_WITH_TIMEOUT_RETURN(expr, timeout)                                             \
    do {                                                                                           \
        QElapsedTimer started;                                                                     \
        started.start();                                                                           \
        while (!(expr) && started.elapsed() < (timeout))                                           \
            QTest::qWait(20);                                                                      \
        if (!(expr))                                                                               \
            return false;                                                                          \
    } while (false)

namespace {

// What the controller announced, collected on the worker thread (the
// receivers are direct connections) and read by the test thread under the mutex.
struct Announcements
{
    std::mutex mutex;
    // Null until the search succeeds, which is what start() waits for.
    DataFromDevice *model = nullptr;
    int progressSteps = 0;
    std::pair<int, int> lastProgress;
    int bankAnswers = 0;
    QStringList errors;
    // A list instead of the latest text, so that outcome() can tell a job that announced its end
    // twice.
    QStringList outcomes;
    bool succeeded = false;

    // Returns a copy made under the lock, so the caller can keep using it while the worker thread
    // writes. For the model the copy is the pointer, not the data behind it.
    template <typename T>
    T read(T Announcements::*member)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*member;
    }
};

// A controller on its worker thread that has found the simulated unit.
class ControllerOnThread
{
public:
    explicit ControllerOnThread(QStringList simulatorArgs = {}, bool idleProbes = true)
        : unit(std::move(simulatorArgs))
        , idleProbes(idleProbes)
    {
    }

    // Makes every setting before the worker starts, so none of them races with the search. Returns
    // false when the simulator does not start or no unit is found within 10 seconds.
    bool start()
    {
        if (!unit.start())
            return false;
        controller = new DeviceController;
        if (!idleProbes)
            controller->setIdleProbeMs(0);
        controller->setSnapshotFolder(snapshots.path());
        controller->addPortName(unit.portPath());
        controller->setSystemPortsProbed(false);
        controller->moveToThread(&worker);
        const auto direct = Qt::DirectConnection;
        // The signal comes once, so this connection and the handlers below have to exist before
        // worker.start().
        QObject::connect(&worker, &QThread::started, controller, &DeviceController::searchDevice);
        QObject::connect(
            controller, &DeviceController::found, controller,
            [this](DataFromDevice *model) {
                std::lock_guard<std::mutex> lock(seen.mutex);
                seen.model = model;
            },
            direct);
        QObject::connect(
            controller, &DeviceController::jobProgress, controller,
            [this](int *done, int *total) {
                std::lock_guard<std::mutex> lock(seen.mutex);
                ++seen.progressSteps;
                seen.lastProgress = {*done, *total};
                // The signal's arguments are heap objects freed here after their values are copied
                // out. A second receiver of the same signal would read or free them again.
                delete done;
                delete total;
            },
            direct);
        QObject::connect(
            controller, &DeviceController::gotBankAndPresetData, controller,
            [this](int *bank) {
                std::lock_guard<std::mutex> lock(seen.mutex);
                ++seen.bankAnswers;
                delete bank;
            },
            direct);
        QObject::connect(
            controller, &DeviceController::error, controller,
            [this](QString *message) {
                std::lock_guard<std::mutex> lock(seen.mutex);
                seen.errors << *message;
                delete message;
            },
            direct);
        QObject::connect(
            controller, &DeviceController::jobFinished, controller,
            [this](QString *outcome, bool *succeeded) {
                std::lock_guard<std::mutex> lock(seen.mutex);
                seen.outcomes << *outcome;
                seen.succeeded = *succeeded;
                delete outcome;
                delete succeeded;
            },
            direct);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT_RETURN(seen.read(&Announcements::model), 10000);
        return true;
    }

    // The order matters: the thread is asked to stop and waited for before the controller is
    // deleted, so no slot is running on it and no handler can still write to seen. If start()
    // failed early, waiting on the unstarted thread returns at once and deleting null does
    // nothing.
    ~ControllerOnThread()
    {
        worker.requestInterruption();
        worker.quit();
        worker.wait();
        delete controller;
    }

    // Returns at once; the slot runs later in the worker's event loop. The string is allocated
    // there and handed to the slot, so it is not freed here.
    void post(void (DeviceController::*slot)(QString *), const QString &path)
    {
        DeviceController *c = controller;
        QMetaObject::invokeMethod(
            c, [c, slot, path] { (c->*slot)(new QString(path)); }, Qt::QueuedConnection);
    }

    // Waits for the first outcome, then returns its text if it is the sole one. Otherwise the
    // count is returned, such as "0 outcomes" after a timeout, which shows up readably in a failed
    // comparison. A timeout of 0 reports what is there now.
    QString outcome(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (seen.read(&Announcements::outcomes).isEmpty() && timer.elapsed() < timeoutMs)
            QTest::qWait(20);
        const QStringList outcomes = seen.read(&Announcements::outcomes);
        return outcomes.size() == 1 ? outcomes.first()
                                    : QString("%1 outcomes").arg(outcomes.size());
    }

    SimulatorProcess unit;
    const bool idleProbes;
    QTemporaryDir snapshots;
    QThread worker;
    // Deleted by hand in the destructor, since that must wait until the worker has ended.
    DeviceController *controller = nullptr;
    Announcements seen;
};

} // namespace

class TestControllerJobs : public QObject
{
    Q_OBJECT

private slots:
    void backupFillsTheModelAndAnnouncesIt();
    void cancelFromTheWindowThreadStopsTheBackup();
    void lostLinkEndsTheRestoreAndStartsASearch();
};

void TestControllerJobs::backupFillsTheModelAndAnnouncesIt()
{
    ControllerOnThread rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    rig.post(&DeviceController::backupAll, path);
    QCOMPARE(rig.outcome(60000), QString("BACKUP COMPLETE"));
    QVERIFY(rig.seen.read(&Announcements::succeeded));
    // The last report has to reach the total: 1115 of 1115 records read.
    QCOMPARE(rig.seen.read(&Announcements::lastProgress), std::make_pair(1115, 1115));
    const int steps = rig.seen.read(&Announcements::progressSteps);
    // Progress is reported for groups of records, not for each: 100 to 250 reports for 1115
    // records is one for roughly every 4 to 11.
    QVERIFY2(steps >= 100 && steps <= 250, qPrintable(QString::number(steps)));
    QCOMPARE(rig.seen.read(&Announcements::bankAnswers), 100);
    QVERIFY(rig.seen.read(&Announcements::errors).isEmpty());

    QStringList problems;
    std::optional<UnitBackup> saved = BackupFile::load(path, problems);
    QVERIFY2(saved, qPrintable(problems.join('\n')));
    DataFromDevice *model = rig.seen.read(&Announcements::model);
    // One preset and the switch outputs stand as samples that the model and the file hold the same
    // data.
    QCOMPARE(model->presetCopy(50, 5)->name, saved->preset(50, 5).name);
    QCOMPARE(model->switchOutCopy()->outputs, saved->switchOut.outputs);
}

void TestControllerJobs::cancelFromTheWindowThreadStopsTheBackup()
{
    ControllerOnThread rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    rig.post(&DeviceController::backupAll, path);
    QTRY_VERIFY_WITH_TIMEOUT(rig.seen.read(&Announcements::progressSteps) > 0, 10000);
    // Called directly from the test thread. Posted like the backup, it would sit in the worker's
    // queue behind the job it is meant to stop.
    rig.controller->cancelJob();
    QVERIFY2(rig.outcome(10000).startsWith("BACKUP CANCELLED AT READING "),
             qPrintable(rig.outcome(0)));
    QVERIFY(!rig.seen.read(&Announcements::succeeded));
    QVERIFY(!QFile::exists(path));

    // The next job starts afresh.
    {
        std::lock_guard<std::mutex> lock(rig.seen.mutex);
        // Without this, outcome() would find the cancelled job's text and return before the second
        // backup had ended.
        rig.seen.outcomes.clear();
    }
    rig.post(&DeviceController::backupAll, path);
    QCOMPARE(rig.outcome(60000), QString("BACKUP COMPLETE"));
}

void TestControllerJobs::lostLinkEndsTheRestoreAndStartsASearch()
{
    // The probe and the restore's snapshot of the whole unit, then 5 writes; the unit falls
    // silent before the rest. A probe of the idle link before the restore would be one more.
    const int answered = 1 + 1115 + 5;
    ControllerOnThread rig({"--silent-after", QString::number(answered)}, false);
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("unit.json"), BackupFile::toJson(variedBackup()));
    rig.post(&DeviceController::restoreAll, path);
    const QString outcome = rig.outcome(30000);
    // The count in the message leaves out the probe: 1115 records read and 5 written make 1120,
    // while the unit answered 1121 times. As the unit stays silent, writing the old state back
    // fails too, so the message has to name the snapshot folder.
    QVERIFY2(outcome.startsWith("RESTORE FAILED AT WRITING MIDI DEVICE ") &&
                 outcome.contains(" AFTER 1120 OF ") &&
                 outcome.contains(":\nReceiving timeout\n") &&
                 outcome.contains("\nTHE UNIT COULD NOT BE RETURNED TO ITS STATE BEFORE THE "
                                  "RESTORE. THAT STATE IS KEPT IN " +
                                  QDir::toNativeSeparators(rig.snapshots.path())),
             qPrintable(outcome));
    QVERIFY(!rig.seen.read(&Announcements::succeeded));
    // The exact list shows that the timeout is announced once, although the write-back fails as
    // well.
    QCOMPARE(rig.seen.read(&Announcements::errors), QStringList{"Receiving timeout"});
}

QTEST_GUILESS_MAIN(TestControllerJobs)
#include "TestControllerJobs.moc"
