// Files as people expect them, through the real window: a file handed to the editor (as the
// desktop does for a double click) is told by its content and opened or imported after the
// question where; the file dialogs open in the folder last used for their kind and offer a
// name; a name typed without an ending is saved with it; OPEN RECENT lists the last setup
// files, also in the next run of the program.

#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "UserGestures.h"

#include "control/files/BackupFile.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"
#include "ui/commands/GivenFiles.h"
#include "ui/commands/RecentFiles.h"
#include "ui/dialogs/BankRangeDialog.h"
#include "ui/dialogs/NumberDialog.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace UserGestures;

namespace {

// A setup whose bank 7 and MIDI device 3 are told apart from the factory's by their names.
UnitBackup piecesSetup()
{
    UnitBackup setup = SetupFile::factorySetup();
    setup.bank(7).name = "CRUNCH TONE";
    setup.preset(7, 3).name = "WIDE CRUNCH";
    setup.midiDevice(3).name = "ROOM REVERB";
    return setup;
}

// Pieces and setup files in `folder`, each of the editor's own writing.
bool writeBankPiece(const QString &path)
{
    QString error;
    return SetupPiece::saveBank(path, piecesSetup(), 7, error);
}

bool writeDevicePiece(const QString &path)
{
    QString error;
    return SetupPiece::saveMidiDevice(path, piecesSetup(), 3, error);
}

bool writeSetup(const QString &path)
{
    QString error;
    return BackupFile::save(path, SetupFile::factorySetup(), error);
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// What a bank slot and a MIDI device slot of a state or setup file hold of the pieces.
QString bankNames(const QJsonObject &state, int bank)
{
    const QJsonObject record = state["banks"].toArray()[bank].toObject();
    return record["name"].toString() + " / " +
           record["presets"].toArray()[3].toObject()["name"].toString();
}

QString deviceName(const QJsonObject &state, int device)
{
    return state["midiDevices"].toArray()[device - 1].toObject()["name"].toString();
}

// The dialog's question, answered with `number`.
std::function<void(QDialog *)> answerNumber(QString *asked, int number)
{
    return [asked, number](QDialog *dialog) {
        auto *question = qobject_cast<NumberDialog *>(dialog);
        if (!question)
            return;
        *asked = question->findChild<QLabel *>("label_caption")->text();
        auto *field = question->findChild<QLineEdit *>("lineEdit_number");
        field->selectAll();
        QTest::keyClicks(field, QString::number(number));
        click(question->findChild<QPushButton *>("pushButton_ok"));
    };
}

// A name offered today: the date is the one at the start or the end of the step.
bool offeredToday(const QString &offered, const QString &pattern, const QDate &before)
{
    for (const QDate &date : {before, QDate::currentDate()})
        if (offered == QString(pattern).replace("DATE", date.toString("yyyy-MM-dd")))
            return true;
    return false;
}

} // namespace

// Without a unit: a piece waits for a setup file to go into; the dialogs; OPEN RECENT.
class TestFilesWithoutUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pieceWaitsForASetupFileToGoInto();
    void givenFileIsToldByItsContent_data();
    void givenFileIsToldByItsContent();
    void dialogsOfferANameWhereTheirKindWasLastUsed_data();
    void dialogsOfferANameWhereTheirKindWasLastUsed();
    void typedNameIsSavedWithItsEnding();
    void openRecentListsTheLastSetupFiles();

private:
    // The file open now, saved with Ctrl+S and read back.
    QJsonObject saveAndRead();
    // The folder the file dialog of the MENU's `entry` opens in; it is cancelled.
    QString openedFolder(const QString &entry);
    // The OPEN RECENT entries, each "TEXT" or "(TEXT)" when greyed.
    QStringList recentEntries();

    QTemporaryDir dir;
    QString gigs;
    QString setupPath;
    std::unique_ptr<DrivenMainWindow> window;
};

void TestFilesWithoutUnit::initTestCase()
{
    DataFromDevice::initFonts();
    QVERIFY(dir.isValid());
    gigs = dir.filePath("gigs");
    QVERIFY(QDir().mkpath(gigs));
    setupPath = gigs + "/summer gig.keltra";
    QVERIFY(writeSetup(setupPath));
    QVERIFY(writeBankPiece(dir.filePath("crunch.keltrabank")));
    window = std::make_unique<DrivenMainWindow>();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestFilesWithoutUnit::cleanupTestCase()
{
    window.reset();
}

QJsonObject TestFilesWithoutUnit::saveAndRead()
{
    const QString name = QFileInfo(setupPath).fileName().toUpper();
    if (!QTest::qWaitFor([&] { return window->text("label_deviceFirmware") == name + " *"; },
                         answerMs))
        return QJsonObject();
    press(window.get(), QKeySequence::Save);
    if (!QTest::qWaitFor([&] { return window->text("label_deviceFirmware") == name; }, answerMs))
        return QJsonObject();
    return readJson(setupPath);
}

// As the desktop starts the editor for a double click on a bank file: no unit is found and no
// file is open, so the window says what it needs, and imports the bank once a file is open.
void TestFilesWithoutUnit::pieceWaitsForASetupFileToGoInto()
{
    window->openFile(dir.filePath("crunch.keltrabank"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, GivenFiles::startGraceMs + answerMs);
    QCOMPARE(window->boxes[0].title, QString("IMPORT BANK FILE"));
    QCOMPARE(window->boxes[0].text,
             QString("TO IMPORT BANK FILE CRUNCH.KELTRABANK, CONNECT THE UNIT OR OPEN A SETUP "
                     "FILE (MENU, SETUP FILE). IT IS IMPORTED AS SOON AS ONE OF THEM IS THERE."));
    window->boxes.clear();

    QString asked;
    window->dialogHandler = answerNumber(&asked, 12);
    window->openFile(setupPath);
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("EDITING FILE"),
                              answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(asked, QString("IMPORT BANK FILE CRUNCH.KELTRABANK INTO WHICH BANK?"),
                              answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("IMPORT BANK"));
    window->boxes.clear();
    const QJsonObject saved = saveAndRead();
    QCOMPARE(bankNames(saved, 12), QString("CRUNCH TONE / WIDE CRUNCH"));
    const QJsonObject factory =
        QJsonDocument::fromJson(BackupFile::toJson(SetupFile::factorySetup())).object();
    QCOMPARE(bankNames(saved, 7), bankNames(factory, 7));
}

void TestFilesWithoutUnit::givenFileIsToldByItsContent_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("content");  // bank, device, text or nothing at all
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<int>("answer");
    // The box that ends it: the import's title, or "TITLE: text" with PATH for the file's.
    QTest::addColumn<QString>("box");

    QTest::newRow("device file under an old name")
        << "reverb.json"
        << "device"
        << "IMPORT MIDI DEVICE FILE REVERB.JSON INTO WHICH MIDI DEVICE?" << 7
        << "IMPORT MIDI DEVICE";
    QTest::newRow("bank file named as a setup file")
        << "crunch.keltra"
        << "bank"
        << "IMPORT BANK FILE CRUNCH.KELTRA INTO WHICH BANK?" << 40 << "IMPORT BANK";
    QTest::newRow("bank file without an ending")
        << "crunch"
        << "bank"
        << "IMPORT BANK FILE CRUNCH INTO WHICH BANK?" << 41 << "IMPORT BANK";
    QTest::newRow("no file of the editor's")
        << "notes.txt"
        << "text" << QString() << 0
        << "OPEN FILE: PATH IS NOT A KELTRA SETUP, BANK OR MIDI DEVICE FILE";
    QTest::newRow("no file at all") << "gone.keltrabank" << QString() << QString() << 0
                                    << "OPEN FILE: PATH: No such file or directory";
}

void TestFilesWithoutUnit::givenFileIsToldByItsContent()
{
    QFETCH(QString, fileName);
    QFETCH(QString, content);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QString, box);

    const QString path = dir.filePath(fileName);
    if (content == "bank")
        QVERIFY(writeBankPiece(path));
    else if (content == "device")
        QVERIFY(writeDevicePiece(path));
    else if (content == "text")
        QVERIFY(QFile(path).open(QIODevice::WriteOnly | QIODevice::Text));
    QString asked;
    window->dialogHandler = answerNumber(&asked, answer);
    window->boxes.clear();
    window->openFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(!window->boxes.isEmpty(), answerMs);
    QCOMPARE(asked, question);
    if (question.isEmpty()) {
        QCOMPARE(window->boxTexts(), QStringList{QString(box).replace("PATH", path)});
    } else {
        QCOMPARE(window->boxes.size(), 1);
        QCOMPARE(window->boxes[0].title, box);
        QVERIFY2(window->boxes[0].icon == QMessageBox::Information,
                 qPrintable(window->boxes[0].text));
    }
    window->boxes.clear();
    window->dialogHandler = nullptr;
    if (question.isEmpty())
        return;
    const QJsonObject saved = saveAndRead();
    if (content == "bank")
        QCOMPARE(bankNames(saved, answer), QString("CRUNCH TONE / WIDE CRUNCH"));
    else
        QCOMPARE(deviceName(saved, answer), QString("ROOM REVERB"));
}

void TestFilesWithoutUnit::dialogsOfferANameWhereTheirKindWasLastUsed_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("folder");  // HOME for the home folder, GIGS for the file's
    QTest::addColumn<QString>("offered"); // DATE for today's; empty: none

    // The open file was opened from its folder, which setup files use from then on.
    QTest::newRow("save as") << "SAVE SETUP FILE AS..."
                             << "GIGS"
                             << "summer gig DATE.keltra";
    QTest::newRow("open") << "OPEN SETUP FILE..."
                          << "GIGS" << QString();
    // The tables show the bank the last import went into.
    QTest::newRow("export bank") << "EXPORT BANK..."
                                 << "HOME"
                                 << "CRUNCH TONE DATE.keltrabank";
    QTest::newRow("export device") << "EXPORT MIDI DEVICE..."
                                   << "HOME"
                                   << "REVERB DATE.keltradevice";
    QTest::newRow("import bank") << "IMPORT BANK..."
                                 << "HOME" << QString();
    QTest::newRow("print setlist") << "PRINT SETLIST..."
                                   << "HOME"
                                   << "summer gig SETLIST DATE.pdf";
}

void TestFilesWithoutUnit::dialogsOfferANameWhereTheirKindWasLastUsed()
{
    QFETCH(QString, entry);
    QFETCH(QString, folder);
    QFETCH(QString, offered);

    QString openedIn;
    QString name = "(no dialog)";
    // EXPORT MIDI DEVICE first asks which one, when no row of MIDI DEVICES has the focus, and
    // PRINT SETLIST which banks; each dialog takes the handler, so the question hands it on.
    std::function<void(QDialog *)> handler = [&](QDialog *dialog) {
        QString asked;
        answerNumber(&asked, 3)(dialog);
        if (qobject_cast<BankRangeDialog *>(dialog))
            click(dialog->findChild<QPushButton *>("pushButton_ok"));
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files) {
            window->dialogHandler = handler;
            return;
        }
        openedIn = files->directory().absolutePath();
        name = files->acceptMode() == QFileDialog::AcceptSave
                   ? QFileInfo(files->selectedFiles().value(0)).fileName()
                   : QString();
        files->reject();
    };
    window->dialogHandler = handler;
    const QDate before = QDate::currentDate();
    window->menuChoice = entry;
    click(window->widget<QPushButton>("pushButton_menu"));
    window->dialogHandler = nullptr;
    QCOMPARE(openedIn, folder == "GIGS" ? gigs : QDir::homePath());
    if (offered.isEmpty())
        QCOMPARE(name, QString());
    else
        QVERIFY2(offeredToday(name, offered, before), qPrintable(name));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// Typed over the name offered, in another folder, which the next export opens in.
void TestFilesWithoutUnit::typedNameIsSavedWithItsEnding()
{
    const QString banks = dir.filePath("banks");
    QVERIFY(QDir().mkpath(banks));
    QString openedIn;
    window->dialogHandler = [&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        openedIn = files->directory().absolutePath();
        files->setDirectory(banks);
        auto *name = files->findChild<QLineEdit *>();
        name->selectAll();
        QTest::keyClicks(name, "crunch copy");
        QTest::keyClick(name, Qt::Key_Return);
    };
    window->menuChoice = "EXPORT BANK...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QCOMPARE(openedIn, QDir::homePath());
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("EXPORT BANK"));
    window->boxes.clear();
    QVERIFY(QFileInfo(banks + "/crunch copy.keltrabank").isFile());

    QCOMPARE(openedFolder("EXPORT BANK..."), banks);
    // A bank file is read from where bank files were saved; MIDI device files have their own.
    QCOMPARE(openedFolder("IMPORT BANK..."), banks);
    QCOMPARE(openedFolder("IMPORT MIDI DEVICE..."), QDir::homePath());
}

QString TestFilesWithoutUnit::openedFolder(const QString &entry)
{
    QString openedIn = "(no dialog)";
    window->dialogHandler = [&openedIn](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            openedIn = files->directory().absolutePath();
            files->reject();
        }
    };
    window->menuChoice = entry;
    click(window->widget<QPushButton>("pushButton_menu"));
    window->dialogHandler = nullptr;
    return openedIn;
}

QStringList TestFilesWithoutUnit::recentEntries()
{
    const std::unique_ptr<QMenu> menu(window->createDeviceMenu());
    for (QAction *entry : menu->actions())
        if (entry->menu() && entry->text() == "SETUP FILE")
            for (QAction *inside : entry->menu()->actions())
                if (inside->menu() && inside->text() == "OPEN RECENT") {
                    QStringList texts;
                    for (QAction *file : inside->menu()->actions())
                        texts << (file->isEnabled() ? file->text() : '(' + file->text() + ')');
                    return texts;
                }
    return {"(no OPEN RECENT)"};
}

void TestFilesWithoutUnit::openRecentListsTheLastSetupFiles()
{
    // Saved and opened here, newest first; one of them gone, two of one name.
    const QString winter = gigs + "/winter gig.keltra";
    const QString gone = gigs + "/gone.keltra";
    const QString other = dir.filePath("other/summer gig.keltra");
    QVERIFY(QDir().mkpath(dir.filePath("other")));
    for (const QString &path : {winter, gone, other})
        QVERIFY(writeSetup(path));
    for (const QString &path : {gone, other, winter}) {
        window->openFile(path);
        QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceFirmware"),
                                  QFileInfo(path).fileName().toUpper(), answerMs);
    }
    QVERIFY(QFile::remove(gone));
    // Two files of one name are told apart by their folders.
    const QStringList entries = recentEntries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0], QString("winter gig.keltra"));
    QVERIFY2(entries[1].startsWith("summer gig.keltra  (") && entries[1].endsWith("/other)"),
             qPrintable(entries[1]));
    QCOMPARE(entries[2], QString("(gone.keltra)"));
    QVERIFY2(entries[3].startsWith("summer gig.keltra  (") && entries[3].endsWith("/gigs)"),
             qPrintable(entries[3]));

    window->menuChoice = entries[3];
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceFirmware"), QString("SUMMER GIG.KELTRA"),
                              answerMs);
    QCOMPARE(RecentFiles::list(), (QStringList{setupPath, winter, other, gone}));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// With the simulated unit: a piece given at the start, before the unit is found, goes into it
// once it is; a piece given while connected goes in at once.
class TestGivenFilesWithUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bankGivenAtTheStartGoesIntoTheUnitOnceFound();
    void deviceGivenWhileConnectedGoesIn();
    void setupFileGivenIsOpened();

private:
    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<DrivenMainWindow> window;
    QString asked;
};

void TestGivenFilesWithUnit::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(writeBankPiece(dir.filePath("crunch.keltrabank")));
    unit = std::make_unique<SimulatorProcess>(QStringList{"--state", dir.filePath("unit.json")});
    QVERIFY(unit->start());
    // As main does with keltra-editor FILE: right after the window is made.
    window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{unit->portPath()});
    window->dialogHandler = answerNumber(&asked, 12);
    window->show();
    window->openFile(dir.filePath("crunch.keltrabank"));
}

void TestGivenFilesWithUnit::cleanupTestCase()
{
    window.reset();
    unit.reset();
}

void TestGivenFilesWithUnit::bankGivenAtTheStartGoesIntoTheUnitOnceFound()
{
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(asked, QString("IMPORT BANK FILE CRUNCH.KELTRABANK INTO WHICH BANK?"),
                              answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("IMPORT BANK"));
    QCOMPARE(bankNames(unit->readState(), 12), QString("CRUNCH TONE / WIDE CRUNCH"));
    window->boxes.clear();
}

void TestGivenFilesWithUnit::deviceGivenWhileConnectedGoesIn()
{
    const QString path = dir.filePath("reverb");
    QVERIFY(writeDevicePiece(path));
    window->dialogHandler = answerNumber(&asked, 5);
    window->openFile(path);
    QCOMPARE(asked, QString("IMPORT MIDI DEVICE FILE REVERB INTO WHICH MIDI DEVICE?"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("IMPORT MIDI DEVICE"));
    QCOMPARE(deviceName(unit->readState(), 5), QString("ROOM REVERB"));
    window->boxes.clear();
}

void TestGivenFilesWithUnit::setupFileGivenIsOpened()
{
    const QString path = dir.filePath("gig.json");
    QVERIFY(writeSetup(path));
    window->openFile(path);
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("EDITING FILE"),
                              answerMs);
    QCOMPARE(window->text("label_deviceFirmware"), QString("GIG.JSON"));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// The program itself, run twice: `keltra-editor FILE` opens the setup file, and the second run
// lists the first run's file after its own.
class TestRecentFilesBetweenRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondRunKnowsTheFirstRunsFile();

private:
    // Runs the editor on `file` until it lists it first, then ends it as a logout does.
    void runOn(const QString &file);

    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> unit;
    // Where the editor keeps its settings, under the test's own home.
    QString settingsFile =
        qEnvironmentVariable("XDG_CONFIG_HOME") + "/keltra-editor/keltra-editor.conf";
};

void TestRecentFilesBetweenRuns::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(!QFile::exists(settingsFile));
    unit = std::make_unique<SimulatorProcess>();
    QVERIFY(unit->start());
}

void TestRecentFilesBetweenRuns::runOn(const QString &file)
{
    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(KELTRA_EDITOR_PATH, {"--port", unit->portPath(), file});
    QVERIFY(editor.waitForStarted());
    const auto listedFirst = [&] {
        QSettings settings(settingsFile, QSettings::IniFormat);
        return settings.value(RecentFiles::settingsKey).toStringList().value(0) == file;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listedFirst(), 20000);
    editor.terminate();
    QVERIFY(editor.waitForFinished(10000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
}

void TestRecentFilesBetweenRuns::secondRunKnowsTheFirstRunsFile()
{
    const QString first = dir.filePath("spring/first gig.keltra");
    const QString second = dir.filePath("autumn/second gig.json");
    QVERIFY(QDir().mkpath(dir.filePath("spring")) && QDir().mkpath(dir.filePath("autumn")));
    QVERIFY(writeSetup(first) && writeSetup(second));
    runOn(first);
    runOn(second);
    QSettings settings(settingsFile, QSettings::IniFormat);
    QCOMPARE(settings.value(RecentFiles::settingsKey).toStringList(), (QStringList{second, first}));
    QCOMPARE(settings.value("folders/setup").toString(), dir.filePath("autumn"));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TestFilesWithoutUnit withoutUnit;
    TestGivenFilesWithUnit withUnit;
    TestRecentFilesBetweenRuns betweenRuns;
    int failed = QTest::qExec(&withoutUnit, argc, argv);
    failed += QTest::qExec(&withUnit, argc, argv);
    return failed + QTest::qExec(&betweenRuns, argc, argv);
}

#include "TestFilesWalkthrough.moc"
