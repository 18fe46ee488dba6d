/*
 * start() covers the window and notes how to tell the outcome, finish() takes the title and
 * decides whether a box is due, and end() uncovers the window. Busy is read from the overlay, so
 * no new job can start between finish() and end(), although the title is already empty.
 */
#include "ui/commands/JobTracker.h"

#include "ui/LoadingOverlay.h"

#include <utility>

JobTracker::JobTracker(LoadingOverlay &overlay)
    : m_overlay(overlay)
{
}

bool JobTracker::isBusy() const
{
    return m_overlay.purpose() != LoadingOverlay::Purpose::None;
}

bool JobTracker::start(const QString &title, const QString &waitText, Telling telling,
                       bool cancellable)
{
    if (isBusy())
        return false;
    m_title = title;
    m_telling = telling;
    m_toldTrouble = false;
    // Both flags belong to one job, so they are set after start(), which clears them.
    m_endsOnError = false;
    if (cancellable)
        m_overlay.showJob(waitText);
    else
        m_overlay.showBusy(waitText);
    return true;
}

JobTracker::Ending JobTracker::finish(bool succeeded)
{
    // An outcome nobody waited for (a request the window did not start) is told as it is.
    const QString title = std::exchange(m_title, QString());
    if (title.isEmpty())
        return {QStringLiteral("KELTRA"), true};
    const bool tell = succeeded ? m_telling == Telling::Always && !m_toldTrouble : true;
    return {title, tell};
}

void JobTracker::errorArrived()
{
    if (m_endsOnError && !m_title.isEmpty())
        end();
}

void JobTracker::end()
{
    m_title.clear();
    m_overlay.hide();
}
