/*
 * Words the end of a job for the user, from the status and the details that go with it. Long lists
 * are cut to their first entries so that the text still fits a box or a terminal.
 */
#include "control/JobOutcome.h"

namespace {

// An outcome box or a terminal line shows no more than this many entries.
const int shownEntries = 20;

QString listed(const QStringList &entries)
{
    // With 25 entries the first 20 are listed, followed by "... and 5 more".
    QString text = entries.mid(0, shownEntries).join('\n');
    if (entries.size() > shownEntries)
        text += QString("\n... and %1 more").arg(entries.size() - shownEntries);
    return text;
}

} // namespace

QString JobOutcome::text(const QString &job) const
{
    const QString progress = QString("%1 OF %2 EXCHANGES").arg(done).arg(total);
    switch (status) {
    case Completed:
        // Differences outrank warnings: when both are present only the differences are told.
        if (!differences.isEmpty())
            return QString("%1 FINISHED, BUT THE UNIT DIFFERS FROM THE FILE IN %2 VALUES:\n%3")
                .arg(job)
                .arg(differences.size())
                .arg(listed(differences));
        if (!warnings.isEmpty())
            return QString("%1 COMPLETE, BUT THE UNIT REPORTED VALUES A RESTORE WILL REFUSE:\n%2")
                .arg(job, listed(warnings));
        return QString("%1 COMPLETE").arg(job);
    case Cancelled:
        return QString("%1 CANCELLED AT %2 AFTER %3").arg(job, position.toUpper(), progress);
    case Failed:
        // One arg() call fills all the places at once, so a "%1" inside the failure's message
        // stays as it is.
        return QString("%1 FAILED AT %2 AFTER %3:\n%4")
            .arg(job, position.toUpper(), progress, message);
    case FileProblem:
        return QString(job == "RESTORE" ? "%1 REFUSED, NOTHING WAS SENT:\n%2" : "%1 NOT SAVED:\n%2")
            .arg(job, listed(problems));
    }
    return QString();
}
