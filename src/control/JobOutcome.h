#pragma once

#include <QString>
#include <QStringList>

// How a backup or a restore of the whole unit ended, and how far it got.
struct JobOutcome
{
    enum Status
    {
        Completed, // for a restore: written and read back; see `differences`
        Cancelled, // stopped between two exchanges at the user's request
        Failed,    // the link or the unit failed; see `message` and `position`
        // The file could not be used: a restore file was unreadable or bad
        // (nothing was sent), or a backup could not be saved; see `problems`.
        FileProblem,
    };

    // The outcome as the user reads it; `job` is "BACKUP" or "RESTORE".
    QString text(const QString &job) const;
    // The message the device controller reports for a failure that cost the
    // link ("Receiving timeout"), so the window starts a new search.
    bool linkLost() const { return status == Failed && message == "Receiving timeout"; }

    Status status = Completed;
    QString message;      // the failure's own text
    QString position;     // what was being read or written when it stopped
    int done = 0;         // exchanges completed
    int total = 0;        // exchanges the whole job takes
    QStringList problems; // FileProblem: the first problems of the file
    // Completed restore: writable members that still differ after the read-back.
    QStringList differences;
    // Completed backup: values the unit reported that a restore would refuse.
    QStringList warnings;
};
