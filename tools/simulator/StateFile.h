#pragma once

#include "StateChanges.h"
#include "UnitState.h"

#include <QString>

#include <string>
#include <vector>

// The --state file kept current at about the cost of what changed. A restore
// changes thousands of groups, and serialising the whole state (some 400 KB)
// for each would take most of its time; so the text of every bank's and every
// MIDI device's line is kept, and a save serialises again only the lines of
// the records that changed and the small records around them. The whole text
// is written beside the file and renamed over it, so a reader never sees half
// a state.
class StateFile
{
public:
    // Takes the lines of state as it stands; writes nothing.
    StateFile(QString path, const UnitState &state);

    // Writes state, which changes says what changed of since the last call,
    // unless nothing did or the text is the one last written. False with a
    // message when the file cannot be written.
    bool update(const UnitState &state, const StateChanges &changes, QString &error);
    // The same for a writer of its own: the text of state into `out`, false
    // when nothing changed or the text is the one handed out last.
    bool nextText(const UnitState &state, const StateChanges &changes, std::string &out);

private:
    QString path;
    // bankLines[b] for bank b, deviceLines[d - 1] for MIDI device d.
    std::vector<std::string> bankLines;
    std::vector<std::string> deviceLines;
    // The text last handed out, empty before the first, and the one being
    // made, kept for its memory.
    std::string written;
    std::string text;
};
