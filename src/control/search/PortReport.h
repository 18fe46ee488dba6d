#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// What the last probe of one serial port found: the unit, or why not. The
// search keeps one per port so that "CAN'T FIND DEVICE?" and keltra-cli can
// say why the unit was not found, port by port.
struct PortReport
{
    enum Outcome
    {
        Answered,         // a unit answered
        PermissionDenied, // the system refuses this user the port
        InUse,            // another program holds the port; see `detail`
        NoAnswer,         // the port opened, nothing answered in time
        DamagedReply,     // bytes came, but no reply the editor can read
        Vanished,         // the port disappeared (unplugged) before or during the probe
        NotFound,         // a port named by the user that is not there
        CannotOpen,       // any other failure to open; see `detail`
    };

    // What was found, in a few words ("in use by keltra-cli (process 42)"),
    // and what the user can do about it on this system.
    QString finding() const;
    QString whatToDo() const;

    QString port;        // as probed: "ttyACM0", "COM3", "/dev/pts/4"
    QString description; // what the system says the port is, when it lists it
    Outcome outcome = NoAnswer;
    QString detail; // the system's own words, or the program that holds the port
    // The name of the program that holds the port, as its lock file gives it; empty when the
    // system keeps no lock file or the port is not in use.
    QString holder;

    // The editor's program file, as the lock file of a port it holds names it.
    static const char *const editorProgram;
};

using PortReports = QVector<PortReport>;
Q_DECLARE_METATYPE(PortReports)
