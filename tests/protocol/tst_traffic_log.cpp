// The traffic log's file, terminal and taps, driven through record() as a connection drives it.

#include "DebugCapture.h"
#include "protocol/TrafficLog.h"
#include "protocol/TrafficTap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Frame number `n` as the log renders it: <STX>n<ETX>, always six digits.
std::string frameText(int n)
{
    return "\x02" + QString::number(n).rightJustified(6, '0').toStdString() + "\x03";
}

QString frameNumberOf(const QString &line)
{
    static const QRegularExpression layout("^\\[[^][]+\\]: PC (>>|<<) <STX>(\\d{6})<ETX>$");
    const QRegularExpressionMatch match = layout.match(line);
    return match.hasMatch() ? match.captured(2) : QString();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a log file; every line must end in "\r\n".
QStringList linesOf(const QString &path)
{
    const QString content = QString::fromLatin1(contentOf(path));
    if (content.isEmpty())
        return {};
    if (!content.endsWith("\r\n"))
        return {"torn: " + content.right(40)};
    return content.left(content.size() - 2).split("\r\n");
}

} // namespace

class TestTrafficLog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rotationKeepsTheNewestLinesWithinTheBound_data();
    void rotationKeepsTheNewestLinesWithinTheBound();
    void fileIsKeptOpenAcrossLinesAndRotations();
    void filesThatCannotBeRenamedStillKeepTheBound();
    void unwritableFileIsReportedAndTriedAgain_data();
    void unwritableFileIsReportedAndTriedAgain();
    void terminalGetsTheTrafficOnlyWhenAsked();
    void tapKeepsTheNewestLinesAndWakesOncePerBatch();
    void linesFromManyThreadsStayWhole();

private:
    QString pathOf(const QString &name) const { return QDir(folder->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> folder;
};

void TestTrafficLog::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestTrafficLog::rotationKeepsTheNewestLinesWithinTheBound_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("earlierLines"); // in a log.txt of an earlier run
    QTest::addColumn<int>("lines");

    QTest::newRow("all in one file") << qint64(10000) << 3 << 0 << 20;
    QTest::newRow("three files, the oldest removed") << qint64(1000) << 3 << 0 << 200;
    QTest::newRow("one file kept") << qint64(1000) << 1 << 0 << 200;
    QTest::newRow("an earlier run's file is appended to") << qint64(1000) << 3 << 5 << 5;
    QTest::newRow("an earlier run's file is rotated when full") << qint64(1000) << 3 << 15 << 10;
    QTest::newRow("lines longer than the limit") << qint64(30) << 3 << 0 << 10;
}

// Whatever the bound, the files hold the newest lines, whole, in order, without a gap, and no
// file grows past the limit unless one line alone is longer.
void TestTrafficLog::rotationKeepsTheNewestLinesWithinTheBound()
{
    QFETCH(qint64, limit);
    QFETCH(int, kept);
    QFETCH(int, earlierLines);
    QFETCH(int, lines);

    QStringList recorded;
    {
        QFile earlier(pathOf("log.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        for (int n = 0; n < earlierLines; ++n) {
            const QString line = QString::fromStdString(TrafficLog::lineOf(
                TrafficLine::Received, frameText(n), "Mon Dec 21 09:00:00 2026"));
            earlier.write(line.toLatin1() + "\r\n");
            recorded << line;
        }
    }

    TrafficLog log(limit, kept);
    QString error;
    QVERIFY2(log.startFile(folder->path(), error), qPrintable(error));
    QCOMPARE(log.filePath(), pathOf("log.txt"));
    for (int n = earlierLines; n < earlierLines + lines; ++n)
        log.record(n % 2 ? TrafficLine::Received : TrafficLine::Sent, frameText(n), true);

    // Oldest first.
    QStringList found;
    QVector<QStringList> files;
    for (int age = kept - 1; age >= 0; --age) {
        const QString path = pathOf(TrafficLog::fileName(age));
        if (!QFile::exists(path))
            continue;
        files << linesOf(path);
        QVERIFY2(QFileInfo(path).size() <= limit || files.last().size() == 1, qPrintable(path));
        found << files.last();
    }
    QVERIFY2(!QFile::exists(pathOf(TrafficLog::fileName(kept))), "one file too many is kept");
    QVERIFY(QFile::exists(pathOf("log.txt")));
    // No file was given up while it had room for the line that followed it.
    for (int i = 0; i + 1 < files.size(); ++i) {
        const qint64 size = files[i].join("\r\n").size() + 2;
        QVERIFY2(size + files[i + 1].first().size() + 2 > limit, qPrintable(files[i].last()));
    }

    // The last lines recorded, whole and in order; the oldest are dropped only once every
    // file is in use.
    for (const QString &line : found)
        QVERIFY2(!frameNumberOf(line).isEmpty(), qPrintable(line));
    const int first = frameNumberOf(found.first()).toInt();
    QCOMPARE(found.size(), earlierLines + lines - first);
    for (int i = 0; i < found.size(); ++i)
        QCOMPARE(frameNumberOf(found[i]).toInt(), first + i);
    if (files.size() < kept)
        QCOMPARE(first, 0);
    if (first == 0)
        QCOMPARE(found.mid(0, earlierLines), recorded);
}

// One open file, not one open per line: the old log opened and closed the file for each frame,
// which cost more than the exchange itself.
void TestTrafficLog::fileIsKeptOpenAcrossLinesAndRotations()
{
    const auto openLogFiles = [this] {
        QStringList open;
        for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget().startsWith(folder->path()))
                open << QFileInfo(fd.symLinkTarget()).fileName();
        return open;
    };

    TrafficLog log(2000, 3);
    QString error;
    QVERIFY(log.startFile(folder->path(), error));
    QCOMPARE(openLogFiles(), QStringList{"log.txt"});
    for (int n = 0; n < 200; ++n)
        log.record(TrafficLine::Sent, frameText(n), true);
    QVERIFY(QFile::exists(pathOf("log.2.txt")));
    QCOMPARE(openLogFiles(), QStringList{"log.txt"});
    log.stopFile();
    QCOMPARE(openLogFiles(), QStringList());
    const QByteArray before = contentOf(pathOf("log.txt"));
    log.record(TrafficLine::Sent, frameText(200), true);
    QCOMPARE(contentOf(pathOf("log.txt")), before);
}

// Some systems rename no file another program holds open; the log then empties its file rather
// than grow without end.
void TestTrafficLog::filesThatCannotBeRenamedStillKeepTheBound()
{
    // A folder in the oldest file's place can be neither removed nor renamed over.
    QVERIFY(QDir(folder->path()).mkdir("log.2.txt"));
    TrafficLog log(1000, 3);
    QString error;
    QVERIFY(log.startFile(folder->path(), error));
    for (int n = 0; n < 200; ++n)
        log.record(TrafficLine::Sent, frameText(n), true);
    for (const char *name : {"log.txt", "log.1.txt"}) {
        QVERIFY2(QFileInfo(pathOf(name)).size() <= 1000, name);
        QVERIFY(!linesOf(pathOf(name)).isEmpty());
    }
    QCOMPARE(frameNumberOf(linesOf(pathOf("log.txt")).last()), QString("000199"));
}

void TestTrafficLog::unwritableFileIsReportedAndTriedAgain_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("reason");
    // Writes beyond a file size limit fail as on a full disk, the one that crosses it half-way.
    QTest::newRow("disk full") << "size limit"
                               << "File too large";
    // A file where the log's folder should be: as a folder that cannot be made.
    QTest::newRow("folder cannot be made") << "file for the folder"
                                           << "Cannot create its folder";
    // Opening a FIFO would wait for a reader; a device is no log either.
    QTest::newRow("not a regular file") << "fifo"
                                        << "Not a regular file";
}

// A log that cannot be written never stops the traffic: the reason is kept for the window, the
// taps still get every line, and the file is tried again at the next line, starting a line.
void TestTrafficLog::unwritableFileIsReportedAndTriedAgain()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    const QString logFolder = blocker == "file for the folder" ? pathOf("state") : folder->path();
    const QString logFile = QDir(logFolder).filePath("log.txt");
    const QString earlier = QString::fromStdString(
        TrafficLog::lineOf(TrafficLine::Sent, frameText(0), "Mon Dec 21 09:00:00 2026"));
    if (blocker == "file for the folder")
        QVERIFY(QFile(logFolder).open(QIODevice::WriteOnly));
    else if (blocker == "fifo")
        QCOMPARE(mkfifo(qPrintable(logFile), 0600), 0);
    else {
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier.toLatin1() + "\r\n");
    }

    TrafficLog log;
    TrafficTap tap(log, 10);
    QString error;
    const bool started = log.startFile(logFolder, error);
    QCOMPARE(log.filePath(), logFile);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    if (blocker == "size limit") {
        QVERIFY(started);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limited = unlimited;
        limited.rlim_cur = rlim_t(QFileInfo(logFile).size() + 20);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    log.record(TrafficLine::Sent, frameText(1), true);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    QVERIFY2(log.fileProblem().contains(reason), qPrintable(log.fileProblem()));
    if (!started)
        QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(tap.take().size(), 1);

    if (blocker != "size limit")
        QVERIFY(QFile::remove(blocker == "file for the folder" ? logFolder : logFile));
    log.record(TrafficLine::Received, frameText(2), true);
    QCOMPARE(log.fileProblem(), QString());
    QStringList expected = {frameNumberOf(earlier), "000002"};
    if (blocker != "size limit")
        expected.removeFirst();
    QStringList found;
    for (const QString &line : linesOf(logFile))
        found << frameNumberOf(line);
    QCOMPARE(found, expected);
    QCOMPARE(tap.take().size(), 1);
}

void TestTrafficLog::terminalGetsTheTrafficOnlyWhenAsked()
{
    TrafficLog log;
    QString error;
    QVERIFY(log.startFile(folder->path(), error));
    DebugCapture debug;
    log.record(TrafficLine::Sent, frameText(1), true);
    QCOMPARE(debug.lines, QStringList());

    QLoggingCategory::setFilterRules("keltra.traffic.debug=true");
    log.record(TrafficLine::Received, frameText(2), true);
    // Switched off, the log writes nowhere, the terminal included.
    log.record(TrafficLine::Sent, frameText(3), false);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(debug.lines, linesOf(pathOf("log.txt")).mid(1));
    QCOMPARE(debug.lines.size(), 1);
    QCOMPARE(frameNumberOf(debug.lines[0]), QString("000002"));
}

// The logging thread never waits for the reader: a slow reader loses the oldest lines, counted,
// and is woken once for each batch, not once per line.
void TestTrafficLog::tapKeepsTheNewestLinesAndWakesOncePerBatch()
{
    TrafficLog log;
    int wakes = 0;
    auto tap = std::make_unique<TrafficTap>(log, 3, [&wakes] { ++wakes; });
    // Switched off, the log still feeds a window that watches it.
    for (int n = 0; n < 5; ++n)
        log.record(n == 4 ? TrafficLine::Received : TrafficLine::Sent, frameText(n), false);
    QCOMPARE(wakes, 1);

    int dropped = -1;
    const QVector<TrafficLine> taken = tap->take(&dropped);
    QCOMPARE(dropped, 2);
    QCOMPARE(taken.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(frameNumberOf(taken[i].text).toInt(), i + 2);
    QCOMPARE(taken[2].direction, TrafficLine::Received);
    QCOMPARE(taken[2].frame(), QString("<STX>000004<ETX>"));
    QCOMPARE(taken[2].text.section("]: ", 1).left(6), QString("PC << "));

    log.record(TrafficLine::Sent, frameText(5), false);
    QCOMPARE(wakes, 2);
    QCOMPARE(tap->take(&dropped).size(), 1);
    QCOMPARE(dropped, 0);

    tap.reset();
    log.record(TrafficLine::Sent, frameText(6), false);
    QCOMPARE(wakes, 2);
}

// The device worker and a port search log at the same time.
void TestTrafficLog::linesFromManyThreadsStayWhole()
{
    constexpr int threads = 4;
    constexpr int perThread = 500;
    TrafficLog log(1 << 24, 3);
    QString error;
    QVERIFY(log.startFile(folder->path(), error));
    TrafficTap tap(log, threads * perThread);

    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t)
        loggers.emplace_back([&log, t] {
            for (int n = 0; n < perThread; ++n)
                log.record(TrafficLine::Sent, frameText(t * perThread + n), true);
        });
    for (std::thread &logger : loggers)
        logger.join();

    const QStringList lines = linesOf(pathOf("log.txt"));
    QCOMPARE(lines.size(), threads * perThread);
    QVector<int> next(threads, 0);
    for (const QString &line : lines) {
        const QString number = frameNumberOf(line);
        QVERIFY2(!number.isEmpty(), qPrintable(line));
        const int t = number.toInt() / perThread;
        QCOMPARE(number.toInt() % perThread, next[t]++);
    }
    const QVector<TrafficLine> taken = tap.take();
    QCOMPARE(taken.size(), threads * perThread);
}

QTEST_GUILESS_MAIN(TestTrafficLog)
#include "tst_traffic_log.moc"
