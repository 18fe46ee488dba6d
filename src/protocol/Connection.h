#pragma once

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Frame;

// One serial port carrying one command frame and one reply frame at a time,
// with the optional traffic log of every frame that passes through.
//
// Outside a session the port is opened by every send and closed by every
// received frame or receive failure, so a closed port between exchanges is
// the normal state. A session (beginSession to endSession) keeps it open for
// all the exchanges of one job, or for as long as the editor is connected:
// opening and closing costs more than the exchange itself, and a port
// released between exchanges can be taken by another program. Within a
// session any failure closes the port, so the next exchange opens it afresh:
// the unit may have restarted on its link. All failures are thrown as `new
// std::runtime_error(...)`; the catch site owns the object (see Errors.h). A connection belongs to
// the thread that created it.
class Connection
{
public:
    enum FrameDirection
    {
        SENT_BY_PROGRAM = 0,
        RECEIVED_FROM_DEVICE = 1
    };

    // Written by the user-interface thread, read by the device thread.
    static std::atomic<bool> enableLog;

    // `timeout` is in milliseconds and applies to every single wait on the port.
    Connection(QSerialPortInfo portInfo, unsigned int timeout);
    // For ports the system does not list, such as pseudo-terminals: a port
    // name ("ttyUSB0", "COM3") or a device path ("/dev/pts/4").
    Connection(QString portName, unsigned int timeout);
    virtual ~Connection();

    Connection &operator<<(Frame &frame);
    // Stores the received frame, STX to ETX inclusive.
    Connection &operator>>(std::string &frameText);

    void closeConnection();
    void openConnection();
    // Opens the port now, if it can, and keeps it open until the matching
    // endSession(); a failed open is left to the first exchange to report.
    // Sessions nest: the port is released when the outermost one ends.
    void beginSession();
    void endSession();
    bool inSession() const { return sessionDepth > 0; }
    bool isOpen() const { return port->isOpen(); }
    // Applies from the next wait on.
    void setTimeoutMs(unsigned int milliseconds) { timeout = milliseconds; }
    int timeoutMs() const;
    void putDataToStream(std::vector<unsigned char> bytes);
    std::string getFrameFromStream();
    char getCharWithTimeout();
    void log(Connection::FrameDirection direction, std::string frameText);

    static std::string currentDateTimeString();

    // Why the last failure happened, for telling a busy, forbidden or missing
    // port and a silent or garbled peer apart: the port's error when it last
    // failed to open (NoError once it opened), whether the peer vanished in
    // the last receive, and how many bytes that receive got before it ended.
    QSerialPort::SerialPortError openError() const { return lastOpenError; }
    QString openErrorText() const { return lastOpenErrorText; }
    bool peerVanished() const { return lastPeerGone; }
    int bytesOfLastReceive() const { return lastReceiveBytes; }

private:
    [[noreturn]] void failReceiving();
    bool isPeerGone() const;

    std::shared_ptr<QSerialPort> port;
    uint32_t timeout;
    int sessionDepth = 0;
    // A command went out and its reply has not been read yet.
    bool replyPending = false;
    QSerialPort::SerialPortError lastOpenError = QSerialPort::NoError;
    QString lastOpenErrorText;
    bool lastPeerGone = false;
    int lastReceiveBytes = 0;
};
