/*
 * Takes the lock in the requested mode on construction and gives it back on destruction.
 */
#include "control/ModelLocker.h"

#if defined(__SANITIZE_THREAD__)
#define KELTRA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELTRA_TSAN 1
#endif
#endif

#ifdef KELTRA_TSAN
#include <sanitizer/tsan_interface.h>
#endif

ModelLocker::ModelLocker(QReadWriteLock &lock, Mode mode)
    : lock(lock)
{
    if (mode == Write)
        lock.lockForWrite();
    else
        lock.lockForRead();
#ifdef KELTRA_TSAN
    __tsan_acquire(&lock);
#endif
}

ModelLocker::~ModelLocker()
{
#ifdef KELTRA_TSAN
    // Comes before unlock(), since another thread may take the lock immediately afterwards.
    __tsan_release(&lock);
#endif
    lock.unlock();
}
