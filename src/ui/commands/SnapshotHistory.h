#pragma once

#include <QObject>
#include <QStringList>

class DeviceController;
class JobTracker;
class MainWindow;
class QAction;

// MENU, HISTORY... in the window: the unit's earlier states the program keeps (HistoryWindow),
// compared with the unit or restored through the restore job (which restores a snapshot's own
// records only), as a job with its overlay and its outcome told.
class SnapshotHistory : public QObject
{
    Q_OBJECT

public:
    // The window and the job tracker outlive it.
    SnapshotHistory(MainWindow *window, DeviceController *controller, JobTracker &jobs);

    // HISTORY..., for the device menu.
    QAction *menuEntry() const { return m_history; }

signals:
    void compareSnapshotWithUnit(QString *snapshotPath);
    void restoreSnapshot(QString *snapshotPath);

private slots:
    void showHistory();
    // Takes ownership of its pointer.
    void comparisonReady(QStringList *differences);

private:
    MainWindow *m_window;
    JobTracker &m_jobs;
    QAction *m_history;
};
