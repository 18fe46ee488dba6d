// The setlist sheet: what a musician needs on paper, checked in the PDF.

#include "control/SetlistSheet.h"
#include "control/SetupFile.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks the sheet twice over: as the text lines bankLines() returns, and as the words pdftotext
// reads back out of the written PDF.
class TestSetlistSheet : public QObject
{
    Q_OBJECT

private slots:
    void linesNameWhatEachPresetDoes();
    void pdfHoldsEveryBankAndItsNames();
};

void TestSetlistSheet::linesNameWhatEachPresetDoes()
{
    UnitBackup setup = SetupFile::factorySetup();
    const QStringList lines = SetlistSheet::bankLines(setup, 0);
    // One title line and one line for each of ten presets, so preset p stands at lines[p + 1].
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
    // Removes the PDF with the folder when the test ends, on a failed check too.
    QTemporaryDir dir;
    const QString path = dir.filePath("setlist.pdf");
    const UnitBackup setup = SetupFile::factorySetup();
    QString error;
    QVERIFY2(SetlistSheet::write(path, setup, error), qPrintable(error));
    QProcess text;
    // The final "-" sends the text to standard output, where it is read below.
    text.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(text.waitForFinished(30000));
    // Squeezes each run of spaces and line breaks to one space, so "BANK 0  CLEAN 1" is found as
    // "BANK 0 CLEAN 1" whatever the layout.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const char *name : {"BANK 0 CLEAN 1", "BANK 5 METAL 1", "BANK 98 CAF\xC3\x89", "BANK 99",
                             "RHYTHM 0", "DRY 99", "AMP HEAD PC", "MODULATION"})
        QVERIFY2(printed.contains(QString::fromUtf8(name)), name);
}

QTEST_MAIN(TestSetlistSheet)
#include "TestSetlistSheet.moc"
