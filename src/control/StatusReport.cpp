/*
 * Turns a job's outcome into the one status line the window shows, together with the kind of end.
 * ofJob() picks the kind and wording from the outcome's status, and the helpers add what became of
 * the unit or the first problem of a file. Nothing is kept between calls.
 */
#include "control/StatusReport.h"

#include "control/jobs/JobOutcome.h"

namespace {

QString rollbackText(const JobOutcome &outcome)
{
    // A job that only reads has nothing to roll back, so its line ends without a remark.
    if (!outcome.writesToUnit)
        return QString();
    switch (outcome.rollback) {
    case JobOutcome::NothingToRollBack:
        return QStringLiteral("; NOTHING WAS WRITTEN");
    case JobOutcome::RolledBack:
        return QStringLiteral("; THE UNIT WAS RETURNED TO ITS STATE BEFORE");
    case JobOutcome::RollbackFailed:
        return QStringLiteral("; THE UNIT COULD NOT BE RETURNED TO ITS STATE BEFORE");
    }
    return QString();
}

QString firstProblem(const QStringList &problems)
{
    if (problems.isEmpty())
        return QString();
    // Three problems give the first one followed by " (AND 2 MORE)"; a single one gets no suffix.
    const QString more =
        problems.size() > 1 ? QString(" (AND %1 MORE)").arg(problems.size() - 1) : QString();
    return StatusReport::oneLine(problems.first()) + more;
}

} // namespace

QString StatusReport::values(int count)
{
    return QString(count == 1 ? "%1 VALUE" : "%1 VALUES").arg(count);
}

QString StatusReport::oneLine(const QString &text)
{
    // "A\n\nB\n" becomes "A; B": trimming drops the outer line breaks, and skipping empty parts
    // keeps a blank line from leaving a doubled separator.
    return text.trimmed().split('\n', Qt::SkipEmptyParts).join(QStringLiteral("; "));
}

StatusReport StatusReport::ofJob(const QString &job, const JobOutcome &outcome,
                                 const StatusReport &done)
{
    const QString message = oneLine(outcome.message);
    switch (outcome.status) {
    case JobOutcome::Completed:
        // Differences are tested before warnings, so a job with both reports only the differences.
        if (!outcome.differences.isEmpty())
            return {Warned, QString("%1 FINISHED, BUT %2 STILL %3")
                                .arg(job, StatusReport::values(outcome.differences.size()),
                                     outcome.differences.size() == 1 ? "DIFFERS" : "DIFFER")};
        if (!outcome.warnings.isEmpty())
            return {Warned, QString("%1, BUT THE UNIT REPORTED %2 A RESTORE WILL REFUSE")
                                .arg(done.text, StatusReport::values(outcome.warnings.size()))};
        return done;
    case JobOutcome::Unverified:
        // Both texts go into one arg() call, so a "%2" inside the job's name is not taken for a
        // placeholder.
        return {Warned, QString("%1: WRITTEN, BUT READING IT BACK FAILED: %2").arg(job, message)};
    case JobOutcome::Cancelled:
        return {Cancelled, QString("%1 CANCELLED").arg(job) + rollbackText(outcome)};
    case JobOutcome::Failed:
        return {Failed, QString("%1 FAILED: %2").arg(job, message) + rollbackText(outcome)};
    case JobOutcome::Conflict:
        return {Refused, QString("%1 REFUSED: THE UNIT WAS CHANGED SINCE, IN %2; NOTHING WAS "
                                 "WRITTEN")
                             .arg(job, StatusReport::values(outcome.differences.size()))};
    case JobOutcome::Refused:
        return {Refused, QString("%1 REFUSED: %2").arg(job, message)};
    case JobOutcome::FileProblem:
        // The same status covers both directions: a file that could not be written is a failure,
        // one that could not be used is a refusal.
        if (JobOutcome::savesFile(job))
            return {Failed, QString("%1 NOT SAVED: %2").arg(job, firstProblem(outcome.problems))};
        return {Refused, QString("%1 REFUSED: %2").arg(job, firstProblem(outcome.problems))};
    }
    return done;
}
