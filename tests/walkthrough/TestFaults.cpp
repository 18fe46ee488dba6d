#include "DrivenMainWindow.h"
#include "FirmwareImage.h"
#include "SimulatorProcess.h"
#include "UnitStateDiff.h"
#include "UserGestures.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

using namespace UserGestures;

namespace {

// The editor waits this long for a reply before it gives the unit up.
constexpr int exchangeTimeoutMs = 2000;
// While idle, the editor notices within this time that the unit's port is gone.
constexpr int portWatchNoticeMs = 2000;
// A job over the whole unit is some thousand exchanges, which a loaded machine stretches far
// beyond the wait for one answer.
constexpr int wholeUnitMs = 60000;

// Commands the editor sends from the start of the search until it is idle: the probe (whose
// reply is the device information), bank 0 with its ten presets, the ten MIDI devices.
constexpr int commandsAtStart = 1 + 1 + 10 + 10;

} // namespace

// The editor against a unit that misbehaves: each run ends with the editor usable and the
// unit's saved state as it was, apart from what the run changed on purpose.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unitFallingSilentDuringABankLoad();
    void unitEndedAndStartedAgainOnItsLink();
    void unitGoneWhileTheEditorIsIdle();
    void loopsChoiceAfterTheUnitCameBack();
    void driverHintSaysWhyAndClosesWhenFound();
    void corruptedChecksumOnARead();
    void rejectedWrite();
    void firmwareRejectedAtTheThirdChunk();
    void firmwareBackupCutShortSendsNothing();
    void restoreCutShortIsOfferedForUndoingWhenTheUnitIsBack();

private:
    // Starts a unit with `faults` on the shared link and state file; false when it did not start.
    bool startUnit(const QStringList &faults = {});
    void openEditor();
    void waitConnected();
    // MENU, FIRMWARE UPGRADE with an image of three chunks, UPLOAD with the backup or without.
    void startUpgrade(bool backUp);
    // The unit's saved state equals the one before the run, apart from `expected`.
    void verifyState(const QStringList &expected = {});
    QTableWidget *footswitchTable() const;
    QStringList shownPresetNames(QTableWidget *table, int nameColumn) const;
    QStringList presetNames(int bank) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimulatorProcess> unit;
    std::unique_ptr<DrivenMainWindow> window;
    DataFromDevice *model = nullptr;
    std::unique_ptr<UnitStateDiff> state;
    QJsonObject initial;
};

void TestFaults::initTestCase()
{
    DataFromDevice::initFonts();
}

void TestFaults::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    model = nullptr;
}

void TestFaults::cleanup()
{
    if (window)
        window->close();
    window.reset();
    state.reset();
    unit.reset();
    dir.reset();
}

bool TestFaults::startUnit(const QStringList &faults)
{
    unit.reset();
    unit = std::make_unique<SimulatorProcess>(
        QStringList{"--link", dir->filePath("keltra"), "--state", dir->filePath("unit.json")} +
        faults);
    return unit->start();
}

void TestFaults::openEditor()
{
    state = std::make_unique<UnitStateDiff>(unit->statePath());
    initial = state->confirmed();
    QVERIFY(!initial.isEmpty());
    window = std::make_unique<DrivenMainWindow>(nullptr, QStringList{dir->filePath("keltra")});
    connect(window.get(), &MainWindow::connected, this,
            [this](DataFromDevice *current) { model = current; });
    window->show();
}

void TestFaults::waitConnected()
{
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              answerMs);
    QVERIFY(model);
}

void TestFaults::verifyState(const QStringList &expected)
{
    QTRY_COMPARE_WITH_TIMEOUT(state->changes(), expected, answerMs);
}

QTableWidget *TestFaults::footswitchTable() const
{
    return window->widget<QTableWidget>("tableWidget_footswitchFunction");
}

QStringList TestFaults::shownPresetNames(QTableWidget *table, int nameColumn) const
{
    QStringList names;
    for (int preset = 0; preset < 10; ++preset)
        names << cellText(table, presetRow(preset), nameColumn);
    return names;
}

QStringList TestFaults::presetNames(int bank) const
{
    QStringList names;
    for (int preset = 0; preset < 10; ++preset)
        names << std::as_const(initial)["banks"][bank]["presets"][preset]["name"].toString();
    return names;
}

void TestFaults::unitFallingSilentDuringABankLoad()
{
    // Silent after the third command of the load of bank 7: its bank record and two presets.
    // A probe of the link, had it been idle for a second before, falls silent one step earlier,
    // still in the load.
    QVERIFY(startUnit({"--silent-after", QString::number(commandsAtStart + 3)}));
    openEditor();
    waitConnected();
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(footswitchTable(), 4), presetNames(0), answerMs);

    retype(cell<QLineEdit>(footswitchTable(), presetRow(0), 0), "7");
    QElapsedTimer silence;
    silence.start();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              exchangeTimeoutMs + answerMs);
    QVERIFY2(silence.elapsed() >= exchangeTimeoutMs - 100,
             qPrintable(QString::number(silence.elapsed())));
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    // A lost unit is no error of the user's.
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));

    // The search goes on by itself and finds the unit once it answers again.
    model = nullptr;
    QVERIFY(startUnit());
    waitConnected();
    // The page asks the new unit for the bank it shows.
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(footswitchTable(), 4), presetNames(7), answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    verifyState();
}

void TestFaults::unitEndedAndStartedAgainOnItsLink()
{
    QVERIFY(startUnit());
    openEditor();
    waitConnected();
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(footswitchTable(), 4), presetNames(0), answerMs);

    unit->stop();
    QVERIFY(!QFileInfo::exists(dir->filePath("keltra")));
    // The next request meets no unit.
    QElapsedTimer lost;
    lost.start();
    click(window->widget<QPushButton>("pushButton_midiSwitchOut"));
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              exchangeTimeoutMs + 500);
    QVERIFY2(lost.elapsed() <= exchangeTimeoutMs + 500,
             qPrintable(QString::number(lost.elapsed())));
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));

    model = nullptr;
    QVERIFY(startUnit());
    waitConnected();
    // Usable again: the page reads its record from the new unit.
    click(window->widget<QPushButton>("pushButton_midiSwitchOut"));
    QTRY_COMPARE_WITH_TIMEOUT(window->widget<QComboBox>("comboBox_switchOut3")->currentText(),
                              QString("MOMENTARY"), answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    verifyState();
}

// Unplugged while nothing is sent: the editor notices from the port alone.
void TestFaults::unitGoneWhileTheEditorIsIdle()
{
    QVERIFY(startUnit());
    openEditor();
    waitConnected();
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(footswitchTable(), 4), presetNames(0), answerMs);

    const QStringList before = unit->journal();
    unit->stop();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              portWatchNoticeMs);
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));

    model = nullptr;
    QVERIFY(startUnit());
    waitConnected();
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(footswitchTable(), 4), presetNames(0), answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    verifyState();
}

// The case of the report: LOOPS, at another bank than FOOTSWITCH FUNCTION, showed TOGGLE after
// a reconnect while the unit kept OFF. A choice made while the unit is gone is undone; once it is
// back, the page reads its bank and the next choice reaches the unit.
void TestFaults::loopsChoiceAfterTheUnitCameBack()
{
    QVERIFY(startUnit());
    openEditor();
    waitConnected();
    click(window->widget<QPushButton>("pushButton_loopsTab"));
    QTableWidget *loops = window->widget<QTableWidget>("tableWidget_loops");
    QVERIFY(loops->isVisible());
    retype(cell<QLineEdit>(loops, presetRow(0), 0), "5");
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(loops, 3), presetNames(5), answerMs);
    // Preset 4 of bank 5 is a loop modifier with LOOP 4 off.
    const QJsonObject stored = std::as_const(initial)["banks"][5]["presets"][4].toObject();
    QCOMPARE(stored["footswitchType"].toInt(), 2);
    QCOMPARE(stored["loops"].toArray().at(3).toInt(), 2);
    auto *loop4 = cell<QComboBox>(loops, presetRow(4), 8);
    QVERIFY(loop4);
    QCOMPARE(loop4->currentText(), QString("OFF"));

    unit->stop();
    QTRY_COMPARE_WITH_TIMEOUT(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"),
                              portWatchNoticeMs);
    loop4->setCurrentText("TOGGLE");
    QCOMPARE(loop4->currentText(), QString("OFF"));

    model = nullptr;
    QVERIFY(startUnit());
    waitConnected();
    // The page in front reads the bank it shows from the unit found again.
    QTRY_VERIFY_WITH_TIMEOUT(model->presetCopy(5, 4).has_value(), answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(loops, 3), presetNames(5), answerMs);
    // The rows take the answer once it has crossed from the controller's thread; a choice made
    // before that is undone, as the user would see, and the next one stays.
    QTRY_VERIFY_WITH_TIMEOUT((loop4->setCurrentText("TOGGLE"), loop4->currentText() == "TOGGLE"),
                             answerMs);
    verifyState({"banks[5].presets[4].loops[3]=3"});
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

// "CAN'T FIND DEVICE?" names the port it was told to use and why nothing answered there, and
// goes away by itself once the unit answers.
void TestFaults::driverHintSaysWhyAndClosesWhenFound()
{
    QVERIFY(startUnit());
    unit->stop();
    openEditor();
    QDialog *hint = nullptr;
    window->dialogHandler = [&hint](QDialog *dialog) {
        hint = dialog;
        dialog->show();
    };
    click(window->widget<QPushButton>("pushButton_connection"));
    QVERIFY(hint);
    auto *list = hint->findChild<QLabel *>("label_portReports");
    QVERIFY(list);
    QTRY_VERIFY2_WITH_TIMEOUT(list->text().contains(dir->filePath("keltra") + ": NO SUCH PORT"),
                              qPrintable(list->text()), answerMs);

    QVERIFY(startUnit());
    waitConnected();
    QVERIFY(!hint->isVisible());
    verifyState();
}

void TestFaults::corruptedChecksumOnARead()
{
    QVERIFY(startUnit({"--corrupt-checksum-on", "RBB/A5"}));
    openEditor();
    waitConnected();
    QTableWidget *table = footswitchTable();
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(table, 4), presetNames(0), answerMs);
    const std::optional<BankData> bank0 = model->bankCopy(0);
    QVERIFY(bank0);

    retype(cell<QLineEdit>(table, presetRow(0), 0), "5");
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("Error"));
    QCOMPARE(window->boxes[0].text, QString("Incorrect Checksum"));
    window->boxes.clear();

    // Nothing of the damaged reply reached the cache or the screen.
    QVERIFY(!model->bankCopy(5));
    QVERIFY(!model->presetCopy(5, 0));
    QCOMPARE(QString::fromStdString(model->bankCopy(0)->name), QString::fromStdString(bank0->name));
    QCOMPARE(shownPresetNames(table, 4), presetNames(0));
    QCOMPARE(cellText(table, presetRow(0), 3),
             std::as_const(initial)["banks"][0]["name"].toString());
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"));

    // Still usable: the next bank loads.
    click(cell<QPushButton>(table, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(table, 4), presetNames(6), answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    verifyState();
}

void TestFaults::rejectedWrite()
{
    QVERIFY(startUnit({"--error-on", "WBP/A0/B1:42:PRESET LOCKED: FOOTSWITCH HELD"}));
    openEditor();
    waitConnected();
    QTableWidget *table = footswitchTable();
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(table, 4), presetNames(0), answerMs);
    auto *function = cell<QComboBox>(table, presetRow(1), 2);
    QVERIFY(function);
    const int stored = std::as_const(initial)["banks"][0]["presets"][1]["footswitchType"].toInt();
    QCOMPARE(function->currentIndex(), stored);

    function->setCurrentIndex(3);
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("Error"));
    QCOMPARE(window->boxes[0].text, QString("PRESET LOCKED: FOOTSWITCH HELD"));
    window->boxes.clear();
    QCOMPARE(int(model->presetCopy(0, 1)->footswitchType), stored);

    // The next refresh of the bank shows what the unit holds: up to bank 1 and down again.
    click(cell<QPushButton>(table, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(table, 4), presetNames(1), answerMs);
    click(cell<QPushButton>(table, 11, 0));
    QTRY_COMPARE_WITH_TIMEOUT(shownPresetNames(table, 4), presetNames(0), answerMs);
    QTRY_COMPARE_WITH_TIMEOUT(function->currentIndex(), stored, answerMs);

    // Other writes still go through.
    auto *other = cell<QComboBox>(table, presetRow(2), 2);
    QVERIFY(other);
    other->setCurrentIndex(3);
    verifyState({"banks[0].presets[2].footswitchType=3"});
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

void TestFaults::startUpgrade(bool backUp)
{
    QFile file(dir->filePath("keltra.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(firmwareImage(1100));
    file.close();
    window->firmwarePath = file.fileName();
    window->dialogHandler = [backUp](QDialog *dialog) { answerFirmwareQuestion(dialog, backUp); };
    window->menuChoice = "FIRMWARE UPGRADE";
    click(window->widget<QPushButton>("pushButton_menu"));
}

void TestFaults::firmwareRejectedAtTheThirdChunk()
{
    QVERIFY(startUnit({"--error-on", "WFD/A3:11:FIRMWARE CHUNK OUT OF ORDER"}));
    openEditor();
    waitConnected();

    startUpgrade(false);
    QVERIFY(window->overlayShown());

    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QCOMPARE(window->boxes[0].title, QString("UPLOAD FAILED"));
    window->boxes.clear();
    QVERIFY(!window->overlayShown());
    QVERIFY(window->widget<QWidget>("progressBar_firmware")->isHidden());
    verifyState();

    // Still connected and usable.
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"));
    click(window->widget<QPushButton>("pushButton_settingsTab"));
    QTRY_VERIFY_WITH_TIMEOUT(window->widget<QComboBox>("comboBox_wahPad1")->currentIndex() >= 0,
                             answerMs);
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
    verifyState();
}

// The unit stops answering while it is read for the backup: not one chunk goes out, the user reads
// why, and the editor finds the unit again once it answers.
void TestFaults::firmwareBackupCutShortSendsNothing()
{
    QVERIFY(startUnit({"--silent-on", "RBP/A40/B0"}));
    openEditor();
    waitConnected();

    const DataFromDevice *before = model;
    startUpgrade(true);

    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, wholeUnitMs);
    QCOMPARE(window->boxes[0].title, QString("FIRMWARE UPGRADE"));
    QVERIFY2(
        window->boxes[0].text.startsWith("BACKUP FAILED AT READING BANK 40 PRESET 0") &&
            window->boxes[0].text.endsWith("NO FIRMWARE WAS SENT: THE UNIT KEEPS ITS FIRMWARE."),
        qPrintable(window->boxes[0].text));
    window->boxes.clear();
    QVERIFY(!window->overlayShown());
    QVERIFY(unit->journal().filter(QRegularExpression("^WFD")).isEmpty());
    verifyState();
    // The link was lost with the backup: the editor searches, and the unit answers its probe.
    QTRY_VERIFY_WITH_TIMEOUT(model != before, 2 * answerMs);
    waitConnected();
    QVERIFY2(window->boxes.isEmpty(), qPrintable(window->boxTexts().join('\n')));
}

void TestFaults::restoreCutShortIsOfferedForUndoingWhenTheUnitIsBack()
{
    // The unit hangs at the write of bank 50, with half the banks renamed, and answers nothing
    // after it: the rollback cannot reach it, however fast or slow the machine is.
    QVERIFY(startUnit({"--silent-from", "WBB/A50"}));
    openEditor();
    waitConnected();
    // The unit's own backup, every bank renamed in it.
    window->backupPath = dir->filePath("set.json");
    window->menuChoice = "SAVE ALL TO FILE...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, wholeUnitMs);
    window->boxes.clear();
    QFile file(window->backupPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject backup = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray banks = backup["banks"].toArray();
    for (int bank = 0; bank < banks.size(); ++bank) {
        QJsonObject renamed = banks[bank].toObject();
        renamed["name"] = QString("SET %1").arg(bank);
        banks[bank] = renamed;
    }
    backup["banks"] = banks;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(backup).toJson());
    file.close();
    window->menuChoice = "LOAD ALL FROM FILE...";
    click(window->widget<QPushButton>("pushButton_menu"));
    QTRY_VERIFY2_WITH_TIMEOUT(unit->journal().contains("WBB A50 -> -"),
                              qPrintable(window->boxTexts().join('\n')), wholeUnitMs);
    unit->stop();
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, answerMs);
    QVERIFY2(window->boxes[0].text.contains("ONCE THE UNIT ANSWERS AGAIN, THE EDITOR OFFERS TO "
                                            "RETURN IT THERE."),
             qPrintable(window->boxes[0].text));
    window->boxes.clear();
    QVERIFY(!state->changes().isEmpty());

    QString asked;
    window->dialogHandler = [&](QDialog *dialog) {
        asked = dialog->findChild<QLabel *>("label_question")->text();
        click(dialog->findChild<QPushButton *>("pushButton_rollBack"));
    };
    QVERIFY(startUnit());
    waitConnected();
    QTRY_COMPARE_WITH_TIMEOUT(window->boxes.size(), 1, wholeUnitMs);
    QVERIFY2(asked.startsWith("A JOB ON THIS UNIT WAS CUT SHORT AND NOT UNDONE: RESTORE, STARTED "),
             qPrintable(asked));
    QVERIFY2(window->boxes[0].text.startsWith("RETURN TO BEFORE RESTORE COMPLETE"),
             qPrintable(window->boxTexts().join('\n')));
    verifyState();
}

QTEST_MAIN(TestFaults)
#include "TestFaults.moc"
