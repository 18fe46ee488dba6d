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
//   has woken it. So an emission also releases as it begins, toward the queued calls it makes
//   and no others: the event carrying such a call names the emission's sender and signal, and
//   its delivery acquires what emissions of that signal of that object released. What the
//   emitting thread wrote before is there when the call runs; two threads that both take queued
//   calls stay unordered unless a call passes from one to the other.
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
// Not taught: a call posted with QMetaObject::invokeMethod names no sender, so only the wake-up
// orders it; and the slot object of such a call to a function is freed by whichever thread drops
// it last, inside Qt Core, so a posting thread that drops it after the call has run there seems
// to race with the run.
// The program's own QThread::wait, QArrayData::deallocate, qt_register_signal_spy_callbacks and
// glib functions stand in for the originals, which they call, as the sanitizer's interceptors do
// for the C library: for every caller outside Qt Core (Qt Core binds its own calls to itself) and
// outside glib respectively, Qt Core's calls into glib included.

#ifdef KELTRA_TSAN
#include <QArrayData>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
// Qt Core's hook for watching signals, QSignalSpyCallbackSet, and QAbstractMetaCallEvent, which
// names the sender and signal of the emission that queued a call.
#include <private/qobject_p.h>

#include <sanitizer/tsan_interface.h>

#include <climits>
#include <cstdint>
#include <dlfcn.h>

// Of Qt Core's hook for watching signals, the first callback runs on the emitting thread before
// any slot is called or queued, the third once the last direct slot has returned. Qt Test's -vs
// takes the hook over, so a test run with -vs loses the hand-overs that rest on emissions.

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

// A queued call's token, found from its sender and signal both as the emission begins and when
// the call is delivered. A fixed table, not a map: a map would need a lock, which the sanitizer
// would take for a hand-over between every two emitting threads. Two signals that share a slot
// are ordered a little more than Qt orders them; with a table this size that is rare.
char queuedCallTokens[1 << 16];

char *queuedCallToken(const QObject *sender, int signalIndex)
{
    // User-space addresses leave the top 16 bits free for the signal; the multiplication spreads
    // the key over the table's index, taken from the product's top 16 bits.
    const std::uint64_t key =
        std::uint64_t(reinterpret_cast<std::uintptr_t>(sender)) << 16 ^ std::uint16_t(signalIndex);
    return &queuedCallTokens[(key * 0x9E3779B97F4A7C15u) >> 48];
}

void emissionBegins(QObject *sender, int signalIndex, void **)
{
    __tsan_release(queuedCallToken(sender, signalIndex));
}

void emissionEnds(QObject *, int)
{
    __tsan_release(QThread::currentThread());
}

bool eventDelivered(void **data)
{
    __tsan_acquire(eventToken(currentContext()));
    const QEvent *event = static_cast<QEvent *>(data[1]);
    // The sender may be gone by now; only its address is used.
    if (event->type() == QEvent::MetaCall) {
        const auto *call = static_cast<const QAbstractMetaCallEvent *>(event);
        if (call->sender())
            __tsan_acquire(queuedCallToken(call->sender(), call->signalId()));
    }
    return false; // not handled: Qt delivers the event as usual
}

QSignalSpyCallbackSet callbacks = {emissionBegins, nullptr, emissionEnds, nullptr};

using RegisterSignalCallbacks = void (*)(QSignalSpyCallbackSet *);

void registerSignalCallbacks(QSignalSpyCallbackSet *set)
{
    static const RegisterSignalCallbacks registerCallbacks = original<RegisterSignalCallbacks>(
        "_Z32qt_register_signal_spy_callbacksP21QSignalSpyCallbackSet");
    registerCallbacks(set);
}

struct Registration
{
    Registration()
    {
        registerSignalCallbacks(&callbacks);
        QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);
    }
} registration;

} // namespace

// Qt Test lets go of the hook when a test object's run ends, whether its -vs dumper had it or
// not: in a program that runs several test objects, the later ones would lose every hand-over
// that rests on emissions. Ours takes the hook back whenever it is let go.
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *set)
{
    registerSignalCallbacks(set ? set : &callbacks);
}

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
