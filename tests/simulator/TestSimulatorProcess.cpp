// keltra-sim as the editor meets it: a process serving a pseudo-terminal that
// clients open, use for one exchange and close again.

#include "FrameChecksum.h"
#include "SimulatorProcess.h"
#include "UnitState.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds STX, the id in decimal, FS, the data, the checksum digits and ETX. The checksum covers
// what lies between STX and the digits, so id and FS count too: "RMI" with id 1 gives 5 covered
// bytes and, with four digits, an 11-byte frame.
QByteArray commandFrame(const QByteArray &data, int id = 1)
{
    QByteArray covered = QByteArray::number(id) + '\x1C' + data;
    return '\x02' + covered +
           QByteArray::fromStdString(FrameChecksum::hex(covered.constData(), covered.size())) +
           '\x03';
}

// One exchange the way the editor makes it: open, write, read until ETX (or
// until nothing comes for timeoutMs), close. Returns every byte read.
QByteArray exchange(const QString &port, const QByteArray &command, int timeoutMs = 1000)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. O_NONBLOCK
    // leaves all waiting to poll, so the time-out below is what bounds a read.
    int fd = ::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // The text holds no STX, so replyData() turns it into an empty array, while a test that
        // expects silence compares the raw bytes and fails with the reason shown.
        return "open failed: " + QByteArray(std::strerror(errno));
    }
    QByteArray received;
    if (::write(fd, command.constData(), size_t(command.size())) == command.size()) {
        // Once STX has come, ETX is looked for from there on, so a stray ETX in front of the frame
        // does not end the read. Before that the search starts at 0, as indexOf gives -1.
        while (received.indexOf('\x03', qMax(0, received.indexOf('\x02'))) < 0) {
            pollfd in = {fd, POLLIN, 0};
            // The time-out starts afresh at each poll, so it limits the gap between bytes and not
            // the whole reply: nine bytes 30 ms apart take some 270 ms and still pass with a limit
            // of 100. A poll error ends the read in the same way.
            if (::poll(&in, 1, timeoutMs) <= 0) {
                break;
            }
            char buffer[4096];
            ssize_t count = ::read(fd, buffer, sizeof buffer);
            // End of file or an error ends the exchange with whatever has come so far; the caller
            // sees an incomplete frame.
            if (count <= 0) {
                break;
            }
            received.append(buffer, int(count));
        }
    }
    ::close(fd);
    return received;
}

// The data block of the reply frame in the bytes read when its checksum is
// right, else an empty array.
QByteArray replyData(const QByteArray &received)
{
    const int stx = received.indexOf('\x02');
    // Drops stray bytes after ETX but keeps those before STX, which is why the sizes below
    // subtract stx. Without an ETX, indexOf gives -1, the length becomes 0 and the frame is empty.
    const QByteArray frame = received.left(received.indexOf('\x03', qMax(0, stx)) + 1);
    const int fs = frame.indexOf('\x1C', stx);
    // Seven bytes are the least a frame can have: STX, FS, four digits and ETX. The check must
    // come before the slicing below, whose lengths count on these parts being there.
    if (stx < 0 || fs < 0 || !frame.endsWith('\x03') || frame.size() - stx < 7) {
        return {};
    }
    // The 6 are STX, four digits and ETX. A reply "0" with id 1 is 9 bytes: covered is the 3 bytes
    // from index 1, the digits are the 4 from index 4, and the data is the single byte after FS at
    // index 2.
    QByteArray covered = frame.mid(stx + 1, frame.size() - stx - 6);
    // Raising the digits to upper case makes a lower-case checksum count as right. The lower-case
    // row of faults() relies on this and checks the case itself on the raw bytes.
    QByteArray digits = frame.mid(frame.size() - 5, 4).toUpper();
    if (digits !=
        QByteArray::fromStdString(FrameChecksum::hex(covered.constData(), covered.size()))) {
        return {};
    }
    return frame.mid(fs + 1, frame.size() - fs - 6);
}

} // namespace

// Each test, and each row of a test with a _data slot, makes its own SimulatorProcess, so a change
// made in one row does not reach the next. Within a row the commands share one unit and their
// order matters. Replies are checked through exchange() and replyData(), lasting effects through
// the state file and the journal. QVERIFY and QCOMPARE return from the slot at the first failure.
class TestSimulatorProcess : public QObject
{
    Q_OBJECT

private slots:
    void servesManyExchangesAndSavesState();
    void stateSurvivesRestart();
    void replyDoesNotWaitForAStalledSave();
    void linkPlacedAndRemoved();
    void faults_data();
    void faults();
    void delays_data();
    void delays();
    void panelChanges();
    void panelRefusals_data();
    void panelRefusals();
    void freezeAndThaw();
    void journal_data();
    void journal();
    void journalThatCannotBeOpened();
    void badArguments_data();
    void badArguments();
};

void TestSimulatorProcess::servesManyExchangesAndSavesState()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QVERIFY(QFileInfo(unit.portPath()).exists());
    // Bank 5 of the factory state is the reference for several tests here; its name and its values
    // in the reply below must change together with that state.
    QCOMPARE(unit.readState()["banks"].toArray()[5].toObject()["name"].toString(),
             QString("METAL 1"));

    // Each exchange opens and closes the port; the unit keeps serving.
    for (int i = 1; i <= 3; ++i) {
        // The literals are split after \x1D because a hex escape takes in every hex digit that
        // follows: written in one piece, "\x1DA5" would be read as a single escape.
        QCOMPARE(replyData(exchange(unit.portPath(), commandFrame("RBB\x1D"
                                                                  "A5",
                                                                  i))),
                 QByteArray("0\x1D"
                            "A5\x1D"
                            "BMETAL 1\x1D"
                            "C3\x1D"
                            "D5\x1D"
                            "E1\x1D"
                            "F6"));
    }
    QCOMPARE(replyData(exchange(unit.portPath(), commandFrame("WBB\x1D"
                                                              "A5\x1D"
                                                              "BRock"))),
             QByteArray("0"));
    QCOMPARE(unit.readState()["banks"].toArray()[5].toObject()["name"].toString(), QString("Rock"));
    // A refused write leaves the file as it was.
    QCOMPARE(replyData(exchange(unit.portPath(), commandFrame("WBB\x1D"
                                                              "A5\x1D"
                                                              "C9"))),
             QByteArray("8"));
    // Field C carries this member, 3 in the replies above. The value 9 was answered with 8, and
    // the file must still say 3.
    QCOMPARE(unit.readState()["banks"].toArray()[5].toObject()["wahPad1Action"].toInt(), 3);
}

// The first unit lives in an inner block, so it is destroyed before the second starts with the
// same two files. Of the factory values A255, B2 and C1, only A was written, so the second must
// answer A7 with B and C as they were.
void TestSimulatorProcess::stateSurvivesRestart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    const QString journal = dir.filePath("journal.txt");
    {
        SimulatorProcess first({"--state", path, "--journal", journal});
        QVERIFY(first.start());
        QCOMPARE(first.statePath(), path);
        QCOMPARE(replyData(exchange(first.portPath(), commandFrame("WMI\x1D"
                                                                   "A7"))),
                 QByteArray("0"));
    }
    SimulatorProcess second({"--state", path, "--journal", journal});
    QVERIFY(second.start());
    QCOMPARE(replyData(exchange(second.portPath(), commandFrame("RMI"))), QByteArray("0\x1D"
                                                                                     "A7\x1D"
                                                                                     "B2\x1D"
                                                                                     "C1"));
    // The journal given grows across restarts.
    QCOMPARE(second.journal(), (QStringList{"WMI -> 0", "RMI -> 0"}));
}

// A disk that holds a save up does not hold the reply past the editor's
// time-out; the state is written once the disk lets it. Here the temporary
// file is a FIFO, whose opening for writing waits until someone reads it.
void TestSimulatorProcess::replyDoesNotWaitForAStalledSave()
{
    // The order is what makes this work: the unit starts first, so that a state file with the old
    // name exists, and only then is the FIFO put where the next save opens its temporary file. The
    // name must match the one the simulator uses, the state path with ".tmp" added.
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    SimulatorProcess unit({"--state", path});
    QVERIFY(unit.start());
    const QByteArray stalled = QFile::encodeName(path + ".tmp");
    QCOMPARE(::mkfifo(stalled.constData(), 0600), 0);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(replyData(exchange(unit.portPath(),
                                commandFrame("WBB\x1D"
                                             "A5\x1D"
                                             "BSTALLED"),
                                2000)),
             QByteArray("0"));
    // The reply must come while nobody reads the FIFO, so waiting for the save would show here or
    // as an empty reply above. The state file read next still has the old name, which shows that
    // the save really is held up.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(unit.readState()["banks"].toArray()[5].toObject()["name"].toString(),
             QString("METAL 1"));

    // The save goes on as soon as the FIFO is read, with the changed state.
    const int fifo = ::open(stalled.constData(), O_RDONLY | O_NONBLOCK);
    // Opening a FIFO for reading with O_NONBLOCK succeeds at once, writer or not, and it is this
    // open that lets the waiting writer go on.
    QVERIFY(fifo >= 0);
    QByteArray saved;
    for (;;) {
        pollfd in = {fifo, POLLIN, 0};
        // Polling first matters: a read with no writer yet also returns 0 and would be taken for
        // the end of the file. The closing of the writer wakes poll as well, so the loop gets to
        // see the real end.
        QVERIFY(::poll(&in, 1, 5000) > 0);
        char buffer[65536];
        const ssize_t count = ::read(fifo, buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        // A count of -1 means nothing could be read just now; the loop goes back to poll, which
        // gives up after 5 seconds.
        if (count > 0) {
            saved.append(buffer, int(count));
        }
    }
    ::close(fifo);
    // The save went into the FIFO, so the bytes collected are parsed instead of the state file.
    // Had the text been cut short, parsing would fail and the name would be empty.
    QCOMPARE(QJsonDocument::fromJson(saved)["banks"][5]["name"].toString(), QString("STALLED"));
}

// The same unit object is started twice, to cover a free path and one with a link left on it. The
// link is tested with isSymLink() since exists() follows it: one left behind to a port that is
// gone would look absent.
void TestSimulatorProcess::linkPlacedAndRemoved()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("keltra");
    SimulatorProcess unit({"--link", link});
    QVERIFY(unit.start());
    QCOMPARE(QFileInfo(link).symLinkTarget(), unit.portPath());
    QCOMPARE(replyData(exchange(link, commandFrame("RSO"))).left(1), QByteArray("0"));
    unit.stop();
    QVERIFY(!QFileInfo(link).isSymLink());

    // A stale link is replaced; a file of someone else's is not touched.
    QVERIFY(QFile::link("/nonexistent", link));
    QVERIFY(unit.start());
    QCOMPARE(QFileInfo(link).symLinkTarget(), unit.portPath());
    unit.stop();
    const QString file = dir.filePath("notes.txt");
    QFile notes(file);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("keep");
    // Closing writes the buffered text out, so the file holds its 4 bytes before the unit meets
    // it; the size check at the end counts on that.
    notes.close();
    SimulatorProcess refused({"--link", file});
    QVERIFY(!refused.start());
    QVERIFY(!QFileInfo(file).isSymLink());
    QCOMPARE(QFileInfo(file).size(), 4);
}

void TestSimulatorProcess::faults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QByteArray>>("commands");
    // Per command: the reply's data block, "silent", "bad checksum", or
    // "noise" (a right reply with stray bytes before STX and after ETX).
    QTest::addColumn<QList<QByteArray>>("expected");

    // The first two commands are answered, the third and fourth are not, which shows that the
    // silence lasts.
    QTest::newRow("silent after two")
        << QStringList{"--silent-after", "2"} << QList<QByteArray>{"RSO", "RMI", "RSO", "RDI"}
        << QList<QByteArray>{"0\x1D"
                             "A1\x1D"
                             "B2\x1D"
                             "C3\x1D"
                             "D1\x1D"
                             "E2\x1D"
                             "F3",
                             "0\x1D"
                             "A255\x1D"
                             "B2\x1D"
                             "C1",
                             "silent", "silent"};
    // The option takes a command and an address after a slash: bank 5 stays silent while the same
    // command for bank 6 is answered.
    QTest::newRow("silent on one bank") << QStringList{"--silent-on", "RBB/A5"}
                                        << QList<QByteArray>{"RBB\x1D"
                                                             "A5",
                                                             "RBB\x1D"
                                                             "A6"}
                                        << QList<QByteArray>{"silent", "0\x1D"
                                                                       "A6\x1D"
                                                                       "BBLUES 1\x1D"
                                                                       "C1\x1D"
                                                                       "D6\x1D"
                                                                       "E2\x1D"
                                                                       "F9"};
    // Only the first two colons separate, so the text keeps its own: "OUTPUT: BUSY". The closing
    // RSO still gives A1, so the write of A2 answered with 21 changed nothing.
    QTest::newRow("error on a write, text by RET")
        << QStringList{"--error-on", "WSO:21:OUTPUT: BUSY"}
        << QList<QByteArray>{"WSO\x1D"
                             "A2",
                             "RET\x1D"
                             "A21",
                             "RSO"}
        << QList<QByteArray>{"21",
                             "0\x1D"
                             "A21\x1D"
                             "BOUTPUT: BUSY",
                             "0\x1D"
                             "A1\x1D"
                             "B2\x1D"
                             "C3\x1D"
                             "D1\x1D"
                             "E2\x1D"
                             "F3"};
    QTest::newRow("corrupt checksum on one command")
        << QStringList{"--corrupt-checksum-on", "RDI"} << QList<QByteArray>{"RDI", "RMI"}
        << QList<QByteArray>{"bad checksum", "0\x1D"
                                             "A255\x1D"
                                             "B2\x1D"
                                             "C1"};
    // Two commands are needed, as bytes sent after the first reply's ETX may still be waiting in
    // the terminal when the second reply is read.
    QTest::newRow("noise") << QStringList{"--noise"} << QList<QByteArray>{"RMI", "RMI"}
                           << QList<QByteArray>{"noise", "noise"};
    // The address A5 is not counted as a group: with B and C the write is refused with 16, with B
    // alone it is accepted.
    QTest::newRow("one group per write") << QStringList{"--one-group-per-write"}
                                         << QList<QByteArray>{"WBB\x1D"
                                                              "A5\x1D"
                                                              "BX\x1D"
                                                              "C1",
                                                              "RET\x1D"
                                                              "A16",
                                                              "WBB\x1D"
                                                              "A5\x1D"
                                                              "BX"}
                                         << QList<QByteArray>{"16",
                                                              "0\x1D"
                                                              "A16\x1D"
                                                              "BONE GROUP PER COMMAND",
                                                              "0"};
    // "lower case" is a further key word that faults() tests for, not a data block. This command's
    // reply must have a checksum with at least one letter in it; digits alone have no case and
    // would fail the check.
    QTest::newRow("lower-case checksum") << QStringList{"--lowercase-checksum"}
                                         << QList<QByteArray>{"RET\x1D"
                                                              "A1"}
                                         << QList<QByteArray>{"lower case"};
}

void TestSimulatorProcess::faults()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<QByteArray>, expected);

    SimulatorProcess unit(args);
    QVERIFY(unit.start());
    for (int i = 0; i < commands.size(); ++i) {
        // Each silent command costs the full 300 ms. The ids run from 1 within a row.
        const QByteArray raw = exchange(unit.portPath(), commandFrame(commands[i], i + 1), 300);
        const QByteArray &want = expected[i];
        if (want == "silent") {
            // Compared on the raw bytes, since replyData() is empty for a damaged frame too and
            // could not tell it from silence.
            QCOMPARE(raw, QByteArray());
        } else if (want == "bad checksum") {
            // STX and ETX in place show that a whole frame came, so the empty result of
            // replyData() below is not for want of a reply.
            QVERIFY(raw.startsWith('\x02') && raw.endsWith('\x03'));
            QCOMPARE(replyData(raw), QByteArray());
        } else if (want == "noise") {
            // The stray bytes after ETX of one reply come before the next.
            QVERIFY2(raw.indexOf('\x02') > 0, raw.toHex().constData());
            QCOMPARE(replyData(raw.mid(raw.indexOf('\x02'))), QByteArray("0\x1D"
                                                                         "A255\x1D"
                                                                         "B2\x1D"
                                                                         "C1"));
            QVERIFY(!raw.contains('\0'));
        } else if (want == "lower case") {
            QByteArray digits = raw.mid(raw.size() - 5, 4);
            QVERIFY2(digits.toLower() == digits && digits.toUpper() != digits, digits.constData());
            // Only the accepted status and the start of field A are compared, so the wording of
            // the error text is left open.
            QCOMPARE(replyData(raw).left(3), QByteArray("0\x1D"
                                                        "A"));
        } else {
            QCOMPARE(replyData(raw), want);
        }
    }
}

void TestSimulatorProcess::delays_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("leastMs");

    // The reply "0" to WSO is 9 bytes: at 30 ms per byte, no gap reaches the
    // editor's time-out but the whole reply takes a quarter of a second.
    QTest::newRow("before each byte") << QStringList{"--byte-delay-ms", "30"} << 9 * 30 - 5;
    QTest::newRow("before the reply") << QStringList{"--reply-delay-ms", "150"} << 150;
    // The two delays add up: 100 ms before the reply and 9 bytes at 10 ms make 190, less 5 ms of
    // slack, so 185 is the least allowed.
    QTest::newRow("both") << QStringList{"--reply-delay-ms", "100", "--byte-delay-ms", "10"}
                          << 100 + 9 * 10 - 5;
}

void TestSimulatorProcess::delays()
{
    QFETCH(QStringList, args);
    QFETCH(int, leastMs);

    SimulatorProcess unit(args);
    QVERIFY(unit.start());
    // The clock starts once the unit is up, so the start does not count towards the delay. Only a
    // lower bound is checked; a slow machine makes the test longer but does not fail it.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(replyData(exchange(unit.portPath(), commandFrame("WSO"))), QByteArray("0"));
    QVERIFY2(timer.elapsed() >= leastMs, qPrintable(QString::number(timer.elapsed())));
}

// A change on the unit's panel shows in later reads and in the state file,
// and the unit sends nothing about it.
void TestSimulatorProcess::panelChanges()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    // The port is opened before the changes and kept open through them, so that anything the unit
    // sent unasked would be waiting at the poll below. A result of 0 there means the 50 ms passed
    // with nothing to read.
    const int fd = ::open(unit.portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);

    QVERIFY(unit.changeOnPanel("banks/5/name", "LIVE"));
    // A path is made of member names and list indices parted by slashes. This object leaves out
    // "switches", which the comparison with the factory state further down picks up.
    QVERIFY(
        unit.changeOnPanel("banks/5/presets/2",
                           QJsonObject{{"name", "SOLO"}, {"loops", QJsonArray{1, 1, 1, 1, 1, 1}}}));
    QVERIFY(unit.changeOnPanel("midiDevices/2/controllers/19",
                               QJsonObject{{"name", "WAH"}, {"number", 11}}));
    QVERIFY(unit.changeOnPanel("settings/loopsSplit", true));
    pollfd in = {fd, POLLIN, 0};
    QCOMPARE(::poll(&in, 1, 50), 0);
    ::close(fd);

    QCOMPARE(replyData(exchange(unit.portPath(), commandFrame("RBB\x1D"
                                                              "A5"))),
             QByteArray("0\x1D"
                        "A5\x1D"
                        "BLIVE\x1D"
                        "C3\x1D"
                        "D5\x1D"
                        "E1\x1D"
                        "F6"));
    const QByteArray preset = replyData(exchange(unit.portPath(), commandFrame("RBP\x1D"
                                                                               "A5\x1D"
                                                                               "B2")));
    // The name comes back in field C, and the six loops set to 1 as the subfields B to G, each
    // parted by \x1E.
    QVERIFY2(preset.contains("\x1D"
                             "CSOLO\x1D") &&
                 preset.contains("\x1E"
                                 "B1\x1E"
                                 "C1\x1E"
                                 "D1\x1E"
                                 "E1\x1E"
                                 "F1\x1E"
                                 "G1\x1D"),
             preset.constData());
    // Devices count from 1 in the command and from 0 in the path: A3 reads midiDevices/2. The
    // controller's name and its number 11 stand side by side in the reply.
    QVERIFY(replyData(exchange(unit.portPath(), commandFrame("RMD\x1D"
                                                             "A3")))
                .contains("\x1D"
                          "YAWAH\x1E"
                          "B11\x1D"));
    const QJsonObject state = unit.readState();
    QCOMPARE(state["banks"][5]["presets"][2]["name"].toString(), QString("SOLO"));
    // An object changes the members it holds and keeps the others.
    const QJsonObject factory = UnitState::initial().toJson();
    QCOMPARE(state["banks"][5]["presets"][2]["switches"],
             factory["banks"][5]["presets"][2]["switches"]);
    QCOMPARE(state["settings"]["loopsSplit"].toBool(), true);
    // Three lines for three reads: the four panel changes leave no trace in the journal.
    QCOMPARE(unit.journal(), (QStringList{"RBB A5 -> 0", "RBP A5 B2 -> 0", "RMD A3 -> 0"}));
}

// Each row is one path and value that must be turned down as a whole.
void TestSimulatorProcess::panelRefusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("misspelt member") << "banks/5/nmae" << QJsonValue("X");
    // The name in this object is right and only the second member is misspelt, by one letter's
    // case. The change must not be carried out in part, so the name has to stay too.
    QTest::newRow("misspelt member inside an object")
        << "banks/5" << QJsonValue(QJsonObject{{"name", "X"}, {"wahpad1Action", 2}});
    QTest::newRow("bank 100") << "banks/100/name" << QJsonValue("X");
    QTest::newRow("index not a number") << "banks/five/name" << QJsonValue("X");
    QTest::newRow("below a value") << "banks/5/name/0" << QJsonValue("X");
    QTest::newRow("number for a text") << "banks/5/name" << QJsonValue(5);
    // The list holds six loops, as panelChanges() sets them; two are neither padded nor merged.
    QTest::newRow("list of the wrong length")
        << "banks/5/presets/2/loops" << QJsonValue(QJsonArray{1, 1});
    QTest::newRow("empty path") << "" << QJsonValue(1);
}

void TestSimulatorProcess::panelRefusals()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);

    SimulatorProcess unit;
    QVERIFY(unit.start());
    const QJsonObject before = unit.readState();
    QVERIFY(!unit.changeOnPanel(path, value));
    // The whole state is compared, so a change that landed anywhere else would show as well.
    QCOMPARE(unit.readState(), before);
    // The unit goes on taking changes.
    QVERIFY(unit.changeOnPanel("banks/5/name", "AFTER"));
}

// A frozen unit keeps its port but answers nothing until it is thawed; then
// it answers what came meanwhile. Stopping a frozen unit ends it cleanly.
void TestSimulatorProcess::freezeAndThaw()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("keltra");
    SimulatorProcess unit({"--link", link});
    QVERIFY(unit.start());
    QVERIFY(unit.freeze());
    // exchange() will not do here, because it closes the port when its time-out passes; this
    // descriptor has to stay open from before the thaw until the answer is read.
    const int fd = ::open(link.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    const QByteArray command = commandFrame("WSO");
    // The write succeeds although the unit is frozen: the kernel keeps the bytes in the terminal's
    // buffer until the unit reads them.
    QCOMPARE(::write(fd, command.constData(), size_t(command.size())), ssize_t(command.size()));
    pollfd in = {fd, POLLIN, 0};
    QCOMPARE(::poll(&in, 1, 100), 0);

    unit.thaw();
    QByteArray received;
    // The reply may come in pieces, so reading goes on until ETX or until 2 seconds pass without a
    // byte.
    while (!received.contains('\x03') && ::poll(&in, 1, 2000) > 0) {
        char buffer[64];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        QVERIFY(count > 0);
        received.append(buffer, int(count));
    }
    ::close(fd);
    QCOMPARE(replyData(received), QByteArray("0"));

    QVERIFY(unit.freeze());
    unit.stop();
    // Only a unit that ended by its SIGTERM handler removes its link.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimulatorProcess::journal_data()
{
    QTest::addColumn<QStringList>("args");
    // '|' stands for the field separator.
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QStringList>("lines");

    // The new name CSOLO is not in the journal line, as A and B alone address a preset. The
    // control character in the bank name gets 9, and a refused command is written like an accepted
    // one.
    QTest::newRow("accepted read and write, refused write")
        << QStringList() << QList<QByteArray>{"RBP|A5|B2", "WBP|A5|B2|CSOLO", "WBB|A7|B\x01", "RDI"}
        << QStringList{"RBP A5 B2 -> 0", "WBP A5 B2 -> 0", "WBB A7 -> 9", "RDI -> 0"};
    // Only the addressing fields are written, and as they were sent.
    QTest::newRow("addresses as sent")
        << QStringList() << QList<QByteArray>{"RBB|A05", "WMI|A7", "WFD|A1|B00", "WBB|BX"}
        << QStringList{"RBB A05 -> 0", "WMI -> 0", "WFD A1 -> 0", "WBB -> 5"};
    // A command silenced by --silent-on does not count towards --silent-after: RDI is silent, RSO
    // and RMI are the two answered, and the last RSO is the first past the limit. A dash stands
    // where the status would be.
    QTest::newRow("silent commands") << QStringList{"--silent-on", "RDI", "--silent-after", "2"}
                                     << QList<QByteArray>{"RDI", "RSO", "RMI", "RSO"}
                                     << QStringList{"RDI -> -", "RSO -> 0", "RMI -> 0", "RSO -> -"};
    // An unknown command gets status 1, and its fields are left out of the line: A1 does not
    // appear.
    QTest::newRow("injected error, unknown command")
        << QStringList{"--error-on", "WSO:21:BUSY"} << QList<QByteArray>{"WSO|A2", "XYZ|A1"}
        << QStringList{"WSO -> 21", "XYZ -> 1"};
}

void TestSimulatorProcess::journal()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QStringList, lines);

    SimulatorProcess unit(args);
    QVERIFY(unit.start());
    QCOMPARE(unit.journal(), QStringList());
    for (int i = 0; i < commands.size(); ++i) {
        const bool silent = lines[i].endsWith("-");
        const QByteArray command = QByteArray(commands[i]).replace('|', '\x1D');
        // The reply itself is not looked at, only the journal. A silent command would use up the
        // whole time-out, hence the short one.
        exchange(unit.portPath(), commandFrame(command, i + 1), silent ? 50 : 1000);
        if (silent) {
            // With no reply there is no sign of when the unit has dealt with the command, so the
            // journal is read again and again until the line appears or the macro's time-out
            // passes.
            QTRY_COMPARE(unit.journal(), lines.mid(0, i + 1));
        } else {
            // The line is written before the reply goes out.
            QCOMPARE(unit.journal(), lines.mid(0, i + 1));
        }
    }
}

void TestSimulatorProcess::journalThatCannotBeOpened()
{
    // A folder of our own that surely is not there: other programs' tests
    // have been seen to make /nonexistent.
    QTemporaryDir dir;
    SimulatorProcess unit({"--journal", dir.filePath("missing/journal.txt")});
    QVERIFY(!unit.start());
    QCOMPARE(unit.journal(), QStringList());
}

void TestSimulatorProcess::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"};
    // Number and text are both required: with one colon only, the option is refused.
    QTest::newRow("error without text") << QStringList{"--error-on", "WSO:5"};
    QTest::newRow("error number not a number") << QStringList{"--error-on", "WSO:x:TEXT"};
    QTest::newRow("negative delay") << QStringList{"--byte-delay-ms", "-1"};
    // Letters after the number make the whole value invalid; "2ms" is not cut down to 2.
    QTest::newRow("reply delay not a number") << QStringList{"--reply-delay-ms", "2ms"};
    QTest::newRow("missing value") << QStringList{"--silent-after"};
    QTest::newRow("journal without a file") << QStringList{"--journal"};
}

void TestSimulatorProcess::badArguments()
{
    QFETCH(QStringList, args);
    QProcess process;
    // The program is run directly because the exit code and both output streams are checked.
    process.start(KELTRA_SIM_PATH, args);
    // A simulator that accepted the arguments would go on serving and fail here after 5 seconds,
    // as would a program that could not be started.
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QVERIFY(process.readAllStandardError().contains("keltra-sim: "));
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSimulatorProcess)
#include "TestSimulatorProcess.moc"
