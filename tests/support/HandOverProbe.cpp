// A program that TestThreadSanitizerHandOvers runs under ThreadSanitizer: two worker threads,
// each handling queued calls, write one variable.
//
// "unordered": both calls come from one emission of the main thread, and the second worker waits
// in an earlier call, on a relaxed flag that orders nothing, until the first has written and
// emitted a signal of its own. Only that unrelated emission comes between the two writes, so the
// sanitizer must report them.
// "handed-over": the first worker's signal reaches the main thread, whose own emission then
// calls the second worker; Qt orders each queued call after its emission, so the writes are
// ordered and the run is clean.

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// The report names what raced: this variable and the two functions below.
int plantedValue = 0;
std::atomic<bool> firstWorkerWrote{false};

// Stands for the signals the program sends; one object per signal keeps each emission apart.
class Emitter : public QObject
{
    Q_OBJECT

signals:
    void call();
};

Emitter *firstWorkerSignal = nullptr;
Emitter *secondWorkerSignal = nullptr;

void writeOnFirstWorker()
{
    plantedValue = 1;
    emit firstWorkerSignal->call();
    firstWorkerWrote.store(true, std::memory_order_relaxed);
}

void writeOnSecondWorker()
{
    plantedValue = 2;
    emit secondWorkerSignal->call();
}

void waitForFirstWorker()
{
    while (!firstWorkerWrote.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    if (mode != "unordered" && mode != "handed-over") {
        std::fprintf(stderr, "usage: %s unordered|handed-over\n", argv[0]);
        return 2;
    }

    QThread firstThread;
    QThread secondThread;
    QObject onFirst;
    QObject onSecond;
    onFirst.moveToThread(&firstThread);
    onSecond.moveToThread(&secondThread);
    Emitter fromFirst;
    Emitter fromSecond;
    firstWorkerSignal = &fromFirst;
    secondWorkerSignal = &fromSecond;
    Emitter hold;
    Emitter write;
    Emitter relay;

    // A signal, not QMetaObject::invokeMethod with a function: the slot object that carries such
    // a call is released for the last time inside Qt Core, on whichever thread comes last, and
    // the sanitizer cannot see that the other thread is done with it.
    QObject::connect(&fromSecond, &Emitter::call, &app, &QCoreApplication::quit);
    QObject::connect(&write, &Emitter::call, &onFirst, writeOnFirstWorker);
    if (mode == "unordered") {
        QObject::connect(&hold, &Emitter::call, &onSecond, waitForFirstWorker);
        QObject::connect(&write, &Emitter::call, &onSecond, writeOnSecondWorker);
    } else {
        QObject::connect(&fromFirst, &Emitter::call, &app, [&relay] { emit relay.call(); });
        QObject::connect(&relay, &Emitter::call, &onSecond, writeOnSecondWorker);
    }

    firstThread.start();
    secondThread.start();
    emit hold.call();
    emit write.call();
    const int exitCode = app.exec();
    firstThread.quit();
    secondThread.quit();
    firstThread.wait();
    secondThread.wait();
    return exitCode;
}

#include "HandOverProbe.moc"
