#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A FIFO for the tests that a reader must refuse without opening it. A reader
// that opens it anyway would wait for a writer for ever; after `graceMs` a
// writer comes and goes again, so that such a reader sees an empty file and
// the test fails on what it reports instead of hanging the suite.
class GuardedFifo
{
public:
    explicit GuardedFifo(QString path, int graceMs = 2000);
    ~GuardedFifo();
    GuardedFifo(const GuardedFifo &) = delete;
    GuardedFifo &operator=(const GuardedFifo &) = delete;

    bool isValid() const { return made; }
    QString path() const { return location; }

private:
    QString location;
    bool made = false;
    std::atomic<bool> stop{false};
    std::thread releaser;
};
