#pragma once

#include <QMenu>

class MainWindow;

// The menu under the window's MENU button: FIRMWARE UPGRADE, then the BACKUP, RESTORE and
// FACTORY RESET submenus. Built anew for every opening, without a parent; its entries run the
// window's slots.
class DeviceMenu : public QMenu
{
    Q_OBJECT

public:
    explicit DeviceMenu(MainWindow *window);
};
