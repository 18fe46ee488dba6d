// The serial link over a pseudo-terminal pair. The test holds the master side
// and plays the unit by writing reply bytes at the points of the exchange
// where a real unit would; it also keeps its own slave descriptor open so
// that the connection closing its port never hangs up the pair.

#include "DebugCapture.h"
#include "protocol/Connection.h"
#include "protocol/Errors.h"
#include "protocol/MasterFrame.h"
#include "protocol/TrafficLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The first command after start-up: frame 1, RDI without fields.
const QByteArray commandRdi = QByteArray::fromHex("02311c5244493733323903");
// A reply to frame 2: status 0, field 'A' with value 3.
const QByteArray replyA3 = QByteArray::fromHex("02321c301d41333933334103");

std::vector<unsigned char> toBytes(const QByteArray &data)
{
    return std::vector<unsigned char>(data.begin(), data.end());
}

// The message of the link failure `action` throws; empty when it succeeds.
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (std::runtime_error *e) {
        auto owned = keltra::takeOwnership(e);
        return QString::fromStdString(owned->what());
    }
    return QString();
}

class PtyPeer
{
public:
    PtyPeer()
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            return;
        }
        // Raw from the start, so bytes written before the connection opens
        // its side are neither echoed nor held back for a line end.
        termios settings{};
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
        path = QString::fromLocal8Bit(ttyname(slave));
    }
    ~PtyPeer()
    {
        closeMaster();
        if (slave >= 0) {
            ::close(slave);
        }
    }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isValid() const { return master >= 0 && !path.isEmpty(); }
    QString portPath() const { return path; }
    int masterFd() const { return master; }

    void send(const QByteArray &data) const { writeAll(master, data); }

    static void writeAll(int fd, const QByteArray &data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
            if (n <= 0) {
                return;
            }
            done += n;
        }
    }

    // Everything the connection wrote, collected until `waitMs` passes
    // without a new byte.
    QByteArray received(int waitMs = 50) const
    {
        QByteArray data;
        pollfd pending{master, POLLIN, 0};
        while (::poll(&pending, 1, waitMs) > 0 && (pending.revents & POLLIN)) {
            char chunk[256];
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            data.append(chunk, int(n));
        }
        return data;
    }

    void closeMaster()
    {
        if (master >= 0) {
            ::close(master);
            master = -1;
        }
    }

private:
    int master = -1;
    int slave = -1;
    QString path;
};

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void silentPeerTimesOutAndLeavesPortClosed();
    void receivesOneFrame_data();
    void receivesOneFrame();
    void staleBytesAreDiscardedBeforeSend();
    void secondSendWithoutReceiveFails();
    void peerClosingEndsTheWaitAtOnce();
    void deadlineIsPerByte_data();
    void deadlineIsPerByte();
    void logIsOffThenOn_data();
    void logIsOffThenOn();

    void sessionHoldsThePortBetweenExchanges();
    void sessionDiscardsStaleInputBeforeEachCommand();
    void sessionTakesNoReplyFromBytesAfterEtx();
    void sessionFailureReleasesThePortAndTheNextExchangeReopens_data();
    void sessionFailureReleasesThePortAndTheNextExchangeReopens();
    void nestedSessionsReleaseAtTheOutermostEnd();

private:
    // Whether another program could open the port right now.
    bool portIsFree() const
    {
        QSerialPort other(peer->portPath());
        const bool opened = other.open(QIODevice::ReadWrite);
        other.close();
        return opened;
    }
    // One exchange the peer answers with `reply`; the link failure, if any.
    QString exchange(Connection &connection, const QByteArray &reply = replyA3)
    {
        return failureOf([&] {
            connection.putDataToStream(toBytes(commandRdi));
            peer->send(reply);
            std::string text;
            connection >> text;
            if (QByteArray::fromStdString(text) != reply)
                throw new std::runtime_error("wrong reply " + text);
        });
    }

    QString logPath() const { return QDir(logFolder->path()).filePath(QStringLiteral("log.txt")); }

    std::unique_ptr<PtyPeer> peer;
    std::unique_ptr<QTemporaryDir> logFolder;
};

void TestConnection::init()
{
    Connection::enableLog = false;
    logFolder = std::make_unique<QTemporaryDir>();
    QString error;
    QVERIFY2(TrafficLog::shared().startFile(logFolder->path(), error), qPrintable(error));
    peer = std::make_unique<PtyPeer>();
    QVERIFY(peer->isValid());
}

void TestConnection::cleanup()
{
    peer.reset();
    Connection::enableLog = false;
    TrafficLog::shared().stopFile();
    logFolder.reset();
}

void TestConnection::silentPeerTimesOutAndLeavesPortClosed()
{
    Connection connection(peer->portPath(), 50);
    connection.putDataToStream(toBytes(commandRdi));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(failureOf([&] { connection.getFrameFromStream(); }), QString("Receiving timeout"));
    QVERIFY2(clock.elapsed() >= 45, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

    // A port left open would make this send fail as a broken exchange.
    QCOMPARE(failureOf([&] { connection.putDataToStream(toBytes(commandRdi)); }), QString());
    QCOMPARE(peer->received(), commandRdi + commandRdi);
}

void TestConnection::receivesOneFrame_data()
{
    QTest::addColumn<QByteArray>("peerBytes");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("bytesTaken"); // noise, the frame, and a zero that ended it

    const int n = replyA3.size();
    QTest::newRow("reply alone") << replyA3 << replyA3 << n;
    QTest::newRow("printable noise before STX") << "xyz 12" + replyA3 << replyA3 << 6 + n;
    QTest::newRow("zero and control bytes before STX")
        << QByteArray::fromHex("00ff1d0a00") + replyA3 << replyA3 << 5 + n;
    QTest::newRow("ETX before STX") << QByteArray::fromHex("0303") + replyA3 << replyA3 << 2 + n;
    QTest::newRow("bytes after ETX") << replyA3 + commandRdi << replyA3 << n;
    QTest::newRow("zero ends the frame")
        << replyA3.left(5) + QByteArray(1, '\0') + replyA3.mid(5) << replyA3.left(5) << 6;
    QTest::newRow("STX inside the frame is part of it")
        << replyA3.left(4) + replyA3 << replyA3.left(4) + replyA3 << 4 + n;
}

void TestConnection::receivesOneFrame()
{
    QFETCH(QByteArray, peerBytes);
    QFETCH(QByteArray, frame);
    QFETCH(int, bytesTaken);

    Connection connection(peer->portPath(), 100);
    connection.putDataToStream(toBytes(commandRdi));
    peer->send(peerBytes);

    std::string text;
    QCOMPARE(failureOf([&] { connection >> text; }), QString());
    QCOMPARE(QByteArray::fromStdString(text), frame);
    QCOMPARE(connection.bytesOfLastReceive(), bytesTaken);
}

void TestConnection::staleBytesAreDiscardedBeforeSend()
{
    Connection connection(peer->portPath(), 100);
    // A late reply to an earlier command, waiting while the port is closed.
    peer->send(replyA3);

    MasterFrame command;
    command.setCommandDescriptor("RDI");
    connection << command;
    const QByteArray reply = QByteArray::fromHex("02371c353139373903");
    peer->send(reply);

    std::string text;
    connection >> text;
    QCOMPARE(QByteArray::fromStdString(text), reply);
    const std::vector<unsigned char> sent = command.toByteArray();
    QCOMPARE(peer->received(),
             QByteArray(reinterpret_cast<const char *>(sent.data()), int(sent.size())));
}

void TestConnection::secondSendWithoutReceiveFails()
{
    Connection connection(peer->portPath(), 100);
    connection.putDataToStream(toBytes(commandRdi));
    QCOMPARE(failureOf([&] { connection.putDataToStream(toBytes(commandRdi)); }),
             QString("Receiving timeout"));
    QCOMPARE(peer->received(), commandRdi);

    // The failed open leaves the port as it was: the pending reply still arrives.
    peer->send(replyA3);
    std::string text;
    connection >> text;
    QCOMPARE(QByteArray::fromStdString(text), replyA3);
}

void TestConnection::peerClosingEndsTheWaitAtOnce()
{
    Connection connection(peer->portPath(), 3000);
    connection.putDataToStream(toBytes(commandRdi));
    peer->closeMaster();

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(failureOf([&] { connection.getFrameFromStream(); }), QString("Receiving timeout"));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
}

void TestConnection::deadlineIsPerByte_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QString>("failure");

    // Time-out 100 ms; the peer pauses before every chunk.
    QList<QByteArray> oneByEach;
    for (char byte : replyA3) {
        oneByEach << QByteArray(1, byte);
    }
    QTest::newRow("frame slower than the time-out, bytes in time") << oneByEach << 25 << QString();
    QTest::newRow("gap inside the frame beyond the time-out")
        << QList<QByteArray>{replyA3.left(3), replyA3.mid(3)} << 250
        << QString("Receiving timeout");
}

void TestConnection::deadlineIsPerByte()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, pauseMs);
    QFETCH(QString, failure);

    Connection connection(peer->portPath(), 100);
    connection.putDataToStream(toBytes(commandRdi));

    const int fd = peer->masterFd();
    std::thread unit([fd, chunks, pauseMs] {
        for (const QByteArray &chunk : chunks) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            PtyPeer::writeAll(fd, chunk);
        }
    });
    std::string text;
    const QString result = failureOf([&] { text = connection.getFrameFromStream(); });
    unit.join();

    QCOMPARE(result, failure);
    if (failure.isEmpty()) {
        QCOMPARE(QByteArray::fromStdString(text), replyA3);
    }
    // Either way the port is closed again, so the next exchange can start.
    QCOMPARE(failureOf([&] { connection.putDataToStream(toBytes(commandRdi)); }), QString());
}

void TestConnection::logIsOffThenOn_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("rendering");

    QTest::newRow("first command") << commandRdi << "<STX>1<FS>RDI7329<ETX>";
    QTest::newRow("%s in the frame") << QByteArray("\x02"
                                                   "1\x1c"
                                                   "R%sDI%s7329\x03")
                                     << "<STX>1<FS>RDI7329<ETX>";
    QTest::newRow("%s joined by a removal") << QByteArray("\x02"
                                                          "2\x1c"
                                                          "0\x1d"
                                                          "A%%ss3933A\x03")
                                            << "<STX>2<FS>0<GS>A3933A<ETX>";
}

void TestConnection::logIsOffThenOn()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, rendering);

    // The unit answers with the same bytes, so both directions carry them.
    const auto exchange = [&] {
        Connection connection(peer->portPath(), 100);
        connection.putDataToStream(toBytes(frame));
        peer->send(frame);
        connection.getFrameFromStream();
    };

    {
        DebugCapture debug;
        exchange();
        QCOMPARE(debug.lines, QStringList());
        QCOMPARE(QFileInfo(logPath()).size(), 0);
    }

    Connection::enableLog = true;
    DebugCapture debug;
    exchange();
    // The terminal gets the traffic only when its logging category is enabled.
    QCOMPARE(debug.lines, QStringList());

    QFile file(logPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(file.readAll());
    QVERIFY2(content.endsWith("\r\n"), qPrintable(content));
    const QStringList lines = content.left(content.size() - 2).split("\r\n");
    QCOMPARE(lines.size(), 2);

    const QStringList directions{"PC >> ", "PC << "};
    const QRegularExpression layout("^\\[(.+)\\]: (PC .. )(.*)$");
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = layout.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), Qt::TextDate);
        QVERIFY2(stamp.isValid(), qPrintable(match.captured(1)));
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(match.captured(2), directions[i]);
        QCOMPARE(match.captured(3), rendering);
    }
}

void TestConnection::sessionHoldsThePortBetweenExchanges()
{
    Connection connection(peer->portPath(), 100);
    QVERIFY(portIsFree());
    connection.beginSession();
    QVERIFY(connection.inSession());
    // Taken at once, before the first exchange, and kept between exchanges.
    QVERIFY(!portIsFree());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(exchange(connection), QString());
        QVERIFY(!portIsFree());
    }
    QCOMPARE(peer->received(), commandRdi + commandRdi + commandRdi);
    connection.endSession();
    QVERIFY(!connection.inSession());
    QVERIFY(portIsFree());
    // Outside a session every exchange releases the port again.
    QCOMPARE(exchange(connection), QString());
    QVERIFY(portIsFree());
}

void TestConnection::sessionDiscardsStaleInputBeforeEachCommand()
{
    Connection connection(peer->portPath(), 100);
    connection.beginSession();
    QCOMPARE(exchange(connection), QString());
    // A late, second answer to the first command arrives between two commands
    // of the session; the next command must not take it for its reply.
    peer->send(replyA3);
    QTest::qWait(20);
    const QByteArray reply = QByteArray::fromHex("02371c353139373903");
    QCOMPARE(exchange(connection, reply), QString());
    connection.endSession();
}

// A reply followed at once by a whole second frame, all of it in the port's
// buffer together: the frame after ETX must not answer the next command.
void TestConnection::sessionTakesNoReplyFromBytesAfterEtx()
{
    Connection connection(peer->portPath(), 100);
    connection.beginSession();
    connection.putDataToStream(toBytes(commandRdi));
    const QByteArray late = QByteArray::fromHex("02341c303141343903");
    peer->send(replyA3 + late);
    QTest::qWait(20);
    std::string text;
    connection >> text;
    QCOMPARE(QByteArray::fromStdString(text), replyA3);
    const QByteArray reply = QByteArray::fromHex("02371c353139373903");
    QCOMPARE(exchange(connection, reply), QString());
    connection.endSession();
}

void TestConnection::sessionFailureReleasesThePortAndTheNextExchangeReopens_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("silent peer") << "silent";
    QTest::newRow("second send without a receive") << "second send";
}

void TestConnection::sessionFailureReleasesThePortAndTheNextExchangeReopens()
{
    QFETCH(QString, failure);
    Connection connection(peer->portPath(), 50);
    connection.beginSession();
    QCOMPARE(exchange(connection), QString());
    connection.putDataToStream(toBytes(commandRdi));
    if (failure == "silent") {
        QCOMPARE(failureOf([&] { connection.getFrameFromStream(); }), QString("Receiving timeout"));
    } else {
        QCOMPARE(failureOf([&] { connection.putDataToStream(toBytes(commandRdi)); }),
                 QString("Receiving timeout"));
    }
    // The unit may have restarted on its link: the port is let go ...
    QVERIFY(portIsFree());
    peer->received();
    // ... and the session goes on on a freshly opened port, which it holds again.
    QCOMPARE(exchange(connection), QString());
    QVERIFY(!portIsFree());
    QCOMPARE(peer->received(), commandRdi);
    connection.endSession();
}

void TestConnection::nestedSessionsReleaseAtTheOutermostEnd()
{
    Connection connection(peer->portPath(), 100);
    connection.beginSession();
    connection.beginSession();
    QCOMPARE(exchange(connection), QString());
    connection.endSession();
    QVERIFY(!portIsFree());
    QCOMPARE(exchange(connection), QString());
    connection.endSession();
    QVERIFY(portIsFree());
    // An unmatched end changes nothing.
    connection.endSession();
    QCOMPARE(exchange(connection), QString());
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
