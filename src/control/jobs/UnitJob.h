#pragma once

#include "control/files/UnitBackup.h"
#include "control/jobs/JobOutcome.h"
#include "control/jobs/RecordSet.h"

#include <QString>

#include <atomic>
#include <functional>
#include <type_traits>

class DataFromDevice;
class UnitAccess;

// What the jobs on the whole unit share: every exchange is counted against
// the job's total and reported, the cancel flag is looked at before each one,
// and records are read into an image of the unit and, when given, the model.
//
// A job runs inside one slot of the worker thread (or in a program without
// an event loop), so a cancel request cannot arrive as a queued signal; the
// flag is set directly from another thread and only read here.
class UnitJob
{
public:
    // Called after every exchange with the exchanges done and the job's total.
    using Progress = std::function<void(int done, int total)>;

    // Device information, 100 banks, 1000 presets, 10 MIDI devices, 4 groups.
    static const int readExchanges;

protected:
    UnitJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress);

    // Starts counting a job of `total` exchanges; the total may change later.
    void begin(int total);
    void setTotal(int newTotal) { total = newTotal; }
    int totalExchanges() const { return total; }
    int exchangesDone() const { return done; }
    // Runs `body` and turns a cancel request or a failure into the outcome,
    // with the position and the count it reached.
    JobOutcome attempt(const std::function<void()> &body);
    JobOutcome run(int total, const std::function<void()> &body);
    // Names what the next exchanges are about, for the outcome of a failure.
    void at(const QString &position);
    // Whether a cancel request stops the next exchange; a rollback is not
    // cancelled half-way.
    void setCancellable(bool cancellable) { this->cancellable = cancellable; }
    // One exchange with the unit; stops the job first when it was cancelled.
    template <typename Exchange>
    auto exchange(Exchange body) -> decltype(body())
    {
        if (cancellable && cancel.load())
            throw CancelRequest();
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            count();
        } else {
            auto result = body();
            count();
            return result;
        }
    }
    // Reads every record of `records` into `image` and, when given, into the
    // model, record by record as they arrive.
    void readRecords(const RecordSet &records, UnitBackup &image, DataFromDevice *model);
    void readAll(UnitBackup &image, DataFromDevice *model);

    UnitAccess &proxy;

private:
    struct CancelRequest
    {
    };
    void count();

    const std::atomic<bool> &cancel;
    Progress progress;
    QString position;
    int done = 0;
    int total = 0;
    bool cancellable = true;
};
