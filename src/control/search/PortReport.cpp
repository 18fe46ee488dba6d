/*
 * Turns the outcome of a port's probe into text for the user: what was found, and what to do about
 * it. Both methods only read the report, which PortSearch fills and stores, so they probe nothing
 * and may be called on any copy. The finding depends on the outcome, `detail` and `holder`; the
 * advice depends on the outcome, `holder` and the system the program is built for.
 */
#include "control/search/PortReport.h"

const char *const PortReport::editorProgram = "keltra-editor";

QString PortReport::finding() const
{
    switch (outcome) {
    case Answered:
        return QStringLiteral("a unit answered");
    case PermissionDenied:
        return QStringLiteral("permission denied");
    case InUse:
        // PortSearch leaves `detail` empty when no lock file names a holder, yet the port's node
        // is open to this user or its location is not a path starting with a slash.
        if (detail.isEmpty())
            return QStringLiteral("in use by another program");
        // An editor holds its port for as long as it is connected; it lets go when told to.
        if (holder == QLatin1String(editorProgram))
            return QStringLiteral("in use by %1: choose DISCONNECT in its MENU, or close it")
                .arg(detail);
        // A lock file that gives no program name still gives a process: `detail` is then "process
        // 42", and this reads "in use by process 42".
        return QStringLiteral("in use by ") + detail;
    // `detail` holds the probe's failure text here and for a damaged reply, but neither finding
    // shows it.
    case NoAnswer:
        return QStringLiteral("no answer");
    case DamagedReply:
        return QStringLiteral("damaged reply");
    case Vanished:
        return QStringLiteral("the port vanished");
    case NotFound:
        return QStringLiteral("no such port");
    case CannotOpen:
        return detail.isEmpty() ? QStringLiteral("cannot be opened")
                                : QStringLiteral("cannot be opened: ") + detail;
    }
    // Each outcome returns above; this covers a value outside the enum.
    return QString();
}

// An empty result means there is no advice to show, so callers must expect it.
QString PortReport::whatToDo() const
{
    switch (outcome) {
    case Answered:
        return QString();
    case PermissionDenied:
#if defined(Q_OS_WIN)
        return QStringLiteral("Install or update the unit's USB driver (INSTALL DRIVERS).");
#elif defined(Q_OS_MACOS)
        return QStringLiteral("Check that the port's driver is installed and allowed in the "
                              "security settings.");
#else
        return QStringLiteral(
            "Install the udev rule 70-keltra.rules, which gives the port to whoever is at the "
            "computer: the keltra-editor package installs it (from the source: sudo cp "
            "packaging/70-keltra.rules /etc/udev/rules.d/), then plug the unit in again. If the "
            "port is still refused, the rule does not know this unit yet: add its USB IDs as the "
            "README says under Installing. Or join the group that owns the port "
            "(usually dialout: sudo usermod -aG dialout $USER, then log in again).");
#endif
    case InUse:
        // finding() already says how to make the editor let go of the port. An empty `holder` does
        // not match and gets the general advice below.
        if (holder == QLatin1String(editorProgram))
            return QString();
#if defined(Q_OS_LINUX)
        return QStringLiteral("Close that program (another editor, keltra-cli, a serial terminal; "
                              "ModemManager may take new ports, which the udev rule prevents). "
                              "The search tries again by itself.");
#else
        return QStringLiteral("Close the other program that uses the port (another editor, "
                              "keltra-cli, a serial terminal). The search tries again by itself.");
#endif
    case NoAnswer:
        return QStringLiteral("No unit is behind this port, or it is off or still starting: "
                              "check that it is switched on and its USB cable.");
    case DamagedReply:
        return QStringLiteral("Something answered, but not as the unit does: another device may "
                              "be on this port, or the cable is faulty.");
    case Vanished:
        return QStringLiteral("The cable was pulled or the unit restarted: plug it in again.");
    case NotFound:
#if defined(Q_OS_WIN)
        return QStringLiteral("Check the port's name (COM and a number, see the Device Manager).");
#else
        return QStringLiteral("Check the port's name: the unit appears as /dev/ttyACM* or "
                              "/dev/ttyUSB* once it is plugged in.");
#endif
    case CannotOpen:
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        return QStringLiteral("Install or update the unit's USB driver (INSTALL DRIVERS).");
#else
        return QStringLiteral("Unplug the unit and plug it in again.");
#endif
    }
    return QString();
}
