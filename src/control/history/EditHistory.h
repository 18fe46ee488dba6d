#pragma once

#include "control/history/HistoryStep.h"

#include <QString>

#include <vector>

// The edits of whatever the pages edit (the unit, or an open setup file), to
// be undone and redone: every page edit, paste, swap, move, import, send and
// restore is one step. A new step drops the steps that were undone; another
// unit or file starts it empty.
class EditHistory
{
public:
    // Steps kept; the oldest are forgotten beyond this.
    static const std::size_t depth = 500;

    // Gives the step its id, which no other step of this history has had.
    void record(HistoryStep step);
    void clear();

    bool canUndo() const { return done > 0; }
    bool canRedo() const { return done < steps.size(); }
    // The step an undo takes back, and the one a redo makes again.
    const HistoryStep &toUndo() const { return steps[done - 1]; }
    const HistoryStep &toRedo() const { return steps[done]; }
    // After the step was undone or redone on the unit.
    void undone() { --done; }
    void redone() { ++done; }

    QString undoLabel() const { return canUndo() ? toUndo().label : QString(); }
    QString redoLabel() const { return canRedo() ? toRedo().label : QString(); }
    // The ids of those steps, 0 when there is none.
    int undoId() const { return canUndo() ? toUndo().id : 0; }
    int redoId() const { return canRedo() ? toRedo().id : 0; }

private:
    std::vector<HistoryStep> steps;
    std::size_t done = 0;
    int lastId = 0;
};
