#pragma once

#include "control/search/PortReport.h"

#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class Connection;

// Finds the unit among the serial ports: the ports named by the user first
// (pseudo-terminals and others the system does not list), then the ones the
// system lists, each probed with a read of the device information. Passes are
// stretched to at least half a second, so a search with nothing to probe
// keeps no core busy, and the system is asked for its ports at most every
// three seconds, since listing them costs more than the rest of a pass; where
// the system says when a port comes or goes (DeviceMonitor), that wakes the
// search at once.
//
// It keeps, per port, what its last probe found (PortReport). The named
// ports, the switch for the system's ports, the held port, the reports and
// the answer of a search on its own thread may be used from any thread; one
// search runs at a time.
class PortSearch
{
public:
    struct Port
    {
        Port(QString name = QString(), QSerialPortInfo info = QSerialPortInfo())
            : name(std::move(name))
            , info(std::move(info))
        {
        }

        QString name;
        QSerialPortInfo info; // null for a port given by name
        // Of a port whose probe answered: the reply (the device information), and the probe's
        // connection, still open and locked, so that the port passes to whoever accepts it
        // without a moment in which another program could take it. A search on a thread of its
        // own hands out no connection: the port belongs to the thread that opened it.
        std::string reply;
        std::shared_ptr<Connection> connection;
    };

    static const unsigned int probeTimeoutMs = 1000;

    void addPortName(const QString &portName);
    void setSystemPortsProbed(bool probed);
    // The port at `location` (see locationOf) is the editor's own while connected: no pass
    // probes it, under any of its names. Empty: none is.
    void setHeldLocation(const QString &location);
    // Ports came or went: a pass waiting for its half second starts at once, and the next pass
    // lists the system's ports afresh. May be called from any thread.
    void wake() { woken = true; }
    // Where the system's ports are listed from: QSerialPortInfo unless set (a test lists
    // ports that the system cannot). Set it before searching.
    void setSystemPortLister(std::function<QList<Port>()> lister);

    // One pass over the ports. A port that answers the probe is offered to
    // `answered`; the pass ends when that accepts it (true) or `stop` says so
    // between two probes (false), or when every port was tried (false).
    bool pass(const std::function<bool(const Port &)> &answered, const std::function<bool()> &stop);
    // Passes until a port is accepted (true) or `stop` says so (false).
    bool find(const std::function<bool(const Port &)> &answered, const std::function<bool()> &stop);

    // The same passes on a thread of their own, so that the caller's thread
    // stays free (an open setup file is edited while the unit is looked for).
    // The first port that answers ends them; takeAnswer() hands it over, to
    // be used once the search has let go of it. `stop` is asked between two
    // probes, from the search's thread.
    void startSearching(const std::function<bool()> &stop);
    // Ends a search between two probes and waits for its thread; a port that
    // answered and was not taken is forgotten.
    void stopSearching();
    std::optional<Port> takeAnswer();
    ~PortSearch();

    // For a port whose unit failed after it answered the probe.
    void report(const Port &port, PortReport::Outcome outcome, const QString &detail);
    // For a port whose connection failed: what the failure says about the port.
    void report(const Port &port, const Connection &connection, const QString &failure);
    // The last report of every port probed, named ports first.
    PortReports reports() const;

    // A connection on the port, not yet opened, to its location.
    static std::shared_ptr<Connection> connectionTo(const Port &port, unsigned int timeoutMs);
    // Where the port is: its device path with every link and relative part resolved ("r/k"
    // and "/tmp/keltra" are the terminal they lead to), so that every name of one port
    // opens the same device and takes the same lock file; empty for a path that leads
    // nowhere. A name the system gives without a path ("COM3") is its own location.
    static QString locationOf(const Port &port);
    // Whether the port is still there, without opening it: cheap enough to
    // ask every half second while a unit is connected.
    static bool isPresent(const Port &port);

private:
    QList<Port> portsToProbe();
    std::optional<Port> probe(const Port &port);
    PortReport reportOf(const Port &port, const Connection &connection, const QString &failure);
    void store(const Port &port, PortReport entry);
    bool wasSeen(const Port &port) const;

    mutable std::mutex mutex; // guards the names, the switch, the held port and the reports
    QStringList portNames;
    bool systemPortsProbed = true;
    QString heldLocation;
    PortReports lastReports;

    std::function<QList<Port>()> systemPortLister;
    QList<Port> systemPorts;
    QElapsedTimer systemPortsAge;
    std::atomic<bool> woken{false};

    // A QThread, not a std::thread: the serial port's notifiers need one.
    std::unique_ptr<QThread> searcher; // guarded by `mutex`; joined outside it
    std::atomic<bool> searchStopped{false};
    std::optional<Port> answer; // guarded by `mutex`
};
