// The setlist sheet: what a musician needs on paper, checked in the PDF.

#include "GuardedFifo.h"
#include "control/files/SetlistSheet.h"
#include "control/files/SetupFile.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Fixed rather than today's date, so everyPageHasDateLegendAndNumber can look for the literal text
// PRINTED 2026-12-18 on any day it runs.
const QDate printedOn(2026, 12, 18);

// What pdftotext finds on each page of the PDF, in reading order.
QStringList pageTexts(const QString &pdf)
{
    QStringList pages;
    QProcess text;
    // The final "-" sends the text to standard output, and -layout keeps what stands side by side
    // on the sheet on one line, so a preset's number, letter and name can be matched as one
    // string.
    text.start("pdftotext", {"-layout", pdf, "-"});
    if (!text.waitForFinished(30000))
        return pages;
    // Each page ends in a form feed, so two pages "A\fB\f" split into "A", "B" and "".
    // simplified() turns line breaks and column gaps into single spaces, which is why the expected
    // strings below use just one space between words.
    for (const QString &page : QString::fromUtf8(text.readAllStandardOutput()).split('\f'))
        pages << page.simplified();
    // The page feed ends the last page too.
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// Both bank numbers are inclusive. nullopt means the sheet could not be written, and the reason
// goes to the test log; a sheet that was written but could not be read gives an empty list
// instead, so QVERIFY(pages) alone does not prove there is text.
std::optional<QStringList> writeAndRead(const QTemporaryDir &dir, const UnitBackup &setup,
                                        int firstBank, int lastBank)
{
    SetlistSheet::Options options;
    options.firstBank = firstBank;
    options.lastBank = lastBank;
    options.printed = printedOn;
    const QString path = dir.filePath("setlist.pdf");
    QString error;
    if (!SetlistSheet::write(path, setup, error, options)) {
        qWarning("%s", qPrintable(error));
        return std::nullopt;
    }
    return pageTexts(path);
}

} // namespace

// QtTest finds the tests as private slots and runs initTestCase first. A slot ending in _data
// supplies rows to the slot of the same name without that ending, which runs once per row.
class TestSetlistSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void detailsNameWhatEachPresetDoes_data();
    void detailsNameWhatEachPresetDoes();
    void everyPageHasDateLegendAndNumber();
    void sheetOfEveryBank();
    void bankTallerThanAPageGoesOnOverTheNext();
    void bankRangeAsTyped_data();
    void bankRangeAsTyped();
    void replacesOnlyPdfs_data();
    void replacesOnlyPdfs();
};

void TestSetlistSheet::initTestCase()
{
    // A failure here keeps QtTest from running the other tests, so a missing tool is reported once
    // by name instead of as puzzling empty pages.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext is missing: scripts/install-deps.sh installs poppler-utils");
}

void TestSetlistSheet::detailsNameWhatEachPresetDoes_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("details");

    // The factory setup; bank 2 preset 9 is changed in the test.
    QTest::newRow("buffer and loops on, nothing sent")
        << 0 << 0 << "LOOPS BUFFER 1 3 5  SWITCHES 2 4 6  MIDI NONE";
    QTest::newRow("toggles, sends by the devices' and controllers' names")
        << 0 << 1
        << "LOOPS 2 4 6  SWITCHES 1~ 3 5~  MIDI DELAY PC 6, DELAY MIX=7, PEDAL DELAY GAIN";
    QTest::newRow("buffer toggled, nothing else; unnamed device and controller")
        << 2 << 9 << "LOOPS BUFFER~  SWITCHES NONE  MIDI DEVICE 4 PC 9, DEVICE 4 CC SLOT 7=TOGGLE";
}

void TestSetlistSheet::detailsNameWhatEachPresetDoes()
{
    QFETCH(int, bank);
    QFETCH(int, preset);
    QFETCH(QString, details);
    UnitBackup setup = SetupFile::factorySetup();
    // Every field that could add to the details is set, so the third row depends on the lines
    // below and not on the factory values of this preset.
    PresetData &changed = setup.preset(2, 9);
    changed.bufferLoop = LOOP_TOGGLE;
    changed.loops.fill(LOOP_INACTIVE);
    changed.switches.fill(SWITCH_OFF);
    // 255 stands for no program change: only the entry set next shows up in the expected text.
    // Index 3 is device 4, since devices count from 1, hence "DEVICE 4 PC 9".
    changed.programChangeNumbers.fill(255);
    changed.programChangeNumbers[3] = 9;
    // Device 4, controller slot 7, value 254, which the sheet shows as "DEVICE 4 CC SLOT
    // 7=TOGGLE".
    changed.controlChanges = {ControlChangeData(4, 7, 254)};
    changed.expressionPedal.midiDeviceNumber = 255;
    // Without names the sheet must fall back to numbers. Slot 7 is controllers[6], as slots count
    // from 1 and the array from 0.
    setup.midiDevice(4).name.clear();
    setup.midiDevice(4).controllers[6].name.clear();

    QCOMPARE(SetlistSheet::presetDetails(setup, bank, preset), details);
}

void TestSetlistSheet::everyPageHasDateLegendAndNumber()
{
    QTemporaryDir dir;
    const UnitBackup setup = SetupFile::factorySetup();
    const std::optional<QStringList> pages = writeAndRead(dir, setup, 5, 9);
    QVERIFY(pages);
    QVERIFY2(pages->size() >= 2, qPrintable(pages->join("\n---\n")));
    for (int page = 0; page < pages->size(); ++page) {
        const QString &text = pages->at(page);
        QVERIFY2(text.contains(QString("PAGE %1 OF %2").arg(page + 1).arg(pages->size())),
                 qPrintable(text));
        QVERIFY2(text.contains("BANKS 5 TO 9 PRINTED 2026-12-18"), qPrintable(text));
        for (const auto &entry : SetlistSheet::legend())
            QVERIFY2(text.contains(entry.first + ' ' + entry.second), qPrintable(entry.second));
    }
    // The chosen banks and only those, in order, each preset with its letter and name.
    const QString all = pages->join(' ');
    // The space after the number makes it match whole: "BANK 4 " cannot be found in a heading such
    // as "BANK 42".
    QVERIFY(!all.contains("BANK 4 ") && !all.contains("BANK 10 "));
    // Each search starts at the previous match, so a bank or preset printed out of order is not
    // found. A result of -1 ends the test before it could be used as a start.
    int at = 0;
    for (int bank = 5; bank <= 9; ++bank) {
        at = all.indexOf(
            QString("BANK %1 %2").arg(bank).arg(QString::fromStdString(setup.bank(bank).name)), at);
        QVERIFY2(at >= 0, qPrintable(QString("bank %1").arg(bank)));
        for (int preset = 0; preset < 10; ++preset) {
            const PresetData &p = setup.preset(bank, preset);
            // The letter and name go in through one arg() call, so a percent sign and digit inside
            // a name is not taken for a placeholder.
            const QString row = QString("%1 %2 %3")
                                    .arg(preset)
                                    .arg(SetlistSheet::footswitchLetter(p.footswitchType),
                                         QString::fromStdString(p.name));
            at = all.indexOf(row, at);
            QVERIFY2(at >= 0, qPrintable(row));
        }
    }
}

void TestSetlistSheet::sheetOfEveryBank()
{
    QTemporaryDir dir;
    const std::optional<QStringList> pages =
        writeAndRead(dir, SetupFile::factorySetup(), 0, UnitLayout::banks - 1);
    QVERIFY(pages);
    const QString all = pages->join(' ');
    // The bytes C3 89 are É in UTF-8, so this also checks that a letter outside ASCII survives
    // into the PDF's text.
    for (const char *name : {"BANK 0 CLEAN 1", "BANK 5 METAL 1", "BANK 98 CAF\xC3\x89", "BANK 99",
                             "RHYTHM 0", "DRY 99", "AMP HEAD PC", "MODULATION", "BANKS 0 TO 99"})
        QVERIFY2(all.contains(QString::fromUtf8(name)), name);
    // One arg() fills both places, so with 12 pages this looks for PAGE 12 OF 12. last() needs a
    // non-empty list, which the name checks above have ensured.
    QVERIFY(pages->last().contains(QString("PAGE %1 OF %1").arg(pages->size())));
}

// Names as long as the unit takes and every control change a preset can send: no bank fits on a
// page, and nothing of it may be lost or drawn over.
void TestSetlistSheet::bankTallerThanAPageGoesOnOverTheNext()
{
    UnitBackup setup = SetupFile::factorySetup();
    const std::string longName(300, 'W');
    for (int device = 1; device <= UnitLayout::midiDevices; ++device) {
        setup.midiDevice(device).name =
            QString("DEVICE NAMED %1 AT LENGTH").arg(device).toStdString();
        for (Controller &controller : setup.midiDevice(device).controllers)
            controller.name = "A CONTROLLER WITH A LONG NAME";
    }
    for (int preset = 0; preset < 10; ++preset) {
        PresetData &p = setup.preset(3, preset);
        p.name = QString("PRESET %1 ").arg(preset).toStdString() + longName;
        p.controlChanges.clear();
        // Spreads the control changes over devices 1 to 10 in turn: i = 0 gives device 1, slot 1,
        // value 100, and i = 1 gives device 2, slot 2, value 101.
        for (int i = 0; i < UnitLayout::controlChanges; ++i)
            p.controlChanges.emplace_back(1 + i % 10, 1 + i, 100 + i);
    }
    QTemporaryDir dir;
    const std::optional<QStringList> pages = writeAndRead(dir, setup, 3, 4);
    QVERIFY(pages);
    QVERIFY2(pages->size() >= 3, qPrintable(QString::number(pages->size())));
    // Page index 1 is the second page, where bank 3 must repeat its heading with the continued
    // mark.
    QVERIFY(pages->at(1).contains("BANK 3 AMBIENT 1 (CONTINUED)"));
    const QString all = pages->join(' ');
    // A name is cut short where it could never be read whole; each preset comes once.
    for (int preset = 0; preset < 10; ++preset) {
        // The Ws tie the match to the preset's own name, and a count of one shows that a continued
        // page does not print the preset again.
        const QString shown = QString("PRESET %1 WWWW").arg(preset);
        QCOMPARE(all.count(shown), 1);
    }
    // U+2026 is the ellipsis that marks a shortened name. No run of 60 Ws may remain of the 300
    // put in.
    QVERIFY(all.contains(QChar(0x2026)));
    QVERIFY(!all.contains(QString(60, 'W')));
    QVERIFY(all.contains("BANK 4 FUNK 1"));
}

void TestSetlistSheet::bankRangeAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("first"); // -1: refused
    QTest::addColumn<int>("last");

    QTest::newRow("range") << "0-19" << 0 << 19;
    QTest::newRow("one bank") << "7" << 7 << 7;
    QTest::newRow("spaces") << " 3 - 5 " << 3 << 5;
    QTest::newRow("every bank") << "0-99" << 0 << 99;
    QTest::newRow("backwards") << "19-0" << -1 << -1;
    QTest::newRow("beyond the unit") << "90-100" << -1 << -1;
    QTest::newRow("negative") << "-1" << -1 << -1;
    QTest::newRow("open end") << "5-" << -1 << -1;
    QTest::newRow("three ends") << "1-2-3" << -1 << -1;
    QTest::newRow("words") << "ALL" << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
}

void TestSetlistSheet::bankRangeAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, first);
    QFETCH(int, last);
    const std::optional<SetlistSheet::Options> range = SetlistSheet::bankRange(typed);
    // A first of -1 marks a refused row, so "0-19" must give a range and "19-0" must not. The ends
    // are compared just for accepted input.
    QCOMPARE(bool(range), first >= 0);
    if (range) {
        QCOMPARE(range->firstBank, first);
        QCOMPARE(range->lastBank, last);
    }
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
    // The test makes the FIFO itself when the name starts with "fifo", so the column for earlier
    // content stays empty.
    QTest::newRow("FIFO named .pdf") << "fifo.pdf" << QByteArray() << "it is not a file";
}

void TestSetlistSheet::replacesOnlyPdfs()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, there);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Declared after dir, so it is destroyed before the temporary directory is removed, and it
    // lives through the write below.
    std::unique_ptr<GuardedFifo> fifo;
    if (name.startsWith("fifo"))
        fifo = std::make_unique<GuardedFifo>(path);
    // The inner scope closes the file, which flushes its bytes to disk before the sheet's writer
    // looks at them.
    if (!there.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(there);
    }
    QString reported;
    QCOMPARE(SetlistSheet::write(path, SetupFile::factorySetup(), reported), error.isEmpty());
    QCOMPARE(reported, error);
    QFile file(path);
    // A FIFO has no stored content to compare, and opening one to read can block until something
    // writes to it.
    if (fifo)
        return;
    // Three outcomes: a PDF now stands at the path, a refused write left the earlier bytes
    // untouched, or a refused write with nothing there before created no file.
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

// Supplies main(), which creates the application object before the slots run. The moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSetlistSheet)
#include "TestSetlistSheet.moc"
