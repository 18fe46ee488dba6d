#include "control/search/PortSearch.h"

#include "device/FrameFactory.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"
#include "protocol/Converter.h"
#include "protocol/Errors.h"
#include "protocol/MasterFrame.h"
#include "protocol/SlaveFrame.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace {

// A pass that ends sooner is stretched to this.
const qint64 shortestPassMs = 500;
const unsigned long passWaitStepMs = 10;
// A unit plugged in is found within this time; named ports are probed on every pass.
const qint64 systemPortsRefreshMs = 3000;

// Where Qt's serial port keeps its lock files, in the order it tries them; it takes the first
// folder it may write to.
const char *const lockFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                   "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                   "/var/lock/lockdev", "/run/lock"};

// Replies to earlier probes a waking unit may still send, beyond which a port counts as
// answering whatever it sends.
const int staleRepliesSkipped = 32;

// A frame that reads as the late reply to an earlier command (the proxy's rule); one that does not
// read at all is an answer of sorts, for the port is not silent.
bool answersEarlier(const std::string &reply, const MasterFrame &request)
{
    try {
        return KELTRA::answersEarlierCommand(SlaveFrame(Converter::stringToVector(reply)), request);
    } catch (std::runtime_error *e) {
        keltra::takeOwnership(e);
    } catch (...) {
    }
    return false;
}

struct LockHolder
{
    QString program;
    qint64 pid = 0;
};

// Qt names a port's lock file after the device it opens: "/dev/pts/4" is "LCK..pts_4".
std::optional<LockHolder> lockHolderOf(const QString &location)
{
    QString name = location;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList folders;
    for (const char *folder : lockFolders)
        folders << QString::fromLatin1(folder);
    folders << QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    for (const QString &folder : qAsConst(folders)) {
        QLockFile lock(QDir(folder).filePath(QStringLiteral("LCK..") + name));
        LockHolder holder;
        QString host;
        if (lock.getLockInfo(&holder.pid, &host, &holder.program))
            return holder;
    }
    return std::nullopt;
}

QList<PortSearch::Port> listedBySystem()
{
    QList<PortSearch::Port> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info});
    return ports;
}

} // namespace

void PortSearch::addPortName(const QString &portName)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!portNames.contains(portName))
        portNames.append(portName);
}

void PortSearch::setSystemPortsProbed(bool probed)
{
    std::lock_guard<std::mutex> guard(mutex);
    systemPortsProbed = probed;
}

void PortSearch::setHeldLocation(const QString &location)
{
    std::lock_guard<std::mutex> guard(mutex);
    heldLocation = location;
}

void PortSearch::setSystemPortLister(std::function<QList<Port>()> lister)
{
    systemPortLister = std::move(lister);
}

bool PortSearch::find(const std::function<bool(const Port &)> &answered,
                      const std::function<bool()> &stop)
{
    for (;;) {
        if (stop())
            return false;
        QElapsedTimer started;
        started.start();
        // Ports that came or went end a pass between two probes: the next one lists them.
        if (pass(answered, [&] { return woken || stop(); }))
            return true;
        while (started.elapsed() < shortestPassMs && !woken && !stop())
            QThread::msleep(passWaitStepMs);
    }
}

PortSearch::~PortSearch()
{
    stopSearching();
}

void PortSearch::startSearching(const std::function<bool()> &stop)
{
    stopSearching();
    searchStopped = false;
    QThread *thread = QThread::create([this, stop] {
        find(
            [this](const Port &port) {
                std::lock_guard<std::mutex> guard(mutex);
                answer = port;
                answer->connection.reset();
                return true;
            },
            [this, stop] { return searchStopped.load() || stop(); });
        // The thread's last step: whoever joins it takes the lock next, which orders everything
        // the search did before the join for the sanitizer too.
        std::lock_guard<std::mutex> guard(mutex);
    });
    {
        std::lock_guard<std::mutex> guard(mutex);
        searcher.reset(thread);
    }
    thread->start();
}

void PortSearch::stopSearching()
{
    searchStopped = true;
    // The search is stopped on the worker's thread when it ends and again by the controller's
    // destructor on the window's; the lock orders the two for the sanitizer as the join does.
    std::unique_ptr<QThread> thread;
    {
        std::lock_guard<std::mutex> guard(mutex);
        thread = std::move(searcher);
    }
    if (thread)
        thread->wait();
    std::lock_guard<std::mutex> guard(mutex);
    answer.reset();
}

std::optional<PortSearch::Port> PortSearch::takeAnswer()
{
    std::lock_guard<std::mutex> guard(mutex);
    std::optional<Port> taken = answer;
    answer.reset();
    return taken;
}

bool PortSearch::pass(const std::function<bool(const Port &)> &answered,
                      const std::function<bool()> &stop)
{
    const QList<Port> ports = portsToProbe();
    {
        // A port no longer probed has nothing to report.
        std::lock_guard<std::mutex> guard(mutex);
        lastReports.erase(std::remove_if(lastReports.begin(), lastReports.end(),
                                         [&](const PortReport &report) {
                                             return std::none_of(
                                                 ports.begin(), ports.end(), [&](const Port &port) {
                                                     return port.name == report.port;
                                                 });
                                         }),
                          lastReports.end());
    }
    for (const Port &port : ports) {
        if (stop())
            return false;
        // A probe's connection that nobody takes closes as its answer goes.
        const std::optional<Port> answering = probe(port);
        if (answering && answered(*answering))
            return true;
    }
    return false;
}

QList<PortSearch::Port> PortSearch::portsToProbe()
{
    QList<Port> ports;
    bool withSystemPorts = true;
    QString held;
    // Taken whether the system's ports are probed or not, or every wait would end at once.
    const bool listAfresh = woken.exchange(false);
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const QString &name : qAsConst(portNames))
            ports.append({name, QSerialPortInfo()});
        withSystemPorts = systemPortsProbed;
        held = heldLocation;
    }
    if (withSystemPorts) {
        if (listAfresh || !systemPortsAge.isValid() ||
            systemPortsAge.elapsed() >= systemPortsRefreshMs) {
            QList<Port> listed = systemPortLister ? systemPortLister() : listedBySystem();
            // A port that just appeared is the likeliest to be a unit plugged in; ports that
            // stay silent each keep the pass for a whole probe's wait.
            if (systemPortsAge.isValid())
                std::stable_partition(listed.begin(), listed.end(), [this](const Port &port) {
                    return std::none_of(systemPorts.begin(), systemPorts.end(),
                                        [&](const Port &known) { return known.name == port.name; });
                });
            systemPorts = listed;
            systemPortsAge.start();
        }
        ports.append(systemPorts);
    }
    // A probe would break into the editor's own exchanges with its unit.
    if (!held.isEmpty())
        ports.erase(std::remove_if(ports.begin(), ports.end(),
                                   [&](const Port &port) { return locationOf(port) == held; }),
                    ports.end());
    return ports;
}

std::optional<PortSearch::Port> PortSearch::probe(const Port &port)
{
    std::shared_ptr<Connection> connection = connectionTo(port, probeTimeoutMs);
    QString failure;
    try {
        // Open from the probe on: the port passes locked to whoever accepts the answer.
        connection->beginSession();
        // As the exchange would fail, without trying the port a second time.
        if (!connection->isOpen())
            throw new std::runtime_error("Receiving timeout");
        // Any complete frame in time is an answer; its content is not examined here. But a
        // unit that was stopped answers, once it goes on, everything it was sent meanwhile,
        // in order: a reply that names an earlier command is none to this one.
        MasterFrame request = FrameFactory().readDeviceInfo();
        Port answering = port;
        *connection << request;
        for (int frames = 0;; ++frames) {
            *connection >> answering.reply;
            if (frames == staleRepliesSkipped || !answersEarlier(answering.reply, request))
                break;
        }
        answering.connection = connection;
        report(port, PortReport::Answered, QString());
        return answering;
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        failure = QString::fromUtf8(owned->what());
        qDebug().noquote() << "No unit on" << port.name << ":" << failure;
    } catch (...) {
        failure = QStringLiteral("Error in communication");
    }
    report(port, *connection, failure);
    return std::nullopt;
}

void PortSearch::report(const Port &port, const Connection &connection, const QString &failure)
{
    store(port, reportOf(port, connection, failure));
}

PortReport PortSearch::reportOf(const Port &port, const Connection &connection,
                                const QString &failure)
{
    PortReport found;
    const QString location = locationOf(port);
    QSerialPort::SerialPortError openError = connection.openError();
    // A path that leads nowhere is not there, whatever kept it from opening (another program
    // that tried it at the same moment held its lock file).
    if (location.isEmpty() && openError != QSerialPort::NoError)
        openError = QSerialPort::DeviceNotFoundError;
    switch (openError) {
    case QSerialPort::NoError:
        if (connection.peerVanished())
            found.outcome = PortReport::Vanished;
        else if (connection.bytesOfLastReceive() > 0)
            found.outcome = PortReport::DamagedReply;
        else
            found.outcome = PortReport::NoAnswer;
        found.detail = failure;
        return found;
    case QSerialPort::DeviceNotFoundError:
        // The system listed it a moment ago, or it was seen before: it went away.
        found.outcome =
            !port.info.isNull() || wasSeen(port) ? PortReport::Vanished : PortReport::NotFound;
        break;
    case QSerialPort::PermissionError: {
        // Qt refuses a port another program holds with a permission error too;
        // the lock file it leaves tells the two apart, and says who holds it.
        if (const std::optional<LockHolder> holder = lockHolderOf(location)) {
            found.outcome = PortReport::InUse;
            found.holder = holder->program;
            found.detail = holder->program.isEmpty()
                               ? QString("process %1").arg(holder->pid)
                               : QString("%1 (process %2)").arg(holder->program).arg(holder->pid);
            return found;
        }
        // A program that keeps no lock file, or a system that keeps none (a port in use is
        // refused there as access denied): a node this user may open is no permission problem.
        const QFileInfo node(location);
        if (!location.startsWith(QLatin1Char('/')) || (node.isReadable() && node.isWritable())) {
            found.outcome = PortReport::InUse;
            return found;
        }
        found.outcome = PortReport::PermissionDenied;
        break;
    }
    default:
        found.outcome = PortReport::CannotOpen;
        break;
    }
    found.detail = connection.openErrorText();
    return found;
}

bool PortSearch::wasSeen(const Port &port) const
{
    std::lock_guard<std::mutex> guard(mutex);
    return std::any_of(lastReports.begin(), lastReports.end(), [&](const PortReport &report) {
        return report.port == port.name && report.outcome != PortReport::NotFound;
    });
}

void PortSearch::report(const Port &port, PortReport::Outcome outcome, const QString &detail)
{
    PortReport entry;
    entry.outcome = outcome;
    entry.detail = detail;
    store(port, entry);
}

void PortSearch::store(const Port &port, PortReport entry)
{
    entry.port = port.name;
    entry.description = port.info.isNull() ? QString() : port.info.description();
    std::lock_guard<std::mutex> guard(mutex);
    for (PortReport &known : lastReports) {
        if (known.port == entry.port) {
            known = entry;
            return;
        }
    }
    lastReports.append(entry);
}

PortReports PortSearch::reports() const
{
    std::lock_guard<std::mutex> guard(mutex);
    // A list of its own: once the caller drops a copy that shares the search's list, the next
    // report writes into that list in place, after a check of its count that orders nothing
    // against the caller's reads, and that is a race.
    PortReports copy = lastReports;
    copy.detach();
    return copy;
}

std::shared_ptr<Connection> PortSearch::connectionTo(const Port &port, unsigned int timeoutMs)
{
    if (!port.info.isNull())
        return std::make_shared<Connection>(port.info, timeoutMs);
    // A path that leads nowhere is opened as given, to fail as the system says.
    const QString location = locationOf(port);
    return std::make_shared<Connection>(location.isEmpty() ? port.name : location, timeoutMs);
}

QString PortSearch::locationOf(const Port &port)
{
    if (!port.info.isNull())
        return port.info.systemLocation();
    QString path = port.name;
    if (!path.contains(QLatin1Char('/'))) {
        const QString device = QStringLiteral("/dev/") + path;
        if (!QFileInfo::exists(device))
            return path;
        path = device;
    }
    return QFileInfo(path).canonicalFilePath();
}

bool PortSearch::isPresent(const Port &port)
{
    // Where the port is a file (Linux, macOS), its presence is its file's;
    // elsewhere only the system's list can tell.
    if (port.info.isNull() && port.name.contains(QLatin1Char('/')))
        return QFileInfo::exists(port.name);
    const QString location = locationOf(port);
    if (location.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(location);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.portName() == port.name || info.systemLocation() == location)
            return true;
    }
    return false;
}
