#pragma once

#include "control/DataFromDevice.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// The real main window, with the few places where it would wait for the user (message boxes,
// the firmware file dialog, the device menu, modal dialogs) answered the way a user would:
// boxes are recorded and closed, the menu entry named in `menuChoice` is picked, the file in
// `firmwarePath` is chosen, and a dialog is handed to `dialogHandler` to be filled in.
class DrivenMainWindow : public MainWindow
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool overlayShown; // whether the firmware overlay was up when the box opened
    };

    using MainWindow::MainWindow;

    QList<Box> boxes;
    QString firmwarePath;
    QString menuChoice;
    std::function<void(QDialog *)> dialogHandler;
    QStringList unhandledDialogs;

    template <typename T = QWidget>
    T *widget(const QString &name) const
    {
        return findChild<T *>(name);
    }
    QString text(const QString &labelName) const { return widget<QLabel>(labelName)->text(); }
    bool overlayShown() const { return !widget<QLabel>("label_loading")->isHidden(); }

    // "title: text" of every box so far, for failure messages and comparisons.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Box &box : boxes)
            texts << box.title + ": " + box.text;
        return texts;
    }

protected:
    void showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        boxes.append({icon, title, text, overlayShown()});
    }
    QString chooseFirmwareFile() override { return firmwarePath; }
    void runDialog(QDialog *dialog) override
    {
        if (!dialogHandler) {
            unhandledDialogs << dialog->metaObject()->className();
            return;
        }
        const std::function<void(QDialog *)> handler = std::move(dialogHandler);
        dialogHandler = nullptr;
        handler(dialog);
    }
    void runMenu(QMenu *menu, const QPoint &) override
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == menuChoice)
                action->trigger();
        }
    }
};
