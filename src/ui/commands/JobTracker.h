#pragma once

#include <QString>

class LoadingOverlay;

// The one job at a time that the window runs on the controller's worker (a backup, a send, a
// paste, an undo, reading every name...): the overlay that covers the window meanwhile, and how
// its outcome is told once the controller reports it. A job the controller refuses without an
// outcome (no unit) or answers with something else (a comparison, the names) is ended by whoever
// receives that answer.
class JobTracker
{
public:
    enum class Telling
    {
        Always,      // a box with the outcome, whatever it is
        OnlyTrouble, // a box only when the job did not simply succeed
    };

    explicit JobTracker(LoadingOverlay &overlay);

    // Whether a job or a firmware upload covers the window.
    bool isBusy() const;
    // The title of the running job, empty when none runs.
    QString running() const { return m_title; }

    // Covers the window with `waitText` and, when `cancellable`, CANCEL. False, and nothing
    // shown, while another job or an upload is under way.
    bool start(const QString &title, const QString &waitText, Telling telling,
               bool cancellable = true);

    struct Ending
    {
        QString title;
        bool tell;
    };
    // The running job reported its outcome: the box's title and whether to show it. The overlay
    // stays up until end(), so that it is still there while the box is read.
    Ending finish(bool succeeded);
    // Something else was already told about this job (a file that could not be written): a
    // success that follows is not told again.
    void toldTrouble() { m_toldTrouble = true; }
    // The running job reports a failure through the controller's error alone (reading every
    // name): errorArrived() then ends it.
    void endsOnError() { m_endsOnError = true; }
    void errorArrived();
    // Uncovers the window; the job, if any, is over.
    void end();

private:
    LoadingOverlay &m_overlay;
    QString m_title;
    Telling m_telling = Telling::Always;
    bool m_toldTrouble = false;
    bool m_endsOnError = false;
};
