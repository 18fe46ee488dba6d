// Linked into every test program by keltra_add_test; empty but in ThreadSanitizer builds, which
// define KELTRA_TSAN for it.
//
// Qt and glib hand data from one thread to another under futex locks inside libraries built
// without the sanitizer, so it sees neither side of such a hand-over and reports it as a race.
// The hooks here mark each hand-over the suite relies on as a release on the giving thread and
// an acquire on the taking one; what Qt guarantees becomes known, and races in the code on
// either side stay visible.
// - An emitted signal and a woken event loop release, a delivered event acquires: what the
//   emitting thread wrote before a queued signal, its arguments included, is there when the
//   slot runs.
// - QThread::wait() acquires once the thread has finished, and the thread emitted finished()
//   after its last event; an emission releases again as it ends, after its direct slots: the
//   waiting thread may delete what the finished one used last, in finished()'s slots too.
// - A glib main context is released when it is made and acquired before another thread wakes
//   it: a worker's event loop has opened its eventfd before the window thread writes to it. A
//   wake-up releases it again and an unref acquires: the finishing worker closes the eventfd
//   after the last write to it, which Qt's lock on the thread ensures.
// - Implicitly shared data (QString, QByteArray, QVector) counts its references with atomics,
//   and a thread drops its reference with a release. The last one to drop it frees the block;
//   where that drop is inlined into a Qt library, the sanitizer sees neither the count nor the
//   acquire, only the free (a widget replacing a text whose copy the worker has just deleted).
//   The block's deallocation acquires what every earlier drop released.
// The program's own QThread::wait, QArrayData::deallocate and glib functions stand in for the
// originals, which they call, as the sanitizer's interceptors do for the C library: for every
// caller outside Qt Core (Qt Core binds its own calls to itself) and outside glib respectively, Qt
// Core's calls into glib included.

#ifdef KELTRA_TSAN
#include <QArrayData>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <sanitizer/tsan_interface.h>

#include <climits>
#include <dlfcn.h>

// Qt Core's hook for watching signals, declared as Qt Core 5.15 exports it; the first callback
// runs on the emitting thread before any slot is called or queued, the third after the last. Qt
// Test's -vs takes the hook over, so a test run with -vs loses the hand-overs of queued signals.
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject *caller, int signalOrMethodIndex, void **argv);
    typedef void (*EndCallback)(QObject *caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbackSet);

namespace {

// One token for all of Qt's queues: an emission cannot say where its events go.
char handOver;

void emissionBegins(QObject *, int, void **)
{
    __tsan_release(&handOver);
}

void emissionEnds(QObject *, int)
{
    __tsan_release(&handOver);
}

bool eventDelivered(void **)
{
    __tsan_acquire(&handOver);
    return false; // not handled: Qt delivers the event as usual
}

QSignalSpyCallbackSet callbacks = {emissionBegins, nullptr, emissionEnds, nullptr};

struct Registration
{
    Registration()
    {
        qt_register_signal_spy_callbacks(&callbacks);
        QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);
    }
} registration;

template <typename Function>
Function original(const char *symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread *, QDeadlineTimer);
    static const Wait wait = original<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = wait(this, deadline);
    if (finished)
        __tsan_acquire(&handOver);
    return finished;
}

bool QThread::wait(unsigned long time)
{
    return wait(time == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(time));
}

void QArrayData::deallocate(QArrayData *data, size_t objectSize, size_t alignment) noexcept
{
    using Deallocate = void (*)(QArrayData *, size_t, size_t);
    static const Deallocate deallocate = original<Deallocate>("_ZN10QArrayData10deallocateEPS_mm");
    // The reference count is the block's first member, where each drop released.
    __tsan_acquire(data);
    deallocate(data, objectSize, alignment);
}

extern "C" {

struct GMainContext;

GMainContext *g_main_context_new()
{
    using New = GMainContext *(*)();
    static const New make = original<New>("g_main_context_new");
    GMainContext *context = make();
    __tsan_release(context);
    return context;
}

void g_main_context_wakeup(GMainContext *context)
{
    using Wakeup = void (*)(GMainContext *);
    static const Wakeup wakeup = original<Wakeup>("g_main_context_wakeup");
    // Qt wakes the receiving thread after its event is queued with its arguments copied, which
    // is later than the emission's start and often earlier than its end.
    __tsan_release(&handOver);
    if (context)
        __tsan_acquire(context);
    wakeup(context);
    if (context)
        __tsan_release(context);
}

void g_main_context_unref(GMainContext *context)
{
    using Unref = void (*)(GMainContext *);
    static const Unref unref = original<Unref>("g_main_context_unref");
    if (context)
        __tsan_acquire(context);
    unref(context);
}
}
#endif
