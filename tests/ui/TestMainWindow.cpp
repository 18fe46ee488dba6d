/*
 * Plays the controller's part towards one shared main window: the tests call its slots, click its
 * buttons and send it mouse events, then compare what it shows and which signals it emits. The
 * window is an ObservedMainWindow, whose records of message boxes, dialogs, menu entries and file
 * choices the tests read instead of facing real ones. initTestCase builds the window and collects
 * its request signals in one list. Before each case and each data row, init brings the window back
 * to a lost device and the first page, and empties the records last. Models stay owned by the test
 * class until the window has been destroyed.
 */
#include "ObservedMainWindow.h"
#include "protocol/Connection.h"
#include "ui/LoadingOverlay.h"
#include "ui/UiResources.h"
#include "ui/commands/DeviceMenu.h"
#include "ui/dialogs/FirmwareQuestion.h"

#include <QCheckBox>
#include <QLocale>
#include <QMouseEvent>
#include <QMovie>
#include <QProgressBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <memory>

namespace {

// QIcon offers no comparison, so icons are compared by the pixels they draw at one fixed size.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage();
}

// The caller owns the model; init() puts it into `models` at once. The two numbers are what the
// status band shows, so 1 and 7 read as "FIRMWARE 1.7".
DataFromDevice *newModelWithVersion(int major, int minor)
{
    auto *model = new DataFromDevice();
    model->deviceInfo = new DeviceInfo("KELTRA", "", major, minor, 0, 0);
    return model;
}

void sendMouse(QWidget *window, QEvent::Type type, QPoint local, QPoint global)
{
    // Qt reports the buttons still held after the event: none once the left one is released, but
    // the left one during a press or a move, without which a move would not look like a drag.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// Answers the question before an upload as a user does: the backup box ticked or not as `backUp`
// says, then the button named.
std::function<void(QDialog *)> answer(const char *button, bool backUp = false)
{
    // Only the pointer to the button's name is captured, so the text must live as long as the
    // returned function. String literals do; a QByteArray's data does only while the array exists
    // unchanged.
    return [button, backUp](QDialog *dialog) {
        // A dialog of another type is left alone, so the same function can stay installed while
        // other windows open.
        auto *question = qobject_cast<FirmwareQuestion *>(dialog);
        if (!question)
            return;
        auto *box = question->findChild<QCheckBox *>("checkBox_backup");
        // A click toggles the box, so it is made only when the state differs from the one wanted.
        // The point near the left edge lies on the box itself; the widget's centre, the default,
        // can lie beyond its text, where a click does nothing.
        if (box->isChecked() != backUp)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        // Comes after the box, because this button answers the question with the box as it then
        // stands.
        QTest::mouseClick(question->findChild<QPushButton *>(button), Qt::LeftButton);
    };
}

} // namespace

// The main window on its own: connection state, errors, page switching, dragging, the device menu
// and the firmware overlay. The controller runs but finds no unit; the tests play its answers.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void foundDeviceShowsConnectionAndHandsOutModel();
    void receivingTimeoutMarksDeviceLostAndSearchesAgain();
    void otherErrorsShowOneBoxAndKeepTheState();
    void disconnectHoldsOffUntilConnect();
    void foundAgainRereadsTheSettingsPageInFront_data();
    void foundAgainRereadsTheSettingsPageInFront();

    void pageButtonsAskOnlyWhileConnected_data();
    void pageButtonsAskOnlyWhileConnected();
    void tableTabsShowOneTable();

    void connectionAndLogoButtonsOpenTheirDialogs();
    void shortcutTogglesTrafficLog();

    void dragOnlyFromTheUpperBand_data();
    void dragOnlyFromTheUpperBand();
    void releaseEndsTheDrag();

    void menuListsItsEntries();
    void firmwareUpgradeNeedsAConnectedDevice();
    void firmwareOverlayShowsProgress();
    void firmwareOverlayEndsWithTheUpload_data();
    void firmwareOverlayEndsWithTheUpload();
    void firmwareQuestionComesFirst_data();
    void firmwareQuestionComesFirst();
    void firmwareBackupThenUpload();
    void firmwareBackupThatFailsSendsNothing();

private:
    void connectDevice(DataFromDevice *found);

    // One window serves every case (building one with all its pages is slow); init() brings it
    // back to its state after construction. Every model it was given lives as long as the window.
    std::vector<std::unique_ptr<DataFromDevice>> models;
    // Points to the model init() added for the current case, owned by `models`. It does not follow
    // when a test appends another model.
    DataFromDevice *model = nullptr;
    std::unique_ptr<ObservedMainWindow> window;
    // The request signals of the window by name, in the order they were emitted. Tests clear it
    // right before the step they examine.
    QStringList requests;
};

void TestMainWindow::initTestCase()
{
    // Both come before the window is built, so that its pages find their pictures and fonts in
    // place.
    initUiResources();
    DataFromDevice::initFonts();
    window = std::make_unique<ObservedMainWindow>();
    MainWindow *w = window.get();
    // Window and test live in the same thread, so these connections are direct: when click() or
    // deviceFound() returns, the list is already complete and no test has to wait. They stay for
    // the whole run.
    QObject::connect(w, &MainWindow::getSettings, this, [this] { requests << "getSettings"; });
    QObject::connect(w, &MainWindow::getMidiIn, this, [this] { requests << "getMidiIn"; });
    QObject::connect(w, &MainWindow::getExpressionPedal, this,
                     [this] { requests << "getExpressionPedal"; });
    QObject::connect(w, &MainWindow::getMidiDevicesData, this,
                     [this] { requests << "getMidiDevicesData"; });
    QObject::connect(w, &MainWindow::getSwitchOut, this, [this] { requests << "getSwitchOut"; });
}

void TestMainWindow::init()
{
    // Every case gets a model of its own, and the earlier ones are kept, since the window may
    // still refer to them. The vector holds pointers, so its growth does not move the models.
    models.emplace_back(newModelWithVersion(1, 7));
    model = models.back().get();
    // No model, the device lost, no upload, no drag, the presets page with its first table.
    window->deviceFound(nullptr);
    // Follows the null model so that the window ends in the lost state, which the tests take as
    // their starting point.
    window->gotError(new QString("Receiving timeout"));
    window->updateFailed();
    // An empty path plays a cancelled file dialog; tests that want an upload set one.
    window->firmwarePath.clear();
    // Ends a drag left open by the case before: dragOnlyFromTheUpperBand never releases the button
    // itself.
    sendMouse(window.get(), QEvent::MouseButtonRelease, QPoint(), QPoint());
    window->widget<QPushButton>("pushButton_presetsTab")->click();
    window->widget<QPushButton>("pushButton_footswitchFunctionTab")->click();
    // The records are emptied after the steps above, because whatever those steps themselves
    // caused would otherwise be counted in the next case.
    window->boxes.clear();
    window->dialogs.clear();
    window->menuEntries.clear();
    window->fileChoices = 0;
    // By default the question is answered with an upload and no backup, so a test that does not
    // care about the question gets straight to sending. Tests about the backup install another
    // answer.
    window->dialogShown = answer("pushButton_upload");
    requests.clear();
}

void TestMainWindow::cleanupTestCase()
{
    // The window goes first, since it was handed plain pointers to the models and must not outlive
    // them.
    window.reset();
    models.clear();
}

void TestMainWindow::connectDevice(DataFromDevice *found)
{
    window->deviceFound(found);
}

void TestMainWindow::foundDeviceShowsConnectionAndHandsOutModel()
{
    QSignalSpy connected(window.get(), &MainWindow::connected);
    auto *connection = window->widget<QPushButton>("pushButton_connection");
    QCOMPARE(iconImage(connection->icon()), iconImage(QIcon(":images/usb-red.png")));
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
    QCOMPARE(window->text("label_deviceFirmware"), QString());

    connectDevice(model);

    QCOMPARE(iconImage(connection->icon()), iconImage(QIcon(":images/usb-green.png")));
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"));
    QCOMPARE(window->text("label_deviceFirmware"), QString("FIRMWARE 1.7"));
    QCOMPARE(connected.count(), 1);
    // The signal carries the very pointer that was handed in, not a copy of the model, so its
    // receivers work on the same data as the window.
    QCOMPARE(connected.at(0).at(0).value<DataFromDevice *>(), model);

    // A later search hands out a new model; a unit without device information shows no version.
    models.push_back(std::make_unique<DataFromDevice>());
    connectDevice(models.back().get());
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    QCOMPARE(connected.count(), 2);
    QVERIFY(window->boxes.isEmpty());
}

void TestMainWindow::receivingTimeoutMarksDeviceLostAndSearchesAgain()
{
    connectDevice(model);
    // Created after the device was connected, so it counts only what the timeouts cause.
    QSignalSpy search(window.get(), &MainWindow::searchForDevice);

    window->gotError(new QString("Receiving timeout"));

    QCOMPARE(iconImage(window->widget<QPushButton>("pushButton_connection")->icon()),
             iconImage(QIcon(":images/usb-red.png")));
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    QCOMPARE(search.count(), 1);
    QVERIFY(window->boxes.isEmpty());

    // Every timeout asks for its own search.
    window->gotError(new QString("Receiving timeout"));
    // The device is already lost here, and still the count goes from 1 to 2: the search depends on
    // the error, not on a change of state.
    QCOMPARE(search.count(), 2);
}

void TestMainWindow::otherErrorsShowOneBoxAndKeepTheState()
{
    connectDevice(model);
    QSignalSpy search(window.get(), &MainWindow::searchForDevice);

    // Near misses of the lost-device text are errors like any other.
    for (const QString &message : {QString("Incorrect Checksum"), QString("receiving timeout"),
                                   QString("Receiving timeout ")}) {
        // Emptied for each message, so a size of 1 means exactly one box for this message and not
        // one among three.
        window->boxes.clear();
        window->gotError(new QString(message));
        QCOMPARE(window->boxes.size(), 1);
        QCOMPARE(window->boxes.at(0).icon, QMessageBox::Critical);
        QCOMPARE(window->boxes.at(0).title, QString("Error"));
        QCOMPARE(window->boxes.at(0).text, message);
    }
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"));
    QCOMPARE(window->text("label_deviceFirmware"), QString("FIRMWARE 1.7"));
    // Counted over all three messages: "receiving timeout" differs only in its first letter and
    // "Receiving timeout " only by a space at the end, yet neither starts a search. The text must
    // match exactly.
    QCOMPARE(search.count(), 0);
}

// MENU, DISCONNECT lets the unit go and keeps the window from taking it again, whatever the
// controller reports on its way, until MENU, CONNECT.
void TestMainWindow::disconnectHoldsOffUntilConnect()
{
    // The menu is built anew for each choice, because the text of its first entry depends on the
    // state at that moment. A failed comparison leaves only this lambda: the failure is recorded,
    // the entry is not triggered, and the test goes on.
    const auto chooseFromMenu = [this](const QString &text) {
        const std::unique_ptr<QMenu> menu(window->createDeviceMenu());
        QCOMPARE(menu->actions().first()->text(), text);
        menu->actions().first()->trigger();
    };
    connectDevice(model);
    QSignalSpy release(window.get(), &MainWindow::releaseUnit);
    QSignalSpy search(window.get(), &MainWindow::searchForDevice);

    chooseFromMenu("DISCONNECT");
    QCOMPARE(release.count(), 1);
    QCOMPARE(window->text("label_deviceStatus"), QString("DISCONNECTED BY YOU"));
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    QCOMPARE(iconImage(window->widget<QPushButton>("pushButton_connection")->icon()),
             iconImage(QIcon(":images/usb-red.png")));
    // A unit found before the controller heard of it, and a link lost meanwhile.
    QSignalSpy connected(window.get(), &MainWindow::connected);
    connectDevice(model);
    window->gotError(new QString("Receiving timeout"));
    QCOMPARE(connected.count(), 0);
    // This spy has been watching since before DISCONNECT, so neither the choice itself nor the
    // timeout that came after it has started a search.
    QCOMPARE(search.count(), 0);
    QCOMPARE(window->text("label_deviceStatus"), QString("DISCONNECTED BY YOU"));

    chooseFromMenu("CONNECT");
    // CONNECT asks for one search and only lifts the hold; the status stays disconnected until a
    // unit is handed in below.
    QCOMPARE(search.count(), 1);
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
    connectDevice(model);
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE CONNECTED"));
    // Still the one release from DISCONNECT: taking the unit again does not let it go a second
    // time.
    QCOMPARE(release.count(), 1);
    QVERIFY(window->boxes.isEmpty());
}

void TestMainWindow::foundAgainRereadsTheSettingsPageInFront_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("settings") << "pushButton_settingsTab" << QStringList{"getSettings"};
    QTest::newRow("MIDI in") << "pushButton_midiMidiIn" << QStringList{"getMidiIn"};
    QTest::newRow("expression pedal")
        << "pushButton_midiExpressionPedal" << QStringList{"getExpressionPedal"};
    QTest::newRow("switch out") << "pushButton_midiSwitchOut" << QStringList{"getSwitchOut"};
    // The bank pages and the MIDI devices ask for themselves.
    QTest::newRow("presets") << "pushButton_presetsTab" << QStringList();
    QTest::newRow("MIDI devices") << "pushButton_midiDevicesTab" << QStringList();
}

void TestMainWindow::foundAgainRereadsTheSettingsPageInFront()
{
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    connectDevice(model);
    window->widget<QPushButton>(button)->click();
    window->gotError(new QString("Receiving timeout"));
    // The click above was made while connected and asked for its page already. With that removed,
    // the list holds only what finding the unit again causes.
    requests.clear();

    models.push_back(std::make_unique<DataFromDevice>());
    connectDevice(models.back().get());

    // The expression pedal page is reread with getExpressionPedal alone, whereas a click on its
    // button asks for the MIDI devices first, as the rows of pageButtonsAskOnlyWhileConnected
    // show.
    QCOMPARE(requests, expected);
}

void TestMainWindow::pageButtonsAskOnlyWhileConnected_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    // Each entry becomes two rows: connected with its own requests, and disconnected with none but
    // the same page, because a page opens without a unit too. Seven entries give 14 rows, and the
    // MIDI table tab adds two.
    const struct
    {
        const char *button;
        const char *page;
        QStringList whenConnected;
    } rows[] = {
        {"pushButton_presetsTab", "widget_presets", none},
        {"pushButton_settingsTab", "widget_settings", {"getSettings"}},
        {"pushButton_previewTab", "widget_preview", none},
        {"pushButton_midiDevicesTab", "tableWidget_midiDevices", {"getMidiDevicesData"}},
        {"pushButton_midiMidiIn", "widget_midiIn", {"getMidiIn"}},
        {"pushButton_midiExpressionPedal",
         "widget_expressionPedal",
         {"getMidiDevicesData", "getExpressionPedal"}},
        {"pushButton_midiSwitchOut", "widget_switchOut", {"getSwitchOut"}},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s, connected", row.button)
            << row.button << true << row.page << row.whenConnected;
        QTest::addRow("%s, disconnected", row.button) << row.button << false << row.page << none;
    }
    // The MIDI table names the devices, so it asks in every state.
    QTest::addRow("MIDI table tab, connected")
        << "pushButton_midiTab" << true << "widget_presets" << QStringList{"getMidiDevicesData"};
    QTest::addRow("MIDI table tab, disconnected")
        << "pushButton_midiTab" << false << "widget_presets" << QStringList{"getMidiDevicesData"};
}

void TestMainWindow::pageButtonsAskOnlyWhileConnected()
{
    QFETCH(QString, button);
    QFETCH(bool, connected);
    QFETCH(QString, page);
    QFETCH(QStringList, expected);

    if (connected) {
        connectDevice(model);
    } else {
        // Connected once, then lost: the state is the status text, not whether a model exists.
        connectDevice(model);
        window->gotError(new QString("Receiving timeout"));
    }
    // Start from another page, so that the click visibly switches.
    window->widget<QPushButton>("pushButton_midiSwitchOut")->click();
    // The MIDI table tab belongs to the presets page and does not bring that page forward, so the
    // page has to be in front before the tab is clicked.
    if (button == "pushButton_midiTab")
        window->widget<QPushButton>("pushButton_presetsTab")->click();
    // Drops what the way to the starting page asked for: while connected, the click on switch out
    // has already added getSwitchOut. In the switch out row the page is in front beforehand, so
    // that row shows that clicking it again asks again.
    requests.clear();

    auto *clicked = window->widget<QPushButton>(button);
    clicked->click();

    QCOMPARE(requests, expected);
    const QStringList pages = {
        "widget_presets", "widget_settings",        "widget_preview",  "tableWidget_midiDevices",
        "widget_midiIn",  "widget_expressionPedal", "widget_switchOut"};
    // isHidden() reads the widget's own flag, so the answer does not depend on whether the window
    // is on the screen, as isVisible() would.
    for (const QString &candidate : pages)
        QCOMPARE(window->widget(candidate)->isHidden(), candidate != page);
    // This is a tab within a page and not one of the page buttons compared below, so the check of
    // their colours does not apply to it.
    if (button == "pushButton_midiTab")
        return;
    // Only the clicked page button looks selected.
    const QString selected = clicked->styleSheet();
    QVERIFY(selected.contains("#6E6E70"));
    for (const char *other :
         {"pushButton_presetsTab", "pushButton_settingsTab", "pushButton_midiDevicesTab",
          "pushButton_midiMidiIn", "pushButton_midiExpressionPedal", "pushButton_midiSwitchOut",
          "pushButton_previewTab"})
        if (button != other)
            QVERIFY(window->widget<QPushButton>(other)->styleSheet().contains("#404042"));
}

void TestMainWindow::tableTabsShowOneTable()
{
    const QStringList tabs = {"pushButton_footswitchFunctionTab", "pushButton_loopsTab",
                              "pushButton_switchTab", "pushButton_midiTab", "pushButton_wahPads"};
    const QStringList tables = {"tableWidget_footswitchFunction", "tableWidget_loops",
                                "tableWidget_switch", "tableWidget_midi", "tableWidget_wahPads"};
    // At start the footswitch function table is the one shown.
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(window->widget(tables[i])->isHidden(), i != 0);

    // The order starts from table 0 and never chooses the table already shown, so each step has to
    // hide one table and show another. Every table is opened once and left once.
    for (int chosen : {3, 1, 4, 2, 0}) {
        window->widget<QPushButton>(tabs[chosen])->click();
        for (int i = 0; i < tables.size(); ++i) {
            QCOMPARE(window->widget(tables[i])->isHidden(), i != chosen);
            QCOMPARE(window->widget(tabs[i])->styleSheet().contains("#6E6E70"), i == chosen);
        }
    }
    // The vertical captions are icons at least as large as their pixmaps were laid out, and
    // long enough for the whole caption in the tab font.
    const QSize captionSize =
        window->widget<QPushButton>("pushButton_footswitchFunctionTab")->iconSize();
    QCOMPARE(captionSize.width(), 36);
    QVERIFY(captionSize.height() >= 170);
    // The caption runs vertically, so its horizontal length in the tab font has to fit into the
    // icon's height, with 4 to spare. A text 180 long needs a height of at least 184.
    QVERIFY(captionSize.height() >=
            QFontMetrics(DataFromDevice::fontTabs).horizontalAdvance("FOOTSWITCH FUNCTION") + 4);
    QVERIFY(!window->widget<QPushButton>("pushButton_loopsTab")->icon().isNull());
}

void TestMainWindow::connectionAndLogoButtonsOpenTheirDialogs()
{
    // The form connects its slots by object name to the first object of that name; the dialogs'
    // own logo and close buttons must not be among the window's children.
    for (const char *name : {"pushButton_logo", "pushButton_closeWindow"})
        QCOMPARE(window->findChildren<QPushButton *>(name).size(), 1);

    auto *connection = window->widget<QPushButton>("pushButton_connection");
    connection->click();
    QCOMPARE(window->dialogs, QStringList{"InstallDriversWindow"});

    connectDevice(model);
    connection->click();
    // Still only the window from the first click: while a unit is connected, the button opens
    // nothing.
    QCOMPARE(window->dialogs.size(), 1);

    window->widget<QPushButton>("pushButton_logo")->click();
    QCOMPARE(window->dialogs.last(), QString("AboutWindow"));
}

void TestMainWindow::shortcutTogglesTrafficLog()
{
    QShortcut *shortcut = window->widget("centralWidget")->findChild<QShortcut *>();
    QVERIFY(shortcut);
    QCOMPARE(shortcut->key(), QKeySequence("Ctrl+Shift+L"));
    QCOMPARE(shortcut->context(), Qt::WindowShortcut);

    const bool before = Connection::enableLog;
    // The signal is emitted directly, since a real key press would need the window to be active.
    // That the right keys lead here is what the two comparisons above establish.
    emit shortcut->activated();
    QCOMPARE(bool(Connection::enableLog), !before);
    // The flag is shared by the whole program, so the second toggle also puts it back for the
    // cases that follow.
    emit shortcut->activated();
    QCOMPARE(bool(Connection::enableLog), before);
}

void TestMainWindow::dragOnlyFromTheUpperBand_data()
{
    // pressY is counted from the window's top edge. The rows 199 and 200 hold the border of the
    // band from both sides.
    QTest::addColumn<int>("pressY");
    QTest::addColumn<bool>("moves");
    QTest::newRow("top edge") << 0 << true;
    QTest::newRow("among the page buttons") << 90 << true;
    QTest::newRow("last line of the band") << 199 << true;
    QTest::newRow("first line below") << 200 << false;
    QTest::newRow("on a page") << 400 << false;
}

void TestMainWindow::dragOnlyFromTheUpperBand()
{
    QFETCH(int, pressY);
    QFETCH(bool, moves);
    window->move(100, 100);
    // The position is read back instead of assumed, as the window system may place the window
    // differently; everything below is measured from it.
    const QPoint start = window->pos();
    const QPoint press(500, pressY);

    sendMouse(window.get(), QEvent::MouseButtonPress, press, start + press);
    // Moves by the same 40 and 30 in window and screen coordinates. From (100, 100) the window has
    // to arrive at (140, 130) when the press was in the band, and otherwise stay put.
    sendMouse(window.get(), QEvent::MouseMove, press + QPoint(40, 30),
              start + press + QPoint(40, 30));

    QCOMPARE(window->pos(), moves ? start + QPoint(40, 30) : start);
}

void TestMainWindow::releaseEndsTheDrag()
{
    window->move(100, 100);
    const QPoint press(300, 20);
    sendMouse(window.get(), QEvent::MouseButtonPress, press, QPoint(100, 100) + press);
    sendMouse(window.get(), QEvent::MouseButtonRelease, press, QPoint(100, 100) + press);
    // Only the screen position is far away. With the press at (300, 20) inside the window, a drag
    // still going would carry it to (400, 480).
    sendMouse(window.get(), QEvent::MouseMove, press, QPoint(700, 500));
    QCOMPARE(window->pos(), QPoint(100, 100));
}

void TestMainWindow::menuListsItsEntries()
{
    // The caller owns the menu that createDeviceMenu() hands out, hence the smart pointer.
    const std::unique_ptr<QMenu> menu(window->createDeviceMenu());
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 16);
    // The device is lost at this point, yet the entry offers DISCONNECT: it follows the user's own
    // choice, as disconnectHoldsOffUntilConnect shows, and not the state of the link.
    QCOMPARE(actions[0]->text(), QString("DISCONNECT"));
    QVERIFY(actions[1]->isSeparator());
    // The rest after the connection's entry and its separator.
    const int f = 2;
    // All positions from here on count from f, so an entry added above shifts only that number.
    // The upgrade is at f, the five submenus at f + 1 to f + 5, and the last entry at f + 13,
    // which makes 16 in all.
    QCOMPARE(actions[f]->text(), QString("FIRMWARE UPGRADE"));
    QVERIFY(!actions[f]->menu());
    QVERIFY(actions[f]->shortcut().isEmpty());
    const QStringList submenus = {"BACKUP", "RESTORE", "SETUP FILE", "BANK AND DEVICE FILES",
                                  "FACTORY RESET"};
    // Without a unit or a file: "(TEXT)" is a greyed entry, "-" a separator.
    const QStringList entries = {
        "SAVE ALL TO FILE...", "LOAD ALL FROM FILE...,LOAD ALL FROM FILE, WRITING EVERY VALUE...",
        "OPEN SETUP FILE...,(OPEN RECENT),NEW SETUP FILE,(GET FROM UNIT),(SAVE SETUP FILE),"
        "(SAVE SETUP FILE AS...),(CLOSE SETUP FILE),-,(COMPARE WITH UNIT...),(SEND TO UNIT...)",
        "(EXPORT BANK...),(IMPORT BANK...),(EXPORT MIDI DEVICE...),(IMPORT MIDI DEVICE...)",
        '(' + DeviceMenu::factoryResetText + "),NEW SETUP FILE"};
    for (int i = 0; i < submenus.size(); ++i) {
        QVERIFY(actions[f + i + 1]->menu());
        QCOMPARE(actions[f + i + 1]->menu()->title(), submenus[i]);
        QStringList texts;
        for (QAction *entry : actions[f + i + 1]->menu()->actions())
            texts << (entry->isSeparator() ? QString("-")
                      : entry->isEnabled() ? entry->text()
                                           : '(' + entry->text() + ')');
        QCOMPARE(texts.join(','), entries[i]);
        // A submenu can be opened even when every entry in it is greyed, as with BANK AND DEVICE
        // FILES here.
        QVERIFY(actions[f + i + 1]->isEnabled());
        QVERIFY(actions[f + i + 1]->menu()->styleSheet().contains("#828282"));
    }
    QCOMPARE(actions[f + 6]->text(), QString("HISTORY..."));
    QCOMPARE(actions[f + 7]->text(), QString("TRAFFIC"));
    QVERIFY(actions[f + 7]->isEnabled());
    QVERIFY(actions[f + 8]->isSeparator());
    QStringList librarian;
    for (int i = f + 9; i < actions.size(); ++i)
        librarian << (actions[i]->isSeparator() ? QString("-") : actions[i]->text());
    QCOMPARE(librarian, (QStringList{"UNDO", "REDO", "-", "FIND...", "PRINT SETLIST..."}));
    // Nothing to undo, nothing to find in: greyed.
    for (int i : {9, 10, 12, 13})
        QVERIFY2(!actions[f + i]->isEnabled(), qPrintable(actions[f + i]->text()));
    QVERIFY(menu->styleSheet().contains("background-color: #525051"));

    auto *button = window->widget<QPushButton>("pushButton_menu");
    button->click();
    QCOMPARE(window->menuEntries,
             (QStringList{"DISCONNECT", "", "FIRMWARE UPGRADE", "BACKUP", "RESTORE", "SETUP FILE",
                          "BANK AND DEVICE FILES", "FACTORY RESET", "HISTORY...", "TRAFFIC", "",
                          "UNDO", "REDO", "", "FIND...", "PRINT SETLIST..."}));
    // The menu opens 29 below the button's top edge and flush with its left side, given in screen
    // coordinates.
    QCOMPARE(window->menuPosition, button->mapToGlobal(QPoint(0, 29)));
}

void TestMainWindow::firmwareUpgradeNeedsAConnectedDevice()
{
    // Declared before `scope`, so it is destroyed after it: the connection that writes to this
    // list by reference is gone before the list is.
    QStringList sent;
    // The connection ends with this test; the window outlives it.
    const QObject scope;
    QObject::connect(window.get(), &MainWindow::updateFirmwareSignal, &scope,
                     [&](QString *path) { sent << *path; });
    // A file is ready to be chosen, so the count of 0 below means that the dialog was not reached,
    // and not that it was cancelled.
    window->firmwarePath = "/tmp/image.bin";

    // No model yet, then a model but the device lost again: no file dialog either time.
    window->updateFirmware();
    connectDevice(model);
    window->gotError(new QString("Receiving timeout"));
    window->updateFirmware();
    QCOMPARE(window->fileChoices, 0);

    // Connected, but the dialog is cancelled.
    connectDevice(model);
    window->firmwarePath.clear();
    window->updateFirmware();
    // The count shows that the dialog was asked for this time; the empty path ends the upgrade
    // there, before anything is sent or the overlay appears.
    QCOMPARE(window->fileChoices, 1);
    QVERIFY(sent.isEmpty());
    QVERIFY(window->widget("label_loading")->isHidden());
}

void TestMainWindow::firmwareOverlayShowsProgress()
{
    QStringList sent;
    // The connection ends with this test; the window outlives it.
    const QObject scope;
    QObject::connect(window.get(), &MainWindow::updateFirmwareSignal, &scope,
                     [&](QString *path) { sent << *path; });
    connectDevice(model);
    window->firmwarePath = "/tmp/image.bin";

    // Runs through in one call: the file is chosen, the question answered by the function from
    // init(), the signal emitted and the overlay put up. Everything below can therefore be checked
    // without waiting.
    window->updateFirmware();

    QCOMPARE(sent, QStringList{"/tmp/image.bin"});
    auto *loading = window->widget<QLabel>("label_loading");
    QVERIFY(!loading->isHidden());
    QVERIFY(loading->movie());
    QCOMPARE(loading->movie()->scaledSize(), QSize(100, 100));
    QVERIFY(!window->widget("label_loadingText")->isHidden());
    QCOMPARE(window->text("label_loadingText"),
             QString("SENDING NEW FIRMWARE TO DEVICE. PLEASE WAIT"));
    auto *progress = window->widget<QProgressBar>("progressBar_firmware");
    QVERIFY(!progress->isHidden());

    // The first number is the step reached and the second the total, which become the bar's value
    // and maximum.
    window->updateProgress(new int(3), new int(40));
    QCOMPARE(progress->maximum(), 40);
    QCOMPARE(progress->value(), 3);
    // Steps faster than the bar follows: the last of them shows once it is due.
    for (int sent = 4; sent <= 11; ++sent)
        window->updateProgress(new int(sent), new int(40));
    // The steps 4 to 11 arrive without the event loop running in between. The wait lets it run,
    // for at most ten of the bar's intervals, until the last step shows.
    QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 11, 10 * LoadingOverlay::barIntervalMs);
    window->updateProgress(new int(40), new int(40));
    // The final step is compared at once: a full bar does not wait for the interval, unlike the
    // steps before it.
    QCOMPARE(progress->value(), 40);
}

void TestMainWindow::firmwareOverlayEndsWithTheUpload_data()
{
    // "complete" and "failed" name the slot to call; any other text is handed to gotError() as the
    // message.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("refused"); // the controller refused the file before the message
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("overlayRemoved");

    QTest::newRow("complete") << "complete" << false << "UPLOAD COMPLETE"
                              << "NOW KELTRA WILL RESTART AND INSTALL NEW FIRMWARE.\n"
                                 "AFTER INSTALLATION, PLEASE RESTART THIS PROGRAM"
                              << true;
    QTest::newRow("failed") << "failed" << false << "UPLOAD FAILED"
                            << "FIRMWARE UPLOAD FAILED" << true;
    for (const char *refusal :
         {"File doesn't exist", "Firmware file is empty", "Firmware file is too large"})
        QTest::newRow(refusal) << refusal << true << "Error" << refusal << true;
    // An error of an earlier request does not end the upload, whatever its text says.
    QTest::newRow("unrelated error") << "Device is busy" << false << "Error"
                                     << "Device is busy" << false;
    // The same text as in a refusal row, but without updateRefused() before it. The overlay stays,
    // so it is the announcement that ends the upload and not the wording.
    QTest::newRow("refusal text without the refusal") << "File doesn't exist" << false << "Error"
                                                      << "File doesn't exist" << false;
}

void TestMainWindow::firmwareOverlayEndsWithTheUpload()
{
    QFETCH(QString, ending);
    QFETCH(bool, refused);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    QFETCH(bool, overlayRemoved);
    connectDevice(model);
    window->firmwarePath = "/tmp/image.bin";
    window->updateFirmware();

    // The controller announces a refusal right before its message.
    if (refused)
        window->updateRefused();
    if (ending == "complete")
        window->updateComplete();
    else if (ending == "failed")
        window->updateFailed();
    else
        window->gotError(new QString(ending));

    // One box in the refused rows too: the announcement opens none of its own, and only the
    // message that follows it does.
    QCOMPARE(window->boxes.size(), 1);
    QCOMPARE(window->boxes[0].title, boxTitle);
    QCOMPARE(window->boxes[0].text, boxText);
    // The overlay stays up while the box is open and goes when it is closed.
    QVERIFY(window->boxes[0].overlayShown);
    QCOMPARE(window->widget("label_loading")->isHidden(), overlayRemoved);
    QCOMPARE(window->widget("label_loadingText")->isHidden(), overlayRemoved);
    QCOMPARE(window->widget("progressBar_firmware")->isHidden(), overlayRemoved);
    if (overlayRemoved)
        QVERIFY(!window->widget<QLabel>("label_loading")->movie());
}

void TestMainWindow::firmwareQuestionComesFirst_data()
{
    // Kept as bytes because answer() takes a plain character pointer.
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("backUp");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("overlayText"); // empty: no overlay

    QTest::newRow("upload after a backup") << QByteArray("pushButton_upload") << true << true
                                           << "SAVING A BACKUP OF THE UNIT FIRST. PLEASE WAIT";
    QTest::newRow("upload without a backup") << QByteArray("pushButton_upload") << false << true
                                             << "SENDING NEW FIRMWARE TO DEVICE. PLEASE WAIT";
    // The box is ticked in this row, yet neither a signal nor an overlay may follow: cancelling
    // outweighs the backup.
    QTest::newRow("cancel") << QByteArray("pushButton_cancel") << true << false << "";
    // The dialog closed by the window system: no button at all.
    QTest::newRow("closed") << QByteArray() << true << false << "";
}

void TestMainWindow::firmwareQuestionComesFirst()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, backUp);
    QFETCH(bool, sent);
    QFETCH(QString, overlayText);
    QTemporaryDir dir;
    const QString path = dir.filePath("keltra-2.14.bin");
    {
        // The question shows the size of the image, so a real file is needed here. The block
        // closes it before the upgrade starts, so that all 1100 bytes are on the disk by then.
        QFile image(path);
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(1100, '\x5a'));
    }
    QList<std::pair<QString, bool>> signalled;
    const QObject scope;
    QObject::connect(window.get(), &MainWindow::updateFirmwareSignal, &scope,
                     // The controller owns what the signal carries.
                     [&](QString *image, bool *backUpFirst) {
                         // The values are copied during the signal, because the pointers belong to
                         // the receiver and may not be valid later.
                         signalled.append({*image, *backUpFirst});
                     });
    QStringList shown;
    // Replaces the answer from init(), which puts its own back before the next case. The captions
    // and the box are read before the answer is given, since answering may change the box and the
    // test wants its initial state.
    window->dialogShown = [&](QDialog *dialog) {
        for (const char *label : {"label_image", "label_size"})
            shown << dialog->findChild<QLabel *>(label)->text();
        shown << QString::number(dialog->findChild<QCheckBox *>("checkBox_backup")->isChecked());
        if (button.isEmpty())
            dialog->reject();
        else
            answer(button.constData(), backUp)(dialog);
    };
    connectDevice(model);
    window->firmwarePath = path;

    window->updateFirmware();

    QCOMPARE(window->dialogs, QStringList{"FirmwareQuestion"});
    // The name as the band shows names, the size as the system counts bytes, the backup on.
    QCOMPARE(shown, (QStringList{"KELTRA-2.14.BIN", QLocale().toString(1100) + " BYTES", "1"}));
    using Sent = QList<std::pair<QString, bool>>;
    // Sending means exactly one signal, with the path as chosen and the backup as ticked;
    // cancelling or closing means none.
    const Sent expected = sent ? Sent{{path, backUp}} : Sent();
    QCOMPARE(signalled, expected);
    QCOMPARE(!window->widget("label_loading")->isHidden(), sent);
    if (sent)
        QCOMPARE(window->text("label_loadingText"), overlayText);
}

// The backup reports its progress as a job does, on the same bar; once it is kept the upload's
// own text and progress follow, and the outcome says where the backup is.
void TestMainWindow::firmwareBackupThenUpload()
{
    // Ticks the backup, unlike the default from init(), so the upgrade starts with the backup and
    // not with the upload.
    window->dialogShown = answer("pushButton_upload", true);
    connectDevice(model);
    window->firmwarePath = "/tmp/image.bin";
    window->updateFirmware();
    auto *bar = window->widget<QProgressBar>("progressBar_firmware");
    auto *cancel = window->widget<QPushButton>("pushButton_cancelJob");
    QVERIFY(cancel && !cancel->isHidden());

    window->jobProgress(new int(500), new int(1115));
    QCOMPARE(bar->maximum(), 1115);
    QCOMPARE(bar->value(), 500);
    // A chunk's progress before the backup is kept belongs to no upload.
    window->updateProgress(new int(1), new int(3));
    QCOMPARE(bar->maximum(), 1115);

    // The turning point between the two phases: the text changes, the cancel button goes, and the
    // chunk progress that was ignored a moment ago is accepted by the same call below.
    window->firmwareBackupKept(new QString("/somewhere/snapshot.json"));
    QCOMPARE(window->text("label_loadingText"),
             QString("SENDING NEW FIRMWARE TO DEVICE. PLEASE WAIT"));
    QVERIFY(cancel->isHidden());
    window->updateProgress(new int(1), new int(3));
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 1);

    window->updateComplete();
    QCOMPARE(window->boxes.size(), 1);
    // The last line is added only after a backup; without one the text ends at the second line, as
    // in the "complete" row of firmwareOverlayEndsWithTheUpload.
    QCOMPARE(window->boxes[0].text,
             QString("NOW KELTRA WILL RESTART AND INSTALL NEW FIRMWARE.\n"
                     "AFTER INSTALLATION, PLEASE RESTART THIS PROGRAM\n"
                     "THE UNIT'S SETTINGS FROM BEFORE ARE KEPT IN MENU, HISTORY..."));
    // The unit restarts: the band waits for it to be found again.
    QCOMPARE(window->text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));
    QCOMPARE(window->text("label_deviceFirmware"), QString());
    QVERIFY(window->widget("label_loading")->isHidden());
}

void TestMainWindow::firmwareBackupThatFailsSendsNothing()
{
    window->dialogShown = answer("pushButton_upload", true);
    connectDevice(model);
    window->firmwarePath = "/tmp/image.bin";
    window->updateFirmware();

    const QString why = "BACKUP FAILED AT READING BANK 50 AFTER 551 OF 1115 EXCHANGES:\n"
                        "Receiving timeout\nNO FIRMWARE WAS SENT: THE UNIT KEEPS ITS FIRMWARE.";
    // No upload was announced before this, so the failed backup alone has to end the overlay and
    // show its reason word for word, as a warning and not as an error.
    window->firmwareBackupFailed(new QString(why));
    QCOMPARE(window->boxes.size(), 1);
    QCOMPARE(window->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(window->boxes[0].title, QString("FIRMWARE UPGRADE"));
    QCOMPARE(window->boxes[0].text, why);
    // The overlay was still up when the box opened and is gone afterwards, the same order as at
    // the end of an upload.
    QVERIFY(window->boxes[0].overlayShown);
    QVERIFY(window->widget("label_loading")->isHidden());
    // The window is free again for the next upgrade.
    window->updateFirmware();
    // The first question came before the failed backup and the second after it: the window has
    // dropped the old upgrade and, with the unit still connected, lets a new one begin.
    QCOMPARE(window->dialogs.count("FirmwareQuestion"), 2);
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
