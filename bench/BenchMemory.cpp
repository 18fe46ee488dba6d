// The editor's memory over a long session against keltra-sim: the real window (offscreen) is
// started and, once the first bank is shown, given 500 page edits (preset names typed into the
// FOOTSWITCH FUNCTION table as a user does), a move of bank 0 to 99 (every bank shifts, and the
// step is kept for undoing), and twenty setup files opened and closed. After each part it gives
// the resident memory of the process and the heap in use, each also as a ratio to its figure at
// the start of the same run.
//
// Goal: resident memory after the edits and the move within 1.3 times that at the start.

#include "ui/MainWindow.h"
#include "ui/look/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>

#include <malloc.h>

namespace {

// Resident memory of this process in bytes (VmRSS).
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

// Bytes the program holds from malloc: what is alive, whatever the allocator kept for later.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}

QString cellText(QTableWidget *table, int row, int column)
{
    auto *field = qobject_cast<QLineEdit *>(table->cellWidget(row, column));
    return field ? field->text() : QString();
}

// keltra-sim with a journal, whose lines tell when a job has reached the unit.
class Unit
{
public:
    bool start(const QString &folder)
    {
        journalPath = folder + QStringLiteral("/journal.txt");
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(KELTRA_SIM_PATH),
                      {QStringLiteral("--state"), folder + QStringLiteral("/unit.json"),
                       QStringLiteral("--journal"), journalPath,
                       QStringLiteral("--exit-with-parent")});
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        port = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !port.isEmpty();
    }
    ~Unit()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
    // Lines of the journal, or those of one command ("WBP"): the editor also probes an idle
    // link now and then.
    int journalLines(const QByteArray &command = QByteArray()) const
    {
        QFile file(journalPath);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = file.readAll();
        return command.isEmpty() ? int(text.count('\n'))
                                 : int(text.count("\n" + command + ' ') + text.startsWith(command));
    }
    QString port;

private:
    QString journalPath;
    QProcess process;
};

// The real window; it answers the NUMBER dialog of MOVE BANK TO... with the bank given.
class BenchWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    QString moveTo;

protected:
    void showMessageBox(QMessageBox::Icon, const QString &title, const QString &text) override
    {
        std::printf("  (box: %s: %s)\n", qPrintable(title), qPrintable(text.section('\n', 0, 0)));
    }
    void runDialog(QDialog *dialog) override
    {
        if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_number"))) {
            field->setText(moveTo);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_ok")),
                              Qt::LeftButton);
        }
    }
};

struct Figure
{
    double resident = 0;
    double heap = 0;
};

Figure measure()
{
    // What the worker does once a request has answered (giving freed memory back) and queued
    // deletions first, as they would be done a moment later in the program.
    QTest::qWait(500);
    return {residentBytes(), heapInUse()};
}

void print(const char *when, const Figure &now, const Figure &start)
{
    std::printf("  %-44s %8.1f MB (%.3f) %8.1f MB (%.3f)\n", when, now.resident / 1e6,
                now.resident / start.resident, now.heap / 1e6, now.heap / start.heap);
}

int fail(const char *what)
{
    std::fprintf(stderr, "keltra-bench-memory: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Appearance::prepareApplication();
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The editor's memory over a long session."));
    parser.addHelpOption();
    const QCommandLineOption editsOption(QStringLiteral("edits"), QStringLiteral("Page edits."),
                                         QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption filesOption(QStringLiteral("files"),
                                         QStringLiteral("Setup files opened and closed."),
                                         QStringLiteral("N"), QStringLiteral("20"));
    parser.addOption(editsOption);
    parser.addOption(filesOption);
    parser.process(application);
    Appearance::install();

    QTemporaryDir dir;
    Unit unit;
    if (!dir.isValid() || !unit.start(dir.path()))
        return fail("keltra-sim did not start");
    // The write jobs keep their journals and snapshots here, not in the user's folder.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());

    auto window = std::make_unique<BenchWindow>(nullptr, QStringList{unit.port});
    window->show();
    auto *footswitch =
        window->findChild<QTableWidget *>(QStringLiteral("tableWidget_footswitchFunction"));
    if (!footswitch ||
        !waitUntil([&] { return cellText(footswitch, 10, 4) == QLatin1String("DRY 0"); }, 10000))
        return fail("the first bank did not appear");
    const Figure start = measure();
    std::printf("Memory of the editor (resident, heap in use; each as a ratio to the start)\n");
    print("at the start, the first bank shown", start, start);

    // Page edits: each preset name typed and entered, one write each; the next waits for it.
    const int edits = parser.value(editsOption).toInt();
    for (int i = 0; i < edits; ++i) {
        const int row = 1 + i % 10;
        auto *field = qobject_cast<QLineEdit *>(footswitch->cellWidget(row, 4));
        const int before = unit.journalLines("WBP");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("EDIT %1").arg(i));
        QTest::keyClick(field, Qt::Key_Return);
        if (!waitUntil([&] { return unit.journalLines("WBP") > before; }, 5000))
            return fail("a page edit did not reach the unit");
    }
    const Figure edited = measure();
    print(qPrintable(QStringLiteral("after %1 page edits").arg(edits)), edited, start);

    // A move of every bank, through MOVE BANK TO...: 1,100 records read, written and read back.
    window->moveTo = QStringLiteral("99");
    const int beforeMove = unit.journalLines();
    double peakHeap = 0, peakResident = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peakHeap = std::max(peakHeap, heapInUse());
        peakResident = std::max(peakResident, residentBytes());
    });
    sampler.start(1);
    window->findChild<QAction *>(QStringLiteral("actionMoveBank"))->trigger();
    // The step in the history is the job's last word.
    auto *undo = window->findChild<QAction *>(QStringLiteral("actionUndo"));
    if (!waitUntil(
            [&] {
                return unit.journalLines() >= beforeMove + 3300 &&
                       undo->text() == QLatin1String("UNDO MOVE BANK 0 TO 99");
            },
            60000))
        return fail("the move did not end");
    sampler.stop();
    std::printf("  (while moving: heap in use at most %.1f MB, resident at most %.1f MB)\n",
                peakHeap / 1e6, peakResident / 1e6);
    const Figure moved = measure();
    print("and after moving bank 0 to 99", moved, start);

    // Setup files opened and closed: each leaves nothing behind.
    const QString setup = dir.filePath(QStringLiteral("setup.json"));
    {
        QFile file(QStringLiteral(":/setup/factory-setup.json"));
        if (!file.copy(setup))
            return fail("no factory setup to open");
        QFile::setPermissions(setup, QFile::ReadOwner | QFile::WriteOwner);
    }
    auto *status = window->findChild<QLabel *>(QStringLiteral("label_deviceStatus"));
    auto *close = window->findChild<QAction *>(QStringLiteral("actionCloseSetupFile"));
    const int files = parser.value(filesOption).toInt();
    for (int i = 0; i < files; ++i) {
        window->openSetupFile(setup);
        if (!waitUntil([&] { return status->text().startsWith(QLatin1String("EDITING FILE")); },
                       5000))
            return fail("the setup file did not open");
        close->trigger();
        if (!waitUntil([&] { return status->text() == QLatin1String("DEVICE CONNECTED"); }, 5000))
            return fail("the setup file did not close");
    }
    const Figure closed = measure();
    print(qPrintable(QStringLiteral("and after %1 setup files opened and closed").arg(files)),
          closed, start);

    const double ratio = moved.resident / start.resident;
    std::printf("goal (resident memory after the edits and the move within 1.3 times the start): "
                "%.3f, %s\n",
                ratio, ratio <= 1.3 ? "met" : "MISSED");
    window->close();
    return ratio <= 1.3 ? 0 : 1;
}
