#include "DrivenMainWindow.h"
#include "SimulatorProcess.h"
#include "SimulatorState.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include "control/files/BackupFile.h"
#include "control/files/SetupFile.h"
#include "ui/commands/PresetClipboard.h"
#include "ui/commands/TableDragDrop.h"
#include "ui/dialogs/BatchEditWindow.h"
#include "ui/dialogs/FindWindow.h"
#include "ui/dialogs/NumberDialog.h"
#include "ui/dialogs/PresetComparisonWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

using namespace UserGestures;

namespace {

// A job of many writes with their read-back, or a read of the whole unit.
constexpr int jobMs = 60000;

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
    void refusesASwapWithACopyThatWasTakenBack();
    void swapsTwoBanks();
    void movesABankAcrossOthers();
    void importsABankIntoAnotherAndShowsIt();
    void pastesABank();
    void dragsAPresetOntoOneOfAnotherBankToSwapThem();
    void ctrlDragCopiesAPreset();
    void dragsABankToSwapMoveOrCopyIt_data();
    void dragsABankToSwapMoveOrCopyIt();
    void editorsKeepTheirPressesAndForeignDropsAreRefused();
    void setsOneValueOnThreeSelectedPresetsInOneStep();
    void refusesAValueASelectedPresetCannotTake();
    void comparesTwoSelectedPresetsAndOneWithTheCopy();
    void undoesAPageEditByName();
    void undoKeysTakeBackTypingUntilEntered();
    void pastesTextFromElsewhere_data();
    void pastesTextFromElsewhere();
    void refusesAnUndoWhenTheUnitChanged();
    void offersTheRowMenuOnEveryTable_data();
    void offersTheRowMenuOnEveryTable();
    void findsAPresetByName();
    void findsTheNextOneAndKeepsTheText();
    void printsTheSetlist();
    void comparesAndRestoresAnEarlierStateFromTheHistory();
    void marksThePresetRowTheKeysActOn();

private:
    QTableWidget *footswitch() const
    {
        return window->widget<QTableWidget>("tableWidget_footswitchFunction");
    }
    // What the unit or the saved file holds; a file is saved first.
    QJsonObject current();
    // The leaves of current(), made again only when the unit's or the file's text changed: a
    // wait polls them, and flattening a whole unit is slow under the sanitizers.
    const QMap<QString, QJsonValue> &currentLeaves();
    // Waits until the unit or the file holds exactly `expected`, then takes it as the state.
    void expectState(const QJsonObject &expected);
    // The step's own state (and `done` on the status line, when given), then the state before
    // it after Ctrl+Z or the MENU's undo entry `undoEntry`, then the step's state again after
    // Ctrl+Shift+Z; with `undoEntry`, the status line tells each of the two by the step's name.
    void expectUndoAndRedo(const QJsonObject &before, const QJsonObject &after,
                           const QString &undoEntry = QString(), const QString &done = QString());
    // Waits until the status line tells `text`, and then for a report of `kind`.
    void expectStatus(StatusReport::Kind kind, const QString &text);
    void showBank(int bank);
    void rightClickRow(int preset, const QString &choice);
    // The number of a preset's row, by which it is dragged and selected.
    QWidget *presetNumber(int preset) const
    {
        return cell<QWidget>(footswitch(), presetRow(preset), 1);
    }
    // Selects exactly `presets` with clicks on their numbers, the first without Ctrl.
    void select(const QVector<int> &presets);
    // Starts a drag of what `from` holds and returns what the drag carries.
    const QMimeData *dragFrom(QWidget *from);
    // Holds a drag over the table's up arrow until the table shows `bank`.
    void turnTo(const QMimeData *dragged, int bank);
    // COPY BANK on bank `copied`, SWAP WITH COPIED BANK on bank `shown`: the state expected.
    QJsonObject swapBanks(int copied, int shown);

    Where where;
    QTemporaryDir dir;
    QString filePath;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<DrivenMainWindow> window;
    QJsonObject state;
    bool leavesRead = false;
    QByteArray leavesText;
    QMap<QString, QJsonValue> leavesOfText;
};

void TestLibrarianWalkthrough::initTestCase()
{
    DataFromDevice::initFonts();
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

const QMap<QString, QJsonValue> &TestLibrarianWalkthrough::currentLeaves()
{
    QFile file(where == Where::Unit ? unit->statePath() : filePath);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!leavesRead || text != leavesText) {
        leavesRead = true;
        leavesText = text;
        leavesOfText = UnitStateDiff::leaves(normalised(QJsonDocument::fromJson(text).object()));
    }
    return leavesOfText;
}

void TestLibrarianWalkthrough::expectState(const QJsonObject &expected)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window->overlayShown(), jobMs);
    const QMap<QString, QJsonValue> wanted = UnitStateDiff::leaves(expected);
    QStringList changes;
    if (where == Where::File) {
        // SAVE is offered once the file tells of unsaved changes, which follows the edit.
        auto *save = window->widget<QAction>("actionSaveSetupFile");
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled() ||
                                     UnitStateDiff::changes(wanted, currentLeaves()).isEmpty(),
                                 answerMs);
        if (save->isEnabled())
            press(window.get(), QKeySequence::Save);
    }
    QTRY_VERIFY2_WITH_TIMEOUT((changes = UnitStateDiff::changes(wanted, currentLeaves())).isEmpty(),
                              qPrintable((changes.mid(0, 10) + window->boxTexts()).join('\n')),
                              answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    state = expected;
}

void TestLibrarianWalkthrough::expectStatus(StatusReport::Kind kind, const QString &text)
{
    QTRY_COMPARE_WITH_TIMEOUT(window->statusShown().text, text, jobMs);
    QCOMPARE(int(window->statusShown().kind), int(kind));
}

void TestLibrarianWalkthrough::expectUndoAndRedo(const QJsonObject &before,
                                                 const QJsonObject &after, const QString &undoEntry,
                                                 const QString &done)
{
    // The status line first: on a file, expectState saves it, and the line then tells that.
    if (!done.isEmpty())
        expectStatus(StatusReport::Done, done);
    expectState(after);
    const QString step = undoEntry.mid(QStringLiteral("UNDO ").size());
    // The history is told after the step: until then there is nothing to undo.
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionUndo")->isEnabled(), answerMs);
    if (undoEntry.isEmpty()) {
        press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    } else {
        QCOMPARE(window->widget<QAction>("actionUndo")->text(), undoEntry);
        window->menuChoice = undoEntry;
        click(window->widget<QPushButton>("pushButton_menu"));
        QVERIFY2(window->lastMenu.contains(undoEntry), qPrintable(window->lastMenu.join(", ")));
    }
    if (!step.isEmpty())
        expectStatus(StatusReport::Undone, "UNDONE: " + step);
    expectState(before);
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionRedo")->isEnabled(), answerMs);
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    if (!step.isEmpty())
        expectStatus(StatusReport::Redone, "REDONE: " + step);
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

void TestLibrarianWalkthrough::select(const QVector<int> &presets)
{
    const auto chosen = [this](int preset) {
        return !presetNumber(preset)->styleSheet().isEmpty();
    };
    QTest::mouseClick(presetNumber(presets.first()), Qt::LeftButton);
    // A click on the only preset selected takes it back.
    if (!chosen(presets.first()))
        QTest::mouseClick(presetNumber(presets.first()), Qt::LeftButton);
    for (int preset : presets.mid(1))
        QTest::mouseClick(presetNumber(preset), Qt::LeftButton, Qt::ControlModifier);
    for (int preset = 0; preset < 10; ++preset)
        QVERIFY2(chosen(preset) == presets.contains(preset), qPrintable(QString::number(preset)));
}

const QMimeData *TestLibrarianWalkthrough::dragFrom(QWidget *from)
{
    const int before = window->drags.size();
    pressAndMove(from);
    if (window->drags.size() != before + 1)
        return nullptr;
    return window->drags.last().get();
}

// One turn at a time: the drag leaves the arrow as soon as it has turned the bank, which a
// user's eye does at its own pace but a loaded machine might not.
void TestLibrarianWalkthrough::turnTo(const QMimeData *dragged, int bank)
{
    QTableWidget *table = footswitch();
    auto *up = cell<QPushButton>(table, 0, 0);
    while (cellText(table, presetRow(0), 0).toInt() < bank) {
        const int shown = cellText(table, presetRow(0), 0).toInt();
        const QMetaObject::Connection turned =
            connect(up, &QPushButton::clicked, this, [table] { leave(table); });
        QVERIFY(!dragOver(table, onViewport(table, up), dragged));
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, presetRow(0), 0), QString::number(shown + 1),
                                  answerMs);
        disconnect(turned);
    }
    QCOMPARE(cellText(table, presetRow(0), 0), QString::number(bank));
    const QString name = banksOf(state)[bank].toObject()["name"].toString();
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, presetRow(0), 3), name, jobMs);
}

QJsonObject TestLibrarianWalkthrough::swapBanks(int copied, int shown)
{
    showBank(copied);
    rightClickRow(5, "COPY BANK");
    showBank(shown);
    rightClickRow(0, "SWAP WITH COPIED BANK");
    QJsonArray banks = banksOf(state);
    banks[copied] = banksOf(state)[shown];
    banks[shown] = banksOf(state)[copied];
    return withBanks(state, banks);
}

void TestLibrarianWalkthrough::copiesAndPastesAPreset()
{
    const QJsonObject before = state;
    showBank(0);
    cell<QComboBox>(footswitch(), presetRow(1), 2)->setFocus();
    press(window.get(), QKeySequence::Copy);
    expectStatus(StatusReport::Done, "COPIED BANK 0 PRESET 1");
    // The copy is on the system clipboard as the preset's text.
    QString problem;
    const std::optional<PresetData> copied =
        PresetClipboard::fromText(QGuiApplication::clipboard()->text(), problem);
    QVERIFY2(copied, qPrintable(problem));
    QCOMPARE(QString::fromStdString(copied->name), presetOf(before, 0, 1)["name"].toString());

    showBank(2);
    rightClickRow(3, "PASTE PRESET");
    expectUndoAndRedo(before, withPreset(before, 2, 3, presetOf(before, 0, 1)),
                      "UNDO PASTE PRESET TO BANK 2 PRESET 3",
                      "PASTED BANK 0 PRESET 1 TO BANK 2 PRESET 3");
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

// The swap that took the copy to bank 3 preset 0 is undone: the copy is back where it came
// from, and a swap with the copied preset must not swap whatever preset 0 holds now.
void TestLibrarianWalkthrough::refusesASwapWithACopyThatWasTakenBack()
{
    const QJsonObject swapped = state;
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionUndo")->isEnabled(), answerMs);
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    const QJsonObject undone = withPreset(withPreset(swapped, 3, 0, presetOf(swapped, 0, 1)), 0, 1,
                                          presetOf(swapped, 3, 0));
    expectState(undone);
    rightClickRow(5, "SWAP WITH COPIED");
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    QCOMPARE(window->boxes[0].title, QString("SWAP WITH COPIED"));
    QVERIFY2(window->boxes[0].text.endsWith(
                 "REFUSED: BANK 3 PRESET 0 NO LONGER HOLDS THE COPIED PRESET; NOTHING WAS CHANGED. "
                 "COPY IT AGAIN."),
             qPrintable(window->boxes[0].text));
    expectStatus(StatusReport::Refused, window->boxes[0].text);
    window->boxes.clear();
    expectState(undone);
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    expectState(swapped);
}

void TestLibrarianWalkthrough::swapsTwoBanks()
{
    const QJsonObject before = state;
    expectUndoAndRedo(before, swapBanks(4, 7));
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
    const QJsonObject after = withBanks(before, banks);
    // The moved bank stays in view: where it went, and once undone where it was again.
    const auto showsMovedBankAt = [&](const char *bank) {
        QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 0), QString(bank), answerMs);
        QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 3),
                                  moved.toObject()["name"].toString(), answerMs);
    };
    expectStatus(StatusReport::Done, "MOVED BANK 2 TO 6");
    expectState(after);
    showsMovedBankAt("6");
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionUndo")->isEnabled(), answerMs);
    QCOMPARE(window->widget<QAction>("actionUndo")->text(), QString("UNDO MOVE BANK 2 TO 6"));
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    expectStatus(StatusReport::Undone, "UNDONE: MOVE BANK 2 TO 6");
    expectState(before);
    showsMovedBankAt("2");
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionRedo")->isEnabled(), answerMs);
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    expectStatus(StatusReport::Redone, "REDONE: MOVE BANK 2 TO 6");
    expectState(after);
    showsMovedBankAt("6");
}

// Bank 4 exported and imported into bank 50: the tables turn to bank 50.
void TestLibrarianWalkthrough::importsABankIntoAnotherAndShowsIt()
{
    const QJsonObject before = state;
    showBank(4);
    window->filePaths[MainWindow::FileKind::Bank] = dir.filePath("bank-4.json");
    window->menuChoice = "EXPORT BANK...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    window->boxes.clear();

    window->dialogHandler = [](QDialog *dialog) {
        auto *number = qobject_cast<NumberDialog *>(dialog);
        QVERIFY(number);
        number->findChild<QLineEdit *>("lineEdit_number")->setText("50");
        click(number->findChild<QPushButton *>("pushButton_ok"));
    };
    window->menuChoice = "IMPORT BANK...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    window->boxes.clear();
    QJsonArray banks = banksOf(before);
    banks[50] = banks[4];
    expectState(withBanks(before, banks));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 0), QString("50"), answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(0), 3),
                              banks[4].toObject()["name"].toString(), answerMs);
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
    expectUndoAndRedo(before, withBanks(before, banks), QString(), "PASTED BANK 1 TO BANK 9");
}

// Preset 2 of bank 3 is dragged by its number, held over the up arrow until the table shows
// bank 4, and dropped on preset 6: the two swap.
void TestLibrarianWalkthrough::dragsAPresetOntoOneOfAnotherBankToSwapThem()
{
    const QJsonObject before = state;
    showBank(3);
    const QMimeData *dragged = dragFrom(presetNumber(2));
    QVERIFY(dragged);
    QVERIFY(dragged->hasFormat(TableDragDrop::presetFormat));
    turnTo(dragged, 4);
    QTableWidget *table = footswitch();
    QVERIFY(drop(table, onViewport(table, cell<QWidget>(table, presetRow(6), 2)), dragged));
    const QJsonObject after =
        withPreset(withPreset(before, 4, 6, presetOf(before, 3, 2)), 3, 2, presetOf(before, 4, 6));
    expectUndoAndRedo(before, after, "UNDO SWAP BANK 4 PRESET 6 WITH BANK 3 PRESET 2");
}

// With Ctrl held, the drop copies the preset, name and all, and leaves the dragged one as it is.
void TestLibrarianWalkthrough::ctrlDragCopiesAPreset()
{
    const QJsonObject before = state;
    showBank(5);
    const QMimeData *dragged = dragFrom(presetNumber(1));
    QVERIFY(dragged);
    QTableWidget *table = footswitch();
    // Over its own row nothing can be dropped.
    QVERIFY(!dragOver(table, onViewport(table, presetNumber(1)), dragged, Qt::ControlModifier));
    QVERIFY(drop(table, onViewport(table, cell<QWidget>(table, presetRow(8), 4)), dragged,
                 Qt::ControlModifier));
    expectUndoAndRedo(before, withPreset(before, 5, 8, presetOf(before, 5, 1)),
                      "UNDO PASTE PRESET TO BANK 5 PRESET 8");
}

void TestLibrarianWalkthrough::dragsABankToSwapMoveOrCopyIt_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("undoEntry");
    QTest::newRow("swap") << int(Qt::NoModifier) << "UNDO SWAP BANKS 12 AND 10";
    QTest::newRow("move with Shift") << int(Qt::ShiftModifier) << "UNDO MOVE BANK 10 TO 12";
    QTest::newRow("copy with Ctrl") << int(Qt::ControlModifier) << "UNDO PASTE BANK 12";
}

// Bank 10 is dragged by its number field, held over the up arrow until the table shows bank 12,
// and dropped there.
void TestLibrarianWalkthrough::dragsABankToSwapMoveOrCopyIt()
{
    QFETCH(int, keys);
    QFETCH(QString, undoEntry);
    const QJsonObject before = state;
    showBank(10);
    const QMimeData *dragged = dragFrom(cell<QLineEdit>(footswitch(), presetRow(4), 0));
    QVERIFY(dragged);
    QVERIFY(dragged->hasFormat(TableDragDrop::bankFormat));
    turnTo(dragged, 12);
    QTableWidget *table = footswitch();
    QVERIFY(drop(table, onViewport(table, cell<QWidget>(table, presetRow(3), 3)), dragged,
                 Qt::KeyboardModifiers(keys)));
    QJsonArray banks = banksOf(before);
    if (keys == Qt::ShiftModifier) {
        const QJsonValue moved = banks[10];
        banks.removeAt(10);
        banks.insert(12, moved);
    } else {
        banks[12] = banksOf(before)[10];
        if (keys == Qt::NoModifier)
            banks[10] = banksOf(before)[12];
    }
    expectUndoAndRedo(before, withBanks(before, banks), undoEntry);
}

// A press that moves on a combo box or a name field is the editor's, not a drag; a click in the
// bank number field still edits it. A drop that did not start in this window changes nothing.
void TestLibrarianWalkthrough::editorsKeepTheirPressesAndForeignDropsAreRefused()
{
    const QJsonObject before = state;
    showBank(6);
    const int drags = window->drags.size();
    pressAndMove(cell<QComboBox>(footswitch(), presetRow(2), 2));
    pressAndMove(cell<QLineEdit>(footswitch(), presetRow(2), 4));
    QCOMPARE(window->drags.size(), drags);
    retype(cell<QLineEdit>(footswitch(), presetRow(7), 0), "7");
    QCOMPARE(cellText(footswitch(), presetRow(0), 0), QString("7"));

    const QMimeData *dragged = dragFrom(presetNumber(3));
    QVERIFY(dragged);
    QMimeData foreign;
    const QByteArray carried = dragged->data(TableDragDrop::presetFormat);
    foreign.setData(TableDragDrop::presetFormat,
                    QByteArray(carried).replace("\"program\":", "\"program\":1"));
    QVERIFY(foreign.data(TableDragDrop::presetFormat) != carried);
    QTableWidget *table = footswitch();
    QVERIFY(!drop(table, onViewport(table, presetNumber(5)), &foreign));
    QVERIFY(!window->overlayShown());
    expectState(before);
}

void TestLibrarianWalkthrough::setsOneValueOnThreeSelectedPresetsInOneStep()
{
    const QJsonObject before = state;
    showBank(2);
    // Three that can take OFF: plain presets and loop modifiers.
    QVector<int> chosen;
    for (int preset = 0; preset < 10 && chosen.size() < 3; ++preset)
        if (QVector<int>{0, 2}.contains(presetOf(before, 2, preset)["footswitchType"].toInt()))
            chosen << preset;
    QCOMPARE(chosen.size(), 3);
    select(chosen);
    QString caption;
    window->dialogHandler = [&caption](QDialog *dialog) {
        auto *batch = qobject_cast<BatchEditWindow *>(dialog);
        QVERIFY(batch);
        caption = batch->findChild<QLabel *>("label_caption")->text();
        auto *setting = batch->findChild<QComboBox *>("comboBox_setting");
        setting->setCurrentIndex(setting->findText("LOOP 3"));
        auto *value = batch->findChild<QComboBox *>("comboBox_value");
        value->setCurrentIndex(value->findText("OFF"));
        auto *set = batch->findChild<QPushButton *>("pushButton_set");
        QVERIFY(set->isEnabled());
        click(set);
    };
    rightClickRow(chosen[1], "SET ON 3 SELECTED PRESETS...");
    QCOMPARE(caption, QString("SET ON 3 PRESETS OF BANK 2"));
    QJsonObject after = before;
    for (int preset : chosen) {
        QJsonObject changed = presetOf(after, 2, preset);
        QJsonArray loops = changed["loops"].toArray();
        loops[2] = 2;
        changed["loops"] = loops;
        after = withPreset(after, 2, preset, changed);
    }
    expectUndoAndRedo(before, after, "UNDO SET LOOP 3 TO OFF IN 3 PRESETS OF BANK 2");
}

// TOGGLE is for loops of loop modifier presets only: the window names those that cannot take
// it and offers no SET.
void TestLibrarianWalkthrough::refusesAValueASelectedPresetCannotTake()
{
    const QJsonObject before = state;
    showBank(2);
    select({1, 2, 3});
    // Those that are no loop modifier are named, by their footswitch function.
    const QStringList functions = {"P - PRESET", "S - SWITCH MODIFIER", "L - LOOP MODIFIER",
                                   "M - MIDI MODIFIER"};
    QStringList refusing;
    for (int preset : {1, 2, 3}) {
        const int function = presetOf(before, 2, preset)["footswitchType"].toInt();
        if (function != 2)
            refusing << QString::number(preset) << functions.value(function);
    }
    QVERIFY(!refusing.isEmpty());
    QString reason;
    window->dialogHandler = [&reason](QDialog *dialog) {
        auto *setting = dialog->findChild<QComboBox *>("comboBox_setting");
        setting->setCurrentIndex(setting->findText("LOOP 3"));
        auto *value = dialog->findChild<QComboBox *>("comboBox_value");
        value->setCurrentIndex(value->findText("TOGGLE"));
        reason = dialog->findChild<QLabel *>("label_reason")->text();
        QVERIFY(!dialog->findChild<QPushButton *>("pushButton_set")->isEnabled());
        click(dialog->findChild<QPushButton *>("pushButton_set"));
        click(dialog->findChild<QPushButton *>("pushButton_cancel"));
    };
    rightClickRow(1, "SET ON 3 SELECTED PRESETS...");
    QVERIFY2(reason.startsWith("LOOP 3 CAN BE TOGGLE ONLY ON L - LOOP MODIFIER PRESETS; "),
             qPrintable(reason));
    for (const QString &named : qAsConst(refusing))
        QVERIFY2(reason.section("; ", 1).contains(named), qPrintable(reason));
    QVERIFY(!window->overlayShown());
    expectState(before);
}

void TestLibrarianWalkthrough::comparesTwoSelectedPresetsAndOneWithTheCopy()
{
    showBank(2);
    select({1, 2});
    QStringList differences;
    const auto compare = [&differences](QDialog *dialog) {
        auto *comparison = qobject_cast<PresetComparisonWindow *>(dialog);
        QVERIFY(comparison);
        differences = comparison->differences();
    };
    window->dialogHandler = compare;
    rightClickRow(1, "COMPARE SELECTED PRESETS");
    const QString one = presetOf(state, 2, 1)["name"].toString();
    const QString two = presetOf(state, 2, 2)["name"].toString();
    QVERIFY2(differences.contains(QString("NAME: %1 | %2").arg(one, two)),
             qPrintable(differences.join('\n')));

    // A preset against itself, copied: nothing differs.
    rightClickRow(7, "COPY PRESET");
    window->dialogHandler = compare;
    rightClickRow(7, "COMPARE WITH COPIED");
    QCOMPARE(differences, QStringList());
    // Two presets are compared, not one.
    select({1});
    rightClickRow(1, "(COMPARE SELECTED PRESETS)");
}

void TestLibrarianWalkthrough::undoesAPageEditByName()
{
    const QJsonObject before = state;
    showBank(3);
    QLineEdit *name = cell<QLineEdit>(footswitch(), presetRow(0), 3);
    retype(name, "SET ONE");
    // Off the field once it shows the new name, as a user looks before moving on: the field's
    // own undo would take the typing back first.
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("SET ONE"), answerMs);
    cell<QComboBox>(footswitch(), presetRow(0), 2)->setFocus();
    QJsonArray banks = banksOf(before);
    QJsonObject bank = banks[3].toObject();
    bank["name"] = "SET ONE";
    banks[3] = bank;
    expectUndoAndRedo(before, withBanks(before, banks), "UNDO RENAME BANK 3",
                      QString::fromUtf8("RENAME BANK 3: NAME \"%1\" \u2192 \"SET ONE\"")
                          .arg(banksOf(before)[3].toObject()["name"].toString()));
}

// In a field, Ctrl+Z first takes back typing not yet entered; once Return entered it, the same
// key undoes the last change of the unit or the file.
void TestLibrarianWalkthrough::undoKeysTakeBackTypingUntilEntered()
{
    const QJsonObject before = state;
    showBank(3);
    QLineEdit *name = cell<QLineEdit>(footswitch(), presetRow(5), 4);
    const QString original = presetOf(before, 3, 5)["name"].toString();
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), original, answerMs);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "X");
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(name->text(), original);
    QVERIFY(!window->overlayShown());
    expectState(before);

    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "TYPED");
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("TYPED"), answerMs);
    QJsonObject renamed = presetOf(before, 3, 5);
    renamed["name"] = "TYPED";
    expectState(withPreset(before, 3, 5, renamed));
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionUndo")->isEnabled(), answerMs);
    // The bank number entered again keeps its typing, which is no longer the field's to undo.
    QLineEdit *bankNumber = cell<QLineEdit>(footswitch(), presetRow(0), 0);
    retype(bankNumber, "3");
    QCOMPARE(window->focusWidget(), bankNumber);
    QVERIFY(bankNumber->isUndoAvailable());
    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(bankNumber->text(), QString("3"));
    expectState(before);
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), original, answerMs);
}

// What another editor window or a text file put on the clipboard: a copy edited by hand, a bare
// preset as a backup file holds it, and texts that are no preset, which change nothing.
void TestLibrarianWalkthrough::pastesTextFromElsewhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("target");      // the preset of bank 6 it goes to
    QTest::addColumn<QString>("problem"); // the start of the box's text; empty: it pastes
    QTest::newRow("edited copy") << "edited copy" << 2 << QString();
    QTest::newRow("bare preset") << "bare preset" << 3 << QString();
    QTest::newRow("no JSON") << "no JSON" << 4
                             << "THE CLIPBOARD HOLDS NO PRESET: IT IS NO JSON OBJECT";
    QTest::newRow("a bank file") << "a bank file" << 4
                                 << "THE CLIPBOARD HOLDS NO PRESET BUT A \"keltra-bank\"";
    QTest::newRow("format that is no text")
        << "format that is no text" << 4 << "THE CLIPBOARD HOLDS NO PRESET: ITS FORMAT HAS NO NAME";
    QTest::newRow("value out of range")
        << "value out of range" << 4 << "THE CLIPBOARD HOLDS NO PRESET THAT CAN BE PASTED:\npreset";
}

void TestLibrarianWalkthrough::pastesTextFromElsewhere()
{
    QFETCH(QString, kind);
    QFETCH(int, target);
    QFETCH(QString, problem);
    const QJsonObject before = state;
    // Bank 5 preset 7, renamed as the kind of text it comes in.
    QJsonObject preset = presetOf(before, 5, 7);
    preset["name"] = kind.toUpper().left(16);
    QJsonObject envelope{{"format", "keltra-preset"}, {"version", 1}, {"preset", preset}};
    QString text;
    if (kind == "edited copy") {
        text = QJsonDocument(envelope).toJson();
    } else if (kind == "bare preset") {
        text = QJsonDocument(preset).toJson(QJsonDocument::Compact);
    } else if (kind == "no JSON") {
        text = "FROM A TEXT FILE";
    } else if (kind == "a bank file") {
        envelope["format"] = "keltra-bank";
        text = QJsonDocument(envelope).toJson();
    } else if (kind == "format that is no text") {
        envelope["format"] = 1;
        text = QJsonDocument(envelope).toJson();
    } else {
        QJsonArray loops = preset["loops"].toArray();
        loops[0] = 9;
        preset["loops"] = loops;
        envelope["preset"] = preset;
        text = QJsonDocument(envelope).toJson();
    }
    QGuiApplication::clipboard()->setText(text);
    showBank(6);
    rightClickRow(target, "PASTE PRESET");
    if (problem.isEmpty()) {
        expectUndoAndRedo(before, withPreset(before, 6, target, preset));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("PASTE PRESET"));
    QVERIFY2(window->boxes[0].text.startsWith(problem), qPrintable(window->boxes[0].text));
    QCOMPARE(window->statusShown().text,
             "PASTE PRESET REFUSED: " + StatusReport::oneLine(window->boxes[0].text));
    QCOMPARE(int(window->statusShown().kind), int(StatusReport::Refused));
    window->boxes.clear();
    QVERIFY(!window->overlayShown());
    expectState(before);
}

// Someone renames a bank on the unit between a swap and its undo: the undo is refused, says why and
// writes nothing.
void TestLibrarianWalkthrough::refusesAnUndoWhenTheUnitChanged()
{
    if (where == Where::File)
        QSKIP("nothing but the editor changes a file while it is open");
    const QJsonObject before = state;
    QJsonArray banks = banksOf(swapBanks(8, 11));
    expectState(withBanks(before, banks));
    // On the unit's own panel: no other program can, as the editor holds the port.
    QVERIFY(unit->changeOnPanel("banks/8/name", "SOMEONE ELSE"));
    QJsonObject renamed = banks[8].toObject();
    renamed["name"] = "SOMEONE ELSE";
    banks[8] = renamed;
    const QJsonObject changedBehind = withBanks(before, banks);
    QCOMPARE(UnitStateDiff::changes(UnitStateDiff::leaves(changedBehind), currentLeaves()),
             QStringList());

    press(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    QCOMPARE(window->boxes[0].title, QString("UNDO"));
    const QString told = window->boxes[0].text;
    QVERIFY2(told.startsWith("UNDO SWAP BANKS 11 AND 8 REFUSED: THE UNIT NO LONGER HOLDS") &&
                 told.contains("SOMEONE ELSE"),
             qPrintable(told));
    window->boxes.clear();
    expectState(changedBehind);
    // The refused step stays next in line, under its name, once the history that follows the
    // outcome has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QAction>("actionUndo")->isEnabled(), answerMs);
    window->menuChoice.clear();
    click(window->widget<QPushButton>("pushButton_menu"));
    QVERIFY2(window->lastMenu.contains("UNDO SWAP BANKS 11 AND 8"),
             qPrintable(window->lastMenu.join(", ")));
}

// Every bank table's rows open the librarian's menu; a preset row's COPY PRESET copies that
// row's preset of the bank the table shows. The wah pads are no presets.
void TestLibrarianWalkthrough::offersTheRowMenuOnEveryTable_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("preset"); // -1: a row that is no preset
    QTest::newRow("footswitch function") << "pushButton_footswitchFunctionTab"
                                         << "tableWidget_footswitchFunction" << presetRow(6) << 6;
    QTest::newRow("loops") << "pushButton_loopsTab"
                           << "tableWidget_loops" << presetRow(7) << 7;
    QTest::newRow("switch") << "pushButton_switchTab"
                            << "tableWidget_switch" << presetRow(8) << 8;
    QTest::newRow("midi") << "pushButton_midiTab"
                          << "tableWidget_midi" << presetRow(9) << 9;
    QTest::newRow("wah pads") << "pushButton_wahPads"
                              << "tableWidget_wahPads" << 1 << -1;
}

void TestLibrarianWalkthrough::offersTheRowMenuOnEveryTable()
{
    QFETCH(QString, tab);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, preset);
    click(window->widget<QPushButton>(tab));
    auto *shown = window->widget<QTableWidget>(table);
    QVERIFY(shown->isVisible());
    const int bank = cellText(shown, row, 0).toInt();
    QGuiApplication::clipboard()->clear();
    QWidget *inRow = nullptr;
    for (int column = shown->columnCount() - 1; column > 0 && !inRow; --column)
        inRow = shown->cellWidget(row, column);
    QVERIFY(inRow);
    window->menuChoice = "COPY PRESET";
    rightClick(inRow);
    const QStringList bankEntries{"COPY BANK", "MOVE BANK TO..."};
    for (const QString &entry : bankEntries)
        QVERIFY2(window->lastMenu.contains(entry), qPrintable(window->lastMenu.join(", ")));
    if (preset < 0) {
        QVERIFY2(window->lastMenu.contains("(COPY PRESET)"),
                 qPrintable(window->lastMenu.join(", ")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    } else {
        QVERIFY2(window->lastMenu.contains("COPY PRESET"), qPrintable(window->lastMenu.join(", ")));
        QString problem;
        const std::optional<PresetData> copied =
            PresetClipboard::fromText(QGuiApplication::clipboard()->text(), problem);
        QVERIFY2(copied, qPrintable(problem));
        QCOMPARE(QString::fromStdString(copied->name),
                 presetOf(state, bank, preset)["name"].toString());
    }
    // The later steps work on the footswitch function table.
    click(window->widget<QPushButton>("pushButton_footswitchFunctionTab"));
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
    QCOMPARE(cellText(window->widget<QTableWidget>("tableWidget_wahPads"), 1, 0), QString("42"));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(footswitch(), presetRow(1), 4), QString("CHORUS 42"),
                              answerMs);
    QCOMPARE(window->focusWidget(), cell<QWidget>(footswitch(), presetRow(1), 4));
    QVERIFY(!window->overlayShown());
}

// MENU, HISTORY...: the unit as it was before the newest job, compared with the unit and then
// restored, which returns the unit to that state.
void TestLibrarianWalkthrough::comparesAndRestoresAnEarlierStateFromTheHistory()
{
    if (where == Where::File)
        QSKIP("the history keeps the unit's earlier states, not a file's");
    const QJsonObject before = state;
    showBank(4);
    cell<QComboBox>(footswitch(), presetRow(2), 2)->setFocus();
    press(window.get(), QKeySequence::Copy);
    rightClickRow(6, "PASTE PRESET");
    const QJsonObject pasted = withPreset(before, 4, 6, presetOf(before, 4, 2));
    expectState(pasted);

    const auto chooseNewest = [](QDialog *dialog, const char *button) {
        auto *list = dialog->findChild<QListWidget *>("listWidget_snapshots");
        QVERIFY(list && list->count() > 0);
        QVERIFY2(list->item(0)->text().endsWith("BEFORE PASTE PRESET TO BANK 4 PRESET 6"),
                 qPrintable(list->item(0)->text()));
        list->setCurrentRow(0);
        click(dialog->findChild<QPushButton *>(button));
    };
    QString counted;
    window->dialogHandler = [&](QDialog *dialog) {
        chooseNewest(dialog, "pushButton_compare");
        window->dialogHandler = [&](QDialog *comparison) {
            counted = comparison->findChild<QLabel *>("label_count")->text();
        };
    };
    window->menuChoice = "HISTORY...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_VERIFY_WITH_TIMEOUT(!counted.isEmpty(), jobMs);
    QVERIFY2(counted.endsWith(" DIFFERENCES BETWEEN THE UNIT AND THE SNAPSHOT") ||
                 counted == "1 DIFFERENCE BETWEEN THE UNIT AND THE SNAPSHOT",
             qPrintable(counted));

    window->dialogHandler = [&](QDialog *dialog) { chooseNewest(dialog, "pushButton_restore"); };
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, jobMs);
    QCOMPARE(window->boxes[0].title, QString("RESTORE"));
    QVERIFY2(window->boxes[0].text.startsWith("RESTORE COMPLETE"),
             qPrintable(window->boxes[0].text));
    window->boxes.clear();
    expectState(before);
}

// NEXT (Return) and PREVIOUS (Shift+Return) show each preset found on the table behind the open
// window; FIND opens again with the text typed last and goes on from the last one shown.
void TestLibrarianWalkthrough::findsTheNextOneAndKeepsTheText()
{
    // "OUTRO 5" is in eleven presets, wherever the earlier steps moved them. The result that
    // is highlighted, as "row N" once the table behind shows its bank with its name.
    const auto shownRow = [this](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>("listWidget_results");
        const QRegularExpressionMatch result =
            QRegularExpression("^BANK (\\d+) PRESET (\\d+) (.*)$")
                .match(list->currentItem()->text());
        const bool shown =
            result.hasMatch() &&
            QTest::qWaitFor(
                [&] {
                    return cellText(footswitch(), presetRow(0), 0) == result.captured(1) &&
                           cellText(footswitch(), presetRow(result.captured(2).toInt()), 4) ==
                               result.captured(3);
                },
                answerMs);
        return QString(shown ? "row %1" : "row %1 not shown").arg(list->currentRow());
    };
    QStringList steps;
    QString lastShownName;
    window->dialogHandler = [&](QDialog *dialog) {
        // The window as the user meets it, where Return presses its default button.
        dialog->show();
        auto *field = dialog->findChild<QLineEdit *>("lineEdit_find");
        steps << field->selectedText();
        QTest::keyClicks(field, "outro 5");
        QTest::keyClick(field, Qt::Key_Return);
        steps << shownRow(dialog);
        QTest::keyClick(field, Qt::Key_Return);
        steps << shownRow(dialog);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        steps << shownRow(dialog);
        lastShownName = dialog->findChild<QListWidget *>("listWidget_results")
                            ->currentItem()
                            ->text()
                            .section(' ', 4);
        click(dialog->findChild<QPushButton *>("pushButton_close"));
    };
    press(window.get(), QKeySequence::Find);
    QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 4, jobMs);
    QCOMPARE(steps, (QStringList{"chorus 42", "row 0", "row 1", "row 0"}));
    // Closed where PREVIOUS left it, with the focus on the name found.
    auto *focus = qobject_cast<QLineEdit *>(window->focusWidget());
    QVERIFY(focus);
    QCOMPARE(focus->text(), lastShownName);

    steps.clear();
    window->dialogHandler = [&](QDialog *dialog) {
        dialog->show();
        auto *field = dialog->findChild<QLineEdit *>("lineEdit_find");
        steps << field->selectedText() << dialog->findChild<QLabel *>("label_count")->text();
        QTest::keyClick(field, Qt::Key_Return);
        steps << shownRow(dialog);
        click(dialog->findChild<QPushButton *>("pushButton_show"));
    };
    press(window.get(), QKeySequence::Find);
    QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 3, jobMs);
    QCOMPARE(steps, (QStringList{"outro 5", "1 OF 11 FOUND", "row 1"}));
    QVERIFY(!window->overlayShown());
}

void TestLibrarianWalkthrough::printsTheSetlist()
{
    // Typed without its suffix: the sheet is saved as a PDF all the same.
    window->filePaths[MainWindow::FileKind::Setlist] = dir.filePath("setlist");
    const QString sheet = dir.filePath("setlist.pdf");
    // Banks 10 to 14, typed into the range's fields.
    window->dialogHandler = [](QDialog *dialog) {
        dialog->show();
        retype(dialog->findChild<QLineEdit *>("lineEdit_firstBank"), "10");
        auto *last = dialog->findChild<QLineEdit *>("lineEdit_lastBank");
        QTest::mouseClick(last, Qt::LeftButton);
        QTest::keyClick(last, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(last, "14");
        click(dialog->findChild<QPushButton *>("pushButton_ok"));
    };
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
    for (int bank = 10; bank <= 14; ++bank) {
        QStringList names{banksOf(printed)[bank].toObject()["name"].toString()};
        for (int preset = 0; preset < 10; ++preset)
            names << presetOf(printed, bank, preset)["name"].toString();
        for (const QString &name : names)
            if (!text.contains(name))
                missing << QString("bank %1: %2").arg(bank).arg(name);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 20).join('\n')));
    QVERIFY(text.contains("BANKS 10 TO 14"));
    QVERIFY(!text.contains("BANK 9 ") && !text.contains("BANK 15 "));
}

// Whichever bank table is shown, the row whose cell holds the focus is outlined, on that table
// only, and it is the preset Ctrl+C copies; the wah pads table and a focus off the rows mark none.
void TestLibrarianWalkthrough::marksThePresetRowTheKeysActOn()
{
    struct Table
    {
        const char *tab;
        const char *table;
        int column; // of a cell in the row
    };
    const Table tables[] = {
        {"pushButton_footswitchFunctionTab", "tableWidget_footswitchFunction", 2},
        {"pushButton_loopsTab", "tableWidget_loops", 6},
        {"pushButton_switchTab", "tableWidget_switch", 4},
        {"pushButton_midiTab", "tableWidget_midi", 7}};
    const auto shownMarks = [this] {
        QStringList shown;
        for (QWidget *outline : window->findChildren<QWidget *>("widget_presetMark"))
            if (outline->isVisible())
                shown << outline->parentWidget()->parentWidget()->objectName();
        return shown;
    };
    // The focus moves, and the mark with it, only while the window is the active one.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    int preset = 2;
    for (const Table &each : tables) {
        click(window->widget<QPushButton>(each.tab));
        auto *table = window->widget<QTableWidget>(each.table);
        QWidget *target = table->cellWidget(presetRow(preset), each.column);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(shownMarks(), QStringList{each.table}, answerMs);
        QWidget *outline = table->viewport()->findChild<QWidget *>("widget_presetMark");
        // Around the row's cells, from the bank number to the last column.
        QTRY_COMPARE_WITH_TIMEOUT(outline->geometry().top(),
                                  table->cellWidget(presetRow(preset), 0)->y(), answerMs);
        QVERIFY(outline->geometry().contains(target->geometry()));
        QVERIFY(!outline->geometry().intersects(
            table->cellWidget(presetRow(preset + 1), 0)->geometry()));
        press(window.get(), QKeySequence::Copy);
        // Each table shows the bank it was last turned to.
        expectStatus(
            StatusReport::Done,
            QString("COPIED BANK %1 PRESET %2").arg(cellText(table, presetRow(0), 0)).arg(preset));
        ++preset;
    }
    click(window->widget<QPushButton>("pushButton_wahPads"));
    auto *wahPads = window->widget<QTableWidget>("tableWidget_wahPads");
    auto *wahPadAction = wahPads->findChild<QComboBox *>();
    QVERIFY(wahPadAction);
    wahPadAction->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(shownMarks(), QStringList(), answerMs);
    click(window->widget<QPushButton>("pushButton_footswitchFunctionTab"));
    cell<QComboBox>(footswitch(), presetRow(7), 2)->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(shownMarks(), QStringList{"tableWidget_footswitchFunction"},
                              answerMs);
    window->widget<QPushButton>("pushButton_menu")->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(shownMarks(), QStringList(), answerMs);
    press(window.get(), QKeySequence::Copy);
    expectStatus(StatusReport::Refused,
                 "COPY PRESET REFUSED: NO PRESET IS CHOSEN; CLICK INTO ITS ROW FIRST");
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TestLibrarianWalkthrough onUnit(TestLibrarianWalkthrough::Where::Unit);
    TestLibrarianWalkthrough onFile(TestLibrarianWalkthrough::Where::File);
    const int failed = QTest::qExec(&onUnit, argc, argv);
    return failed + QTest::qExec(&onFile, argc, argv);
}

#include "TestLibrarianWalkthrough.moc"
