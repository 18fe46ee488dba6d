#include "TestApplication.h"

#if defined(__SANITIZE_THREAD__)
#define KELTRA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELTRA_TSAN 1
#endif
#endif

#ifdef KELTRA_TSAN
#include <sanitizer/tsan_interface.h>

// Qt Core's hook for watching signals (the one QtTest's -vs uses), declared as Qt Core 5.15
// exports it; its callbacks run on the emitting thread before the arguments are queued.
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

char handOver;

void emitted(QObject *, int, void **)
{
    __tsan_release(&handOver);
}

QSignalSpyCallbackSet callbacks = {emitted, nullptr, nullptr, nullptr};

} // namespace
#endif

TestApplication::TestApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
#ifdef KELTRA_TSAN
    qt_register_signal_spy_callbacks(&callbacks);
#endif
}

bool TestApplication::notify(QObject *receiver, QEvent *event)
{
#ifdef KELTRA_TSAN
    __tsan_acquire(&handOver);
#endif
    return QApplication::notify(receiver, event);
}
