#pragma once

#include <QString>
#include <QStringList>

// How a job on the unit (a backup, a restore, a write of some records) ended,
// and how far it got.
struct JobOutcome
{
    enum Status
    {
        Completed, // for a write job: written and read back; see `differences`
        Cancelled, // stopped between two exchanges at the user's request
        Failed,    // the link or the unit failed; see `message` and `position`
        // The file could not be used: a restore file was unreadable or bad
        // (nothing was sent), or a backup could not be saved; see `problems`.
        FileProblem,
        // An undo or redo found the unit changed since the step; nothing was
        // written. `differences` says what the unit holds now.
        Conflict,
    };

    // What a write job that stopped half-way did about the writes it had made.
    enum Rollback
    {
        NothingToRollBack, // it stopped before its first write, or finished
        RolledBack,        // the unit holds again what it held before the job
        RollbackFailed,    // the unit may hold part of the job; see `snapshotPath`
    };

    // The outcome as the user reads it; `job` is "BACKUP", "RESTORE" and the
    // like. `complete` words a plain success in place of "<job> COMPLETE".
    QString text(const QString &job, const QString &complete = QString()) const;
    // The message the device controller reports for a failure that cost the
    // link ("Receiving timeout"), so the window starts a new search.
    bool linkLost() const { return status == Failed && message == "Receiving timeout"; }

    Status status = Completed;
    Rollback rollback = NothingToRollBack;
    QString message;      // the failure's own text
    QString position;     // what was being read or written when it stopped
    int done = 0;         // exchanges completed
    int total = 0;        // exchanges the whole job takes
    QStringList problems; // FileProblem: the first problems of the file
    // Completed write job: writable members that still differ after the read-back.
    QStringList differences;
    // Completed backup: values the unit reported that a restore would refuse.
    QStringList warnings;
    int writes = 0; // write commands the unit accepted, a rollback's included
    // A write job's copy of the unit as it was before, when one was saved,
    // or why it could not be saved.
    QString snapshotPath;
    QString snapshotProblem;

private:
    QString keptIn(const QString &job) const;
    QString rollbackText(const QString &job) const;
};
