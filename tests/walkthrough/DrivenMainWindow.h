#pragma once

#include "control/DataFromDevice.h"
#include "control/StatusReport.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QDialog>
#include <QDrag>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The real main window, with the few places where it would wait for the user (message boxes,
// the file dialogs, the menus, modal dialogs) answered the way a user would: boxes are recorded
// and closed, the entry named in `menuChoice` is picked from a menu or one of its submenus (if
// it is enabled), the file in `firmwarePath`, `backupPath` or `filePaths` is chosen, a dialog
// is handed to `dialogHandler` to be filled in, and a drag is recorded in `drags` (offscreen a
// drag cannot run: the test drops what it carries, UserGestures::drop).
// A file of a kind that `filePaths` does not name is chosen in the window's own file dialog,
// which goes to `dialogHandler` like any other.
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

    using MainWindow::statusShown;
    // The live reads of the page in view are off unless a test turns them on: most tests count
    // the unit's exchanges.
    explicit DrivenMainWindow(QWidget *parent = nullptr, const QStringList &portNames = {})
        : MainWindow(parent, portNames)
    {
        setLiveRoundMs(0);
    }

    QList<Box> boxes;
    QString firmwarePath;
    QString backupPath;
    QMap<MainWindow::FileKind, QString> filePaths;
    QString menuChoice;
    // The entries of the last menu opened, each "TEXT" or "(TEXT)" when disabled.
    QStringList lastMenu;
    std::function<void(QDialog *)> dialogHandler;
    QStringList unhandledDialogs;
    // What each drag started so far carries.
    QList<std::shared_ptr<QMimeData>> drags;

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
    QString chooseBackupFile(bool) override { return backupPath; }
    QString chooseFile(FileKind kind, bool forSaving, const QString &suggestedName) override
    {
        if (filePaths.contains(kind))
            return filePaths.value(kind);
        return MainWindow::chooseFile(kind, forSaving, suggestedName);
    }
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
    void runDrag(QDrag *drag) override
    {
        auto carried = std::make_shared<QMimeData>();
        for (const QString &format : drag->mimeData()->formats())
            carried->setData(format, drag->mimeData()->data(format));
        drags << carried;
    }
    void runMenu(QMenu *menu, const QPoint &) override
    {
        lastMenu.clear();
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                lastMenu << (action->isEnabled() ? action->text() : '(' + action->text() + ')');
        if (QAction *chosen = entry(menu, menuChoice))
            chosen->trigger();
    }

private:
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->menu()) {
                if (QAction *inside = entry(action->menu(), text))
                    return inside;
            } else if (action->text() == text && action->isEnabled()) {
                return action;
            }
        }
        return nullptr;
    }
};
