/*
 * Words the result of a job for the user. text() picks the main sentence by status and adds how
 * the unit was left: keptIn() for jobs that completed or could not be verified, rollbackText() for
 * cancelled and failed ones. The fields are only read here, so the job must have set its status,
 * counters, message and lists before.
 */
#include "control/jobs/JobOutcome.h"

#include <QDir>

namespace {

// An outcome box or a terminal line shows no more than this many entries.
const int shownEntries = 20;

QString listed(const QStringList &entries)
{
    // With 23 entries the first 20 are listed, followed by "... and 3 more".
    QString text = entries.mid(0, shownEntries).join('\n');
    if (entries.size() > shownEntries)
        text += QString("\n... and %1 more").arg(entries.size() - shownEntries);
    return text;
}

} // namespace

QString JobOutcome::text(const QString &job, const QString &complete) const
{
    const QString progress = QString("%1 OF %2 EXCHANGES").arg(done).arg(total);
    switch (status) {
    case Completed:
        // Differences outrank warnings: when there are both, the warnings are not shown. Either
        // one also replaces the caller's `complete` text.
        if (!differences.isEmpty())
            return QString("%1 FINISHED, BUT THE UNIT DIFFERS FROM THE FILE IN %2 VALUES:\n%3")
                       .arg(job)
                       .arg(differences.size())
                       .arg(listed(differences)) +
                   keptIn(job);
        if (!warnings.isEmpty())
            return QString("%1 COMPLETE, BUT THE UNIT REPORTED VALUES A RESTORE WILL REFUSE:\n%2")
                .arg(job, listed(warnings));
        return (complete.isEmpty() ? QString("%1 COMPLETE").arg(job) : complete) + keptIn(job);
    case Unverified:
        return QString("%1: ALL %2 WRITES ACCEPTED, NOT VERIFIED: READING THEM BACK FAILED AT %3 "
                       "AFTER %4:\n%5")
                   .arg(job)
                   .arg(writes)
                   .arg(position.toUpper(), progress, message) +
               keptIn(job);
    case Cancelled:
        return QString("%1 CANCELLED AT %2 AFTER %3").arg(job, position.toUpper(), progress) +
               rollbackText(job);
    case Failed:
        // One arg() call with all four texts fills them in a single pass, so a "%1" inside the
        // unit's message stays as it is.
        return QString("%1 FAILED AT %2 AFTER %3:\n%4")
                   .arg(job, position.toUpper(), progress, message) +
               rollbackText(job);
    case Conflict:
        return QString("%1 REFUSED: THE UNIT NO LONGER HOLDS WHAT THIS STEP LEFT THERE, SO "
                       "NOTHING WAS WRITTEN. IT WAS CHANGED SINCE:\n%2")
            .arg(job, listed(differences));
    case Refused:
        return QString("%1 REFUSED: %2").arg(job, message);
    // Shared by jobs that save a file and jobs that send to the unit: "BACKUP" gives "BACKUP NOT
    // SAVED", while "FIRMWARE UPGRADE" gives "REFUSED, NOTHING WAS SENT".
    case FileProblem:
        return QString(savesFile(job) ? "%1 NOT SAVED:\n%2" : "%1 REFUSED, NOTHING WAS SENT:\n%2")
            .arg(job, listed(problems));
    }
    return QString();
}

bool JobOutcome::savesFile(const QString &job)
{
    // An exact match on the job's name: a saving job that is renamed or added must be changed here
    // too, or it gets the wording of a sending one.
    return job == "BACKUP" || job == "EXPORT" || job == "PRINT SETLIST";
}

QString JobOutcome::keptIn(const QString &job) const
{
    if (snapshotPath.isEmpty())
        return QString();
    return QString("\n%1 %2 WRITTEN. THE UNIT AS IT WAS BEFORE THE %3 IS KEPT IN %4")
        .arg(writes)
        .arg(writes == 1 ? "CHANGE" : "CHANGES")
        .arg(job, QDir::toNativeSeparators(snapshotPath));
}

QString JobOutcome::rollbackText(const QString &job) const
{
    // A job that only reads has left nothing on the unit to be returned.
    if (!writesToUnit)
        return QString();
    const QString path = QDir::toNativeSeparators(snapshotPath);
    switch (rollback) {
    case NothingToRollBack:
        return QStringLiteral("\nNOTHING WAS WRITTEN: THE UNIT HOLDS WHAT IT HELD BEFORE.");
    case RolledBack:
        if (path.isEmpty())
            return QString("\nTHE UNIT WAS RETURNED TO ITS STATE BEFORE THE %1.").arg(job);
        return QString("\nTHE UNIT WAS RETURNED TO ITS STATE BEFORE THE %1, WHICH IS ALSO KEPT "
                       "IN %2.")
            .arg(job, path);
    case RollbackFailed: {
        QString text =
            QString("\nTHE UNIT COULD NOT BE RETURNED TO ITS STATE BEFORE THE %1").arg(job);
        // The list ends with a line break and the other branch with a full stop and a space, so
        // that the sentence about the kept copy can follow either.
        if (!differences.isEmpty())
            text += QString(". IT DIFFERS FROM IT IN %1 VALUES:\n%2\n")
                        .arg(differences.size())
                        .arg(listed(differences));
        else
            text += QStringLiteral(". ");
        // Tested before `snapshotPending`, since both sentences after it name the path.
        if (path.isEmpty())
            return text + QStringLiteral("NO COPY OF THAT STATE WAS KEPT.");
        // The offer to return the unit is promised just for a pending snapshot; otherwise the user
        // is told only where the state is kept.
        if (snapshotPending)
            return text + QString("THAT STATE IS KEPT IN %1: ONCE THE UNIT ANSWERS AGAIN, THE "
                                  "EDITOR OFFERS TO RETURN IT THERE.")
                              .arg(path);
        return text + QString("THAT STATE IS KEPT IN %1.").arg(path);
    }
    }
    return QString();
}
