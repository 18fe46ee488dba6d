#include "control/PortSearch.h"

#include "device/FrameFactory.h"
#include "protocol/Connection.h"
#include "protocol/Errors.h"
#include "protocol/MasterFrame.h"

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

// Where the port lives: a device path on Linux and macOS ("/dev/ttyACM0"),
// the name alone elsewhere ("COM3").
QString nameOf(const PortSearch::Port &port)
{
    if (!port.info.isNull())
        return port.info.systemLocation();
    const QString device = QStringLiteral("/dev/") + port.name;
    if (!port.name.contains(QLatin1Char('/')) && QFileInfo::exists(device))
        return device;
    return port.name;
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

bool PortSearch::find(const std::function<bool(const Port &)> &answered,
                      const std::function<bool()> &stop)
{
    for (;;) {
        if (stop())
            return false;
        QElapsedTimer started;
        started.start();
        if (pass(answered, stop))
            return true;
        while (started.elapsed() < shortestPassMs && !stop())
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
        if (probe(port) && answered(port))
            return true;
    }
    return false;
}

QList<PortSearch::Port> PortSearch::portsToProbe()
{
    QList<Port> ports;
    bool withSystemPorts = true;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const QString &name : qAsConst(portNames))
            ports.append({name, QSerialPortInfo()});
        withSystemPorts = systemPortsProbed;
    }
    if (!withSystemPorts)
        return ports;
    if (!systemPortsAge.isValid() || systemPortsAge.elapsed() >= systemPortsRefreshMs) {
        systemPorts = QSerialPortInfo::availablePorts();
        systemPortsAge.start();
    }
    for (const QSerialPortInfo &info : qAsConst(systemPorts))
        ports.append({info.portName(), info});
    return ports;
}

bool PortSearch::probe(const Port &port)
{
    std::shared_ptr<Connection> connection = connectionTo(port, probeTimeoutMs);
    QString failure;
    try {
        // Any complete frame in time is an answer; its content is not examined.
        MasterFrame request = FrameFactory().readDeviceInfo();
        std::string reply;
        *connection << request;
        *connection >> reply;
        connection->closeConnection();
        report(port, PortReport::Answered, QString());
        return true;
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        failure = QString::fromUtf8(owned->what());
        qDebug().noquote() << "No unit on" << port.name << ":" << failure;
    } catch (...) {
        failure = QStringLiteral("Error in communication");
    }
    const PortReport found = reportOf(port, *connection, failure);
    report(port, found.outcome, found.detail);
    return false;
}

PortReport PortSearch::reportOf(const Port &port, const Connection &connection,
                                const QString &failure)
{
    PortReport found;
    switch (connection.openError()) {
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
    case QSerialPort::PermissionError:
        // Qt refuses a port another program holds with a permission error too;
        // the lock file it leaves tells the two apart, and says who holds it.
        found.detail = lockHolder(port);
        found.outcome = found.detail.isEmpty() ? PortReport::PermissionDenied : PortReport::InUse;
        if (found.outcome == PortReport::InUse)
            return found;
        break;
    default:
        found.outcome = PortReport::CannotOpen;
        break;
    }
    found.detail = connection.openErrorText();
    return found;
}

QString PortSearch::lockHolder(const Port &port)
{
    // The lock folders Qt's serial port looks in, and its name for the lock file.
    QString name = nameOf(port);
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QStringList folders{QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                              QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString &folder : folders) {
        QLockFile lock(QDir(folder).filePath(QStringLiteral("LCK..") + name));
        qint64 pid = 0;
        QString host, program;
        if (lock.getLockInfo(&pid, &host, &program)) {
            return program.isEmpty() ? QString("process %1").arg(pid)
                                     : QString("%1 (process %2)").arg(program).arg(pid);
        }
    }
    return QString();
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
    entry.port = port.name;
    entry.description = port.info.isNull() ? QString() : port.info.description();
    entry.outcome = outcome;
    entry.detail = detail;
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
    return port.info.isNull() ? std::make_shared<Connection>(port.name, timeoutMs)
                              : std::make_shared<Connection>(port.info, timeoutMs);
}

bool PortSearch::isPresent(const Port &port)
{
    // Where the port is a file (Linux, macOS), its presence is its file's;
    // elsewhere only the system's list can tell.
    const QString location = nameOf(port);
    if (location.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(location);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.portName() == port.name || info.systemLocation() == location)
            return true;
    }
    return false;
}
