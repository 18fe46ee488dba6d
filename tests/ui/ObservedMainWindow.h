#pragma once

#include "control/DataFromDevice.h"
#include "control/StatusReport.h"
#include "ui/MainWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>

// The real main window with its waits for the user replaced by records, so that a test sees the
// message boxes, dialogs, file choice and menu without a modal loop.
class ObservedMainWindow : public MainWindow
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool overlayShown; // whether the firmware overlay was up while the box was open
    };

    using MainWindow::MainWindow;

    QList<Box> boxes;
    QStringList dialogs;
    QString firmwarePath;
    QString backupPath;
    int fileChoices = 0;
    QStringList menuEntries;
    QPoint menuPosition;
    // Called with each menu and dialog while it would wait for the user, when set.
    std::function<void(QMenu *, const QPoint &)> menuShown;
    std::function<void(QDialog *)> dialogShown;

    template <typename T = QWidget>
    T *widget(const QString &name) const
    {
        return findChild<T *>(name);
    }
    QComboBox *combo(const QString &name) const { return widget<QComboBox>(name); }
    QString text(const QString &labelName) const { return widget<QLabel>(labelName)->text(); }

protected:
    void showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        boxes.append({icon, title, text, !widget<QLabel>("label_loading")->isHidden()});
    }
    QString chooseFirmwareFile() override
    {
        ++fileChoices;
        return firmwarePath;
    }
    QString chooseBackupFile(bool) override
    {
        ++fileChoices;
        return backupPath;
    }
    void runDialog(QDialog *dialog) override
    {
        dialogs << dialog->metaObject()->className();
        if (dialogShown)
            dialogShown(dialog);
    }
    void runMenu(QMenu *menu, const QPoint &globalPosition) override
    {
        for (QAction *action : menu->actions())
            menuEntries << action->text();
        menuPosition = globalPosition;
        if (menuShown)
            menuShown(menu, globalPosition);
    }
};
