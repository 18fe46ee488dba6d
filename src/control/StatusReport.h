#pragma once

#include <QString>

struct JobOutcome;

// One line for the window's status line about a request that ended: what it did, or why it did
// not, and which kind of end that was. The window takes the line's look from the kind, never
// from its words. Made by whoever knows the request: the controller for every job and page
// edit, the window for what it does alone (a copy, a refusal before anything is asked).
struct StatusReport
{
    enum Kind
    {
        Done,
        Undone,
        Redone,
        // Done, but not all as asked: values still differ, or the writes were not read back.
        Warned,
        // Nothing was done, for the reason the line gives.
        Refused,
        Cancelled,
        Failed,
    };

    Kind kind = Done;
    QString text;

    // How a job named `job` ("PASTE PRESET TO BANK 0 PRESET 5") ended, in one line: `done` when
    // it simply completed, otherwise the job's name and what became of it (nothing written, the
    // unit returned to its state before, the first problem of a file).
    static StatusReport ofJob(const QString &job, const JobOutcome &outcome,
                              const StatusReport &done);
    // The first line of `text`, the others run into it: a status line has one.
    static QString oneLine(const QString &text);
    // "1 VALUE", "3 VALUES".
    static QString values(int count);
};
