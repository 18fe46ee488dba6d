#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace UserGestures;

namespace {

// A frozen unit is shown lost within this time of its last answer.
constexpr int frozenNoticeMs = 3000;
// How long the editor waits for an answer to a change before it gives the unit up.
constexpr int exchangeTimeoutMs = 2000;
// A search that finds the port free finds the unit within a pass or two.
constexpr int searchMs = 3000;

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList &args)
{
    QProcess process;
    process.start(KELTRA_CLI_PATH, args);
    CliRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// What the lock file of a port held by this test says of its holder, as keltra-cli and as the
// window (in capitals, but for the program's own name) tell it.
QString thisProgram(const char *process = "process")
{
    return QString("%1 (%2 %3)")
        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), process)
        .arg(QCoreApplication::applicationPid());
}

} // namespace

// The editor holds the unit's port from the moment it finds the unit until the unit is lost or
// the user lets it go (MENU, DISCONNECT): a second editor and keltra-cli are refused and told who
// holds the port. While idle it notices a unit that stopped answering, and a change the silent
// unit never confirmed is refused in words. It reads what the first bank needs, and nothing twice.
class TestHeldPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startReadsTheFirstBankFirstAndNothingTwice();
    void secondEditorIsRefusedUntilTheFirstLetsGo();
    void cliIsRefusedWhileConnectedAndServedAfterDisconnect();
    void cliNamesTheEditorThatHoldsThePort();
    void frozenUnitIsNoticedWhileIdle();
    void changeToAFrozenUnitIsRefused_data();
    void changeToAFrozenUnitIsRefused();

private:
    QString link() const { return dir->filePath("keltra"); }
    std::unique_ptr<DrivenMainWindow> openEditor();
    // The first bank is on the screen, read from the unit.
    bool waitForFirstBank(DrivenMainWindow &window) const;
    bool chooseFromMenu(DrivenMainWindow &window, const QString &entry) const;
    QLabel *openPortReports(DrivenMainWindow &window);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<UnitStateDiff> state;
};

void TestHeldPort::initTestCase()
{
    DataFromDevice::initFonts();
}

void TestHeldPort::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    unit = std::make_unique<SimulatorProcess>(
        QStringList{"--link", link(), "--state", dir->filePath("unit.json")});
    QVERIFY(unit->start());
    state = std::make_unique<UnitStateDiff>(unit->statePath());
    QVERIFY(!state->confirmed().isEmpty());
}

void TestHeldPort::cleanup()
{
    state.reset();
    unit.reset();
    dir.reset();
}

std::unique_ptr<DrivenMainWindow> TestHeldPort::openEditor()
{
    auto window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{link()});
    window->show();
    return window;
}

bool TestHeldPort::waitForFirstBank(DrivenMainWindow &window) const
{
    auto *table = window.widget<QTableWidget>("tableWidget_footswitchFunction");
    const QJsonObject confirmed = state->confirmed();
    const QString name = confirmed["banks"][0]["presets"][9]["name"].toString();
    return QTest::qWaitFor(
        [&] {
            return window.text("label_deviceStatus") == "DEVICE CONNECTED" &&
                   cellText(table, presetRow(9), 4) == name;
        },
        answerMs);
}

bool TestHeldPort::chooseFromMenu(DrivenMainWindow &window, const QString &entry) const
{
    window.menuChoice = entry;
    click(window.widget<QPushButton>("pushButton_menu"));
    window.menuChoice.clear();
    return window.lastMenu.contains(entry);
}

// "CAN'T FIND DEVICE?", left open: it keeps its list of ports up to date.
QLabel *TestHeldPort::openPortReports(DrivenMainWindow &window)
{
    QDialog *hint = nullptr;
    window.dialogHandler = [&hint](QDialog *dialog) {
        hint = dialog;
        dialog->show();
    };
    click(window.widget<QPushButton>("pushButton_connection"));
    return hint ? hint->findChild<QLabel *>("label_portReports") : nullptr;
}

// The probe's reply is the device information; bank 0 with its ten presets comes before the ten
// MIDI devices the MIDI page names, and no record is read twice.
void TestHeldPort::startReadsTheFirstBankFirstAndNothingTwice()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(waitForFirstBank(*window));
    QStringList expected{"RDI -> 0", "RBB A0 -> 0"};
    for (int preset = 0; preset < 10; ++preset)
        expected << QString("RBP A0 B%1 -> 0").arg(preset);
    QTRY_VERIFY_WITH_TIMEOUT(unit->journal().size() >= expected.size() + 10, answerMs);
    const QStringList journal = unit->journal();
    QCOMPARE(journal.mid(0, expected.size()), expected);
    QStringList devices;
    for (int device = 1; device <= 10; ++device)
        devices << QString("RMD A%1 -> 0").arg(device);
    QCOMPARE(journal.mid(expected.size(), 10), devices);
    // Whatever came since is the probe of the idle link.
    for (const QString &line : journal.mid(expected.size() + 10))
        QCOMPARE(line, QString("RDI -> 0"));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

void TestHeldPort::secondEditorIsRefusedUntilTheFirstLetsGo()
{
    std::unique_ptr<DrivenMainWindow> first = openEditor();
    QVERIFY(waitForFirstBank(*first));
    std::unique_ptr<DrivenMainWindow> second = openEditor();
    const QString inUse = link() + ": IN USE BY " + thisProgram("PROCESS");
    QLabel *secondsReports = openPortReports(*second);
    QVERIFY(secondsReports);
    QTRY_VERIFY2_WITH_TIMEOUT(secondsReports->text().contains(inUse),
                              qPrintable(secondsReports->text()), searchMs);
    QCOMPARE(second->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));

    // MENU, DISCONNECT: the first lets go, and the second finds the unit.
    QVERIFY(chooseFromMenu(*first, "DISCONNECT"));
    QCOMPARE(first->text("label_deviceStatus"), QString("DISCONNECTED BY YOU"));
    QVERIFY(waitForFirstBank(*second));
    // The first looks for no unit until CONNECT; then it is the one refused.
    QTest::qWait(600);
    QCOMPARE(first->text("label_deviceStatus"), QString("DISCONNECTED BY YOU"));
    QVERIFY(chooseFromMenu(*first, "CONNECT"));
    QCOMPARE(first->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
    QLabel *firstsReports = openPortReports(*first);
    QVERIFY(firstsReports);
    QTRY_VERIFY2_WITH_TIMEOUT(firstsReports->text().contains(inUse),
                              qPrintable(firstsReports->text()), searchMs);

    // Closing the second hands the unit back to the first, which went on searching.
    second->close();
    second.reset();
    QVERIFY(waitForFirstBank(*first));
    QVERIFY2(first->boxes.isEmpty(), qPrintable(first->boxTexts().join('\n')));
    QCOMPARE(state->changes(), QStringList());
}

void TestHeldPort::cliIsRefusedWhileConnectedAndServedAfterDisconnect()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(waitForFirstBank(*window));

    const CliRun refused = runCli({"--port", link(), "info"});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(link() + ": in use by " + thisProgram()),
             qPrintable(refused.err));
    QCOMPARE(refused.out, QString());

    QVERIFY(chooseFromMenu(*window, "DISCONNECT"));
    const CliRun served = runCli({"--port", link(), "info"});
    QCOMPARE(served.exitCode, 0);
    QVERIFY2(served.out.contains("firmware: 2.13"), qPrintable(served.out + served.err));

    QVERIFY(chooseFromMenu(*window, "CONNECT"));
    QVERIFY(waitForFirstBank(*window));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// The editor itself, as the user starts it: keltra-cli says who holds the port and how to make
// it let go.
void TestHeldPort::cliNamesTheEditorThatHoldsThePort()
{
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(KELTRA_EDITOR_PATH, {"--port", link()});
    QVERIFY(editor.waitForStarted());
    // Connected once it has read its first bank.
    QTRY_VERIFY_WITH_TIMEOUT(unit->journal().contains("RBP A0 B9 -> 0"), 10000);

    const CliRun refused = runCli({"--port", link(), "info"});
    QCOMPARE(refused.exitCode, 1);
    const QString told = QString("in use by keltra-editor (process %1): choose DISCONNECT in its "
                                 "MENU, or close it")
                             .arg(editor.processId());
    QVERIFY2(refused.err.contains(link() + ": " + told + "\n"), qPrintable(refused.err));

    editor.terminate();
    QVERIFY(editor.waitForFinished(10000));
    const CliRun served = runCli({"--port", link(), "info"});
    QCOMPARE(served.exitCode, 0);
}

// Frozen, the unit keeps its port, so only an exchange can tell; the idle editor sends one.
void TestHeldPort::frozenUnitIsNoticedWhileIdle()
{
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(waitForFirstBank(*window));
    QTRY_VERIFY_WITH_TIMEOUT(unit->journal().contains("RMD A10 -> 0"), answerMs);

    QVERIFY(unit->freeze());
    QElapsedTimer frozen;
    frozen.start();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              frozenNoticeMs + 1000);
    QVERIFY2(frozen.elapsed() <= frozenNoticeMs, qPrintable(QString::number(frozen.elapsed())));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));

    unit->thaw();
    QVERIFY(waitForFirstBank(*window));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    QCOMPARE(state->changes(), QStringList());
}

void TestHeldPort::changeToAFrozenUnitIsRefused_data()
{
    QTest::addColumn<bool>("lossNoticedFirst");
    QTest::newRow("before the loss is noticed") << false;
    QTest::newRow("after the loss is noticed") << true;
}

// SETTINGS, LOOP SPLIT to YES on a unit that froze: the page goes back to what the unit holds,
// a change that was sent is refused in words, and once the unit is back the page shows the unit.
void TestHeldPort::changeToAFrozenUnitIsRefused()
{
    QFETCH(bool, lossNoticedFirst);
    std::unique_ptr<DrivenMainWindow> window = openEditor();
    QVERIFY(waitForFirstBank(*window));
    click(window->widget<QPushButton>("pushButton_settingsTab"));
    auto *loopsSplit = window->widget<QComboBox>("comboBox_loopsSplit");
    QTRY_COMPARE_WITH_TIMEOUT(loopsSplit->currentText(), QString("NO"), answerMs);

    QVERIFY(unit->freeze());
    if (lossNoticedFirst)
        QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"),
                                  QString("DEVICE DISCONNECTED"), frozenNoticeMs + 1000);
    const int sentBefore = unit->journal().size();
    loopsSplit->setCurrentText("YES");
    if (lossNoticedFirst) {
        // Nothing can take it: undone at once, without a word.
        QCOMPARE(loopsSplit->currentText(), QString("NO"));
        QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, exchangeTimeoutMs + answerMs);
        QCOMPARE(window->boxes[0].title, QString("Error"));
        QCOMPARE(window->boxes[0].text,
                 QString("THE UNIT DID NOT ANSWER, SO THIS CHANGE MAY NOT HAVE BEEN MADE: "
                         "SETTINGS.\nONCE THE UNIT IS BACK, THE PAGES SHOW WHAT IT HOLDS."));
        window->boxes.clear();
        QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
        QCOMPARE(loopsSplit->currentText(), QString("NO"));
    }

    unit->thaw();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              searchMs);
    // The page in front reads the unit again and shows what it holds: a frozen unit carries out,
    // once it goes on, the write that waited for it.
    QTRY_VERIFY_WITH_TIMEOUT(unit->journal().mid(sentBefore).contains("ROS -> 0"), answerMs);
    const bool held = unit->readState()["settings"].toObject()["loopsSplit"].toBool();
    QTRY_COMPARE_WITH_TIMEOUT(loopsSplit->currentText(), QString(held ? "YES" : "NO"), answerMs);
    QCOMPARE(unit->journal().mid(sentBefore).filter("WOS").size(), lossNoticedFirst ? 0 : 1);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

QTEST_MAIN(TestHeldPort)
#include "TestHeldPort.moc"
