// keltra-cli: the unit's backup, restore, firmware upload and device
// information without a window, the setup files' comparison, bank and MIDI
// device files and setlist sheet, and the librarian's copies, swaps and moves
// on the unit or on a setup file.
//
// Exit codes: 0 success, 1 the unit or the link failed (or a restore left
// differences, or diff found some), 2 bad usage or a bad file.

#include "control/files/BackupFile.h"
#include "control/files/FirmwareFile.h"
#include "control/files/SetlistSheet.h"
#include "control/files/SetupDifferences.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupFileUnit.h"
#include "control/files/SetupPiece.h"
#include "control/jobs/BackupJob.h"
#include "control/jobs/FirmwareBackup.h"
#include "control/jobs/JobJournal.h"
#include "control/jobs/LibrarianJob.h"
#include "control/jobs/PendingJob.h"
#include "control/jobs/RestoreJob.h"
#include "control/jobs/SnapshotStore.h"
#include "control/jobs/WriteJob.h"
#include "control/search/PortSearch.h"
#include "device/FrameFactory.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"
#include "protocol/MasterFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Success has to stay 0: main tests the result of backUpBeforeFirmware() as a condition and goes
// on to the upload only when it is zero, so any other value there ends the program with that
// value.
enum ExitCode
{
    Success = 0,
    UnitFailed = 1,
    // diff also ends with this code when the unit cannot be found or read while comparing, because
    // 1 already tells a script that the two sides differ.
    BadUsage = 2,
};

// The editor's time-out for the connection of a found unit.
const unsigned int unitTimeoutMs = 2000;

// One text serves two purposes: --help prints it on standard output and succeeds, while a command
// line that does not parse gets it on standard error with BadUsage.
const char usage[] =
    "Usage: keltra-cli [--port PATH | --file SETUP] COMMAND\n"
    "Commands:\n"
    "  info           show the unit's device information\n"
    "  backup FILE    save the whole configuration of the unit to FILE\n"
    "  restore FILE   make the unit hold the configuration in FILE: only what differs is\n"
    "                 written, then checked; a failure or Ctrl+C half-way writes the unit's\n"
    "                 earlier state back, which is also kept as a file\n"
    "  --all          write every value of FILE, whether the unit holds it or not\n"
    "  firmware [--force] [--no-backup] FILE\n"
    "                 upload the firmware image FILE (Ctrl+C stops it between chunks); first\n"
    "                 the whole unit is read and kept in the snapshots folder, and where is\n"
    "                 printed; a file that is plainly no image (a setup file, a PDF, a text)\n"
    "                 is refused, and so is one whose name does not end in .bin\n"
    "  --force        send FILE even though its name does not end in .bin\n"
    "  --no-backup    upload without reading and keeping the unit first\n"
    "  diff FILE      list what differs between the unit and the setup file FILE;\n"
    "                 exit 0 when they match, 1 when they differ, 2 on trouble\n"
    "  export-bank N FILE, export-device N FILE\n"
    "                 save bank N (0-99, with its presets) or MIDI device N (1-10)\n"
    "  import-bank FILE N, import-device FILE N\n"
    "                 write the bank or MIDI device in FILE to bank or device N\n"
    "  sheet [--banks A-B] PDF [SETUP]\n"
    "                 print the setlist sheet of the unit, or of the setup file SETUP, to PDF\n"
    "                 (a name ending in .pdf; a file there that is not a PDF is kept)\n"
    "  --banks A-B    only banks A to B of the 100 (0-99), for example --banks 0-19\n"
    "  recover        list the write jobs that were cut short (the link lost, a program\n"
    "                 killed) and never undone; exit 0 when there is none, 1 when there is\n"
    "  recover --roll-back\n"
    "                 return the unit to its state before each such job of it, newest first;\n"
    "                 exit 0 once the unit reads back as it was\n"
    "  recover --keep leave the unit as it is; the states before stay kept as snapshots\n"
    "  copy-preset B P B2 P2 [--settings-only]\n"
    "                 make preset P2 of bank B2 hold preset P of bank B: every setting and\n"
    "                 the name, or with --settings-only every setting but the name\n"
    "  swap-presets B P B2 P2\n"
    "                 let preset P of bank B and preset P2 of bank B2 trade places\n"
    "  copy-bank B B2\n"
    "                 make bank B2 hold bank B: its name, wah pads and ten presets\n"
    "  swap-banks B B2\n"
    "                 let banks B and B2 trade places with their presets\n"
    "  move-bank B B2\n"
    "                 move bank B to position B2; the banks between shift by one\n"
    "                 Each of these five writes only what differs and reads it back; exit 0\n"
    "                 when the unit reads back as asked, 1 when the job failed and what it\n"
    "                 wrote was written back\n"
    "  --file SETUP   copy, swap or move in the setup file SETUP instead of on the unit\n"
    "  --port PATH    use this serial port instead of searching every port\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n"
    "Every job that writes keeps the unit's state before it in the snapshots folder before its\n"
    "first write; Ctrl+C, SIGTERM and SIGHUP stop a job between two exchanges and write back\n"
    "what it wrote.\n"
    "Files are written under the names given, ending and all; the editor's own end in .keltra\n"
    "(setup files and backups), .keltrabank and .keltradevice.\n";

// The jobs and the firmware upload hold a reference or pointer to this one flag and see a signal
// through it. No code here sets it back to false, so once raised it also holds for whatever job
// would come next.
std::atomic<bool> cancelRequested{false};

void requestCancel(int)
{
    // Setting the flag is the whole handler. Printing, allocating or writing back from inside a
    // signal handler is not allowed by the standard, so that work is left to the code that polls
    // the flag.
    cancelRequested = true;
}

// Ctrl+C, a closed terminal and a polite kill all stop a job the same way:
// between two exchanges, with what it wrote written back. A closed output
// (`| head`) is no reason to stop a job half-way: what cannot be printed is
// lost, the job goes on.
void handleSignals()
{
    std::signal(SIGINT, requestCancel);
    std::signal(SIGTERM, requestCancel);
#ifdef SIGHUP
    std::signal(SIGHUP, requestCancel);
#endif
#ifdef SIGPIPE
    // With SIGPIPE ignored, writing to a closed pipe makes the print call return an error instead
    // of ending the process in the middle of a write job.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void fail(const QString &line)
{
    // The byte array made by toLocal8Bit() is a temporary that lives until the end of this
    // statement, long enough for fprintf. Storing the constData() pointer in a variable first
    // would leave it dangling. The function only prints; the caller still has to return an exit
    // code.
    std::fprintf(stderr, "keltra-cli: %s\n", line.toLocal8Bit().constData());
}

// Progress lines on standard error, one per tenth of the work.
class ProgressLines
{
public:
    // Keeps the pointer, not a copy of the text, so the label must outlive the object. The jobs
    // are given the object through std::ref: a std::function copies what it is given, and a copy
    // would count its tenths apart from the object declared by the caller.
    explicit ProgressLines(const char *what)
        : what(what)
    {
    }

    void operator()(int done, int total)
    {
        // Integer division picks the step: 37 of 250 gives 370 / 250 = 1, shown as 10%. A total of
        // 0 counts as finished and shows 100%, which also avoids dividing by zero.
        const int tenth = total > 0 ? done * 10 / total : 10;
        // The test is for a different tenth, not a higher one, so a job that starts a new count
        // from the beginning is shown again.
        if (tenth == shownTenth)
            return;
        shownTenth = tenth;
        std::fprintf(stderr, "%s: %3d%% (%d of %d)\n", what, tenth * 10, done, total);
    }

private:
    const char *what;
    // Starts at -1, a value no real step has, so that the very first call prints its 0% line.
    int shownTenth = -1;
};

// One pass of the editor's search over the given port, or over every port the
// system lists; when nothing answers, what each port did instead.
std::unique_ptr<KELTRA> findUnit(const QString &portName, QString &foundOn)
{
    // A port named by the user is the sole candidate: it is added by name and the probing of the
    // system's ports is switched off. With an empty name the search keeps its own choice of ports.
    PortSearch search;
    if (!portName.isEmpty()) {
        search.addPortName(portName);
        search.setSystemPortsProbed(false);
    }
    std::unique_ptr<KELTRA> unit;
    search.pass(
        [&](const PortSearch::Port &port) {
            // A named port may have no entry in the system's list, and then its info is null and
            // the name as typed is shown instead of a system location.
            foundOn = port.info.isNull() ? port.name : port.info.systemLocation();
            // The probe's connection, still open and locked: the port is this program's from
            // the probe to the end.
            port.connection->setTimeoutMs(unitTimeoutMs);
            // The unit is built on the connection the probe used, and it leaves the callback
            // through the captured pointer. That pointer being set, not the return value of
            // pass(), is what decides below whether a unit was found.
            unit = std::make_unique<KELTRA>(port.connection);
            return true;
        },
        [] { return false; });
    if (unit)
        return unit;
    fail(portName.isEmpty() ? QString("no KELTRA answered on any serial port")
                            : QString("no KELTRA answered on %1").arg(portName));
    // Reached when no unit was set. Each report gives the port, the finding and, when there is
    // some, advice after a full stop. The null result then becomes the exit code in main.
    for (const PortReport &report : search.reports()) {
        const QString advice = report.whatToDo();
        std::fprintf(stderr, "  %s: %s%s\n", report.port.toLocal8Bit().constData(),
                     report.finding().toLocal8Bit().constData(),
                     advice.isEmpty() ? "" : (". " + advice).toLocal8Bit().constData());
    }
    return nullptr;
}

int info(KELTRA &unit)
{
    try {
        const DeviceInfo i = unit.getDeviceInfo();
        std::printf("text1: %s\ntext2: %s\nfirmware: %d.%d\nvalue1: %d\nvalue2: %d\n",
                    i.text1.c_str(), i.text2.c_str(), i.firmwareVersionMajor,
                    i.firmwareVersionMinor, i.value1, i.value2);
        return Success;
    } catch (std::runtime_error *e) {
        // The unit's code throws this error as a pointer, so the handler owns the object and must
        // delete it; the unique_ptr does so on leaving the block. Catching by reference to
        // std::runtime_error would not match such a throw.
        std::unique_ptr<std::runtime_error> owned(e);
        fail(QString("reading the device information failed: %1").arg(owned->what()));
    } catch (...) {
        // Takes whatever else is thrown, and as there is no text to read from it, a fixed phrase
        // stands in for the reason.
        fail("reading the device information failed: Error in communication");
    }
    return UnitFailed;
}

QString oneLine(const QStringList &entries)
{
    // Keeps a message readable when hundreds of values differ: seven entries come out as the first
    // five joined by semicolons, followed by "(7 in all)". With five or fewer the count is left
    // out.
    const int shown = 5;
    QString line = entries.mid(0, shown).join("; ");
    if (entries.size() > shown)
        line += QString(" (%1 in all)").arg(entries.size());
    return line;
}

// What a write job that stopped half-way left on the unit, and where its
// state before is kept.
QString rollbackNote(const char *job, const JobOutcome &outcome)
{
    // Gives the tail of a sentence, starting with its own semicolon, that finish() appends to its
    // Cancelled and Failed lines. It is empty when there is nothing to add.
    const QString path = QDir::toNativeSeparators(outcome.snapshotPath);
    switch (outcome.rollback) {
    case JobOutcome::NothingToRollBack:
        // A job that merely reads has nothing to roll back either, but saying that nothing was
        // written would be beside the point there, so it gets no note.
        return outcome.writesToUnit ? QStringLiteral("; nothing was written") : QString();
    case JobOutcome::RolledBack:
        // Both values go into one arg() call, which replaces the placeholders in a single pass.
        // Chained calls would take a "%2" inside the first text for a placeholder of their own.
        return QString("; the unit was returned to its state before the %1%2")
            .arg(job, path.isEmpty() ? QString() : QString(", also kept in %1").arg(path));
    case JobOutcome::RollbackFailed:
        // Without a path there is no file to point to, so the user is told that plainly. With one,
        // the hint about recover is added just when the snapshot is marked pending, as that is
        // when a later run can pick the job up.
        if (path.isEmpty())
            return QString("; the unit could not be returned to its state before the %1, and "
                           "no copy of that state was kept")
                .arg(job);
        return QString("; the unit could not be returned to its state before the %1, which is "
                       "kept in %2%3")
            .arg(job, path,
                 outcome.snapshotPending
                     ? QStringLiteral(": once the unit answers again, `keltra-cli recover "
                                      "--roll-back` returns it there")
                     : QString());
    }
    return QString();
}

// Called by finish() for jobs that ran to their end, verified or not. Cancelled and failed jobs
// name the same path through rollbackNote() instead, so the path is not told twice in those
// messages.
void snapshotNote(const JobOutcome &outcome)
{
    if (!outcome.snapshotPath.isEmpty())
        std::fprintf(stderr, "the unit as it was before is kept in %s\n",
                     QDir::toNativeSeparators(outcome.snapshotPath).toLocal8Bit().constData());
}

// The common end of the jobs: turns an outcome into lines on standard error and into the program's
// exit code, which callers return as it is. The job word is part of the messages and also steers
// the wording for file problems below.
int finish(const char *job, const QString &file, const JobOutcome &outcome)
{
    const QString progress =
        QString("after %1 of %2 exchanges").arg(outcome.done).arg(outcome.total);
    switch (outcome.status) {
    case JobOutcome::Completed:
        snapshotNote(outcome);
        // A job can complete and still leave the unit unlike what was asked, when reading back
        // shows differences. That counts as a failure for scripts, even though every exchange went
        // through.
        if (!outcome.differences.isEmpty()) {
            fail(QString("%1%2 finished, but the unit differs in %3 values: %4")
                     .arg(job, file.isEmpty() ? QString() : " of " + file)
                     .arg(outcome.differences.size())
                     .arg(oneLine(outcome.differences)));
            return UnitFailed;
        }
        // Warnings leave the exit code at Success: the job did its work, and the line merely tells
        // that a later restore of these values would be refused.
        if (!outcome.warnings.isEmpty())
            fail(QString("warning: the unit reported values a restore will refuse: %1")
                     .arg(oneLine(outcome.warnings)));
        if (outcome.writesToUnit)
            std::fprintf(stderr, "%s complete: %d exchanges, %d changes written\n", job,
                         outcome.done, outcome.writes);
        else
            std::fprintf(stderr, "%s complete: %d exchanges\n", job, outcome.done);
        return Success;
    // The writes went through but nothing confirms them, so this is neither success nor a
    // rollback: the snapshot is named and the exit code is 1.
    case JobOutcome::Unverified:
        snapshotNote(outcome);
        fail(QString("%1: all %2 writes accepted, not verified: reading them back failed while "
                     "%3, %4: %5")
                 .arg(job)
                 .arg(outcome.writes)
                 .arg(outcome.position, progress, outcome.message));
        return UnitFailed;
    case JobOutcome::Cancelled:
        fail(QString("%1 cancelled while %2, %3%4")
                 .arg(job, outcome.position, progress, rollbackNote(job, outcome)));
        return UnitFailed;
    case JobOutcome::Failed:
        fail(
            QString("%1 failed while %2, %3: %4%5")
                .arg(job, outcome.position, progress, outcome.message, rollbackNote(job, outcome)));
        return UnitFailed;
    // Here the differences list holds what changed on the unit, not what a check after writing
    // found, so the same field is worded differently from the Completed case.
    case JobOutcome::Conflict:
        fail(QString("%1 refused, the unit changed: %2").arg(job, oneLine(outcome.differences)));
        return UnitFailed;
    case JobOutcome::Refused:
        // Lower-cased because the message follows a colon in the middle of a line. A refusal comes
        // from what was asked for, hence the code for bad usage.
        fail(QString("%1 refused: %2").arg(job, outcome.message.toLower()));
        return BadUsage;
    case JobOutcome::FileProblem:
        // The job word tells which way the file was used. For restore, diff and import the file
        // was the input, so its problems mean nothing was sent; for the others, such as backup or
        // sheet, it was the output that could not be saved. A new job that reads a file has to be
        // added to this test.
        fail(qstrcmp(job, "restore") == 0 || qstrcmp(job, "diff") == 0 ||
                     qstrcmp(job, "import") == 0
                 ? QString("%1 refused, nothing was sent: %2").arg(file, oneLine(outcome.problems))
                 : QString("%1 not saved: %2").arg(job, oneLine(outcome.problems)));
        return BadUsage;
    }
    // The switch has no default, so that a compiler can warn about a status added later without a
    // case. Such a value would end here as a failure.
    return UnitFailed;
}

// Where a job keeps the unit's state before it, told as soon as it is saved:
// a job killed half-way has said where to find it.
void tellJournal(WriteJob &job)
{
    // Has to be called before the job runs, since the callback fires during the run. It captures
    // nothing, so it stays valid whatever happens to the caller's variables. The restore job is
    // passed in as well as the plain write job.
    job.onJournalSaved([](const QString &path) {
        std::fprintf(stderr, "the unit's state before the job is kept in %s\n",
                     QDir::toNativeSeparators(path).toLocal8Bit().constData());
    });
}

// The editor's checks of an image file, before anything is sent; the
// image, or nothing with the line that says why.
std::optional<std::vector<unsigned char>> firmwareImage(const QString &path, bool anyName)
{
    // The flag relaxes the rule about the name and nothing else, which is why the hint about
    // --force below is given for that one refusal and not for a file rejected for its contents.
    const FirmwareFile file(path, anyName ? FirmwareFile::Naming::AnyName
                                          : FirmwareFile::Naming::ImageName);
    if (file.refusal() == FirmwareFile::None)
        return file.image();
    if (file.refusal() == FirmwareFile::NotImageName)
        fail(file.problem() + "; --force sends it all the same");
    else
        fail(file.problem());
    return std::nullopt;
}

// The unit as it is, kept among the snapshots before the first chunk; a backup that cannot be
// read or kept stops the upgrade.
int backUpBeforeFirmware(KELTRA &unit, const QString &image, qint64 imageBytes)
{
    // Runs while the unit still has its old firmware. The image's path and size are handed to the
    // backup along with the job, and any result but Completed makes main return before the first
    // chunk.
    ProgressLines progress("backup");
    FirmwareBackup backup(unit, cancelRequested, std::ref(progress));
    const JobOutcome outcome = backup.run(image, imageBytes);
    if (outcome.status == JobOutcome::Completed) {
        std::fprintf(stderr, "the unit as it was before the firmware upgrade is kept in %s\n",
                     QDir::toNativeSeparators(outcome.snapshotPath).toLocal8Bit().constData());
        return Success;
    }
    const QString reached =
        QString("after %1 of %2 exchanges").arg(outcome.done).arg(outcome.total);
    QString why;
    switch (outcome.status) {
    case JobOutcome::FileProblem:
        why = QString("could not be saved: %1").arg(oneLine(outcome.problems));
        break;
    case JobOutcome::Cancelled:
        why = QString("was cancelled while %1, %2").arg(outcome.position, reached);
        break;
    // Covers the remaining statuses, among them a plain failure; the two above are singled out
    // because one has a list of problems and the other was the user's own wish.
    default:
        why = QString("failed while %1, %2: %3").arg(outcome.position, reached, outcome.message);
        break;
    }
    // The reason completes the sentence "the backup of the unit before it ...", so each text above
    // has to begin with a verb in the past tense.
    fail(QString("no firmware was sent: the backup of the unit before it %1; --no-backup uploads "
                 "without one")
             .arg(why));
    return outcome.status == JobOutcome::FileProblem ? BadUsage : UnitFailed;
}

int firmware(KELTRA &unit, const std::vector<unsigned char> &image)
{
    ProgressLines progress("firmware");
    // Holds the last count the upload reported. It lives outside the try block because the
    // messages after a failure are chosen from it.
    int sent = 0;
    // Rounds up, so that a last, partly filled chunk is counted. If the chunk size were 256, 1000
    // bytes would give (1000 + 255) / 256 = 4 chunks, where plain division would give 3.
    const int chunks =
        int((image.size() + KELTRA::firmwareChunkSize - 1) / KELTRA::firmwareChunkSize);
    QString failure;
    try {
        unit.installFirmware(
            image,
            [&](int done, int total) {
                sent = done;
                progress(done, total);
            },
            &cancelRequested);
        std::fprintf(stderr, "firmware uploaded; the unit restarts and installs it\n");
        return Success;
    } catch (std::runtime_error *e) {
        std::unique_ptr<std::runtime_error> owned(e);
        failure = QString::fromUtf8(owned->what());
    } catch (...) {
        failure = "Error in communication";
    }
    // Asked before the counts, because a cancelled upload also arrives here through one of the
    // handlers above. Without this order a Ctrl+C would be reported as a fault of the link.
    if (cancelRequested) {
        fail(QString("firmware upload cancelled after chunk %1 of %2; the unit keeps its "
                     "firmware")
                 .arg(sent)
                 .arg(chunks));
    } else if (sent < chunks) {
        // The count is of chunks finished, so the one that failed is the next: with 3 of 10
        // reported, the message says chunk 4 of 10.
        fail(QString("firmware upload failed at chunk %1 of %2: %3")
                 .arg(sent + 1)
                 .arg(chunks)
                 .arg(failure));
    } else {
        // Every chunk was reported as done and the error came after them, so naming a chunk here
        // would mislead.
        fail(QString("firmware upload failed after all %1 chunks, at the end of the upload: %2")
                 .arg(chunks)
                 .arg(failure));
    }
    return UnitFailed;
}

} // namespace

// Whether `flag` is among the command's arguments; it is taken out of them.
bool takeFlag(QStringList &args, const QString &flag)
{
    // The search starts at 1 to pass over the command word itself. Just the first occurrence is
    // removed, so a flag given twice leaves one argument too many and the count check in main
    // answers with the usage text.
    const int at = args.indexOf(flag, 1);
    if (at < 0)
        return false;
    args.removeAt(at);
    return true;
}

// The search's debug lines are for the editor's terminal; this program says
// what went wrong in its own words.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Lets warnings and worse through to standard error. main installs this before it creates the
    // application object, so messages from that construction are filtered too.
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// A bank (0 to 99) or a MIDI device (1 to 10) as typed.
std::optional<int> slotNumber(const QString &text, bool device)
{
    // An empty text or one with trailing letters fails to convert and gives nothing, just like a
    // number out of range. main relies on this, as it calls the function for every command, even
    // those with no number in that place.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || (device ? !UnitLayout::isMidiDevice(n) : !UnitLayout::isBank(n)))
        return std::nullopt;
    return n;
}

// What differs between the unit and a setup file, one line each, as diff
// exits: 0 the same, 1 different, 2 trouble.
int diff(KELTRA &unit, const UnitBackup &file)
{
    ProgressLines progress("reading the unit");
    BackupJob job(unit, cancelRequested, std::ref(progress));
    const JobOutcome outcome = job.read();
    if (outcome.status != JobOutcome::Completed) {
        fail(
            QString("reading the unit failed while %1: %2").arg(outcome.position, outcome.message));
        // Not UnitFailed, which for this command would read as "they differ" although no
        // comparison was made.
        return BadUsage;
    }
    const QStringList lines = SetupDifferences::between(job.backup(), file);
    // The lines go to standard output and the count to standard error, so a pipe or a redirected
    // file receives just the differences.
    for (const QString &line : lines)
        std::printf("%s\n", line.toUtf8().constData());
    std::fprintf(stderr, "%d differences\n", int(lines.size()));
    return lines.isEmpty() ? Success : UnitFailed;
}

int exportPiece(KELTRA &unit, bool device, int number, const QString &file)
{
    // Asks for the records of this one piece alone, which spares reading the whole unit. The
    // backup the job then holds is filled for those records, so nothing beyond this number should
    // be taken from it.
    RecordSet records;
    if (device)
        records.addMidiDevice(number);
    else
        records.addBankWithPresets(number);
    BackupJob job(unit, cancelRequested);
    const JobOutcome outcome = job.read(records);
    if (outcome.status != JobOutcome::Completed)
        return finish("export", file, outcome);
    QString error;
    const bool saved = device ? SetupPiece::saveMidiDevice(file, job.backup(), number, error)
                              : SetupPiece::saveBank(file, job.backup(), number, error);
    if (!saved) {
        fail(QString("%1 not saved: %2").arg(file, error));
        return BadUsage;
    }
    std::fprintf(stderr, "%s %d saved in %s\n", device ? "MIDI device" : "bank", number,
                 file.toLocal8Bit().constData());
    return Success;
}

// A write job on the unit, with its journal on disk before the first write.
int writeToUnit(KELTRA &unit, const DeviceInfo &identity, const QString &label, const char *command,
                const QString &file, const std::function<JobOutcome(WriteJob &)> &run)
{
    // The order matters: the journal learns which unit it belongs to before the job gets it, and
    // the announcement is hooked up before run(). The job holds references and pointers to the
    // progress object and the journal, so all of them live in this function until finish() has its
    // outcome.
    ProgressLines progress(command);
    WriteJob job(unit, cancelRequested, std::ref(progress));
    JobJournal journal(SnapshotStore(), label);
    journal.setUnit(identity);
    job.setJournal(&journal);
    tellJournal(job);
    return finish(command, file, run(job));
}

int importPiece(KELTRA &unit, const DeviceInfo &identity, const RecordSet &records,
                const UnitBackup &target, const QString &file)
{
    // The target was loaded over an empty UnitBackup, so just the bank or device in the records
    // has values from the file. A wider set of records would put empty ones before the job as if
    // they were wanted.
    return writeToUnit(unit, identity, QStringLiteral("IMPORT"), "import", file,
                       [&](WriteJob &job) { return job.run(target, records); });
}

bool isLibrarianCommand(const QString &command)
{
    // Has to list the same commands as librarianJob(), which takes any word it does not test for
    // as move-bank.
    return command == "copy-preset" || command == "swap-presets" || command == "copy-bank" ||
           command == "swap-banks" || command == "move-bank";
}

// The librarian's job the words ask for, or nothing when they are no such
// command. Numbers outside the unit make a job that refuses.
std::optional<LibrarianJob> librarianJob(QStringList args)
{
    // The list is taken by value because the command and the flag are removed from it, while main
    // still needs its own list whole.
    const QString command = args.takeFirst();
    // The command is tested first, so for the other four the flag stays in the list, fails to
    // convert to a number below and leads to the usage text. The flag may stand anywhere after the
    // command.
    const bool settingsOnly = command == "copy-preset" && args.removeAll("--settings-only") == 1;
    std::vector<int> n;
    for (const QString &arg : args) {
        bool ok = false;
        n.push_back(arg.toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    const bool presets = command.endsWith("-presets") || command == "copy-preset";
    // Presets need a bank and a preset on both sides, banks one number each: "copy-preset 3 1 7 2"
    // gives four numbers and copies preset 1 of bank 3 to preset 2 of bank 7.
    if (n.size() != (presets ? 4u : 2u))
        return std::nullopt;
    if (command == "copy-preset")
        return LibrarianJob::copyPreset(n[0], n[1], n[2], n[3], settingsOnly);
    if (command == "swap-presets")
        return LibrarianJob::swapPresets(n[0], n[1], n[2], n[3]);
    if (command == "copy-bank")
        return LibrarianJob::copyBank(n[0], n[1]);
    if (command == "swap-banks")
        return LibrarianJob::swapBanks(n[0], n[1]);
    return LibrarianJob::moveBank(n[0], n[1]);
}

// The same job on a setup file: changed in memory, saved whole once it is done.
int changeSetupFile(const LibrarianJob &librarian, const char *command, const QString &path)
{
    QStringList problems;
    const std::optional<UnitBackup> setup = SetupFile::open(path, problems);
    if (!setup) {
        fail(QString("%1 refused, nothing was changed: %2").arg(path, oneLine(problems)));
        return BadUsage;
    }
    // Stands in for the unit, so the same WriteJob and LibrarianJob code works on the values in
    // memory. No journal is set, as the file on disk stays untouched until the save below and is
    // itself the state before.
    SetupFileUnit file(*setup);
    WriteJob job(file, cancelRequested);
    const JobOutcome outcome = librarian.run(job);
    // Leaves before the save both when the job stopped and when its check found differences, so
    // the setup file keeps its old contents in either case.
    if (outcome.status != JobOutcome::Completed || !outcome.differences.isEmpty())
        return finish(command, path, outcome);
    QString error;
    // A job that changed nothing, such as copying a bank onto an equal one, skips the save and
    // leaves the file as it is, yet still ends in success.
    if (file.isChanged() && !SetupFile::save(path, file.image(), error)) {
        fail(QString("%1 not saved: %2").arg(path, error));
        return BadUsage;
    }
    std::fprintf(stderr, "%s complete: %d changes written to %s\n", command, outcome.writes,
                 QDir::toNativeSeparators(path).toLocal8Bit().constData());
    return Success;
}

// The jobs cut short and never undone, of every unit: listed without a unit.
int listCutJobs()
{
    // findAll() takes no identity, so jobs of any unit are listed and no port has to be opened,
    // unlike find() in the functions that deal with the connected unit.
    const std::vector<std::unique_ptr<PendingJob>> cut = PendingJob::findAll(SnapshotStore());
    for (const std::unique_ptr<PendingJob> &job : cut)
        std::printf("%s\n  the state before it: %s\n",
                    job->journal().description().toLocal8Bit().constData(),
                    QDir::toNativeSeparators(job->path()).toLocal8Bit().constData());
    std::fprintf(stderr, "%d jobs cut short\n", int(cut.size()));
    return cut.empty() ? Success : UnitFailed;
}

int keepCutJobs()
{
    int failures = 0;
    for (const std::unique_ptr<PendingJob> &job : PendingJob::findAll(SnapshotStore())) {
        QString error;
        // The returned path is where the earlier state now lies; an empty one means it failed and
        // the reason is in error. The loop goes on after a failure, so one stubborn job does not
        // hold up the rest.
        const QString kept = job->keep(error);
        if (kept.isEmpty()) {
            fail(QString("%1: %2").arg(job->path(), error));
            ++failures;
        } else {
            std::fprintf(stderr, "kept as it is after %s; the state before it is in %s\n",
                         job->journal().job.toLocal8Bit().constData(),
                         QDir::toNativeSeparators(kept).toLocal8Bit().constData());
        }
    }
    return failures == 0 ? Success : UnitFailed;
}

int rollBackCutJobs(KELTRA &unit, const DeviceInfo &identity)
{
    // Remembers a failure over the whole loop, so a later job that succeeds does not hide it. With
    // no cut job for this unit the loop is empty and the command succeeds.
    int result = Success;
    for (const std::unique_ptr<PendingJob> &job : PendingJob::find(SnapshotStore(), identity)) {
        ProgressLines progress("recover");
        std::fprintf(stderr, "returning the unit to its state before %s\n",
                     job->journal().description().toLocal8Bit().constData());
        const JobOutcome outcome = job->rollBack(unit, cancelRequested, std::ref(progress));
        if (finish("recover", job->path(), outcome) != Success)
            result = UnitFailed;
        // The flag stays raised after Ctrl+C, so starting another rollback would be pointless; the
        // jobs not yet reached are left as they are.
        if (cancelRequested)
            break;
    }
    return result;
}

// Any command that reaches the unit says so when a job on it was cut short.
bool tellCutJobs(const DeviceInfo &identity)
{
    // Returns whether there were any and leaves the consequence to main, which stops restores,
    // imports and librarian jobs, while the other commands go on after the warning.
    const std::vector<std::unique_ptr<PendingJob>> cut =
        PendingJob::find(SnapshotStore(), identity);
    for (const std::unique_ptr<PendingJob> &job : cut)
        fail(QString("a job on this unit was cut short: %1; `keltra-cli recover --roll-back` "
                     "returns the unit to its state before it, `keltra-cli recover --keep` "
                     "leaves it as it is")
                 .arg(job->journal().description()));
    return !cut.empty();
}

int sheet(const QString &pdf, const UnitBackup &setup, const SetlistSheet::Options &options)
{
    QString error;
    if (!SetlistSheet::write(pdf, setup, error, options)) {
        fail(QString("%1 not saved: %2").arg(pdf, error));
        return BadUsage;
    }
    std::fprintf(stderr, "setlist sheet saved in %s\n", pdf.toLocal8Bit().constData());
    return Success;
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebug);
    // The sheet is drawn with fonts, which want a Gui application; without a
    // display it draws offscreen.
    const bool drawing = argc > 1 && std::find_if(argv + 1, argv + argc, [](const char *arg) {
                                         // The arguments are looked at before any application
                                         // object exists, since the kind of object depends on
                                         // them. A match in any position counts, so a file called
                                         // "sheet" merely brings a Gui application that was not
                                         // needed.
                                         return qstrcmp(arg, "sheet") == 0;
                                     }) != argv + argc;
    // A platform chosen by the user is respected. The variable is read when the QGuiApplication is
    // constructed, so it has to be set before that.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QStringList args = app.arguments().mid(1);
    QString port, setupPath;
    // These options count only in front of the command, in either order, and a repeated one
    // overrides the earlier. "--port X info" leaves just "info". An option without a value fails
    // the size test, stays in the list as the command and ends in the usage text.
    while (args.size() >= 2 && (args[0] == "--port" || args[0] == "--file")) {
        (args[0] == "--port" ? port : setupPath) = args[1];
        args = args.mid(2);
    }
    // The whole list is compared, so --help is recognised when it stands alone; "info --help" is
    // bad usage.
    if (args == QStringList{"--help"} || args == QStringList{"-h"}) {
        std::fputs(usage, stdout);
        return Success;
    }
    if (args == QStringList{"--version"}) {
        std::puts("keltra-cli " KELTRA_VERSION);
        return Success;
    }
    handleSignals();
    const QString command = args.value(0);
    // The librarian's commands, checked whole before a file or the unit is looked at.
    const QByteArray commandName = command.toLatin1();
    // Stays empty for other commands, so further down the optional itself answers whether this is
    // a librarian command. The byte array above it is kept in a variable because its character
    // pointer is handed on as the progress label and must stay valid.
    std::optional<LibrarianJob> librarian;
    // A setup path with any other command comes in here too and finds no job, which makes --file
    // with, say, backup bad usage. Naming both a port and a setup file is refused in the same way.
    if (isLibrarianCommand(command) || !setupPath.isEmpty()) {
        if (isLibrarianCommand(command))
            librarian = librarianJob(args);
        if (!librarian || (!setupPath.isEmpty() && !port.isEmpty())) {
            std::fputs(usage, stderr);
            return BadUsage;
        }
        // Numbers outside the unit show up here, before a file is opened or a port probed.
        if (!librarian->refusal().isEmpty())
            return finish(commandName.constData(), QString(),
                          JobOutcome::refused(librarian->refusal()));
        if (!setupPath.isEmpty())
            return changeSetupFile(*librarian, commandName.constData(), setupPath);
    }
    if (command == "recover") {
        const QString how = args.value(1);
        if (args.size() > 2 || (!how.isEmpty() && how != "--roll-back" && how != "--keep")) {
            std::fputs(usage, stderr);
            return BadUsage;
        }
        // Listing and keeping work on the snapshots folder alone and return here. Only --roll-back
        // goes on, because it needs the unit and its identity.
        if (how.isEmpty())
            return listCutJobs();
        if (how == "--keep")
            return keepCutJobs();
    }
    const bool everyValue = command == "restore" && args.value(1) == "--all";
    // Removing the flag moves the file name to position 1, where the checks below expect it. It is
    // recognised just directly after the command.
    if (everyValue)
        args.removeAt(1);
    // The command is tested first, so for other commands the flag is not taken out and trips their
    // argument count. The next line works alike; its result is true for every other command, but
    // is looked at for firmware alone.
    const bool anyName = command == "firmware" && takeFlag(args, "--force");
    const bool backUp = !(command == "firmware" && takeFlag(args, "--no-backup"));
    SetlistSheet::Options sheetOptions;
    if (command == "sheet") {
        const int at = args.indexOf("--banks", 1);
        if (at >= 0) {
            const std::optional<SetlistSheet::Options> banks =
                SetlistSheet::bankRange(args.value(at + 1));
            if (!banks) {
                fail(QString("--banks takes a bank or a range of them within 0-99, such as "
                             "0-19, not \"%1\"")
                         .arg(args.value(at + 1)));
                return BadUsage;
            }
            sheetOptions = *banks;
            // Takes out the flag and its value: "sheet --banks 0-19 a.pdf" becomes "sheet a.pdf".
            // The upper bound is capped at the list's size, so erasing never runs past the end
            // when the flag is the last word.
            args.erase(args.begin() + at, args.begin() + std::min(at + 2, int(args.size())));
        }
    }
    const bool takesFile =
        command == "backup" || command == "restore" || command == "firmware" || command == "diff";
    const bool exports = command == "export-bank" || command == "export-device";
    const bool imports = command == "import-bank" || command == "import-device";
    const bool device = command.endsWith("-device");
    // export-* N FILE, import-* FILE N
    const std::optional<int> slot = slotNumber(exports ? args.value(1) : args.value(2), device);
    // The optional is tested for holding a number, not for the number itself, so bank 0 passes.
    // Comparing the value instead would shut that bank out.
    const bool pieceUsage = (exports || imports) && args.size() == 3 && slot;
    const bool sheetUsage = command == "sheet" && (args.size() == 2 || args.size() == 3);
    const bool recovers = command == "recover";
    // Past this test the command is known and has its arguments, which is what lets the code below
    // index args and dereference slot without asking again.
    if (!(command == "info" && args.size() == 1) && !(takesFile && args.size() == 2) &&
        !pieceUsage && !sheetUsage && !recovers && !librarian) {
        std::fputs(usage, stderr);
        return BadUsage;
    }
    // Only a PDF is ever replaced by a sheet: `sheet my-gig.json` would
    // otherwise print over the setup file.
    QString sheetProblem;
    // Asked before a setup file is loaded or the unit is read, so a bad target costs no long read
    // first.
    if (command == "sheet" && !SetlistSheet::canWrite(args[1], sheetProblem)) {
        fail(QString("%1 not saved: %2").arg(args[1], sheetProblem));
        return BadUsage;
    }
    // With a setup file given, the sheet is made from it and the program ends without looking for
    // a unit.
    if (command == "sheet" && args.size() == 3) {
        QStringList problems;
        const std::optional<UnitBackup> setup = BackupFile::load(args[2], problems);
        if (!setup) {
            fail(QString("%1 refused: %2").arg(args[2], oneLine(problems)));
            return BadUsage;
        }
        return sheet(args[1], *setup, sheetOptions);
    }
    const QString file = exports ? args.value(2) : args.value(1);

    // A bad file is refused before the unit is looked for.
    std::optional<std::vector<unsigned char>> image;
    if (command == "firmware") {
        image = firmwareImage(file, anyName);
        if (!image)
            return BadUsage;
    }
    std::optional<UnitBackup> backup;
    // Starts as the whole unit, which suits a full backup. Imports and snapshots narrow it, and
    // the write jobs get it next to the values to know which of those count.
    RecordSet pieceRecords = RecordSet::wholeUnit();
    if (command == "restore" || command == "diff" || imports) {
        QStringList problems;
        if (imports && device) {
            backup = SetupPiece::loadMidiDevice(file, UnitBackup(), *slot, problems);
            pieceRecords = RecordSet();
            pieceRecords.addMidiDevice(*slot);
        } else if (imports) {
            backup = SetupPiece::loadBank(file, UnitBackup(), *slot, problems);
            pieceRecords = RecordSet::bankWithPresets(*slot);
        } else if (command == "restore") {
            // A snapshot restores the records it holds, a backup all of them.
            if (std::optional<RestoreJob::Restorable> restorable =
                    RestoreJob::load(file, problems)) {
                backup = restorable->values;
                pieceRecords = restorable->records;
            }
        } else {
            backup = BackupFile::load(file, problems);
        }
        // One check for all four ways of loading: each leaves the optional empty and its reasons
        // in problems. Imports go under the word "restore" as well, which gives the same "refused,
        // nothing was sent" line, and the exit code is 2.
        if (!backup)
            return finish(command == "diff" ? "diff" : "restore", file, [&] {
                JobOutcome refused;
                refused.status = JobOutcome::FileProblem;
                refused.problems = problems;
                return refused;
            }());
    }

    QString foundOn;
    std::unique_ptr<KELTRA> unit = findUnit(port, foundOn);
    // For diff a missing unit is trouble, not a difference, so it must not end with 1.
    if (!unit)
        return command == "diff" ? BadUsage : UnitFailed;
    std::fprintf(stderr, "KELTRA on %s\n", foundOn.toLocal8Bit().constData());

    DeviceInfo identity;
    try {
        // Read once for all commands, since the search for cut jobs and the journals need to know
        // which unit this is. A unit that cannot tell is not worked on.
        identity = unit->getDeviceInfo();
    } catch (std::runtime_error *e) {
        std::unique_ptr<std::runtime_error> owned(e);
        fail(QString("reading the device information failed: %1").arg(owned->what()));
        return UnitFailed;
    } catch (...) {
        fail("reading the device information failed: Error in communication");
        return UnitFailed;
    }
    // Has to come before the test for cut jobs below, which would otherwise complain about the
    // very jobs this command is there to settle.
    if (recovers)
        return rollBackCutJobs(*unit, identity);
    const bool writes = command == "restore" || imports || librarian;
    // The call stands first so that its warnings are printed for reading commands too; with the
    // operands swapped they would be skipped. A new write is stopped because it would build on a
    // state that the pending rollback is meant to replace.
    if (tellCutJobs(identity) && writes) {
        fail(QStringLiteral("nothing was written: say first what becomes of the job cut short"));
        return UnitFailed;
    }
    if (command == "info")
        return info(*unit);
    if (command == "firmware") {
        if (backUp) {
            // The variable holds the exit code, and zero is success, so the branch is taken just
            // when the backup failed; --no-backup skips the whole step.
            if (const int failed = backUpBeforeFirmware(*unit, file, qint64(image->size())))
                return failed;
        }
        return firmware(*unit, *image);
    }
    if (command == "diff")
        return diff(*unit, *backup);
    if (command == "sheet") {
        ProgressLines progress("reading the unit");
        BackupJob job(*unit, cancelRequested, std::ref(progress));
        // Reads no more than the records the chosen banks need, so a sheet of a few banks takes a
        // shorter time than a whole backup.
        const JobOutcome outcome = job.read(SetlistSheet::recordsOf(sheetOptions));
        if (outcome.status != JobOutcome::Completed)
            return finish("sheet", file, outcome);
        return sheet(file, job.backup(), sheetOptions);
    }
    // There is no file in this job, so an empty name is passed and finish() leaves the "of ..."
    // part out of its message.
    if (librarian)
        return writeToUnit(*unit, identity, librarian->label(), commandName.constData(), QString(),
                           [&](WriteJob &job) { return librarian->run(job); });
    if (exports)
        return exportPiece(*unit, device, *slot, file);
    if (imports)
        return importPiece(*unit, identity, pieceRecords, *backup, file);
    if (command == "backup") {
        ProgressLines progress("backup");
        BackupJob job(*unit, cancelRequested, std::ref(progress));
        return finish("backup", file, job.run(file));
    }
    // Restore is the one command left at this point: the usage check let no unknown word through
    // and the others have returned. A new command must be handled above, or it would run a
    // restore.
    ProgressLines progress("restore");
    RestoreJob job(*unit, cancelRequested, std::ref(progress));
    // The job gets the --all choice and the unit's identity itself instead of a journal made here,
    // as writeToUnit() does for the other writes. Both, and the announcement of the snapshot, have
    // to be set before run().
    job.setEveryField(everyValue);
    job.setUnit(identity);
    tellJournal(job);
    return finish("restore", file, job.run(*backup, pieceRecords));
}
