// A firmware image is checked before anything is sent: a file that is
// plainly something else is refused with what it is, as the unit would
// install whatever it is given.

#include "FirmwareImage.h"
#include "control/files/BackupFile.h"
#include "control/files/FirmwareFile.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFirmwareFile : public QObject
{
    Q_OBJECT

private slots:
    void plainlyNoImageIsRefused_data();
    void plainlyNoImageIsRefused();
};

namespace {

// Unreadable gives empty bytes, the same as an empty file; it is called only for rows where the
// image is accepted.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestFirmwareFile::plainlyNoImageIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // SETUP, BANK and DEVICE: the program's own files
    QTest::addColumn<bool>("imageName");     // the .bin name asked for
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("text"); // PATH stands for the file's path

    // Plain int copies, as the refusal column holds int and the table checks the streamed type.
    const int none = FirmwareFile::None;
    const int notFirmware = FirmwareFile::NotFirmware;
    QTest::newRow("image") << "keltra.bin" << firmwareImage(1300) << true << none << "";
    // 0xA5 can only continue a UTF-8 character, not begin one, so these bytes are not text even
    // though no NUL gives them away.
    QTest::newRow("image without NUL bytes, not UTF-8")
        << "keltra.bin" << QByteArray(600, '\xA5') << true << none << "";
    QTest::newRow("image named in capitals")
        << "KELTRA.BIN" << firmwareImage(600) << true << none << "";
    QTest::newRow("image of another name, any name allowed")
        << "keltra.img" << firmwareImage(600) << false << none << "";
    // Same bytes and name as the row above; only the demand for a .bin name differs.
    QTest::newRow("image of another name")
        << "keltra.img" << firmwareImage(600) << true << int(FirmwareFile::NotImageName)
        << "PATH is not named as a firmware image (*.bin)";
    // keltra-cli firmware crunch.json
    QTest::newRow("bank file") << "crunch.json" << QByteArray("BANK") << true << notFirmware
                               << "PATH is a KELTRA bank file, not a firmware image";
    // The name ends in .bin as asked for, so the content alone refuses it. In the bank row above
    // the name is wrong too, and the content's refusal comes first.
    QTest::newRow("MIDI device file") << "reverb.bin" << QByteArray("DEVICE") << true << notFirmware
                                      << "PATH is a KELTRA MIDI device file, not a firmware image";
    // A whole one is larger than an image can be, and refused as too large.
    QTest::newRow("start of a setup file")
        << "gig.bin" << QByteArray("{\"format\": \"keltra-backup\", \"version\": 1}") << true
        << notFirmware << "PATH is a KELTRA backup or setup file, not a firmware image";
    QTest::newRow("setup file") << "gig.bin" << QByteArray("SETUP") << true
                                << int(FirmwareFile::TooLarge) << "Firmware file is too large";
    // The start decides: image bytes follow, but the %PDF- opening is what gets reported.
    QTest::newRow("PDF") << "setlist.bin"
                         << "%PDF-1.4\n" + firmwareImage(600) << true << notFirmware
                         << "PATH is a PDF document, not a firmware image";
    QTest::newRow("text") << "notes.bin" << QByteArray("flash me\n") << true << notFirmware
                          << "PATH is a text file, not a firmware image";
    // The literal is split because c, a and f are hex digits and would be read as part of the
    // escape \xBF.
    QTest::newRow("text with a byte order mark")
        << "notes.bin"
        << QByteArray("\xEF\xBB\xBF"
                      "caf\xC3\xA9\n")
        << true << notFirmware << "PATH is a text file, not a firmware image";
    // The format is not one of those named above, so the answer is the general one for text.
    QTest::newRow("JSON of another program")
        << "other.bin" << QByteArray("{\"format\": \"keltra-state\"}") << true << notFirmware
        << "PATH is a text file, not a firmware image";
}

void TestFirmwareFile::plainlyNoImageIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, imageName);
    QFETCH(int, refusal);
    QFETCH(QString, text);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const UnitBackup setup = SetupFile::factorySetup();
    QString error;
    if (content == "SETUP")
        QVERIFY(SetupFile::save(path, setup, error));
    else if (content == "BANK")
        QVERIFY(SetupPiece::saveBank(path, setup, 3, error));
    else if (content == "DEVICE")
        QVERIFY(SetupPiece::saveMidiDevice(path, setup, 3, error));
    else {
        // The file is closed at the end of this block, which flushes the bytes before FirmwareFile
        // reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const FirmwareFile image(path, imageName ? FirmwareFile::Naming::ImageName
                                             : FirmwareFile::Naming::AnyName);
    QCOMPARE(int(image.refusal()), refusal);
    // For an accepted image both sides are empty.
    QCOMPARE(image.refusalText(), text.replace("PATH", path));
    // Takes the bytes over as char, the form in which the file is read back.
    const QByteArray sent(reinterpret_cast<const char *>(image.image().data()),
                          int(image.image().size()));
    // An accepted image holds the file's bytes unchanged; a refused one holds none, so nothing is
    // left that could be sent.
    QCOMPARE(sent, refusal == FirmwareFile::None ? contentOf(path) : QByteArray());
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "TestFirmwareFile.moc"
