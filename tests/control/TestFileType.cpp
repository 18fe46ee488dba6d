// A file handed to the editor is told by what it holds, whatever its name, as the desktop's file
// types tell it; its name decides only when the content says nothing.

#include "control/files/BackupFile.h"
#include "control/files/FileType.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"
#include "control/jobs/SnapshotFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Lets a FileType::Kind be a column of the test table, which needs a metatype for each column's
// type.
Q_DECLARE_METATYPE(FileType::Kind)

class TestFileType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindOfFile_data();
    void kindOfFile();
    void fileThatCannotBeReadIsNoKind_data();
    void fileThatCannotBeReadIsNoKind();

private:
    QByteArray written(const QString &name, bool bank);

    // Shared by the whole run: the sample pieces and the files of each row are made in it, and it
    // is removed with the test object.
    QTemporaryDir dir;
};

// Qt Test runs this first; if it fails, the other test functions are not run.
void TestFileType::initTestCase()
{
    QVERIFY(dir.isValid());
}

// Saves a bank or device piece of the factory setup under `name` and returns the bytes, so the
// rows use what the program really writes. It ends with qFatal because QVERIFY, which returns
// without a value, cannot be used in a function that returns one.
QByteArray TestFileType::written(const QString &name, bool bank)
{
    const QString path = dir.filePath(name);
    QString error;
    const UnitBackup setup = SetupFile::factorySetup();
    const bool saved = bank ? SetupPiece::saveBank(path, setup, 7, error)
                            : SetupPiece::saveMidiDevice(path, setup, 3, error);
    QFile file(path);
    if (!saved || !file.open(QIODevice::ReadOnly))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return file.readAll();
}

void TestFileType::kindOfFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<FileType::Kind>("expected");

    UnitBackup setup = SetupFile::factorySetup();
    const QByteArray setupFile = BackupFile::toJson(setup);
    const QByteArray bank = written("bank-piece", true);
    const QByteArray device = written("device-piece", false);
    // A name that reads like another format's member stays inside its string.
    setup.banks[0].name = "\"format\": \"keltra-bank\"";
    // In the file the quotes of that name are escaped with backslashes, so the text resembles a
    // bank's format member but is only part of a value. The expected kind stays Setup.
    const QByteArray trickyName = BackupFile::toJson(setup);
    const QByteArray notJson("this is no JSON at all");

    // The editor's own files are larger than what is read of them; a bank's and a setup's
    // format comes after their records.
    QVERIFY(setupFile.size() > FileType::recognisedBytes);
    QTest::newRow("setup file") << "gig.keltra" << setupFile << FileType::Setup;
    QTest::newRow("setup, old name") << "gig.json" << setupFile << FileType::Setup;
    QTest::newRow("setup without an ending") << "gig" << setupFile << FileType::Setup;
    // Compact rendering has no line breaks or indentation, so recognising the format cannot lean
    // on the layout.
    QTest::newRow("setup in one line")
        << "gig" << QJsonDocument::fromJson(setupFile).toJson(QJsonDocument::Compact)
        << FileType::Setup;
    QTest::newRow("setup with a name like a format") << "gig" << trickyName << FileType::Setup;
    QTest::newRow("bank file") << "crunch.keltrabank" << bank << FileType::Bank;
    QTest::newRow("bank, old name") << "crunch.json" << bank << FileType::Bank;
    // Name and content disagree: the content wins, so this is a Bank in spite of the ending.
    QTest::newRow("bank named as a setup file") << "crunch.keltra" << bank << FileType::Bank;
    QTest::newRow("device file") << "reverb.keltradevice" << device << FileType::MidiDevice;
    QTest::newRow("device, old name") << "reverb.json" << device << FileType::MidiDevice;
    QTest::newRow("device named as a bank file")
        << "reverb.keltrabank" << device << FileType::MidiDevice;
    // Cut off in the middle of the document, so a parser that wants complete JSON would reject it;
    // the format member alone has to be enough.
    QTest::newRow("setup written by hand")
        << "gig"
        << QByteArray("{\n  \"format\": \"keltra-backup\",\n  \"version\": 1,\n  \"banks\"")
        << FileType::Setup;
    QTest::newRow("bank written by hand")
        << "crunch" << QByteArray("{ \"format\" : \"keltra-bank\", \"version\": 1, \"bank\": {")
        << FileType::Bank;

    // Nothing in the content: the name's ending decides; an old name is taken for a setup file,
    // whose check says what is wrong.
    QTest::newRow("broken bank file") << "crunch.KELTRABANK" << notJson << FileType::Bank;
    QTest::newRow("broken device file") << "reverb.keltradevice" << notJson << FileType::MidiDevice;
    QTest::newRow("broken setup file") << "gig.keltra" << notJson << FileType::Setup;
    QTest::newRow("broken old file") << "gig.json" << notJson << FileType::Setup;
    QTest::newRow("empty old file") << "gig.json" << QByteArray() << FileType::Setup;

    // Has a banks member but no format, and a name without an ending, so neither content nor name
    // decides.
    QTest::newRow("another program's JSON")
        << "list" << QByteArray("{\"banks\": [{\"name\": \"First National\", \"branches\": 3}]}")
        << FileType::Unknown;
    QTest::newRow("another format")
        << "notes" << QByteArray("{\"format\": \"keltra-notes\"}") << FileType::Unknown;
    QTest::newRow("snapshot") << "2026-12-31-210405"
                              << QByteArray("{\"format\": \"" +
                                            QByteArray(SnapshotFile::formatName) + "\"}")
                              << FileType::Unknown;
    QTest::newRow("PDF") << "setlist.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
                         << FileType::Unknown;
    // The same bytes as for gig.json above, which is a Setup; the .txt ending makes the
    // difference.
    QTest::newRow("text") << "notes.txt" << notJson << FileType::Unknown;
}

void TestFileType::kindOfFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(FileType::Kind, expected);

    // Several rows use the same file name, such as gig, so each row gets a folder named after its
    // tag.
    const QString folder = dir.filePath(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    // An empty content writes 0 bytes and still passes, as it has to for the empty old file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    QString error;
    const std::optional<FileType::Kind> kind = FileType::ofFile(path, error);
    // An empty optional means that the file could not be read. A readable file of no known kind
    // gives Unknown instead.
    QVERIFY2(kind, qPrintable(error));
    QCOMPARE(*kind, expected);
}

void TestFileType::fileThatCannotBeReadIsNoKind_data()
{
    QTest::addColumn<QString>("path");
    // Starts with the file name, so that joining it to the directory gives the full message.
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << "missing.keltra"
                             << "missing.keltra: No such file or directory";
    QTest::newRow("folder") << "folder.keltra"
                            << "folder.keltra is not a file";
}

void TestFileType::fileThatCannotBeReadIsNoKind()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    QVERIFY(QDir(dir.path()).mkpath("folder.keltra"));
    QString said;
    QVERIFY(!FileType::ofFile(dir.filePath(path), said));
    QCOMPARE(said, QDir::toNativeSeparators(dir.filePath(error)));
}

QTEST_GUILESS_MAIN(TestFileType)
#include "TestFileType.moc"
