/*
 * Builds the menu once, in its constructor, and wires its working entries straight to the window's
 * slots, so the menu itself carries out nothing.
 */
#include "ui/DeviceMenu.h"

#include "ui/MainWindow.h"

DeviceMenu::DeviceMenu(MainWindow *window)
{
    const QString style =
        QStringLiteral("QMenu{background-color: #525051;color: #ffffff;padding: 0,0,0,0;}\n"
                       "QMenu::item:selected { background-color: #828282; }\n"
                       "QMenu::item:disabled { color: #8a8a8a; }");
    setStyleSheet(style);
    QAction *firmware = addAction(QStringLiteral("FIRMWARE UPGRADE"));
    connect(firmware, &QAction::triggered, window, &MainWindow::updateFirmware);

    // addMenu takes no ownership of a submenu; the parent given here is what deletes it with this
    // menu.
    auto *backup = new QMenu(QStringLiteral("BACKUP"), this);
    connect(backup->addAction(QStringLiteral("SAVE ALL TO FILE...")), &QAction::triggered, window,
            &MainWindow::backupAll);
    auto *restore = new QMenu(QStringLiteral("RESTORE"), this);
    connect(restore->addAction(QStringLiteral("LOAD ALL FROM FILE...")), &QAction::triggered,
            window, &MainWindow::restoreAll);
    connect(restore->addAction(QStringLiteral("LOAD ALL FROM FILE, WRITING EVERY VALUE...")),
            &QAction::triggered, window, &MainWindow::restoreAllEveryValue);
    // Nothing stands behind it yet, so it is shown greyed.
    auto *factoryReset = new QMenu(QStringLiteral("FACTORY RESET"), this);
    // A submenu's own action is its entry in the parent menu, so disabling that greys the entry
    // and keeps the submenu from opening.
    factoryReset->menuAction()->setEnabled(false);
    // The order of this list is the order of the entries below the firmware one.
    for (QMenu *submenu : {backup, restore, factoryReset}) {
        submenu->setStyleSheet(style);
        addMenu(submenu);
    }
}
