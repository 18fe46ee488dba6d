// The setlist sheet: what a musician needs on paper, checked in the PDF.

#include "GuardedFifo.h"
#include "control/SetlistSheet.h"
#include "control/SetupFile.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestSetlistSheet : public QObject
{
    Q_OBJECT

private slots:
    void linesNameWhatEachPresetDoes();
    void pdfHoldsEveryBankAndItsNames();
    void replacesOnlyPdfs_data();
    void replacesOnlyPdfs();
};

void TestSetlistSheet::linesNameWhatEachPresetDoes()
{
    UnitBackup setup = SetupFile::factorySetup();
    const QStringList lines = SetlistSheet::bankLines(setup, 0);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], QString("BANK 0  CLEAN 1"));
    // Footswitch function, the loops and switches it turns on (toggles marked),
    // and what it sends, by the devices' and controllers' names.
    QCOMPARE(lines[2], QString("1  SOLO 0  [S]  LOOPS 2 4 6  SWITCHES 1~ 3 5~  MIDI DELAY PC 6, "
                               "DELAY MIX=7, PEDAL DELAY GAIN"));
    QCOMPARE(lines[1], QString("0  RHYTHM 0  [P]  LOOPS BUFFER 1 3 5  SWITCHES 2 4 6  MIDI NONE"));
}

void TestSetlistSheet::pdfHoldsEveryBankAndItsNames()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext is missing: scripts/install-deps.sh installs poppler-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath("setlist.pdf");
    const UnitBackup setup = SetupFile::factorySetup();
    QString error;
    QVERIFY2(SetlistSheet::write(path, setup, error), qPrintable(error));
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const char *name : {"BANK 0 CLEAN 1", "BANK 5 METAL 1", "BANK 98 CAF\xC3\x89", "BANK 99",
                             "RHYTHM 0", "DRY 99", "AMP HEAD PC", "MODULATION"})
        QVERIFY2(printed.contains(QString::fromUtf8(name)), name);
}

void TestSetlistSheet::replacesOnlyPdfs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("there"); // what the file holds before; empty: no file
    QTest::addColumn<QString>("error");    // empty: the sheet is written

    const QByteArray setupFile = "{\"format\": \"keltra-backup\", \"version\": 1}";
    QTest::newRow("new PDF") << "setlist.pdf" << QByteArray() << "";
    QTest::newRow("earlier sheet") << "setlist.pdf" << QByteArray("%PDF-1.4\n%old") << "";
    QTest::newRow("suffix in capitals") << "SETLIST.PDF" << QByteArray() << "";
    // keltra-cli sheet my-gig.json, the sheet's name forgotten.
    QTest::newRow("setup file in the sheet's place")
        << "my-gig.json" << setupFile << "the name does not end in .pdf";
    QTest::newRow("new name without .pdf")
        << "setlist" << QByteArray() << "the name does not end in .pdf";
    QTest::newRow("setup file named .pdf")
        << "my-gig.pdf" << setupFile << "the file there is not a PDF and stays as it is";
    QTest::newRow("FIFO named .pdf") << "fifo.pdf" << QByteArray() << "it is not a file";
}

void TestSetlistSheet::replacesOnlyPdfs()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, there);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    std::unique_ptr<GuardedFifo> fifo;
    if (name.startsWith("fifo"))
        fifo = std::make_unique<GuardedFifo>(path);
    if (!there.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(there);
    }
    QString reported;
    QCOMPARE(SetlistSheet::write(path, SetupFile::factorySetup(), reported), error.isEmpty());
    QCOMPARE(reported, error);
    QFile file(path);
    if (fifo)
        return;
    if (error.isEmpty()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-"));
    } else if (!there.isEmpty()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), there);
    } else {
        QVERIFY(!file.exists());
    }
}

QTEST_MAIN(TestSetlistSheet)
#include "TestSetlistSheet.moc"
