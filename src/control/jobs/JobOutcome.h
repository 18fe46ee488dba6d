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
        // A write job had every write accepted, but reading them back failed;
        // see `message` and `position`.
        Unverified,
        // The request could not be carried out as asked (a number outside the
        // unit, a step that is no longer the last); nothing was read or
        // written. `message` says why.
        Refused,
    };

    // What a write job that stopped half-way did about the writes it had made.
    enum Rollback
    {
        NothingToRollBack, // it stopped before its first write, or finished
        RolledBack,        // the unit holds again what it held before the job
        // The unit may hold part of the job (read back, or not readable);
        // see `snapshotPath`, `snapshotPending` and `differences`.
        RollbackFailed,
    };

    // The outcome as the user reads it; `job` is "BACKUP", "RESTORE" and the
    // like. `complete` words a plain success in place of "<job> COMPLETE".
    QString text(const QString &job, const QString &complete = QString()) const;
    // The message the device controller reports for a failure that cost the
    // link ("Receiving timeout"), so the window starts a new search.
    static JobOutcome refused(const QString &why)
    {
        JobOutcome outcome;
        outcome.status = Refused;
        outcome.message = why;
        return outcome;
    }
    // Whether the job `job` names saves a file (a backup, an export, the
    // setlist sheet), which a FileProblem could not save; any other was
    // given a bad file.
    static bool savesFile(const QString &job);
    bool linkLost() const
    {
        return (status == Failed || status == Unverified) && message == "Receiving timeout";
    }

    Status status = Completed;
    Rollback rollback = NothingToRollBack;
    QString message;      // the failure's own text
    QString position;     // what was being read or written when it stopped
    int done = 0;         // exchanges completed
    int total = 0;        // exchanges the whole job takes
    QStringList problems; // FileProblem: the first problems of the file
    // Completed write job: writable members that still differ after the
    // read-back; RollbackFailed: those that differ from the state before.
    QStringList differences;
    // Completed backup: values the unit reported that a restore would refuse.
    QStringList warnings;
    int writes = 0; // write commands the unit accepted, a rollback's included
    // A job that writes to the unit (or a file), whose outcome says what
    // became of the unit's earlier state.
    bool writesToUnit = false;
    // The file that holds the unit's state before a write job, once the job
    // wrote (or tried to); empty when nothing was written, or no copy was kept.
    QString snapshotPath;
    // The job could not be undone: its journal waits for a later connection
    // to the unit, which offers to undo it.
    bool snapshotPending = false;

private:
    QString keptIn(const QString &job) const;
    QString rollbackText(const QString &job) const;
};
