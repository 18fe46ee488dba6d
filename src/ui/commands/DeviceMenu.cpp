/*
 * The constructor builds the whole menu in display order, mixing entries made here, which call the
 * window's slots, with actions handed in by the caller. Whether the unit is connected or a job is
 * running is read once, during the build, so a menu already open does not follow later changes.
 * addEntries() turns a list into entries and separators, both for submenus and for the menu
 * itself.
 */
#include "ui/commands/DeviceMenu.h"

#include "ui/MainWindow.h"

const QString DeviceMenu::factoryResetText =
    QStringLiteral("THE UNIT HAS NO FACTORY RESET COMMAND; NEW SETUP FILE GIVES ITS FACTORY STATE");

QString DeviceMenu::style()
{
    return QStringLiteral("QMenu{background-color: #525051;color: #ffffff;padding: 0,0,0,0;}\n"
                          "QMenu::item:selected { background-color: #828282; }\n"
                          "QMenu::item:disabled { color: #8a8a8a; }");
}

void DeviceMenu::addEntries(QMenu *menu, const QList<QAction *> &entries)
{
    for (QAction *entry : entries) {
        // Adding an existing action does not hand over its ownership, so it outlives the menu and
        // can stand in several menus at once.
        if (entry)
            menu->addAction(entry);
        else
            menu->addSeparator();
    }
}

DeviceMenu::DeviceMenu(MainWindow *window, const QList<QAction *> &setupFileEntries,
                       const QList<QAction *> &pieceEntries, QAction *history,
                       const QList<QAction *> &librarianEntries)
{
    const QString style = DeviceMenu::style();
    setStyleSheet(style);
    // While a job or an upload runs, the unit is not let go half-way.
    if (window->isDisconnectedByUser()) {
        connect(addAction(QStringLiteral("CONNECT")), &QAction::triggered, window,
                &MainWindow::connectUnit);
    } else {
        QAction *release = addAction(QStringLiteral("DISCONNECT"));
        release->setEnabled(!window->isJobRunning());
        connect(release, &QAction::triggered, window, &MainWindow::disconnectUnit);
    }
    addSeparator();
    QAction *firmware = addAction(QStringLiteral("FIRMWARE UPGRADE"));
    connect(firmware, &QAction::triggered, window, &MainWindow::updateFirmware);

    // The parent deletes the submenu together with this menu; addMenu() further down would not
    // take ownership.
    auto *backup = new QMenu(QStringLiteral("BACKUP"), this);
    connect(backup->addAction(QStringLiteral("SAVE ALL TO FILE...")), &QAction::triggered, window,
            &MainWindow::backupAll);
    auto *restore = new QMenu(QStringLiteral("RESTORE"), this);
    connect(restore->addAction(QStringLiteral("LOAD ALL FROM FILE...")), &QAction::triggered,
            window, &MainWindow::restoreAll);
    connect(restore->addAction(QStringLiteral("LOAD ALL FROM FILE, WRITING EVERY VALUE...")),
            &QAction::triggered, window, &MainWindow::restoreAllEveryValue);
    auto *setupFile = new QMenu(QStringLiteral("SETUP FILE"), this);
    addEntries(setupFile, setupFileEntries);
    auto *pieces = new QMenu(QStringLiteral("BANK AND DEVICE FILES"), this);
    addEntries(pieces, pieceEntries);
    // The unit takes no command for a reset; what one leaves is a new setup file, which SEND TO
    // UNIT writes. The entry that says so is greyed, the setup file's own entry is offered.
    auto *factoryReset = new QMenu(QStringLiteral("FACTORY RESET"), this);
    factoryReset->addAction(factoryResetText)->setEnabled(false);
    // The entry is found by its object name: if the action is renamed, it silently disappears from
    // here and only the greyed line remains. The null check skips separators.
    for (QAction *entry : setupFileEntries)
        if (entry && entry->objectName() == QLatin1String("actionNewSetupFile"))
            factoryReset->addAction(entry);
    // The order of this list is the order on screen, since the submenus are attached only here.
    for (QMenu *submenu : {backup, restore, setupFile, pieces, factoryReset}) {
        submenu->setStyleSheet(style);
        addMenu(submenu);
    }
    addAction(history);
    connect(addAction(QStringLiteral("TRAFFIC")), &QAction::triggered, window,
            &MainWindow::showTraffic);
    addSeparator();
    addEntries(this, librarianEntries);
}
