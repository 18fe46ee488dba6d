/*
 * Asks the user what to do about a job cut short and passes the answer to the controller. The
 * controller's signal opens the question, and a roll back or a keep goes back to it as a signal;
 * putting it off sends nothing.
 */
#include "ui/commands/RecoveryOffer.h"

#include "control/DeviceController.h"
#include "ui/MainWindow.h"
#include "ui/commands/JobTracker.h"
#include "ui/dialogs/CutJobQuestion.h"

#include <memory>

RecoveryOffer::RecoveryOffer(MainWindow *window, DeviceController *controller, JobTracker &jobs)
    : QObject(window)
    , m_window(window)
    , m_jobs(jobs)
{
    connect(controller, &DeviceController::jobCutShort, this, &RecoveryOffer::jobCutShort);
    connect(this, &RecoveryOffer::rollBackCutJob, controller, &DeviceController::rollBackCutJob);
    connect(this, &RecoveryOffer::keepCutJob, controller, &DeviceController::keepCutJob);
}

void RecoveryOffer::jobCutShort(QString *description)
{
    // Owned from the first line, so the text is freed on each return; a null pointer asks with an
    // empty description.
    const std::unique_ptr<QString> job(description);
    CutJobQuestion question(job ? *job : QString());
    m_window->runDialog(&question);
    switch (question.choice()) {
    case CutJobQuestion::RollBack:
        // Not cancellable: it is the way back.
        if (m_jobs.start(QStringLiteral("RETURN TO BEFORE A JOB CUT SHORT"),
                         QStringLiteral("RETURNING THE UNIT TO ITS STATE BEFORE THE JOB. PLEASE "
                                        "WAIT"),
                         JobTracker::Telling::Always, false))
            emit rollBackCutJob();
        // If the job could not start, no roll back was requested.
        return;
    case CutJobQuestion::Keep:
        emit keepCutJob();
        return;
    case CutJobQuestion::Later:
        return;
    }
}
