#include "protocol/Connection.h"

#include "protocol/Converter.h"
#include "protocol/Frame.h"
#include "protocol/TrafficLog.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

const char STX = 0x02;
const char ETX = 0x03;

} // namespace

std::atomic<bool> Connection::enableLog{false};

Connection::Connection(QSerialPortInfo portInfo, unsigned int timeout)
    : port(std::make_shared<QSerialPort>(portInfo))
    , timeout(timeout)
{
}

Connection::Connection(QString portName, unsigned int timeout)
    : port(std::make_shared<QSerialPort>(portName))
    , timeout(timeout)
{
}

Connection::~Connection()
{
    if (port) {
        closeConnection();
    }
}

Connection &Connection::operator<<(Frame &frame)
{
    putDataToStream(frame.toByteArray());
    return *this;
}

Connection &Connection::operator>>(std::string &frameText)
{
    frameText = getFrameFromStream();
    return *this;
}

void Connection::closeConnection()
{
    replyPending = false;
    if (port->isOpen()) {
        port->close();
    }
}

void Connection::openConnection()
{
    // The reply to the previous command was never read: the exchange order
    // is broken, so this counts as a failed open. Outside a session that
    // shows as a port still open; a session's port is open anyway.
    if (replyPending) {
        if (inSession()) {
            closeConnection();
        }
        throw new std::runtime_error("Receiving timeout");
    }
    if (inSession() && port->isOpen()) {
        port->clear(QSerialPort::AllDirections);
        return;
    }
    if (port->isOpen()) {
        throw new std::runtime_error("Receiving timeout");
    }
    if (!port->open(QIODevice::ReadWrite)) {
        lastOpenError = port->error();
        lastOpenErrorText = port->errorString();
        throw new std::runtime_error("Receiving timeout");
    }
    lastOpenError = QSerialPort::NoError;
    lastOpenErrorText.clear();
    // A late reply to an earlier command must never be taken for the answer
    // to the next one. flush() only pushes output; clear() discards both ways.
    port->clear(QSerialPort::AllDirections);
    // Opening reads the modem lines, which fails harmlessly on ports without
    // them (pseudo-terminals, some USB adapters); only later errors count.
    port->clearError();
}

void Connection::putDataToStream(std::vector<unsigned char> bytes)
{
    if (!port) {
        throw new std::runtime_error("Buffer hasn't been initialized");
    }
    openConnection();

    // The bytes go out as a zero-terminated text; frames never contain a zero.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    const auto length = static_cast<qint64>(end - bytes.begin());
    const bool written =
        port->write(reinterpret_cast<const char *>(bytes.data()), length) == length &&
        (length == 0 || port->waitForBytesWritten(timeoutMs()));
    if (!written) {
        // A port held open whose peer went away refuses the write at once: the link is lost,
        // as a port that no longer opens is.
        const QSerialPort::SerialPortError error = port->error();
        const bool gone = error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
        // Left open outside a session, as the exchange order expects; a
        // session starts afresh with its next exchange.
        if (inSession()) {
            closeConnection();
        }
        throw new std::runtime_error(gone ? "Receiving timeout" : "Sending timeout");
    }
    replyPending = true;
    log(SENT_BY_PROGRAM, Converter::vectorToString(bytes));
}

std::string Connection::getFrameFromStream()
{
    if (!port) {
        throw new std::runtime_error("Buffer hasn't been initialized");
    }
    // The wait for the first byte is the wait of the first getCharWithTimeout().
    lastReceiveBytes = 0;
    lastPeerGone = false;
    std::string frame;
    bool complete = false;
    // Takes what belongs to the frame from the start of `bytes`; gives how
    // many bytes that was.
    const auto take = [&](const char *bytes, qint64 size) {
        const char *const end = bytes + size;
        const char *at = bytes;
        // Before STX every byte is line noise, a zero one included.
        if (frame.empty()) {
            at = std::find(at, end, STX);
            if (at == end) {
                return size;
            }
            frame += *at++;
        }
        // Frames never contain a zero; the shortened frame fails its checksum.
        const char *const stop =
            std::find_if(at, end, [](char byte) { return byte == ETX || byte == 0; });
        frame.append(at, stop);
        if (stop == end) {
            return size;
        }
        complete = true;
        if (*stop == ETX) {
            frame += ETX;
        }
        return static_cast<qint64>(stop + 1 - bytes);
    };
    while (!complete) {
        // What the port holds already is taken in one piece, up to the end of
        // the frame and no further: whatever follows belongs to no reply and
        // is cleared before the next command. Only an empty buffer waits, a
        // byte at a time, each under its own deadline.
        char block[512];
        const qint64 held = port->isOpen() ? port->peek(block, sizeof block) : 0;
        if (held <= 0) {
            const char byte = getCharWithTimeout();
            take(&byte, 1);
            continue;
        }
        const qint64 used = take(block, held);
        port->skip(used);
        lastReceiveBytes += static_cast<int>(used);
    }

    log(RECEIVED_FROM_DEVICE, frame);
    replyPending = false;
    if (!inSession()) {
        closeConnection();
    }
    return frame;
}

void Connection::beginSession()
{
    if (sessionDepth++ > 0) {
        return;
    }
    closeConnection();
    if (port->open(QIODevice::ReadWrite)) {
        port->clear(QSerialPort::AllDirections);
        port->clearError();
    } else {
        lastOpenError = port->error();
        lastOpenErrorText = port->errorString();
    }
}

void Connection::endSession()
{
    if (sessionDepth > 0 && --sessionDepth == 0) {
        closeConnection();
    }
}

char Connection::getCharWithTimeout()
{
    if (!port) {
        throw new std::runtime_error("Buffer hasn't been initialized");
    }
    if (!port->isOpen()) {
        failReceiving();
    }
    char byte = 0;
    // A byte already buffered needs no clock; most bytes of a reply are.
    if (port->getChar(&byte)) {
        ++lastReceiveBytes;
        return byte;
    }
    // A monotonic deadline per byte: a frame may take any time as long as
    // its bytes keep coming.
    const QDeadlineTimer deadline(timeoutMs(), Qt::PreciseTimer);
    while (!port->getChar(&byte)) {
        if (deadline.hasExpired()) {
            failReceiving();
        }
        const int remaining = static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX));
        if (!port->waitForReadyRead(remaining) && isPeerGone()) {
            lastPeerGone = true;
            failReceiving();
        }
    }
    ++lastReceiveBytes;
    return byte;
}

void Connection::log(Connection::FrameDirection direction, std::string frameText)
{
    // A window watching the traffic sees it even while the log is switched off.
    TrafficLog::shared().record(direction == SENT_BY_PROGRAM ? TrafficLine::Sent
                                                             : TrafficLine::Received,
                                frameText, enableLog);
}

std::string Connection::currentDateTimeString()
{
    return QDateTime::currentDateTime().toString(Qt::TextDate).toStdString();
}

void Connection::failReceiving()
{
    closeConnection();
    throw new std::runtime_error("Receiving timeout");
}

// A vanished peer makes every wait fail at once; waiting out the deadline
// would only spin. On a pseudo-terminal whose other side closed, Qt reports
// a read error instead of a resource error.
bool Connection::isPeerGone() const
{
    const QSerialPort::SerialPortError error = port->error();
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

int Connection::timeoutMs() const
{
    return static_cast<int>(std::min<uint32_t>(timeout, INT_MAX));
}
