// Linked into every test program by keltra_add_test; empty but in ThreadSanitizer builds, which
// define KELTRA_TSAN for it.
//
// Qt and glib hand data from one thread to another under futex locks inside libraries built
// without the sanitizer, so it sees neither side of such a hand-over and reports it as a race.
// The hooks here mark each hand-over the suite relies on as a release on the giving thread and
// an acquire on the taking one; what Qt guarantees becomes known, and races in the code on
// either side stay visible.
// - Waking a thread's event loop releases toward that thread, and every event it delivers
//   acquires: Qt wakes the loop after the event is queued with its arguments, so what the
//   posting thread wrote before is there when the event or the queued slot runs there.
// - A thread already busy with its queue may take a queued signal before the emitting thread
//   has woken it. So an emission also releases as it begins, toward every queued call: what
//   the emitting thread wrote before it is there when a queued call runs on any thread.
// - QThread::wait() acquires what its thread released at the end of each of its emissions,
//   after their direct slots; the last of them is finished(): the waiting thread may delete
//   what the finished one used last, in finished()'s slots too.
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
#include <QEvent>
#include <QThread>

#include <sanitizer/tsan_interface.h>

#include <climits>
#include <dlfcn.h>

// Qt Core's hook for watching signals, declared as Qt Core 5.15 exports it; the first callback
// runs on the emitting thread before any slot is called or queued, the third once the last
// direct slot has returned. Qt Test's -vs takes the hook over, so a test run with -vs loses the
// hand-overs that rest on emissions.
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

struct GMainContext;

namespace {

template <typename Function>
Function original(const char *symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

// The event loop of the calling thread: the glib context Qt pushed as the thread's default, or
// glib's default context on the window's thread.
using Context = GMainContext *(*)();

GMainContext *defaultContext()
{
    static const Context context =
        reinterpret_cast<Context>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    return context();
}

GMainContext *currentContext()
{
    static const Context threadDefault =
        reinterpret_cast<Context>(dlsym(RTLD_DEFAULT, "g_main_context_get_thread_default"));
    GMainContext *context = threadDefault();
    return context ? context : defaultContext();
}

// A thread's event loop is its token for what other threads post to it.
char *eventToken(GMainContext *context)
{
    return reinterpret_cast<char *>(context) + 1; // the context itself guards its eventfd
}

// An emission cannot say where its queued calls go.
char queuedCall;

void emissionBegins(QObject *, int, void **)
{
    __tsan_release(&queuedCall);
}

void emissionEnds(QObject *, int)
{
    __tsan_release(QThread::currentThread());
}

bool eventDelivered(void **data)
{
    __tsan_acquire(eventToken(currentContext()));
    if (static_cast<QEvent *>(data[1])->type() == QEvent::MetaCall)
        __tsan_acquire(&queuedCall);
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

} // namespace

bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread *, QDeadlineTimer);
    static const Wait wait = original<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = wait(this, deadline);
    if (finished)
        __tsan_acquire(this);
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
    if (!context)
        context = defaultContext(); // as glib takes it
    __tsan_release(eventToken(context));
    __tsan_acquire(context);
    wakeup(context);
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
