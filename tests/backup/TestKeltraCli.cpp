/*
 * Runs the keltra-cli program as a separate process against simulated units and checks exit codes,
 * error lines, saved files and the state the unit ends up in. cli() runs a command to its end and
 * collects its output in a Run; tests that interrupt a command start it with startCli() and keep
 * the QProcess themselves. The simulator's readState() gives the unit's contents before and after,
 * and its journal() the commands it received. The runs share one temporary data folder, set up by
 * initTestCase(), so snapshots from earlier tests are still there in later ones.
 */
#include "BackupFixtures.h"
#include "FirmwareImage.h"
#include "GuardedFifo.h"
#include "SimulatorProcess.h"
#include "SimulatorState.h"
#include "SmallDisk.h"
#include "UnitStateDiff.h"
#include "control/files/BackupFile.h"
#include "control/files/SetupPiece.h"
#include "control/jobs/SnapshotFile.h"
#include "control/jobs/SnapshotStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <functional>
#include <sys/types.h>

// What a librarian command makes of the banks of a state or a setup file.
using BanksChange = std::function<QJsonArray(QJsonArray banks)>;
// Lets a function be a column of a test's data table.
Q_DECLARE_METATYPE(BanksChange)

class TestKeltraCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Has to run before the other tests that restore or upgrade: it expects the shared snapshot
    // folder to hold exactly one snapshot after its first restore.
    void backupRestoresOntoAFreshUnit();
    void exitCodes_data();
    void exitCodes();
    void ctrlCStopsTheFirmwareUploadBetweenChunks();
    void forceSendsAnImageOfAnotherName();
    void firmwareKeepsTheUnitFirst_data();
    void firmwareKeepsTheUnitFirst();
    void sheetReadsOnlyTheChosenBanks();
    void diffExitsAsDiffDoes();
    void whatTheUnitHoldsBacksUpAndLoads_data();
    void whatTheUnitHoldsBacksUpAndLoads();
    void sheetReplacesOnlyPdfs_data();
    void sheetReplacesOnlyPdfs();
    void saveOntoAFullDiskKeepsTheOldFile_data();
    void saveOntoAFullDiskKeepsTheOldFile();
    void banksAndDevicesTravelThroughPieceFiles();
    void librarianOnTheUnitAndInASetupFile_data();
    void librarianOnTheUnitAndInASetupFile();
    void signalsStopARestoreAndWriteItBack_data();
    void signalsStopARestoreAndWriteItBack();
    void closedOutputDoesNotStopARestore();
    void restoreKilledHalfWayIsRecovered();

private:
    // A restore of a file that differs from the unit everywhere, on a unit slow enough (a
    // millisecond a reply) that the test acts while it writes; returns once it has written.
    struct Restoring
    {
        // Declared first and so destroyed last: the process and the unit are gone before the
        // folder with their files is removed.
        QTemporaryDir dir;
        std::unique_ptr<SimulatorProcess> unit;
        // The unit's state before the restore, which a rollback has to bring back.
        QJsonObject before;
        QProcess process;
        // Error output gathered so far. Reading from the process empties its buffer, so each piece
        // is appended here.
        QString errors;
    };
    // Fills the caller's object in place, because a QProcess cannot be copied. Returns false if
    // the unit does not start or the writes do not get going within a minute.
    static bool startRestoring(Restoring &restoring);
};

namespace {

struct Run
{
    // Stays -1 when the program did not start or crashed, a value no test expects, so neither case
    // passes as an ordinary failure.
    int exitCode = -1;
    QString out;
    QStringList errorLines;
};

// The user's data folder of every run, where restores keep their snapshots.
QTemporaryDir *dataHome = nullptr;

// Points the program's data folder at the temporary one, which keeps the snapshots of these runs
// out of the data folder of whoever runs the tests. initTestCase() must have set dataHome.
void startCli(QProcess &process, const QStringList &args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome->path());
    process.setProcessEnvironment(environment);
    process.start(KELTRA_CLI_PATH, args);
}

// Blocks without a time limit until the program ends, then collects both outputs. Use startCli()
// where the test has to act while the program runs.
Run cli(const QStringList &args)
{
    QProcess process;
    startCli(process, args);
    Run run;
    if (!process.waitForFinished(-1))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errorLines = QString::fromLocal8Bit(process.readAllStandardError()).split('\n');
    return run;
}

// The single line that says what went wrong.
QString errorLine(const Run &run)
{
    // Progress and notes go to the error output as well, so the program's own prefix picks out the
    // error. With none or several the count is returned, and tests compare with "0 error lines" to
    // say that nothing went wrong.
    const QStringList lines = run.errorLines.filter(QRegularExpression("^keltra-cli: "));
    return lines.size() == 1 ? lines.first() : QString("%1 error lines").arg(lines.size());
}

// Where the program puts its snapshots below XDG_DATA_HOME; it has to agree with the folder set in
// startCli().
QString snapshotFolder()
{
    return dataHome->filePath("keltra-editor/snapshots");
}

} // namespace

void TestKeltraCli::initTestCase()
{
    // Static, so the folder outlives this function and serves every later test through dataHome.
    static QTemporaryDir home;
    QVERIFY(home.isValid());
    dataHome = &home;
}

void TestKeltraCli::backupRestoresOntoAFreshUnit()
{
    QTemporaryDir dir;
    const QString statePath = dir.filePath("used.json");
    const QString backupPath = dir.filePath("backup.json");
    QJsonObject used;
    {
        // Runs just long enough to supply a factory state, which the varied backup is then laid
        // over.
        SimulatorProcess factory;
        QVERIFY(factory.start());
        used = simulatorState(factory.readState(), variedBackup());
    }
    writeFile(statePath, QJsonDocument(used).toJson());
    {
        SimulatorProcess unit({"--state", statePath});
        QVERIFY(unit.start());
        const Run backup = cli({"--port", unit.portPath(), "backup", backupPath});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.errorLines.join('\n')));
        // Read again from the running unit, so the later comparison uses the state as the
        // simulator reports it and not the JSON built above.
        used = unit.readState();
    }
    QStringList problems;
    std::optional<UnitBackup> saved = BackupFile::load(backupPath, problems);
    QVERIFY2(saved, qPrintable(problems.join('\n')));
    // First the file alone is checked against the data the unit was given, so a fault in the
    // backup is not mistaken for one in the restore.
    QCOMPARE(BackupFile::writableDifferences(variedBackup(), *saved), QStringList());

    SimulatorProcess fresh;
    QVERIFY(fresh.start());
    // If the two units were equal from the start, a restore that did nothing would pass.
    QVERIFY(fresh.readState() != used);
    const Run restore = cli({"--port", fresh.portPath(), "restore", backupPath});
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.errorLines.join('\n')));
    QCOMPARE(errorLine(restore), QString("0 error lines"));
    QCOMPARE(restore.errorLines.filter(QRegularExpression("^restore: 100% ")).size(), 1);
    // Both sides go through pedalNoneAs255(), so that two ways of storing a pedal without an
    // assignment do not count as a difference.
    QCOMPARE(pedalNoneAs255(fresh.readState()), pedalNoneAs255(used));
    // The fresh unit's own state is kept, and the output says where.
    const QStringList kept = QDir(snapshotFolder()).entryList({"snapshot-*.json"});
    // Holds because no earlier test has left a snapshot in the shared folder.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(restore.errorLines.filter("the unit as it was before is kept in ").size(), 1);
    QVERIFY(restore.errorLines.filter("the unit as it was before is kept in ")
                .first()
                .endsWith(kept.first()));

    // A second restore of the same file finds nothing to write, unless told to write it all.
    const Run again = cli({"--port", fresh.portPath(), "restore", backupPath});
    QVERIFY2(again.exitCode == 0, qPrintable(again.errorLines.join('\n')));
    // The unit already equals the file, so the restore must find this out by comparing and write
    // nothing.
    QCOMPARE(again.errorLines.filter(QRegularExpression(", 0 changes written$")).size(), 1);
    const Run all = cli({"--port", fresh.portPath(), "restore", "--all", backupPath});
    QVERIFY2(all.exitCode == 0, qPrintable(all.errorLines.join('\n')));
    // With --all the comparison no longer decides: the same file on the same unit now gives 1134
    // changes instead of 0.
    QCOMPARE(all.errorLines.filter(QRegularExpression(", 1134 changes written$")).size(), 1);
    QCOMPARE(pedalNoneAs255(fresh.readState()), pedalNoneAs255(used));
}

// The codes used here: 0 for success, 1 when the unit does not answer, falls silent or refuses, 2
// for bad usage or a file that is refused or cannot be saved. Rows that expect 2 with no error
// text are mistakes in the command line itself.
void TestKeltraCli::exitCodes_data()
{
    QTest::addColumn<QStringList>("simulatorArgs"); // no unit at all when empty
    QTest::addColumn<QStringList>("args");          // PORT, GOOD and BAD are replaced
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // start of the error line; empty: none

    // Any argument at all makes exitCodes() start a unit, so this list also serves to ask for an
    // ordinary one.
    const QStringList unit{"--exit-with-parent"};
    QTest::newRow("info") << unit << QStringList{"--port", "PORT", "info"} << 0 << "";
    QTest::newRow("no command") << QStringList() << QStringList() << 2 << "";
    QTest::newRow("unknown command") << QStringList() << QStringList{"format", "x"} << 2 << "";
    QTest::newRow("backup without file") << QStringList() << QStringList{"backup"} << 2 << "";
    QTest::newRow("restore of a bad file")
        << unit << QStringList{"--port", "PORT", "restore", "BAD"} << 2
        << "keltra-cli: BAD refused, nothing was sent: banks[3].name: holds the reserved byte 0x1d";
    QTest::newRow("firmware file missing")
        << unit << QStringList{"--port", "PORT", "firmware", "MISSING.bin"} << 2
        << "keltra-cli: MISSING.bin: File doesn't exist";
    QTest::newRow("empty firmware file")
        << unit << QStringList{"--port", "PORT", "firmware", "EMPTY"} << 2
        << "keltra-cli: EMPTY: Firmware file is empty";
    QTest::newRow("firmware file one byte too large")
        << unit << QStringList{"--port", "PORT", "firmware", "LARGE"} << 2
        << "keltra-cli: LARGE: Firmware file is too large";
    // The expected text takes the limit from BackupFile, so raising the limit does not break the
    // row.
    QTest::newRow("restore of a file over the largest backup")
        << unit << QStringList{"--port", "PORT", "restore", "HUGE"} << 2
        << QString("keltra-cli: HUGE refused, nothing was sent: HUGE: larger than %1 MiB")
               .arg(BackupFile::maxFileBytes / (1024 * 1024));
    QTest::newRow("backup into a missing folder")
        << unit << QStringList{"--port", "PORT", "backup", "MISSING/unit.json"} << 2
        << "keltra-cli: backup not saved: MISSING/unit.json: ";
    // What is no file is refused at once: opened, a FIFO would wait for a writer.
    const QStringList noUnit{"--port", "/dev/null-keltra"};
    // Shared by the commands that would go on to write to the unit or compare with it; sheet and
    // firmware word their refusals differently.
    const QString notAFile = "keltra-cli: FIFO refused, nothing was sent: FIFO is not a file";
    QTest::newRow("restore of a FIFO")
        << QStringList() << noUnit + QStringList{"restore", "FIFO"} << 2 << notAFile;
    QTest::newRow("diff with a FIFO")
        << QStringList() << noUnit + QStringList{"diff", "FIFO"} << 2 << notAFile;
    QTest::newRow("import-bank of a FIFO")
        << QStringList() << noUnit + QStringList{"import-bank", "FIFO", "3"} << 2 << notAFile;
    QTest::newRow("import-device of a FIFO")
        << QStringList() << noUnit + QStringList{"import-device", "FIFO", "3"} << 2 << notAFile;
    QTest::newRow("sheet of a FIFO")
        << QStringList() << noUnit + QStringList{"sheet", "MISSING.pdf", "FIFO"} << 2
        << "keltra-cli: FIFO refused: FIFO is not a file";
    QTest::newRow("firmware from a FIFO")
        << QStringList() << noUnit + QStringList{"firmware", "FIFO"} << 2
        << "keltra-cli: FIFO is not a file";
    // The folder's real name ends in .bin, so it is refused for being a folder and not for its
    // name.
    QTest::newRow("firmware from a folder")
        << QStringList() << noUnit + QStringList{"firmware", "FOLDER"} << 2
        << "keltra-cli: FOLDER is not a file";
    // Plainly no image: refused before the unit is looked for.
    QTest::newRow("firmware from a bank file")
        << QStringList() << noUnit + QStringList{"firmware", "BANK"} << 2
        << "keltra-cli: BANK is a KELTRA bank file, not a firmware image";
    QTest::newRow("firmware image of another name")
        << QStringList() << noUnit + QStringList{"firmware", "IMAGE.img"} << 2
        << "keltra-cli: IMAGE.img is not named as a firmware image (*.bin); --force sends it all "
           "the same";
    QTest::newRow("firmware with an option it does not take")
        << QStringList() << noUnit + QStringList{"firmware", "--backup", "KELTRA.bin"} << 2 << "";
    // The unit falls silent at bank 40 preset 0 during the backup before the upgrade. The row
    // expects that this alone keeps the firmware from being sent.
    QTest::newRow("firmware backup cut short")
        << QStringList{"--exit-with-parent", "--silent-on", "RBP/A40/B0"}
        << QStringList{"--port", "PORT", "firmware", "KELTRA.bin"} << 1
        << "keltra-cli: no firmware was sent: the backup of the unit before it failed while "
           "reading bank 40 preset 0, after ";
    QTest::newRow("sheet of banks running backwards")
        << QStringList() << noUnit + QStringList{"sheet", "--banks", "20-10", "OUT.pdf"} << 2
        << "keltra-cli: --banks takes a bank or a range of them within 0-99, such as 0-19, not "
           "\"20-10\"";
    QTest::newRow("sheet of banks not given")
        << QStringList() << noUnit + QStringList{"sheet", "OUT.pdf", "--banks"} << 2
        << "keltra-cli: --banks takes a bank or a range of them within 0-99, such as 0-19, not "
           "\"\"";
    // Nothing answers on this port, which costs exit code 1; the rows above that use the same port
    // expect 2, since they must fail before the port matters.
    QTest::newRow("no unit on the port")
        << QStringList() << QStringList{"--port", "/dev/null-keltra", "info"} << 1
        << "keltra-cli: no KELTRA answered on /dev/null-keltra";
    QTest::newRow("librarian: a bank outside the unit, refused before any unit is looked for")
        << QStringList() << QStringList{"copy-bank", "5", "100"} << 2
        << "keltra-cli: copy-bank refused: bank 100 is not a bank of the unit (0 to 99)";
    QTest::newRow("librarian: a bank moved to where it is")
        << unit << QStringList{"--port", "PORT", "move-bank", "4", "4"} << 2
        << "keltra-cli: move-bank refused: the bank is there already";
    QTest::newRow("librarian: a word for a number")
        << QStringList() << QStringList{"swap-presets", "1", "x", "2", "3"} << 2 << "";
    QTest::newRow("librarian: a number short")
        << QStringList() << QStringList{"swap-banks", "1"} << 2 << "";
    // Presets before number 3 of bank 8 have been written when the unit refuses. The comparison
    // with the earlier state at the end of exitCodes() proves that they were put back.
    QTest::newRow("librarian: a write refused half-way is written back")
        << QStringList{"--error-on", "WBP/A8/B3:7:LOCKED"}
        << QStringList{"--port", "PORT", "copy-bank", "5", "8"} << 1
        << "keltra-cli: copy-bank failed while writing bank 8 preset 3, after ";
    QTest::newRow("librarian: a bad setup file")
        << QStringList() << QStringList{"--file", "BAD", "swap-banks", "1", "2"} << 2
        << "keltra-cli: BAD refused, nothing was changed: banks[3].name: holds the reserved "
           "byte 0x1d";
    // A setup file and a port are two different targets, so giving both is refused as bad usage.
    QTest::newRow("librarian: a setup file and a port")
        << QStringList()
        << QStringList{"--port", "/dev/null-keltra", "--file", "GOOD", "swap-banks", "1", "2"} << 2
        << "";
    QTest::newRow("a setup file for a command of the unit")
        << QStringList() << QStringList{"--file", "GOOD", "info"} << 2 << "";
    QTest::newRow("a setup file for recover")
        << QStringList() << QStringList{"--file", "GOOD", "recover"} << 2 << "";
    // The one reply allowed goes to the probe that finds the unit, so the next request, for the
    // device information, is the one that times out.
    QTest::newRow("unit silent after the probe")
        << QStringList{"--silent-after", "1"} << QStringList{"--port", "PORT", "restore", "GOOD"}
        << 1 << "keltra-cli: reading the device information failed: Receiving timeout";
}

// Creates each kind of file a row may name, puts the real paths in place of the capital words in
// the arguments and the expected error, runs the command and compares the unit's state before and
// after. A row that uses PORT must also give simulator arguments, because the port comes from the
// unit started for it.
void TestKeltraCli::exitCodes()
{
    QFETCH(QStringList, simulatorArgs);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString good = writeFile(dir.filePath("good.json"), BackupFile::toJson(variedBackup()));
    // Spoils one value in an otherwise valid backup: the name of bank 3 becomes the escaped
    // control character 0x1d. The error must therefore point at banks[3].name.
    const QString bad = writeFile(dir.filePath("bad.json"),
                                  BackupFile::toJson(variedBackup())
                                      .replace("\"name\": \"BANK 3\"", "\"name\": \"\\u001d\""));
    const QString empty = writeFile(dir.filePath("empty.bin"), QByteArray());
    // One byte above the largest image accepted, 983040 bytes.
    const QString large = writeFile(dir.filePath("large.bin"), QByteArray(983041, 'x'));
    // Sparse: refused by its size, it is never read.
    const QString bank = dir.filePath("crunch.json");
    QString saveError;
    QVERIFY(SetupPiece::saveBank(bank, variedBackup(), 3, saveError));
    // The same valid image under two names, so that the refusal of the .img one can rest on its
    // name alone.
    const QString image = writeFile(dir.filePath("image.img"), firmwareImage(1300));
    const QString namedImage = writeFile(dir.filePath("keltra.bin"), firmwareImage(1300));
    const QString huge = writeFile(dir.filePath("huge.json"), BackupFile::toJson(variedBackup()));
    // Grows the file to one byte above the limit without writing data.
    QVERIFY(QFile::resize(huge, BackupFile::maxFileBytes + 1));
    const GuardedFifo fifo(dir.filePath("fifo.bin"));
    QVERIFY(fifo.isValid());
    const QString folder = dir.filePath("folder.bin");
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<SimulatorProcess> unit;
    QJsonObject before;
    if (!simulatorArgs.isEmpty()) {
        unit = std::make_unique<SimulatorProcess>(simulatorArgs);
        QVERIFY(unit->start());
        // Taken before the command runs; a row's command must leave the unit exactly like this.
        before = unit->readState();
    }
    // Most words must match the whole argument. MISSING is replaced within it, so that
    // "MISSING/unit.json" becomes a file in a folder that does not exist and "MISSING.bin" a file
    // that does not.
    for (QString &arg : args) {
        if (arg == "PORT")
            arg = unit->portPath();
        else if (arg == "GOOD")
            arg = good;
        else if (arg == "BAD")
            arg = bad;
        else if (arg == "EMPTY")
            arg = empty;
        else if (arg == "LARGE")
            arg = large;
        else if (arg == "HUGE")
            arg = huge;
        else if (arg == "FIFO")
            arg = fifo.path();
        else if (arg == "BANK")
            arg = bank;
        else if (arg == "IMAGE.img")
            arg = image;
        else if (arg == "KELTRA.bin")
            arg = namedImage;
        else if (arg == "OUT.pdf")
            arg = dir.filePath("out.pdf");
        else if (arg == "FOLDER")
            arg = folder;
        else
            arg.replace("MISSING", dir.filePath("missing"));
    }
    // Here the words are replaced wherever they occur, so an expected error may contain them in
    // capitals only where a path belongs.
    error.replace("BAD", bad)
        .replace("MISSING", dir.filePath("missing"))
        .replace("EMPTY", empty)
        .replace("LARGE", large)
        .replace("HUGE", huge)
        .replace("FIFO", fifo.path())
        .replace("BANK", bank)
        .replace("IMAGE.img", image)
        .replace("FOLDER", folder);

    const Run run = cli(args);
    QCOMPARE(run.exitCode, exitCode);
    if (error.isEmpty())
        QCOMPARE(errorLine(run), QString("0 error lines"));
    else
        QVERIFY2(errorLine(run).startsWith(error), qPrintable(errorLine(run)));
    // Of the rows above, info is the one that succeeds, so its output can be checked here.
    if (exitCode == 0)
        QVERIFY(run.out.contains("firmware: 2.13\n"));
    // Refused or failed at its first write: the unit holds what it held.
    if (unit)
        QCOMPARE(unit->readState(), before);
}

void TestKeltraCli::ctrlCStopsTheFirmwareUploadBetweenChunks()
{
    // Slow enough that the interrupt arrives while chunks are still going out.
    SimulatorProcess unit({"--byte-delay-ms", "1"});
    QVERIFY(unit.start());
    const QJsonObject before = unit.readState();
    QTemporaryDir dir;
    // Forty chunks of 512 bytes, which is the 40 in the message expected below.
    const QString image = writeFile(dir.filePath("keltra.bin"), firmwareImage(40 * 512));

    QProcess process;
    // Without --no-backup the program would first read the whole unit, and the interrupt would
    // meet the backup instead of the upload.
    startCli(process, {"--port", unit.portPath(), "firmware", "--no-backup", image});
    QString errors;
    // The first progress line shows that the upload has begun. The text is added up inside the
    // condition because each read takes it out of the process.
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += QString::fromLocal8Bit(process.readAllStandardError())).contains("firmware: "),
        10000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(10000));
    errors += QString::fromLocal8Bit(process.readAllStandardError());
    // An exit code of its own means the program caught the signal and stopped in order, which the
    // message then confirms.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(errors.contains(QRegularExpression(
                 "keltra-cli: firmware upload cancelled after chunk \\d+ of 40; the unit keeps "
                 "its firmware\n")),
             qPrintable(errors));
    // Neither the end of the image nor the restart went out: nothing was installed.
    const QJsonObject after = unit.readState();
    // The simulator counts installations, so an unchanged count rules out even one that put the
    // same firmware back.
    QCOMPARE(after["firmware"].toObject()["installCount"],
             before["firmware"].toObject()["installCount"]);
    QCOMPARE(after["deviceInfo"], before["deviceInfo"]);
}

void TestKeltraCli::forceSendsAnImageOfAnotherName()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    // The count is compared with its starting value, so the test does not depend on what a fresh
    // simulator begins with.
    const int installs = unit.readState()["firmware"].toObject()["installCount"].toInt();
    QTemporaryDir dir;
    const QString image = writeFile(dir.filePath("keltra-2.14.img"), firmwareImage(1300));
    // The same kind of name is refused in exitCodes() when --force is absent.
    const Run run = cli({"--port", unit.portPath(), "firmware", "--force", image});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorLines.join('\n')));
    const QJsonObject firmware = unit.readState()["firmware"].toObject();
    QCOMPARE(firmware["installCount"].toInt(), installs + 1);
    QCOMPARE(firmware["installedSize"].toInt(), 1300);
}

void TestKeltraCli::firmwareKeepsTheUnitFirst_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");

    QTest::newRow("backup first") << QStringList() << "keltra.bin" << true;
    QTest::newRow("no backup") << QStringList{"--no-backup"} << "keltra.bin" << false;
    // --force is needed for the .img name and must not bring the backup back, nor --no-backup hide
    // it.
    QTest::newRow("both options, either order")
        << QStringList{"--no-backup", "--force"} << "keltra.img" << false;
    // FILE marks where the image goes among the options; in rows without it the image comes last.
    QTest::newRow("option after the file")
        << QStringList{"FILE", "--force"} << "keltra.img" << true;
}

// Checks from the unit's journal that the backup comes before the first piece of firmware, or that
// with --no-backup neither reads nor a snapshot happen.
void TestKeltraCli::firmwareKeepsTheUnitFirst()
{
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(bool, kept);
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    const QString image = writeFile(dir.filePath(name), firmwareImage(1300));
    // Earlier tests leave snapshots in the shared folder, so the list is compared with this one
    // and not with an empty one.
    const QStringList snapshotsBefore = SnapshotStore(snapshotFolder()).snapshots();
    QStringList args{"--port", unit.portPath(), "firmware"};
    // For "option after the file" the command ends in the image followed by --force; for "backup
    // first" it ends in the image.
    args << (options.contains("FILE") ? options.replaceInStrings("FILE", image) : options << image);

    const Run run = cli(args);

    QVERIFY2(run.exitCode == 0, qPrintable(run.errorLines.join('\n')));
    QCOMPARE(unit.readState()["firmware"].toObject()["installedSize"].toInt(), 1300);
    const QStringList commands = unit.journal();
    // indexOf() with an expression needs the whole entry to match, hence the ".*"; filter() below
    // is content with a partial match. Everything before this index happened before any firmware
    // was sent.
    const int firstChunk = int(commands.indexOf(QRegularExpression("WFD .*")));
    const QStringList told =
        run.errorLines.filter("the unit as it was before the firmware upgrade is kept in ");
    if (!kept) {
        QVERIFY(told.isEmpty());
        // Neither banks nor presets may be read before the upload when no backup is wanted.
        QVERIFY(commands.mid(0, firstChunk).filter(QRegularExpression("^RB[BP] ")).isEmpty());
        QCOMPARE(SnapshotStore(snapshotFolder()).snapshots(), snapshotsBefore);
        return;
    }
    QCOMPARE(told.size(), 1);
    // Takes all that follows the separator, so the path survives even if it has spaces in it.
    const QString path = told.first().section(" is kept in ", 1);
    QStringList problems;
    const std::optional<SnapshotFile> snapshot = SnapshotFile::load(path, problems);
    QVERIFY2(snapshot, qPrintable(path + ": " + problems.join('\n')));
    QCOMPARE(snapshot->job, QString("FIRMWARE UPGRADE"));
    QCOMPARE(snapshot->program, QString("keltra-cli"));
    // 100 banks of 10 presets make 1000 reads, all of them before the first chunk.
    QCOMPARE(commands.mid(0, firstChunk).filter(QRegularExpression("^RBP ")).size(), 1000);
}

// A sheet of a few banks asks the unit for those banks and the names of the MIDI devices only.
void TestKeltraCli::sheetReadsOnlyTheChosenBanks()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    const QString sheet = dir.filePath("gig.pdf");
    const Run run = cli({"--port", unit.portPath(), "sheet", "--banks", "3-4", sheet});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorLines.join('\n')));
    const QStringList commands = unit.journal();
    // The exact list proves that no bank beside 3 and 4 was asked for.
    QCOMPARE(commands.filter(QRegularExpression("^RBB ")),
             (QStringList{"RBB A3 -> 0", "RBB A4 -> 0"}));
    // Two banks of 10 presets each.
    QCOMPARE(commands.filter(QRegularExpression("^RBP ")).size(), 20);
    QCOMPARE(commands.filter(QRegularExpression("^RMD ")).size(), 10);
    QProcess text;
    // The "-" sends the text to standard output. The test needs pdftotext installed and fails at
    // the wait below if it cannot be started.
    text.start("pdftotext", {sheet, "-"});
    QVERIFY(text.waitForFinished(30000));
    // Runs of blanks and line breaks become single spaces, so the searches do not depend on how
    // the page is laid out.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(printed.contains("BANKS 3 TO 4") && printed.contains("BANK 4 FUNK 1") &&
                 !printed.contains("BANK 5 "),
             qPrintable(printed));
}

// The exit codes follow diff: 0 for no difference, 1 for differences, 2 for trouble. Here 1 does
// not mean a failure as it does for the other commands.
void TestKeltraCli::diffExitsAsDiffDoes()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    const QString own = dir.filePath("own.json");
    QCOMPARE(cli({"--port", unit.portPath(), "backup", own}).exitCode, 0);

    const Run same = cli({"--port", unit.portPath(), "diff", own});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(same.out, QString());

    QStringList problems;
    UnitBackup changed = *BackupFile::load(own, problems);
    // Two changes of different kinds, a name and a number, and everything else as the unit has it.
    changed.preset(3, 2).name = "CHORUS";
    changed.midiDevice(4).channel = 5;
    const QString other = dir.filePath("other.json");
    writeFile(other, BackupFile::toJson(changed));
    const Run different = cli({"--port", unit.portPath(), "diff", other});
    QCOMPARE(different.exitCode, 1);
    // The unit's value stands left of the arrow and the file's right. Comparing the whole output
    // also shows that nothing besides the two changes is reported.
    QCOMPARE(different.out,
             QString::fromUtf8("bank 3 preset 2: name \"OUTRO 3\" \u2192 \"CHORUS\"\n"
                               "MIDI device 4 (MODULATION): channel 4 \u2192 5\n"));

    // Trouble: a bad file, no unit.
    const QString bad = writeFile(dir.filePath("bad.json"), "{");
    QCOMPARE(cli({"--port", unit.portPath(), "diff", bad}).exitCode, 2);
    // A missing unit gives 2 here, though info gives 1 for it, because 1 is taken by "different".
    QCOMPARE(cli({"--port", "/nonexistent/keltra", "diff", own}).exitCode, 2);
}

// Values at the ends of the int range and very long names: what a unit can hold must not be
// refused when its own backup is read again.
void TestKeltraCli::whatTheUnitHoldsBacksUpAndLoads_data()
{
    QTest::addColumn<int>("value1");
    QTest::addColumn<int>("value2");
    QTest::addColumn<int>("nameLength"); // of every bank and preset name; 0: as they are

    // The two rows swap the extremes, so each value meets both ends of the range.
    QTest::newRow("value1 lowest, value2 highest") << INT_MIN << INT_MAX << 0;
    QTest::newRow("value1 highest, value2 lowest") << INT_MAX << INT_MIN << 0;
    // A backup of some 18 MB, larger than the limit that once refused it.
    QTest::newRow("names of 16,000 characters") << 3 << 42 << 16000;
}

void TestKeltraCli::whatTheUnitHoldsBacksUpAndLoads()
{
    QFETCH(int, value1);
    QFETCH(int, value2);
    QFETCH(int, nameLength);

    UnitBackup held = variedBackup();
    held.deviceInfo.value1 = value1;
    held.deviceInfo.value2 = value2;
    // With 100 banks and 1000 presets, names of 16,000 characters add up to 17.6 million
    // characters.
    if (nameLength > 0) {
        for (BankData &bank : held.banks)
            bank.name = std::string(std::size_t(nameLength), 'B');
        for (PresetData &preset : held.presets)
            preset.name = std::string(std::size_t(nameLength), 'P');
    }
    QTemporaryDir dir;
    QJsonObject state;
    {
        SimulatorProcess factory;
        QVERIFY(factory.start());
        state = simulatorState(factory.readState(), held);
    }
    // The two values are set in the state directly, so the unit reports them whatever
    // simulatorState() does with the device information.
    QJsonObject info = state["deviceInfo"].toObject();
    info["value1"] = value1;
    info["value2"] = value2;
    state["deviceInfo"] = info;
    SimulatorProcess unit(
        {"--state", writeFile(dir.filePath("state.json"), QJsonDocument(state).toJson())});
    QVERIFY(unit.start());

    const QString path = dir.filePath("backup.json");
    const Run backup = cli({"--port", unit.portPath(), "backup", path});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.errorLines.join('\n')));
    // Unusual values must pass without a warning, not just without an error.
    QCOMPARE(backup.errorLines.filter("warning").size(), 0);
    // The program reads again what it wrote: itself, and as a setup file.
    QStringList problems;
    const std::optional<UnitBackup> saved = BackupFile::load(path, problems);
    QVERIFY2(saved, qPrintable(problems.join('\n')));
    QCOMPARE(saved->deviceInfo.value1, value1);
    QCOMPARE(saved->deviceInfo.value2, value2);
    QCOMPARE(BackupFile::writableDifferences(held, *saved), QStringList());
    // Goes through the program's own reading of the file and compares it with the live unit; exit
    // code 0 means no difference.
    const Run diff = cli({"--port", unit.portPath(), "diff", path});
    QVERIFY2(diff.exitCode == 0, qPrintable(diff.errorLines.join('\n')));
}

// The sheet command takes the output first and then, if wanted, the setup file to print. Mixing
// the two up must not cost the user the setup file.
void TestKeltraCli::sheetReplacesOnlyPdfs_data()
{
    QTest::addColumn<QStringList>("args"); // GIG is a setup file, FAKE a setup file named .pdf
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("sheet of a setup file") << QStringList{"sheet", "OUT.pdf", "GIG"} << 0 << "";
    // With one argument the setup file stands where the sheet should go, and its name gives the
    // mistake away.
    QTest::newRow("setup file in the sheet's place")
        << QStringList{"sheet", "GIG"} << 2
        << "keltra-cli: GIG not saved: the name does not end in .pdf";
    // The name is right here, so the program has to look at what is in the file before replacing
    // it.
    QTest::newRow("setup file named .pdf")
        << QStringList{"sheet", "FAKE", "GIG"} << 2
        << "keltra-cli: FAKE not saved: the file there is not a PDF and stays as it is";
}

void TestKeltraCli::sheetReplacesOnlyPdfs()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QByteArray setup = BackupFile::toJson(variedBackup());
    const QString gig = writeFile(dir.filePath("my-gig.json"), setup);
    // The same setup data under a .pdf name; its contents are not those of a PDF.
    const QString fake = writeFile(dir.filePath("my-gig.pdf"), setup);
    const QString out = dir.filePath("setlist.pdf");
    args.replaceInStrings("GIG", gig)
        .replaceInStrings("FAKE", fake)
        .replaceInStrings("OUT.pdf", out);
    // Files are checked first: no unit is needed to refuse one.
    const Run run = cli(QStringList{"--port", "/dev/null-keltra"} + args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(errorLine(run), error.isEmpty() ? QString("0 error lines")
                                             : error.replace("GIG", gig).replace("FAKE", fake));
    // Both setup files must be unchanged byte for byte, in the refused rows and in the one that
    // writes a sheet elsewhere.
    for (const QString &kept : {gig, fake}) {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), setup);
    }
    if (exitCode == 0) {
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each PDF begins with these five bytes, so this tells a real sheet from an empty or
        // partial file.
        QVERIFY(file.read(5) == "%PDF-");
    }
}

void TestKeltraCli::saveOntoAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QStringList>("args"); // FILE is replaced
    // A bank piece is smaller than the buffer a save file holds until it is
    // committed, where a failed write used to go unreported; a backup is larger.
    QTest::newRow("export-bank") << QStringList{"export-bank", "3", "FILE"};
    QTest::newRow("backup") << QStringList{"backup", "FILE"};
}

void TestKeltraCli::saveOntoAFullDiskKeepsTheOldFile()
{
    QFETCH(QStringList, args);

    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.filePath("c.json");
    const QByteArray old = "{\"format\": \"keltra-bank\"}";
    writeFile(path, old);
    // Filled after the old file is in place, so that file exists complete and there is no room for
    // its replacement.
    QVERIFY(disk.fill());
    SimulatorProcess unit;
    QVERIFY(unit.start());

    args.replaceInStrings("FILE", path);
    const Run run = cli(QStringList{"--port", unit.portPath()} + args);
    // The unit answers normally here, so the code is 2, for a file that cannot be saved, and not
    // 1.
    QCOMPARE(run.exitCode, 2);
    // The message must name the file and end in the system's reason.
    QVERIFY2(errorLine(run).contains(path) && errorLine(run).endsWith(": No space left on device"),
             qPrintable(errorLine(run)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new contents must not have touched the old file, not even by emptying it.
    QCOMPARE(file.readAll(), old);
}

void TestKeltraCli::banksAndDevicesTravelThroughPieceFiles()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    const QString bank = dir.filePath("bank.json");
    const QString device = dir.filePath("device.json");
    QCOMPARE(cli({"--port", unit.portPath(), "export-bank", "5", bank}).exitCode, 0);
    QCOMPARE(cli({"--port", unit.portPath(), "export-device", "3", device}).exitCode, 0);
    // Exported from bank 5 and imported as bank 8: a piece file is not tied to the slot it came
    // from.
    const Run toBank = cli({"--port", unit.portPath(), "import-bank", bank, "8"});
    QVERIFY2(toBank.exitCode == 0, qPrintable(toBank.errorLines.join('\n')));
    QVERIFY2(cli({"--port", unit.portPath(), "import-device", device, "9"}).exitCode == 0, "");

    // Taken after the successful imports; the refused ones below are compared with it.
    const QJsonObject state = unit.readState();
    const QJsonArray banks = state["banks"].toArray();
    QCOMPARE(banks[8].toObject()["name"], banks[5].toObject()["name"]);
    QCOMPARE(banks[8].toObject()["presets"], banks[5].toObject()["presets"]);
    const QJsonArray devices = state["midiDevices"].toArray();
    // Devices are numbered from 1 on the command line and from 0 in the array, so device 3 is
    // entry 2 and device 9 is entry 8. Banks count from 0 in both.
    QCOMPARE(devices[8].toObject()["controllers"], devices[2].toObject()["controllers"]);

    // A slot outside the unit, or a piece of the other kind: bad usage, nothing written.
    QCOMPARE(cli({"--port", unit.portPath(), "import-bank", bank, "100"}).exitCode, 2);
    // The bank file is well formed, and slot 1 exists; it is refused because it is not a device
    // piece.
    QCOMPARE(cli({"--port", unit.portPath(), "import-device", bank, "1"}).exitCode, 2);
    QCOMPARE(unit.readState(), state);
}

bool TestKeltraCli::startRestoring(Restoring &restoring)
{
    // The delay stretches the restore so that a signal sent after this function returns still
    // finds it writing.
    restoring.unit = std::make_unique<SimulatorProcess>(QStringList{"--reply-delay-ms", "1"});
    if (!restoring.unit->start())
        return false;
    restoring.before = restoring.unit->readState();
    const QString file =
        writeFile(restoring.dir.filePath("varied.json"), BackupFile::toJson(variedBackup()));
    startCli(restoring.process, {"--port", restoring.unit->portPath(), "restore", file});
    // The journal is told before the first write; some writes later the job is well under way.
    return QTest::qWaitFor(
        [&] {
            // Collected on every poll, since the line waited for may arrive in any of the pieces.
            restoring.errors += QString::fromLocal8Bit(restoring.process.readAllStandardError());
            // Both conditions count: the message means there is a state to go back to, and more
            // than 50 write commands in the journal mean the unit has really been changed.
            return restoring.errors.contains("the unit's state before the job is kept in ") &&
                   restoring.unit->journal().filter(QRegularExpression("^W")).size() > 50;
        },
        60000);
}

namespace {

// Walks down a JSON value, a string step naming an object's key and a number an array's entry: {2,
// "presets", 3} leads to preset 3 of bank 2. A step that leads nowhere gives an undefined value
// and not a crash.
QJsonValue member(QJsonValue root, const QVariantList &path)
{
    for (const QVariant &step : path)
        root = step.userType() == QMetaType::QString ? root.toObject().value(step.toString())
                                                     : root.toArray().at(step.toInt());
    return root;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// `state` as `change` leaves its banks, pedals without an assignment as the unit keeps them.
QMap<QString, QJsonValue> expectedLeaves(QJsonObject state, const BanksChange &change)
{
    // Only the banks are changed, so any difference elsewhere in the unit shows up in the
    // comparison as unexpected.
    state["banks"] = change(state["banks"].toArray());
    return UnitStateDiff::leaves(pedalNoneAs255(state));
}

} // namespace

// Each row pairs a command with a function that makes the same change on plain JSON. The expected
// result is thus worked out apart from the program under test.
void TestKeltraCli::librarianOnTheUnitAndInASetupFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<BanksChange>("change");

    // Builds the change for copying preset p of bank b onto preset p2 of bank b2. With
    // settingsOnly the target keeps its own name, which is put into the copy before it is stored.
    const auto copyPreset = [](int b, int p, int b2, int p2, bool settingsOnly) {
        return BanksChange([=](QJsonArray banks) {
            QJsonValue preset = member(banks, {b, "presets", p});
            if (settingsOnly)
                preset = withMember(preset, {"name"}, member(banks, {b2, "presets", p2, "name"}));
            return withMember(banks, {b2, "presets", p2}, preset).toArray();
        });
    };
    QTest::newRow("copy-preset") << QStringList{"copy-preset", "2", "3", "7", "1"}
                                 << copyPreset(2, 3, 7, 1, false);
    QTest::newRow("copy-preset --settings-only")
        << QStringList{"copy-preset", "2", "3", "7", "1", "--settings-only"}
        << copyPreset(2, 3, 7, 1, true);
    QTest::newRow("swap-presets") << QStringList{"swap-presets", "2", "3", "7", "1"}
                                  << BanksChange([](QJsonArray banks) {
                                         // Both presets are read before either is written;
                                         // otherwise the second write would put back what the
                                         // first had just stored.
                                         const QJsonValue a = member(banks, {2, "presets", 3});
                                         const QJsonValue b = member(banks, {7, "presets", 1});
                                         banks = withMember(banks, {2, "presets", 3}, b).toArray();
                                         return withMember(banks, {7, "presets", 1}, a).toArray();
                                     });
    QTest::newRow("copy-bank") << QStringList{"copy-bank", "5", "8"}
                               << BanksChange([](QJsonArray banks) {
                                      // The whole bank is copied, its name along with its presets.
                                      banks[8] = banks[5];
                                      return banks;
                                  });
    // The first and the last bank of the unit, to catch a mistake at either end of the range.
    QTest::newRow("swap-banks") << QStringList{"swap-banks", "0", "99"}
                                << BanksChange([](QJsonArray banks) {
                                       const QJsonValue first = banks[0];
                                       banks[0] = banks[99];
                                       banks[99] = first;
                                       return banks;
                                   });
    QTest::newRow("move-bank down the list")
        << QStringList{"move-bank", "3", "0"} << BanksChange([](QJsonArray banks) {
               // Bank 3 is taken out and put in front, so the old banks 0, 1 and 2 become 1, 2 and
               // 3.
               banks.insert(0, banks.takeAt(3));
               return banks;
           });
    QTest::newRow("move-bank up the list")
        << QStringList{"move-bank", "0", "3"} << BanksChange([](QJsonArray banks) {
               // Taking bank 0 out first shifts the others down, so inserting at 3 gives the order
               // 1, 2, 3, 0: the target is the bank's number after the move, not a gap in the old
               // list.
               banks.insert(3, banks.takeAt(0));
               return banks;
           });
}

// Each command makes the unit, and a setup file without any unit, hold exactly what it asks
// for and nothing else, leaf by leaf.
void TestKeltraCli::librarianOnTheUnitAndInASetupFile()
{
    QFETCH(QStringList, args);
    QFETCH(BanksChange, change);

    SimulatorProcess unit;
    QVERIFY(unit.start());
    // Read before the command, as the expected result is this state with the row's change applied.
    const QJsonObject before = unit.readState();
    const Run onUnit = cli(QStringList{"--port", unit.portPath()} + args);
    QVERIFY2(onUnit.exitCode == 0, qPrintable(onUnit.errorLines.join('\n')));
    QCOMPARE(errorLine(onUnit), QString("0 error lines"));
    // An empty list of changes means that the expected and the actual state agree in each leaf.
    QCOMPARE(UnitStateDiff::changes(expectedLeaves(before, change),
                                    UnitStateDiff::leaves(pedalNoneAs255(unit.readState()))),
             QStringList());

    QTemporaryDir dir;
    const QString setup = writeFile(dir.filePath("gig.json"), BackupFile::toJson(variedBackup()));
    // Has to be read first, because the command rewrites the same file.
    const QJsonObject file = readJson(setup);
    const Run onFile = cli(QStringList{"--file", setup} + args);
    QVERIFY2(onFile.exitCode == 0, qPrintable(onFile.errorLines.join('\n')));
    // The line that reports a unit found must not appear: with --file the work is done on the file
    // alone.
    QCOMPARE(onFile.errorLines.filter("KELTRA on "), QStringList());
    QCOMPARE(UnitStateDiff::changes(expectedLeaves(file, change),
                                    UnitStateDiff::leaves(pedalNoneAs255(readJson(setup)))),
             QStringList());
}

void TestKeltraCli::signalsStopARestoreAndWriteItBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Sends the signal in the middle of the writes and expects an orderly end: the program stops,
// writes the old state back, says so and exits with 1.
void TestKeltraCli::signalsStopARestoreAndWriteItBack()
{
    QFETCH(int, signalNumber);
    Restoring restoring;
    QVERIFY(startRestoring(restoring));
    ::kill(pid_t(restoring.process.processId()), signalNumber);
    // A generous limit, because the write-back happens after the signal and the unit is still
    // slowed down.
    QVERIFY(restoring.process.waitForFinished(60000));
    restoring.errors += QString::fromLocal8Bit(restoring.process.readAllStandardError());
    // A signal the program did not handle would show as a crash here.
    QCOMPARE(restoring.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restoring.process.exitCode(), 1);
    QVERIFY2(restoring.errors.contains(QRegularExpression(
                 "keltra-cli: restore cancelled while writing .*; the unit was returned to its "
                 "state before the restore, also kept in ")),
             qPrintable(restoring.errors));
    // Checks the message's claim on the unit itself: nothing of the partial restore is left.
    QCOMPARE(pedalNoneAs255(restoring.unit->readState()), pedalNoneAs255(restoring.before));
}

void TestKeltraCli::closedOutputDoesNotStopARestore()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath("varied.json"), BackupFile::toJson(variedBackup()));
    // head leaves after the first lines; every later line the restore prints meets a closed
    // pipe. With pipefail the shell exits as keltra-cli did: 141 had it died of SIGPIPE.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The shell starts the program here, not startCli(), so the data folder has to be set for the
    // shell to pass on.
    environment.insert("XDG_DATA_HOME", dataHome->path());
    shell.setProcessEnvironment(environment);
    // The program's path, the port and the file are passed as $0, $1 and $2 and quoted in the
    // script, so blanks in them do no harm. 2>&1 sends the error output, where progress is
    // printed, into the pipe that closes.
    shell.start("bash", {"-c",
                         "set -o pipefail; \"$0\" --port \"$1\" restore \"$2\" 2>&1 | "
                         "head -c 60 > /dev/null",
                         KELTRA_CLI_PATH, unit.portPath(), file});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);
    QStringList problems;
    // The backup laid over the unit's present state must change nothing, which is so when each of
    // its values has arrived.
    const QJsonObject wanted = simulatorState(
        unit.readState(), *BackupFile::fromJson(BackupFile::toJson(variedBackup()), problems));
    QCOMPARE(pedalNoneAs255(unit.readState()), pedalNoneAs255(wanted));
}

// SIGKILL cannot be caught, so unlike in the signal tests the program has no chance to write
// anything back. What remains is the journal on disk, from which a later run must repair the unit.
void TestKeltraCli::restoreKilledHalfWayIsRecovered()
{
    Restoring restoring;
    QVERIFY(startRestoring(restoring));
    ::kill(pid_t(restoring.process.processId()), SIGKILL);
    QVERIFY(restoring.process.waitForFinished(10000));
    const QJsonObject cut = restoring.unit->readState();
    // Makes sure the unit really was left half-written; otherwise the rollback below would have
    // nothing to prove.
    QVERIFY(pedalNoneAs255(cut) != pedalNoneAs255(restoring.before));

    const QString port = restoring.unit->portPath();
    // Without a port and an option, recover lists the jobs that were cut short; 1 means that there
    // is one.
    const Run pending = cli({"recover"});
    QCOMPARE(pending.exitCode, 1);
    QVERIFY2(pending.out.startsWith("RESTORE, STARTED "), qPrintable(pending.out));
    QVERIFY(pending.out.contains(" BY KELTRA-CLI (PROCESS "));
    // Any command that reaches the unit says so, and one that writes refuses to.
    const Run info = cli({"--port", port, "info"});
    // The command still does its work; the unfinished job is reported beside it on the error
    // output.
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(errorLine(info).startsWith("keltra-cli: a job on this unit was cut short: RESTORE, "),
             qPrintable(errorLine(info)));

    const Run back = cli({"--port", port, "recover", "--roll-back"});
    QVERIFY2(back.exitCode == 0, qPrintable(back.errorLines.join('\n')));
    // The state before the killed restore is back, though the process that saved it is gone.
    QCOMPARE(pedalNoneAs255(restoring.unit->readState()), pedalNoneAs255(restoring.before));
    // Exit code 0 from the same command that gave 1 above: the rollback has also cleared the
    // pending job.
    QCOMPARE(cli({"recover"}).exitCode, 0);
}

QTEST_GUILESS_MAIN(TestKeltraCli)
#include "TestKeltraCli.moc"
