/*
 * Checks on real file system objects that readers take regular files but refuse FIFOs, folders,
 * devices and sockets, and that a write replaces the whole file or leaves the old one. The _data
 * functions build rows in which a word names the object; the test function makes it in a temporary
 * directory, calls the reader and compares content and message. The writer test uses a small
 * mounted disk, where the old file has to be written before the disk is filled. Messages are
 * compared as exact texts, so rewording one means changing it here too.
 */
#include "GuardedFifo.h"
#include "SmallDisk.h"
#include "control/files/BackupFile.h"
#include "control/files/FileReader.h"
#include "control/files/FileWriter.h"
#include "control/files/FirmwareFile.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Reading only what is a file, writing whole files or none.
class TestFileAccess : public QObject
{
    Q_OBJECT

private slots:
    void readerOpensOnlyRegularFiles_data();
    void readerOpensOnlyRegularFiles();
    void everyReaderRefusesAFifo_data();
    void everyReaderRefusesAFifo();
    void writerLeavesTheOldFileOnAFullDisk_data();
    void writerLeavesTheOldFileOnAFullDisk();
};

namespace {

// Gives a marker text for a file that cannot be opened, so a lost file shows in a comparison as
// "(unreadable)" and is not mistaken for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A listening Unix socket bound at `path`, closed with the returned handle.
int boundSocket(const QString &path)
{
    const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (handle < 0 || std::size_t(name.size()) >= sizeof(address.sun_path))
        return -1;
    // The copy brings no terminator. The zeroed address supplies it, because the check above keeps
    // the name shorter than sun_path.
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    if (::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

} // namespace

void TestFileAccess::readerOpensOnlyRegularFiles_data()
{
    // Matched word for word by the test function. "missing" has no branch there, so it keeps the
    // default path, which nothing creates.
    QTest::addColumn<QString>("kind");
    // The sign picks the call: zero or more goes to FileReader::read as the limit, a negative
    // value to FileReader::start as the count of bytes.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("content"); // what is read; empty when refused
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("error"); // PATH stands for the path given

    // 27 bytes: within the limit of 1000, beyond that of 10. The first 10 bytes run up to and
    // including the colon.
    const QByteArray text("{\"format\": \"keltra-backup\"}");
    QTest::newRow("regular file") << "file" << qint64(1000) << text << int(FileReader::None) << "";
    QTest::newRow("regular file beyond the limit")
        << "file" << qint64(10) << QByteArray() << int(FileReader::TooLarge)
        << "PATH holds more than 10 bytes";
    // A negative limit asks for the start of the file.
    QTest::newRow("start of a regular file")
        << "file" << qint64(-10) << text.left(10) << int(FileReader::None) << "";
    QTest::newRow("link to a regular file")
        << "link to file" << qint64(1000) << text << int(FileReader::None) << "";
    QTest::newRow("folder") << "folder" << qint64(1000) << QByteArray() << int(FileReader::NotAFile)
                            << "PATH is not a file";
    // An ordinary blocking open of a FIFO waits for a writer, so a reader that tried it could hang
    // instead of failing.
    QTest::newRow("FIFO") << "fifo" << qint64(1000) << QByteArray() << int(FileReader::NotAFile)
                          << "PATH is not a file";
    QTest::newRow("link to a FIFO") << "link to fifo" << qint64(1000) << QByteArray()
                                    << int(FileReader::NotAFile) << "PATH is not a file";
    QTest::newRow("device") << "device" << qint64(1000) << QByteArray() << int(FileReader::NotAFile)
                            << "PATH is not a file";
    QTest::newRow("socket") << "socket" << qint64(1000) << QByteArray() << int(FileReader::NotAFile)
                            << "PATH is not a file";
    QTest::newRow("missing") << "missing" << qint64(1000) << QByteArray()
                             << int(FileReader::Missing) << "PATH: No such file or directory";
}

void TestFileAccess::readerOpensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, content);
    QFETCH(int, failure);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString file = dir.filePath("unit.json");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("{\"format\": \"keltra-backup\"}");
    out.close();
    GuardedFifo fifo(dir.filePath("fifo"));
    QVERIFY(fifo.isValid());
    QString path = dir.filePath("given");
    int socket = -1;
    if (kind == "file")
        path = file;
    else if (kind == "link to file")
        QVERIFY(QFile::link(file, path));
    else if (kind == "folder")
        path = dir.path();
    else if (kind == "fifo")
        path = fifo.path();
    else if (kind == "link to fifo")
        QVERIFY(QFile::link(fifo.path(), path));
    else if (kind == "device")
        path = "/dev/null";
    else if (kind == "socket")
        QVERIFY((socket = boundSocket(path)) >= 0);

    QString reported;
    // Starts as a value that no row expects, so a read that left it unset would fail the
    // comparison.
    FileReader::Failure kindOfFailure = FileReader::Unreadable;
    std::optional<QByteArray> read;
    if (limit >= 0) {
        read = FileReader::read(path, limit, reported, &kindOfFailure);
    } else {
        // start reports no kind of failure, so one is derived from whether it returned content. A
        // limit of -10 asks for 10 bytes.
        read = FileReader::start(path, -limit, reported);
        kindOfFailure = read ? FileReader::None : FileReader::Unreadable;
    }
    // Closed before the comparisons, as a failing QCOMPARE returns from the function at once.
    if (socket >= 0)
        ::close(socket);
    QCOMPARE(int(kindOfFailure), failure);
    QCOMPARE(read.has_value(), failure == FileReader::None);
    QCOMPARE(read.value_or(QByteArray()), content);
    if (!read)
        QCOMPARE(reported, QString(error).replace("PATH", path));
}

void TestFileAccess::everyReaderRefusesAFifo_data()
{
    QTest::addColumn<QString>("reader");
    for (const char *reader :
         {"backup file", "setup file", "bank piece", "MIDI device piece", "firmware image"})
        QTest::newRow(reader) << reader;
}

void TestFileAccess::everyReaderRefusesAFifo()
{
    QFETCH(QString, reader);

    QTemporaryDir dir;
    GuardedFifo fifo(dir.filePath("given.json"));
    QVERIFY(fifo.isValid());
    const QString path = fifo.path();
    QStringList problems;
    if (reader == "backup file") {
        QVERIFY(!BackupFile::load(path, problems));
    } else if (reader == "setup file") {
        QVERIFY(!SetupFile::open(path, problems));
    } else if (reader == "bank piece") {
        QVERIFY(!SetupPiece::loadBank(path, UnitBackup(), 3, problems));
    } else if (reader == "MIDI device piece") {
        QVERIFY(!SetupPiece::loadMidiDevice(path, UnitBackup(), 3, problems));
    } else {
        // The constructor does the check and FirmwareFile keeps its own refusal text, which is put
        // in the list to share the comparison below.
        const FirmwareFile image(path);
        QCOMPARE(int(image.refusal()), int(FirmwareFile::NotAFile));
        problems << image.refusalText();
    }
    // Exact equality: one problem and no more, in the same words from each reader.
    QCOMPARE(problems, QStringList{path + " is not a file"});
}

void TestFileAccess::writerLeavesTheOldFileOnAFullDisk_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("size");

    // Below and above the 16 KiB that a save file keeps in its buffer until
    // it is committed, where a failed write used to go unreported.
    QTest::newRow("small file, room for it") << false << 14946;
    QTest::newRow("small file, full disk") << true << 14946;
    QTest::newRow("large file, full disk") << true << 100000;
}

void TestFileAccess::writerLeavesTheOldFileOnAFullDisk()
{
    QFETCH(bool, full);
    QFETCH(int, size);

    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.filePath("bank.json");
    const QByteArray old(3000, 'o');
    QString error;
    QVERIFY2(FileWriter::write(path, old, error), qPrintable(error));
    // Filled only after the old file is in place, or the first write would be the one to fail.
    if (full)
        QVERIFY(disk.fill());

    const QByteArray content(size, 'n');
    const bool written = FileWriter::write(path, content, error);
    QCOMPARE(written, !full);
    QCOMPARE(contentOf(path), full ? old : content);
    if (full)
        QCOMPARE(error, QString("No space left on device"));
    // Nothing half-written stays beside the file.
    QStringList expected{"bank.json"};
    if (full)
        expected << "filler";
    // Hidden files are listed too, so a temporary file left under a dot name would show. entryList
    // sorts by name, which puts bank.json before filler.
    QCOMPARE(QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden), expected);
}

QTEST_GUILESS_MAIN(TestFileAccess)
#include "TestFileAccess.moc"
