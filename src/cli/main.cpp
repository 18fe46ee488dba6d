// keltra-cli: the unit's backup, restore, firmware upload and device
// information without a window, and the setup files' comparison, bank and
// MIDI device files and setlist sheet.
//
// Exit codes: 0 success, 1 the unit or the link failed (or a restore left
// differences, or diff found some), 2 bad usage or a bad file.

#include "control/BackupFile.h"
#include "control/BackupJob.h"
#include "control/FirmwareFile.h"
#include "control/PortSearch.h"
#include "control/RestoreJob.h"
#include "control/SetlistSheet.h"
#include "control/SetupDifferences.h"
#include "control/SetupPiece.h"
#include "control/WriteJob.h"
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
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

enum ExitCode
{
    Success = 0,
    UnitFailed = 1,
    BadUsage = 2,
};

// The editor's time-out for the connection of a found unit.
const unsigned int unitTimeoutMs = 2000;

const char usage[] =
    "Usage: keltra-cli [--port PATH] COMMAND\n"
    "Commands:\n"
    "  info           show the unit's device information\n"
    "  backup FILE    save the whole configuration of the unit to FILE\n"
    "  restore FILE   make the unit hold the configuration in FILE: only what differs is\n"
    "                 written, then checked; a failure or Ctrl+C half-way writes the unit's\n"
    "                 earlier state back, which is also kept as a file\n"
    "  --all          write every value of FILE, whether the unit holds it or not\n"
    "  firmware FILE  upload the firmware image FILE (Ctrl+C stops it between chunks)\n"
    "  diff FILE      list what differs between the unit and the setup file FILE;\n"
    "                 exit 0 when they match, 1 when they differ, 2 on trouble\n"
    "  export-bank N FILE, export-device N FILE\n"
    "                 save bank N (0-99, with its presets) or MIDI device N (1-10)\n"
    "  import-bank FILE N, import-device FILE N\n"
    "                 write the bank or MIDI device in FILE to bank or device N\n"
    "  sheet PDF [SETUP]\n"
    "                 print the setlist sheet of the unit, or of the setup file SETUP, to PDF\n"
    "  --port PATH    use this serial port instead of searching every port\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n";

std::atomic<bool> cancelRequested{false};

void requestCancel(int)
{
    cancelRequested = true;
}

void fail(const QString &line)
{
    std::fprintf(stderr, "keltra-cli: %s\n", line.toLocal8Bit().constData());
}

// Progress lines on standard error, one per tenth of the work.
class ProgressLines
{
public:
    explicit ProgressLines(const char *what)
        : what(what)
    {
    }

    void operator()(int done, int total)
    {
        const int tenth = total > 0 ? done * 10 / total : 10;
        if (tenth == shownTenth)
            return;
        shownTenth = tenth;
        std::fprintf(stderr, "%s: %3d%% (%d of %d)\n", what, tenth * 10, done, total);
    }

private:
    const char *what;
    int shownTenth = -1;
};

// One pass of the editor's search over the given port, or over every port the
// system lists; when nothing answers, what each port did instead.
std::unique_ptr<KELTRA> findUnit(const QString &portName, QString &foundOn)
{
    PortSearch search;
    if (!portName.isEmpty()) {
        search.addPortName(portName);
        search.setSystemPortsProbed(false);
    }
    std::unique_ptr<KELTRA> unit;
    search.pass(
        [&](const PortSearch::Port &port) {
            foundOn = port.info.isNull() ? port.name : port.info.systemLocation();
            unit = std::make_unique<KELTRA>(PortSearch::connectionTo(port, unitTimeoutMs));
            return true;
        },
        [] { return false; });
    if (unit)
        return unit;
    fail(portName.isEmpty() ? QString("no KELTRA answered on any serial port")
                            : QString("no KELTRA answered on %1").arg(portName));
    for (const PortReport &report : search.reports())
        std::fprintf(stderr, "  %s: %s. %s\n", report.port.toLocal8Bit().constData(),
                     report.finding().toLocal8Bit().constData(),
                     report.whatToDo().toLocal8Bit().constData());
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
        std::unique_ptr<std::runtime_error> owned(e);
        fail(QString("reading the device information failed: %1").arg(owned->what()));
    } catch (...) {
        fail("reading the device information failed: Error in communication");
    }
    return UnitFailed;
}

QString oneLine(const QStringList &entries)
{
    const int shown = 5;
    QString line = entries.mid(0, shown).join("; ");
    if (entries.size() > shown)
        line += QString(" (%1 in all)").arg(entries.size());
    return line;
}

// What a write job that stopped half-way left on the unit.
QString rollbackNote(const char *job, const JobOutcome &outcome)
{
    switch (outcome.rollback) {
    case JobOutcome::NothingToRollBack:
        return QString();
    case JobOutcome::RolledBack:
        return QString("; the unit was returned to its state before the %1").arg(job);
    case JobOutcome::RollbackFailed:
        return outcome.snapshotPath.isEmpty()
                   ? QString("; the unit could not be returned to its state before the %1").arg(job)
                   : QString("; the unit could not be returned to its state before the %1: "
                             "restore %2 to do so")
                         .arg(job, QDir::toNativeSeparators(outcome.snapshotPath));
    }
    return QString();
}

void snapshotNote(const JobOutcome &outcome)
{
    if (!outcome.snapshotPath.isEmpty())
        std::fprintf(stderr, "the unit as it was before is kept in %s\n",
                     QDir::toNativeSeparators(outcome.snapshotPath).toLocal8Bit().constData());
    if (!outcome.snapshotProblem.isEmpty())
        fail(QString("warning: the unit as it was before could not be kept in a file: %1")
                 .arg(outcome.snapshotProblem));
}

int finish(const char *job, const QString &file, const JobOutcome &outcome)
{
    const QString progress =
        QString("after %1 of %2 exchanges").arg(outcome.done).arg(outcome.total);
    switch (outcome.status) {
    case JobOutcome::Completed:
        snapshotNote(outcome);
        if (!outcome.differences.isEmpty()) {
            fail(QString("%1 of %2 finished, but the unit differs in %3 values: %4")
                     .arg(job, file)
                     .arg(outcome.differences.size())
                     .arg(oneLine(outcome.differences)));
            return UnitFailed;
        }
        if (!outcome.warnings.isEmpty())
            fail(QString("warning: the unit reported values a restore will refuse: %1")
                     .arg(oneLine(outcome.warnings)));
        if (qstrcmp(job, "restore") == 0)
            std::fprintf(stderr, "%s complete: %d exchanges, %d changes written\n", job,
                         outcome.done, outcome.writes);
        else
            std::fprintf(stderr, "%s complete: %d exchanges\n", job, outcome.done);
        return Success;
    case JobOutcome::Cancelled:
        fail(QString("%1 cancelled while %2, %3%4")
                 .arg(job, outcome.position, progress, rollbackNote(job, outcome)));
        return UnitFailed;
    case JobOutcome::Failed:
        fail(
            QString("%1 failed while %2, %3: %4%5")
                .arg(job, outcome.position, progress, outcome.message, rollbackNote(job, outcome)));
        return UnitFailed;
    case JobOutcome::Conflict:
        fail(QString("%1 refused, the unit changed: %2").arg(job, oneLine(outcome.differences)));
        return UnitFailed;
    case JobOutcome::FileProblem:
        fail(qstrcmp(job, "restore") == 0 || qstrcmp(job, "diff") == 0 ||
                     qstrcmp(job, "import") == 0
                 ? QString("%1 refused, nothing was sent: %2").arg(file, oneLine(outcome.problems))
                 : QString("%1 not saved: %2").arg(job, oneLine(outcome.problems)));
        return BadUsage;
    }
    return UnitFailed;
}

// The editor's checks of an image file, before anything is sent; the
// image, or nothing with the line that says why.
std::optional<std::vector<unsigned char>> firmwareImage(const QString &path)
{
    const FirmwareFile file(path);
    switch (file.refusal()) {
    case FirmwareFile::None:
        return file.image();
    case FirmwareFile::Unreadable:
        fail(QString("%1: not a readable file").arg(path));
        break;
    case FirmwareFile::TooLarge:
        fail(QString("%1: %2 (the unit takes at most %3 bytes)")
                 .arg(path, file.refusalText())
                 .arg(FirmwareFile::largestImage));
        break;
    default:
        fail(QString("%1: %2").arg(path, file.refusalText()));
        break;
    }
    return std::nullopt;
}

int firmware(KELTRA &unit, const std::vector<unsigned char> &image)
{
    ProgressLines progress("firmware");
    int sent = 0;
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
    if (cancelRequested) {
        fail(QString("firmware upload cancelled after chunk %1 of %2; the unit keeps its "
                     "firmware")
                 .arg(sent)
                 .arg(chunks));
    } else if (sent < chunks) {
        fail(QString("firmware upload failed at chunk %1 of %2: %3")
                 .arg(sent + 1)
                 .arg(chunks)
                 .arg(failure));
    } else {
        fail(QString("firmware upload failed after all %1 chunks, at the end of the upload: %2")
                 .arg(chunks)
                 .arg(failure));
    }
    return UnitFailed;
}

} // namespace

// The search's debug lines are for the editor's terminal; this program says
// what went wrong in its own words.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// A bank (0 to 99) or a MIDI device (1 to 10) as typed.
std::optional<int> slotNumber(const QString &text, bool device)
{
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
        return BadUsage;
    }
    const QStringList lines = SetupDifferences::between(job.backup(), file);
    for (const QString &line : lines)
        std::printf("%s\n", line.toUtf8().constData());
    std::fprintf(stderr, "%d differences\n", int(lines.size()));
    return lines.isEmpty() ? Success : UnitFailed;
}

int exportPiece(KELTRA &unit, bool device, int number, const QString &file)
{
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

int importPiece(KELTRA &unit, const RecordSet &records, const UnitBackup &target,
                const QString &file)
{
    ProgressLines progress("import");
    WriteJob job(unit, cancelRequested, std::ref(progress));
    return finish("import", file, job.run(target, records));
}

int sheet(const QString &pdf, const UnitBackup &setup)
{
    QString error;
    if (!SetlistSheet::write(pdf, setup, error)) {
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
                                         return qstrcmp(arg, "sheet") == 0;
                                     }) != argv + argc;
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QStringList args = app.arguments().mid(1);
    QString port;
    if (args.size() >= 2 && args[0] == "--port") {
        port = args[1];
        args = args.mid(2);
    }
    if (args == QStringList{"--help"} || args == QStringList{"-h"}) {
        std::fputs(usage, stdout);
        return Success;
    }
    if (args == QStringList{"--version"}) {
        std::puts("keltra-cli " KELTRA_VERSION);
        return Success;
    }
    const QString command = args.value(0);
    const bool everyValue = command == "restore" && args.value(1) == "--all";
    if (everyValue)
        args.removeAt(1);
    const bool takesFile =
        command == "backup" || command == "restore" || command == "firmware" || command == "diff";
    const bool exports = command == "export-bank" || command == "export-device";
    const bool imports = command == "import-bank" || command == "import-device";
    const bool device = command.endsWith("-device");
    // export-* N FILE, import-* FILE N
    const std::optional<int> slot = slotNumber(exports ? args.value(1) : args.value(2), device);
    const bool pieceUsage = (exports || imports) && args.size() == 3 && slot;
    const bool sheetUsage = command == "sheet" && (args.size() == 2 || args.size() == 3);
    if (!(command == "info" && args.size() == 1) && !(takesFile && args.size() == 2) &&
        !pieceUsage && !sheetUsage) {
        std::fputs(usage, stderr);
        return BadUsage;
    }
    if (command == "sheet" && args.size() == 3) {
        QStringList problems;
        const std::optional<UnitBackup> setup = BackupFile::load(args[2], problems);
        if (!setup) {
            fail(QString("%1: %2").arg(args[2], oneLine(problems)));
            return BadUsage;
        }
        return sheet(args[1], *setup);
    }
    const QString file = exports ? args.value(2) : args.value(1);

    // A bad file is refused before the unit is looked for.
    std::optional<std::vector<unsigned char>> image;
    if (command == "firmware") {
        image = firmwareImage(file);
        if (!image)
            return BadUsage;
    }
    std::optional<UnitBackup> backup;
    RecordSet pieceRecords;
    if (command == "restore" || command == "diff" || imports) {
        QStringList problems;
        if (imports && device) {
            backup = SetupPiece::loadMidiDevice(file, UnitBackup(), *slot, problems);
            pieceRecords.addMidiDevice(*slot);
        } else if (imports) {
            backup = SetupPiece::loadBank(file, UnitBackup(), *slot, problems);
            pieceRecords.addBankWithPresets(*slot);
        } else {
            backup = BackupFile::load(file, problems);
        }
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
    if (!unit)
        return command == "diff" ? BadUsage : UnitFailed;
    std::fprintf(stderr, "KELTRA on %s\n", foundOn.toLocal8Bit().constData());

    std::signal(SIGINT, requestCancel);
    if (command == "info")
        return info(*unit);
    if (command == "firmware")
        return firmware(*unit, *image);
    if (command == "diff")
        return diff(*unit, *backup);
    if (command == "sheet") {
        ProgressLines progress("reading the unit");
        BackupJob job(*unit, cancelRequested, std::ref(progress));
        const JobOutcome outcome = job.read();
        if (outcome.status != JobOutcome::Completed)
            return finish("sheet", file, outcome);
        return sheet(file, job.backup());
    }
    if (exports)
        return exportPiece(*unit, device, *slot, file);
    if (imports)
        return importPiece(*unit, pieceRecords, *backup, file);
    if (command == "backup") {
        ProgressLines progress("backup");
        BackupJob job(*unit, cancelRequested, std::ref(progress));
        return finish("backup", file, job.run(file));
    }
    ProgressLines progress("restore");
    RestoreJob job(*unit, cancelRequested, std::ref(progress));
    job.setEveryField(everyValue);
    return finish("restore", file, job.run(*backup));
}
