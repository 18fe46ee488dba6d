#pragma once

#include <QReadWriteLock>

// Holds a model's lock for reading or for writing as long as it lives.
//
// Qt's lock is compiled without ThreadSanitizer, so that sanitizer cannot see
// that the lock orders the two threads and would report every guarded record
// as a race. In a ThreadSanitizer build the locker therefore also tells it
// what the lock does; in every other build it is a plain read or write locker.
class ModelLocker
{
public:
    enum Mode
    {
        Read,
        Write,
    };

    ModelLocker(QReadWriteLock &lock, Mode mode);
    ~ModelLocker();

    ModelLocker(const ModelLocker &) = delete;
    ModelLocker &operator=(const ModelLocker &) = delete;

private:
    QReadWriteLock &lock;
};
