/*
 * Lists the kept snapshots in a dialog and turns the user's choice into a comparison with the unit
 * or a restore. A request passes the job tracker first and goes to the controller only when the
 * tracker accepts the job. The controller answers a comparison through comparisonReady, which ends
 * the job and shows the differences; for a restore nothing comes back to this class.
 */
#include "ui/commands/SnapshotHistory.h"

#include "control/DeviceController.h"
#include "control/jobs/SnapshotFile.h"
#include "control/jobs/SnapshotStore.h"
#include "ui/MainWindow.h"
#include "ui/commands/JobTracker.h"
#include "ui/dialogs/ComparisonWindow.h"
#include "ui/dialogs/HistoryWindow.h"

#include <QAction>

#include <memory>

SnapshotHistory::SnapshotHistory(MainWindow *window, DeviceController *controller, JobTracker &jobs)
    : QObject(window)
    , m_window(window)
    , m_jobs(jobs)
    , m_history(new QAction(QStringLiteral("HISTORY..."), window))
{
    m_history->setObjectName(QStringLiteral("actionHistory"));
    connect(m_history, &QAction::triggered, this, &SnapshotHistory::showHistory);
    connect(this, &SnapshotHistory::compareSnapshotWithUnit, controller,
            &DeviceController::compareSnapshotWithUnit);
    connect(this, &SnapshotHistory::restoreSnapshot, controller, &DeviceController::restoreAll);
    connect(controller, &DeviceController::snapshotComparisonReady, this,
            &SnapshotHistory::comparisonReady);
}

void SnapshotHistory::showHistory()
{
    // A snapshot is read for its list entry only: its job, time and changes, not its state.
    QList<HistoryWindow::Entry> entries;
    // A file that yields no summary is left out, so one unreadable snapshot does not keep the
    // others from being listed.
    for (const QString &path : SnapshotStore().snapshots()) {
        if (const std::optional<SnapshotFile> kept = SnapshotFile::summary(path))
            entries << HistoryWindow::Entry{path, kept->started, kept->job, kept->changes};
    }
    // The flag is worked out once, before the dialog runs; whether a job may begin after it is
    // still decided by start() below.
    HistoryWindow history(entries, m_window->unitConnected && !m_jobs.isBusy());
    m_window->runDialog(&history);
    const QString path = history.chosenPath();
    if (path.isEmpty())
        return;
    switch (history.choice()) {
    case HistoryWindow::Choice::Compare:
        if (m_jobs.start(QStringLiteral("COMPARE"),
                         QStringLiteral("READING THE UNIT TO COMPARE IT. PLEASE WAIT"),
                         JobTracker::Telling::OnlyTrouble))
            emit compareSnapshotWithUnit(new QString(path));
        return;
    case HistoryWindow::Choice::Restore:
        if (m_jobs.start(QStringLiteral("RESTORE"),
                         QStringLiteral("RETURNING THE UNIT TO AN EARLIER STATE. PLEASE WAIT"),
                         JobTracker::Telling::Always))
            emit restoreSnapshot(new QString(path));
        return;
    case HistoryWindow::Choice::Close:
        return;
    }
}

void SnapshotHistory::comparisonReady(QStringList *differences)
{
    // The list is owned from the first line, and a null pointer gives an empty comparison.
    const std::unique_ptr<QStringList> lines(differences);
    // The job ends before the dialog runs, so it does not stay open while the user reads.
    m_jobs.end();
    ComparisonWindow comparison(lines ? *lines : QStringList(),
                                ComparisonWindow::Purpose::CompareSnapshot);
    m_window->runDialog(&comparison);
}
