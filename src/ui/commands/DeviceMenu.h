#pragma once

#include <QList>
#include <QMenu>

class MainWindow;

// The menu under the window's MENU button: DISCONNECT (CONNECT after it), FIRMWARE UPGRADE, then
// the BACKUP, RESTORE, SETUP FILE, BANK AND DEVICE FILES and FACTORY RESET submenus, HISTORY...,
// TRAFFIC, then the librarian's entries. FACTORY RESET says why the unit cannot be reset from
// here and offers NEW SETUP FILE, which holds the unit's factory state. Built anew for every
// opening, without a parent; its own entries run the window's slots, the others are the window's
// actions (nullptr in a list is a separator).
class DeviceMenu : public QMenu
{
    Q_OBJECT

public:
    DeviceMenu(MainWindow *window, const QList<QAction *> &setupFileEntries,
               const QList<QAction *> &pieceEntries, QAction *history,
               const QList<QAction *> &librarianEntries);

    // The look of this menu and of every other menu of the window.
    static QString style();
    // Why FACTORY RESET holds no reset of its own.
    static const QString factoryResetText;
    // Appends `entries` to `menu`, a separator for each nullptr.
    static void addEntries(QMenu *menu, const QList<QAction *> &entries);
};
