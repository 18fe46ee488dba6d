#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "SimulatorState.h"
#include "TestApplication.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include "control/BackupFile.h"
#include "control/SetupFile.h"
#include "ui/PresetClipboard.h"
#include "ui/dialogs/FindWindow.h"
#include "ui/dialogs/NumberDialog.h"

#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

using namespace UserGestures;

namespace {

constexpr int answerMs = 5000;
// A job of many writes with their read-back, or a read of the whole unit.
constexpr int jobMs = 60000;

int presetRow(int preset)
{
    return preset + 1;
}

QJsonArray banksOf(const QJsonObject &state)
{
    return state["banks"].toArray();
}

QJsonObject withBanks(QJsonObject state, const QJsonArray &banks)
{
    state["banks"] = banks;
    return state;
}

QJsonObject presetOf(const QJsonObject &state, int bank, int preset)
{
    return banksOf(state)[bank].toObject()["presets"].toArray()[preset].toObject();
}

QJsonObject withPreset(const QJsonObject &state, int bank, int preset, const QJsonObject &value)
{
    QJsonArray banks = banksOf(state);
    QJsonObject record = banks[bank].toObject();
    QJsonArray presets = record["presets"].toArray();
    presets[preset] = value;
    record["presets"] = presets;
    banks[bank] = record;
    return withBanks(state, banks);
}

// Without the firmware, which the simulated unit keeps and a file does not.
QJsonObject normalised(QJsonObject state)
{
    state = pedalNoneAs255(state);
    state.remove("firmware");
    return state;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// The librarian driven through the window, on the simulated unit and on a setup file: each step
// (a paste, a swap, a move), its undo and its redo must leave the unit or the saved file exactly
// as expected, leaf by leaf, nothing else changed; then finding by name and the setlist sheet.
class TestLibrarianWalkthrough : public QObject
{
    Q_OBJECT

public:
    enum class Where
    {
        Unit,
        File,
    };
    explicit TestLibrarianWalkthrough(Where where)
        : where(where)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copiesAndPastesAPreset();
    void pastesTheSettingsOnly();
    void swapsWithTheCopiedPreset();
    void swapsTwoBanks();
    void movesABankAcrossOthers();
    void pastesABank();
    void findsAPresetByName();
    void printsTheSetlist();

private:
    QTableWidget *footswitch() const
    {
        return window->widget<QTableWidget>("tableWidget_footswitchFunction");
    }
    // What the unit or the saved file holds; a file is saved first.
    QJsonObject current();
    // Waits until the unit or the file holds exactly `expected`, then takes it as the state.
    void expectState(const QJsonObject &expected);
    // The step's own state, then the state before it after Ctrl+Z or the MENU's undo entry
    // `undoEntry`, then the step's state again after Ctrl+Shift+Z.
    void expectUndoAndRedo(const QJsonObject &before, const QJsonObject &after,
                           const QString &undoEntry = QString());
    void showBank(int bank);
    void rightClickRow(int preset, const QString &choice);

    Where where;
    QTemporaryDir dir;
    QString filePath;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<DrivenMainWindow> window;
    QJsonObject state;
};

void TestLibrarianWalkthrough::initTestCase()
{
    DataFromDevice::initFonts();
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
    if (where == Where::Unit) {
        unit = std::make_unique<SimulatorProcess>(QStringList{"--state", dir.filePath("u.json")});
        QVERIFY(unit->start());
        window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{unit->portPath()});
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                                  answerMs);
    } else {
        filePath = dir.filePath("set.json");
        QString error;
        QVERIFY2(BackupFile::save(filePath, SetupFile::factorySetup(), error), qPrintable(error));
        window = std::make_unique<DrivenMainWindow>();
        window->show();
        window->openSetupFile(filePath);
        QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("EDITING FILE"),
                                  answerMs);
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    state = current();
    QVERIFY(!state.isEmpty());
}

void TestLibrarianWalkthrough::cleanupTestCase()
{
    window.reset();
    unit.reset();
}

QJsonObject TestLibrarianWalkthrough::current()
{
    if (where == Where::Unit)
        return normalised(unit->readState());
    return normalised(readJson(filePath));
}

void TestLibrarianWalkthrough::expectState(const QJsonObject &expected)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window->overlayShown(), jobMs);
    if (where == Where::File)
        press(window.get(), QKeySequence::Save);
    const QMap<QString, QJsonValue> wanted = UnitStateDiff::leaves(expected);
    QTRY_COMPARE_WITH_TIMEOUT(UnitStateDiff::changes(wanted, UnitStateDiff::leaves(current())),
                              QStringList(), answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    state = expected;
}

void TestLibrarianWalkthrough::expectUndoAndRedo(const QJsonObject &before,
                                                 const QJsonObject &after, const QString &undoEntry)
{
    expectState(after);
    if (undoEntry.isEmpty()) {
        press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    } else {
        window->menuChoice = undoEntry;
        click(window->widget<QPushButton>("pushButton_menu"));
        QVERIFY2(window->lastMenu.contains(undoEntry), qPrintable(window->lastMenu.join(", ")));
    }
    expectState(before);
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    expectState(after);
}

void TestLibrarianWalkthrough::showBank(int bank)
{
    retype(cell<QLineEdit>(footswitch(), presetRow(0), 0), QString::number(bank));
    const QString name = banksOf(state)[bank].toObject()["name"].toString();
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 3), name, answerMs);
}

// The row's footswitch function box, which sends the right click on to the table.
void TestLibrarianWalkthrough::rightClickRow(int preset, const QString &choice)
{
    window->menuChoice = choice;
    rightClick(cell<QComboBox>(footswitch(), presetRow(preset), 2));
    QVERIFY2(window->lastMenu.contains(choice), qPrintable(window->lastMenu.join(", ")));
}

void TestLibrarianWalkthrough::copiesAndPastesAPreset()
{
    const QJsonObject before = state;
    showBank(0);
    cell<QComboBox>(footswitch(), presetRow(1), 2)->setFocus();
    press(window.get(), QKeySequence::Copy);
    // The copy is on the system clipboard as the preset's text.
    QString problem;
    const std::optional<PresetData> copied =
        PresetClipboard::fromText(QGuiApplication::clipboard()->text(), problem);
    QVERIFY2(copied, qPrintable(problem));
    QCOMPARE(QString::fromStdString(copied->name), presetOf(before, 0, 1)["name"].toString());

    showBank(2);
    rightClickRow(3, "PASTE PRESET");
    expectUndoAndRedo(before, withPreset(before, 2, 3, presetOf(before, 0, 1)),
                      "UNDO PASTE PRESET TO BANK 2 PRESET 3");
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(3), 4),
                              presetOf(before, 0, 1)["name"].toString(), answerMs);
}

void TestLibrarianWalkthrough::pastesTheSettingsOnly()
{
    const QJsonObject before = state;
    QJsonObject pasted = presetOf(before, 0, 1);
    pasted["name"] = presetOf(before, 2, 4)["name"];
    cell<QComboBox>(footswitch(), presetRow(4), 2)->setFocus();
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    expectUndoAndRedo(before, withPreset(before, 2, 4, pasted));
}

void TestLibrarianWalkthrough::swapsWithTheCopiedPreset()
{
    const QJsonObject before = state;
    showBank(3);
    rightClickRow(0, "SWAP WITH COPIED");
    const QJsonObject after =
        withPreset(withPreset(before, 3, 0, presetOf(before, 0, 1)), 0, 1, presetOf(before, 3, 0));
    expectUndoAndRedo(before, after);
}

void TestLibrarianWalkthrough::swapsTwoBanks()
{
    const QJsonObject before = state;
    showBank(4);
    rightClickRow(5, "COPY BANK");
    showBank(7);
    rightClickRow(0, "SWAP WITH COPIED BANK");
    QJsonArray banks = banksOf(before);
    banks[4] = banksOf(before)[7];
    banks[7] = banksOf(before)[4];
    expectUndoAndRedo(before, withBanks(before, banks));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 3),
                              banksOf(before)[4].toObject()["name"].toString(), answerMs);
}

void TestLibrarianWalkthrough::movesABankAcrossOthers()
{
    const QJsonObject before = state;
    showBank(2);
    bool asked = false;
    window->dialogHandler = [&asked](QDialog *dialog) {
        auto *number = qobject_cast<NumberDialog *>(dialog);
        QVERIFY(number);
        asked = true;
        QLineEdit *field = number->findChild<QLineEdit *>("lineEdit_number");
        QCOMPARE(field->text(), QString("2"));
        field->setText("6");
        click(number->findChild<QPushButton *>("pushButton_ok"));
        QVERIFY(number->number() == 6);
    };
    rightClickRow(9, "MOVE BANK TO...");
    QVERIFY(asked);
    QJsonArray banks = banksOf(before);
    const QJsonValue moved = banks[2];
    banks.removeAt(2);
    banks.insert(6, moved);
    expectUndoAndRedo(before, withBanks(before, banks));
    // The moved bank stays in view.
    QCOMPARE(cellText(footswitch(), presetRow(0), 0), QString("6"));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 3),
                              moved.toObject()["name"].toString(), answerMs);
}

void TestLibrarianWalkthrough::pastesABank()
{
    const QJsonObject before = state;
    showBank(1);
    rightClickRow(0, "COPY BANK");
    showBank(9);
    rightClickRow(0, "PASTE BANK");
    QJsonArray banks = banksOf(before);
    banks[9] = banks[1];
    expectUndoAndRedo(before, withBanks(before, banks));
}

void TestLibrarianWalkthrough::findsAPresetByName()
{
    QStringList results;
    window->dialogHandler = [&results](QDialog *dialog) {
        auto *find = qobject_cast<FindWindow *>(dialog);
        QVERIFY(find);
        QTest::keyClicks(find->findChild<QLineEdit *>("lineEdit_find"), "chorus 42");
        auto *list = find->findChild<QListWidget *>("listWidget_results");
        for (int row = 0; row < list->count(); ++row)
            results << list->item(row)->text();
        click(find->findChild<QPushButton *>("pushButton_show"));
    };
    press(window.get(), QKeySequence::Find);
    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), jobMs);
    QCOMPARE(results, QStringList{"BANK 42 PRESET 1 CHORUS 42"});
    // Every bank table shows the bank found, and the found preset's name field has the focus.
    for (const char *name : {"tableWidget_footswitchFunction", "tableWidget_loops",
                             "tableWidget_switch", "tableWidget_midi"})
        QCOMPARE(cellText(window->widget<QTableWidget>(name), presetRow(9), 0), QString("42"));
    QCOMPARE(cellText(window->widget<QTableWidget>("tableWidget_wahPads"), 3, 0), QString("42"));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(1), 4), QString("CHORUS 42"),
                              answerMs);
    QCOMPARE(window->focusWidget(), cell<QWidget>(footswitch(), presetRow(1), 4));
    QVERIFY(!window->overlayShown());
}

void TestLibrarianWalkthrough::printsTheSetlist()
{
    const QString sheet = dir.filePath("setlist.pdf");
    window->filePaths[MainWindow::FileKind::Setlist] = sheet;
    window->menuChoice = "PRINT SETLIST...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    QCOMPARE(window->boxes[0].title, QString("PRINT SETLIST"));
    QCOMPARE(window->boxes[0].text, QString("PRINT SETLIST COMPLETE"));
    window->boxes.clear();

    // Poppler's pdftotext reads the text back out of the sheet.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {sheet, "-"});
    QVERIFY2(pdftotext.waitForFinished(answerMs), "pdftotext (poppler-utils) did not run");
    QCOMPARE(pdftotext.exitCode(), 0);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    QStringList missing;
    const QJsonObject printed = current();
    for (int bank = 0; bank < banksOf(printed).size(); ++bank) {
        QStringList names{banksOf(printed)[bank].toObject()["name"].toString()};
        for (int preset = 0; preset < 10; ++preset)
            names << presetOf(printed, bank, preset)["name"].toString();
        for (const QString &name : names)
            if (!text.contains(name))
                missing << QString("bank %1: %2").arg(bank).arg(name);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 20).join('\n')));
}

int main(int argc, char *argv[])
{
    TestApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TestLibrarianWalkthrough onUnit(TestLibrarianWalkthrough::Where::Unit);
    TestLibrarianWalkthrough onFile(TestLibrarianWalkthrough::Where::File);
    const int failed = QTest::qExec(&onUnit, argc, argv);
    return failed + QTest::qExec(&onFile, argc, argv);
}

#include "TestLibrarianWalkthrough.moc"
