#pragma once

#include <QObject>

class DeviceController;
class JobTracker;
class MainWindow;

// What the window does when the controller finds a job cut short on the unit it connected to:
// it asks (CutJobQuestion), and a return to the state before the job runs as a job of its own,
// its outcome told whatever it is.
class RecoveryOffer : public QObject
{
    Q_OBJECT

public:
    // The window and the job tracker outlive it.
    RecoveryOffer(MainWindow *window, DeviceController *controller, JobTracker &jobs);

signals:
    void rollBackCutJob();
    void keepCutJob();

private slots:
    // Takes ownership of its pointer.
    void jobCutShort(QString *description);

private:
    MainWindow *m_window;
    JobTracker &m_jobs;
};
