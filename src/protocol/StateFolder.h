#pragma once

#include <QString>

// Where the program keeps what it writes for itself and may lose without harm, such as its
// traffic log: $XDG_STATE_HOME/<application> (~/.local/state/<application> when the variable is
// unset or not an absolute path) on Linux and the other freedesktop systems, the application's
// local data folder elsewhere. Qt 5 names no such location; Qt 6.7's StateLocation adds an
// organisation level this program does not have.
class StateFolder
{
public:
    // The folder for the running application's name; it may not exist yet.
    static QString path();
};
