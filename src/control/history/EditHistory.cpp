/*
 * Keeps done and undone steps in one vector, with `done` as the boundary.
 */
#include "control/history/EditHistory.h"

void EditHistory::record(HistoryStep step)
{
    steps.resize(done);
    step.id = ++lastId;
    steps.push_back(std::move(step));
    if (steps.size() > depth)
        steps.erase(steps.begin());
    done = steps.size();
}

void EditHistory::clear()
{
    steps.clear();
    // `lastId` is not reset, so old ids are not given out again.
    done = 0;
}
