// Every file the program saves, onto a disk that is full: the save fails with
// the system's reason and the file that was there stays as it was.

#include "SmallDisk.h"
#include "control/files/BackupFile.h"
#include "control/files/SetlistSheet.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

#include <functional>

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void saveKeepsTheOldFile_data();
    void saveKeepsTheOldFile();
    void fileLargerThanTheDiskSaysWhy();
};

using Save = std::function<bool(const QString &path, QString &error)>;
Q_DECLARE_METATYPE(Save)

void TestFullDisk::saveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Save>("save");

    const UnitBackup setup = SetupFile::factorySetup();
    // Pieces are smaller than the buffer a save file holds until it is
    // committed; the setup file and the sheet are larger.
    QTest::newRow("bank piece") << "bank.json"
                                << Save([setup](const QString &path, QString &error) {
                                       return SetupPiece::saveBank(path, setup, 5, error);
                                   });
    QTest::newRow("MIDI device piece")
        << "device.json" << Save([setup](const QString &path, QString &error) {
               return SetupPiece::saveMidiDevice(path, setup, 3, error);
           });
    QTest::newRow("setup file") << "gig.json" << Save([setup](const QString &path, QString &error) {
        return SetupFile::save(path, setup, error);
    });
    QTest::newRow("setlist sheet")
        << "setlist.pdf" << Save([setup](const QString &path, QString &error) {
               return SetlistSheet::write(path, setup, error);
           });
}

void TestFullDisk::saveKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(Save, save);

    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.filePath(name);
    // A PDF's start, so that the sheet is allowed to replace it.
    const QByteArray old = "%PDF-1.4\n" + QByteArray(3000, 'o');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    QVERIFY(disk.fill());

    QString error;
    QVERIFY(!save(path, error));
    QCOMPARE(error, QString("No space left on device"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QStringList left{"filler", name};
    left.sort();
    QCOMPARE(QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden), left);
}

// The disk fills during the write itself: the system returns a short count first and the reason
// only on the next write.
void TestFullDisk::fileLargerThanTheDiskSaysWhy()
{
    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    QString error;
    QVERIFY(!SetupFile::save(disk.filePath("gig.json"), SetupFile::factorySetup(), error));
    QCOMPARE(error, QString("No space left on device"));
    QCOMPARE(QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestFullDisk)
#include "TestFullDisk.moc"
