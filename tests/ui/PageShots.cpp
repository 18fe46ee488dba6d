// Pictures of every page and window of the editor against keltra-sim, for looking at the look at
// scale 1 and 2. Not a test: run it under a real display server, for example
//   Xvfb :91 -screen 0 2800x1600x24 &
//   DISPLAY=:91 QT_SCALE_FACTOR=2 build/tests/ui/ui_page_shots OUTDIR 2
// which writes OUTDIR/<page>-2.png. A root capture paints popups black, so every picture is taken
// with QWidget::grab() and an open drop-down list is drawn into its window's picture.
#include "LongDifferences.h"
#include "LongValuesUnit.h"
#include "ObservedMainWindow.h"
#include "ReportsOfEveryKind.h"
#include "control/DataFromDevice.h"
#include "control/jobs/PresetSetting.h"
#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "ui/commands/RecentFiles.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/BankRangeDialog.h"
#include "ui/dialogs/BatchEditWindow.h"
#include "ui/dialogs/ComparisonWindow.h"
#include "ui/dialogs/CutJobQuestion.h"
#include "ui/dialogs/HistoryWindow.h"
#include "ui/dialogs/InstallDriversWindow.h"
#include "ui/dialogs/NumberDialog.h"
#include "ui/dialogs/PresetComparisonWindow.h"
#include "ui/dialogs/SaveQuestion.h"
#include "ui/dialogs/TrafficWindow.h"
#include "ui/look/Appearance.h"
#include "ui/tabs/ControllerListWindow.h"
#include "ui/tabs/MidiEditorWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// Both are set once in main from the command line, before the first picture, and save() builds
// every file name from them. The scale name is only a label in the file name; the scale itself
// comes from the environment.
QString outDir;
QString scaleName;

// Runs the event loop for the full time, whatever happens in it. processEvents returns early when
// nothing is pending, so the short sleep keeps the loop from spinning.
void settle(int ms = 150)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The condition is tested before the deadline, so one that already holds returns at once without
// handling an event, and one met in the last pass still counts. False means the time ran out. Only
// the wait for the unit in main stops the run on that; the other callers go on and picture what is
// there.
template <typename Condition>
bool waitFor(Condition condition, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A picture that cannot be written is reported on stderr and the run goes on, so the exit code
// does not tell of it.
void save(const QPixmap &pixmap, const QString &page)
{
    const QString path = QDir(outDir).filePath(page + "-" + scaleName + ".png");
    if (!pixmap.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Settling first lets pending layout, painting and arriving data reach the window. Where a picture
// must show the state of this very moment, main calls save() directly instead.
void shoot(QWidget *window, const QString &page)
{
    settle();
    save(window->grab(), page);
}

// The window with `popup` open over it, as the user sees it; the picture grows where the popup
// reaches beyond the window.
void shootWithPopup(QWidget *window, QWidget *popup, const QString &page)
{
    settle();
    const QPixmap windowPicture = window->grab();
    const QPixmap popupPicture = popup->grab();
    const QRect windowRect = window->rect();
    // The popup is a top-level window of its own, so its corner goes through global coordinates
    // into those of the window, whose own rectangle starts at (0, 0).
    const QRect popupRect(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
    // The smallest rectangle holding both. A window of 1000x700 with a popup of 200x300 at (900,
    // 600) gives 1100x900. A popup starting at y = -20 moves the canvas origin there, and the
    // window is then drawn 20 lower.
    const QRect canvas = windowRect | popupRect;
    const qreal ratio = windowPicture.devicePixelRatio();
    // A pixmap is sized in physical pixels: a canvas of 1100x900 at ratio 2 needs 2200x1800. Once
    // the ratio is set on it, the painter below works in the same logical units as the rectangles.
    QPixmap picture(canvas.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, and the corners that neither window nor popup covers
    // would show it.
    picture.fill(Qt::black);
    {
        // The block ends the painter before the picture is saved. The popup is drawn second
        // because it lies on top.
        QPainter painter(&picture);
        painter.drawPixmap(windowRect.topLeft() - canvas.topLeft(), windowPicture);
        painter.drawPixmap(popupRect.topLeft() - canvas.topLeft(), popupPicture);
    }
    save(picture, page);
}

// The list lives in a separate popup window, reached through the view, which is why a grab of the
// window alone would lack it. It is hidden again so that it does not stay open over the next page.
void shootOpenList(QWidget *window, QComboBox *comboBox, const QString &page)
{
    comboBox->showPopup();
    shootWithPopup(window, comboBox->view()->window(), page);
    comboBox->hidePopup();
}

} // namespace

// One pass through the editor in which the steps build on each other: the tab left open, the
// focused row, the selection and the hooks of the window carry over, so moving a step can change
// later pictures. Returns 2 for missing arguments and 1 when the simulator does not start or the
// editor finds no unit.
int main(int argc, char *argv[])
{
    Appearance::prepareApplication();
    QApplication application(argc, argv);
    // Counted after QApplication was made, because that removes Qt's own options from argc and
    // argv: "-platform xcb OUTDIR 2" leaves just the two arguments expected here.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SCALE-NAME\n", argv[0]);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    scaleName = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);
    Appearance::install();

    // The longest values in use, as the texts test meets them.
    LongValuesUnit unit;
    if (!unit.start()) {
        std::fprintf(stderr, "keltra-sim did not start\n");
        return 1;
    }

    ObservedMainWindow window(nullptr, {unit.portPath()});
    DataFromDevice *model = nullptr;
    // The model stays null until the window reports a unit. The editor windows and preset copies
    // further down need it, so nothing goes on without it.
    QObject::connect(&window, &MainWindow::connected,
                     [&model](DataFromDevice *found) { model = found; });
    // Set before show(), since changing the flags of a visible window hides it.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint);
    window.move(0, 0);
    window.show();
    if (!waitFor([&] { return model != nullptr; })) {
        std::fprintf(stderr, "the editor found no unit\n");
        return 1;
    }
    // These helpers look a widget up by its object name at each call, so the names here must match
    // those in the window.
    auto button = [&](const char *name) { return window.widget<QPushButton>(name); };
    auto table = [&](const char *name) { return window.widget<QTableWidget>(name); };
    // The cast gives null for a cell that holds another kind of widget, so row and column must
    // name a cell with a drop-down list.
    auto tableCombo = [&](const char *name, int row, int column) {
        return qobject_cast<QComboBox *>(table(name)->cellWidget(row, column));
    };

    waitFor([&] {
        // The cell may have no widget yet while the table is being built, so that is tested before
        // its text is read. Text in it is taken as the sign that the presets have arrived.
        return table("tableWidget_footswitchFunction")->cellWidget(1, 3) &&
               !qobject_cast<QLineEdit *>(table("tableWidget_footswitchFunction")->cellWidget(1, 3))
                    ->text()
                    .isEmpty();
    });
    shoot(&window, "presets-footswitch-function");
    shootOpenList(&window, tableCombo("tableWidget_footswitchFunction", 1, 2),
                  "presets-footswitch-function-list");

    // Preset 1 copied onto preset 5 and taken back, then a paste of text that holds no preset:
    // the status line tells each, and the row the keys act on is marked.
    window.activateWindow();
    // The window system answers an activation later, and a widget holds the keyboard focus only in
    // an active window. The focus set below chooses the preset, so it waits for this.
    waitFor([&] { return window.isActiveWindow(); }, 5000);
    // Preset n stands in row n + 1: preset 5 is in row 6. The clicks on the preset numbers further
    // down count the same way.
    auto presetName = [&](int preset) {
        return table("tableWidget_footswitchFunction")->cellWidget(preset + 1, 4);
    };
    // Copy, paste and undo report through the status line, so each step waits for its word there
    // before the next one starts.
    auto statusSays = [&](const char *words) {
        return waitFor([&] { return window.text("label_status").contains(words); }, 20000);
    };
    presetName(1)->setFocus();
    window.findChild<QAction *>("actionCopyPreset")->trigger();
    presetName(5)->setFocus();
    window.findChild<QAction *>("actionPastePreset")->trigger();
    statusSays("PASTED");
    shoot(&window, "status-pasted");
    // Takes the paste back, so that preset 5 has its own values again in the pages that follow.
    window.findChild<QAction *>("actionUndo")->trigger();
    statusSays("UNDONE");
    QGuiApplication::clipboard()->setText("SET LIST FOR FRIDAY");
    window.findChild<QAction *>("actionPastePreset")->trigger();
    statusSays("REFUSED");
    shoot(&window, "status-refused");
    window.boxes.clear();

    button("pushButton_loopsTab")->click();
    shoot(&window, "presets-loops");
    shootOpenList(&window, tableCombo("tableWidget_loops", 3, 5), "presets-loops-list");
    button("pushButton_switchTab")->click();
    shoot(&window, "presets-switch");
    button("pushButton_midiTab")->click();
    // No condition is tested for this page; it gets a fixed time to fill, and shoot() adds its own
    // 150 ms.
    settle(400);
    shoot(&window, "presets-midi");
    button("pushButton_wahPads")->click();
    shoot(&window, "presets-wah-pads");
    shootOpenList(&window, tableCombo("tableWidget_wahPads", 1, 4), "presets-wah-pads-list");

    // A page to visit: the button that opens it, the name of its picture, the list to show open,
    // and the list whose selection tells that the page's values have arrived. The last two differ
    // for the expression pedal.
    struct Page
    {
        const char *button;
        const char *name;
        const char *openList;
        const char *filled;
    };
    const Page pages[] = {
        {"pushButton_settingsTab", "settings", "comboBox_wahPad1", "comboBox_wahPad1"},
        {"pushButton_midiMidiIn", "midi-in", "comboBox_channel", "comboBox_channel"},
        {"pushButton_midiExpressionPedal", "expression-pedal", "comboBox_toeUpValue",
         "comboBox_characteristic"},
        {"pushButton_midiSwitchOut", "switch-out", "comboBox_switchOut1", "comboBox_switchOut1"},
    };
    for (const Page &page : pages) {
        button(page.button)->click();
        // A combo box has index -1 while nothing is selected, so 0 or more means that the page has
        // been filled.
        waitFor([&] { return window.combo(page.filled)->currentIndex() >= 0; }, 5000);
        shoot(&window, page.name);
        // The page "settings" at scale name 2 thus gives settings-2.png and settings-list-2.png.
        shootOpenList(&window, window.combo(page.openList), QString(page.name) + "-list");
    }

    button("pushButton_midiDevicesTab")->click();
    settle(400);
    shoot(&window, "midi-devices");
    shootOpenList(&window, tableCombo("tableWidget_midiDevices", 2, 6), "midi-devices-list");

    // Bank 0, preset 7 sends to several devices; device 5 has all twenty controllers.
    MidiEditorWindow editor(model, 0, 7, 4);
    editor.show();
    shoot(&editor, "midi-editor");
    // first() must not be called on an empty list, so a window without value boxes gets no list
    // picture.
    if (!editor.valueComboBoxes().isEmpty())
        shootOpenList(&editor, editor.valueComboBoxes().first(), "midi-editor-list");
    editor.close();

    ControllerListWindow controllers(model, 4);
    controllers.show();
    shoot(&controllers, "controller-list");
    controllers.close();

    AboutWindow about;
    about.show();
    shoot(&about, "about");
    about.close();
    InstallDriversWindow drivers;
    // Made-up reports in place of a search, set before the window is shown, so that the picture
    // does not depend on the ports of the machine.
    drivers.setReportSource(reportsOfEveryKind);
    drivers.show();
    shoot(&drivers, "drivers");
    drivers.findChild<QPushButton *>("pushButton_installDrivers")->click();
    shoot(&drivers, "drivers-note");
    drivers.close();

    // The device menu, with setup files opened before: two of one name, and one that is gone.
    // In the program's own home (tests/support/TestHome.cpp), never the user's.
    const QString gigs = qEnvironmentVariable("XDG_DATA_HOME") + "/gigs";
    QDir().mkpath(gigs + "/old");
    for (const QString &name : QStringList{"gone.keltra", "old/summer festival 2026.keltra",
                                           "winter tour.keltra", "summer festival 2026.keltra"}) {
        QFile file(QDir(gigs).filePath(name));
        file.open(QIODevice::WriteOnly);
        RecentFiles::add(file.fileName());
    }
    // Removed only after it was added, and before the menu is made, so that the list of recent
    // files has an entry whose file is gone.
    QFile::remove(QDir(gigs).filePath("gone.keltra"));
    // The caller owns the menu. popup() returns at once where exec() would wait for a choice.
    const std::unique_ptr<QMenu> menu(window.createDeviceMenu());
    menu->popup(button("pushButton_menu")->mapToGlobal(QPoint(0, 29)));
    shootWithPopup(&window, menu.get(), "device-menu");
    // Its setup-file submenu, opened beside it.
    for (QAction *entry : menu->actions())
        if (entry->menu() && entry->text() == QLatin1String("SETUP FILE")) {
            // Making an entry the active one opens its submenu from the event loop, hence the
            // settling. The picture combines the window with this submenu alone; the menu between
            // them is not drawn.
            menu->setActiveAction(entry);
            settle();
            shootWithPopup(&window, entry->menu(), "setup-file-menu");
            for (QAction *inside : entry->menu()->actions())
                if (inside->menu() && inside->text() == QLatin1String("OPEN RECENT")) {
                    entry->menu()->setActiveAction(inside);
                    settle();
                    shootWithPopup(&window, inside->menu(), "open-recent-menu");
                }
        }
    menu->close();

    // MENU, TRAFFIC, with the exchanges of two pages read meanwhile, logged as the editor logs.
    QString logProblem;
    Connection::enableLog = true;
    TrafficLog::shared().startFile(QDir(outDir).filePath("state/keltra-editor"), logProblem);
    window.showTraffic();
    button("pushButton_midiSwitchOut")->click();
    button("pushButton_settingsTab")->click();
    settle(500);
    // The traffic window is found by its type among the open windows. topLevelWidgets() returns a
    // list of its own, so closing a window inside the loop does not disturb it.
    for (QWidget *shown : QApplication::topLevelWidgets())
        if (auto *traffic = qobject_cast<TrafficWindow *>(shown)) {
            shoot(traffic, "traffic");
            traffic->close();
        }
    Connection::enableLog = false;
    TrafficLog::shared().stopFile();

    // A preset row's context menu, as a right click on its footswitch function box opens it,
    // with presets 2, 3 and 5 selected by clicks on their numbers.
    window.menuShown = [&](QMenu *rowMenu, const QPoint &position) {
        rowMenu->popup(position);
        shootWithPopup(&window, rowMenu, "row-menu");
        rowMenu->close();
    };
    button("pushButton_presetsTab")->click();
    button("pushButton_footswitchFunctionTab")->click();
    {
        QTableWidget *presets = table("tableWidget_footswitchFunction");
        // The plain click starts the selection with preset 2 and the Ctrl clicks add 3 and 5,
        // leaving 4 out between them.
        for (const auto &[preset, keys] : {std::pair<int, Qt::KeyboardModifiers>{2, {}},
                                           {3, Qt::ControlModifier},
                                           {5, Qt::ControlModifier}}) {
            const QWidget *number = presets->cellWidget(preset + 1, 1);
            // A table handles clicks in its viewport, so the centre of the number is translated
            // into viewport coordinates.
            const QPoint at = number->mapTo(presets->viewport(), number->rect().center());
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // The buttons argument is the state after the event: the left one is down after
                // the press and none after the release.
                QMouseEvent click(type, at, presets->viewport()->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  keys);
                QCoreApplication::sendEvent(presets->viewport(), &click);
            }
        }
        shoot(&window, "presets-selected");
    }
    {
        // Row 3 is preset 2, one of the three selected above, so the menu opens on a row of the
        // selection.
        QWidget *box = table("tableWidget_footswitchFunction")->cellWidget(3, 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                box->mapToGlobal(QPoint(5, 5)));
        // sendEvent returns after the event was handled, so menuShown may be cleared right below.
        QCoreApplication::sendEvent(box, &event);
    }
    window.menuShown = nullptr;

    // The windows of the librarian and the setup files, each as it would wait for the user.
    window.dialogShown = [&](QDialog *dialog) {
        dialog->show();
        QString name = QString::fromLatin1(dialog->metaObject()->className()).toLower();
        if (auto *find = dialog->findChild<QLineEdit *>("lineEdit_find")) {
            find->setText("E");
            settle(500);
            shoot(dialog, name);
            // NEXT twice: the second result shown behind the window.
            for (int step = 0; step < 2; ++step)
                dialog->findChild<QPushButton *>("pushButton_next")->click();
            name += "-stepped";
        }
        settle(500);
        shoot(dialog, name);
        dialog->close();
    };
    window.findChild<QAction *>("actionFind")->trigger();
    // The find window may open only after trigger() has returned. Its name is recorded before
    // dialogShown runs, but that happens inside an event handled by this wait, so the condition is
    // tested again only when its pictures are done.
    waitFor([&] { return window.dialogs.contains("FindWindow"); }, 60000);
    window.findChild<QAction *>("actionMoveBank")->trigger();
    window.dialogShown = nullptr;
    const QStringList differences = longDifferences();
    for (const auto purpose :
         {ComparisonWindow::Purpose::Compare, ComparisonWindow::Purpose::Send}) {
        ComparisonWindow comparison(differences, purpose);
        comparison.show();
        shoot(&comparison, purpose == ComparisonWindow::Purpose::Send ? "send" : "compare");
    }
    // One value on every preset of bank 0, refused for most of them; two presets side by side.
    {
        // All ten presets of bank 0, each with its number, copied from the model.
        QVector<QPair<int, PresetData>> presets;
        for (int preset = 0; preset < 10; ++preset)
            presets.append({preset, *model->presetCopy(0, preset)});
        BatchEditWindow batch(0, presets, {PresetSetting::Kind::Loop, 2, LOOP_TOGGLE});
        batch.show();
        shoot(&batch, "batch-edit");
        shootOpenList(&batch, batch.findChild<QComboBox *>("comboBox_setting"), "batch-edit-list");
        PresetComparisonWindow sideBySide({"BANK 0 PRESET 0", *model->presetCopy(0, 0)},
                                          {"COPIED FROM BANK 0 PRESET 7", *model->presetCopy(0, 7)},
                                          model);
        sideBySide.show();
        shoot(&sideBySide, "compare-presets");
    }
    NumberDialog importQuestion("IMPORT BANK FILE MY SETLIST FOR THE SUMMER FESTIVAL 2026."
                                "KELTRABANK INTO WHICH BANK?",
                                0, 99, 12);
    importQuestion.show();
    shoot(&importQuestion, "import-bank-question");
    SaveQuestion question("MY SETLIST FOR THE SUMMER FESTIVAL 2026.JSON");
    question.show();
    shoot(&question, "save-question");
    // A fixed time keeps the picture the same from run to run. The entries go from newest to
    // oldest: 600 seconds before 21:04:05 is 20:54:05, and the last is two days earlier. One has
    // no differences and one just the first two.
    const QDateTime evening(QDate(2026, 12, 31), QTime(21, 4, 5));
    HistoryWindow history({{"a", evening, "MOVE BANK 3 TO 10", differences},
                           {"b", evening.addSecs(-600), "PASTE PRESET TO BANK 0 PRESET 5", {}},
                           {"c", evening.addDays(-2), "RESTORE", differences.mid(0, 2)}},
                          true);
    history.show();
    shoot(&history, "history");
    CutJobQuestion cut("MOVE BANK 0 TO 99, STARTED 2026-12-31 21:04:05 BY KELTRA-CLI (PROCESS "
                       "4711)");
    cut.show();
    shoot(&cut, "cut-job-question");
    BankRangeDialog banks("PRINT THE SETLIST SHEET OF BANKS", 0, 99);
    banks.show();
    shoot(&banks, "bank-range");

    // A message box of each kind and Qt's own file dialog, over the window as the editor opens
    // them.
    for (const auto &[icon, name] :
         {std::pair<QMessageBox::Icon, const char *>{QMessageBox::Information, "information"},
          {QMessageBox::Warning, "warning"},
          {QMessageBox::Critical, "critical"}}) {
        // The box has the window as parent and is shown without exec(), so the run goes on. It is
        // gone at the end of each pass, before the next kind opens.
        QMessageBox box(icon, "SETUP FILE",
                        "THE SETUP FILE WAS WRITTEN: ALL 100 BANKS, THE SETTINGS AND TEN MIDI "
                        "DEVICES.",
                        QMessageBox::Ok, &window);
        box.show();
        shoot(&box, QStringLiteral("message-box-%1").arg(QLatin1String(name)));
    }
    {
        QFileDialog files(&window, "Open KELTRA Setup File", outDir, "KELTRA Setup (*.json)");
        // grab() can draw only Qt's own widgets, so the system's file dialog could not be
        // pictured.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.resize(760, 480);
        files.show();
        shoot(&files, "file-dialog");
    }

    // The overlays, taken before the controller's answer to the missing file ends them.
    button("pushButton_presetsTab")->click();
    button("pushButton_footswitchFunctionTab")->click();
    // Files the controller refuses: the overlay shows, then the job ends with an error.
    // An image as large as the unit takes, which is no firmware: the controller refuses it.
    QTemporaryDir images;
    window.firmwarePath = images.filePath("keltra-firmware-2.14.bin");
    {
        // The block closes the file, which writes out its buffer, before the upload reads it. The
        // size is 960 x 1024 bytes.
        QFile image(window.firmwarePath);
        image.open(QIODevice::WriteOnly);
        image.write(QByteArray(983040, ' '));
    }
    window.backupPath = QStringLiteral("/nonexistent/backup.json");
    // The question before the upload, then UPLOAD with the backup ticked and without it.
    for (const bool backUp : {true, false}) {
        // Replaced in each pass because it refers to that pass's backUp, and cleared after the
        // loop. The box is set either way, so its default does not matter, and the question is
        // pictured only once.
        window.dialogShown = [&](QDialog *dialog) {
            dialog->show();
            if (backUp)
                shoot(dialog, "firmware-question");
            dialog->findChild<QCheckBox *>("checkBox_backup")->setChecked(backUp);
            dialog->findChild<QPushButton *>("pushButton_upload")->click();
        };
        window.updateFirmware();
        // save() and not shoot(), whose settling would handle events and let the refusal take the
        // overlay away. The settling after it lets the job end before the next one starts.
        save(window.grab(), backUp ? "firmware-backup-overlay" : "firmware-overlay");
        settle(500);
    }
    window.dialogShown = nullptr;
    window.restoreAll();
    save(window.grab(), "restore-overlay");
    settle(500);

    // The unit let go: the tables show nothing of it until it is connected again.
    waitFor([&] { return window.widget<QLabel>("label_loading")->isHidden(); }, 5000);
    const std::unique_ptr<QMenu> deviceMenu(window.createDeviceMenu());
    // The entry is taken by position: letting the unit go has to be the first action of the device
    // menu.
    deviceMenu->actions().first()->trigger();
    waitFor([&] { return window.text("label_deviceStatus") == "DISCONNECTED BY YOU"; });
    for (const auto &[tab, name] : {std::pair<const char *, const char *>{
                                        "pushButton_footswitchFunctionTab", "footswitch-function"},
                                    {"pushButton_loopsTab", "loops"},
                                    {"pushButton_switchTab", "switch"},
                                    {"pushButton_midiTab", "midi"},
                                    {"pushButton_wahPads", "wah-pads"}}) {
        // The tabs pictured earlier with their values, now under names such as
        // "presets-loops-no-unit".
        button(tab)->click();
        shoot(&window, QStringLiteral("presets-%1-no-unit").arg(QLatin1String(name)));
    }
    // Closed while the simulator still runs; the unit was declared before the window and so
    // outlives it.
    window.close();
    return 0;
}
