#pragma once

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

// What a user does with the widgets of the editor, as key presses and clicks on the real widgets.
namespace UserGestures {

// Generous for a pseudo-terminal exchange of about a millisecond, short against the editor's own
// time-outs.
constexpr int answerMs = 5000;

// Rows of the bank tables: the up arrow is row 0, preset p is row p + 1.
constexpr int presetRow(int preset)
{
    return preset + 1;
}

// Replaces the whole text of a field the way a user does: select all, type, press Return.
inline void retype(QLineEdit *field, const QString &text)
{
    if (!field) {
        QTest::qFail("no field to type into", __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

inline void click(QPushButton *button)
{
    if (!button) {
        QTest::qFail("no button to click", __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

// A right click on a widget: its context menu, or the one its parents offer.
inline void rightClick(QWidget *widget)
{
    if (!widget) {
        QTest::qFail("no widget to click", __FILE__, __LINE__);
        return;
    }
    const QPoint centre = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

// Keys pressed wherever the keyboard focus of `window` is, shortcuts included. A window that a
// dialog left inactive is brought to the front first, as a user's click would.
inline void press(QWidget *window, const QKeySequence &keys)
{
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            QTest::qFail("the window does not become active", __FILE__, __LINE__);
    }
    QWidget *focus = window->focusWidget();
    QTest::keySequence(focus ? focus : window, keys);
}

// Presses the left button on `widget`, moves the mouse past the distance that starts a drag and
// lets go, as a user drags (the window records the drag instead of running it). The events go
// to the window, as the system sends them: the press to the widget under the mouse (or, when
// it takes none, its parents), the moves to the widget that took the press.
inline void pressAndMove(QWidget *widget)
{
    if (!widget) {
        QTest::qFail("no widget to drag from", __FILE__, __LINE__);
        return;
    }
    QWindow *window = widget->window()->windowHandle();
    const QPoint start = widget->mapTo(widget->window(), widget->rect().center());
    // Sideways only: a combo box opens its list under the press, and a release on another row of
    // the list would choose that row.
    const QPoint away = start + QPoint(QApplication::startDragDistance() + 3, 0);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window, away);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, away);
}

// Where a drag is over `widget` of a table, on the table's viewport, which takes the drops of
// cells that take none themselves.
inline QPoint onViewport(QTableWidget *table, QWidget *widget)
{
    return widget->mapTo(table->viewport(), widget->rect().center());
}

// The mouse of a drag carrying `data` entering the viewport of `table` and moving to `position`,
// with `keys` held: whether the table would take the drop there.
inline bool dragOver(QTableWidget *table, const QPoint &position, const QMimeData *data,
                     Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enter(position, actions, data, Qt::LeftButton, keys);
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(position, actions, data, Qt::LeftButton, keys);
    QApplication::sendEvent(table->viewport(), &move);
    return move.isAccepted();
}

// The same, then letting go there: whether the table took the drop.
inline bool drop(QTableWidget *table, const QPoint &position, const QMimeData *data,
                 Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    dragOver(table, position, data, keys);
    QDropEvent dropped(position, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, keys);
    QApplication::sendEvent(table->viewport(), &dropped);
    return dropped.isAccepted();
}

inline void leave(QTableWidget *table)
{
    QDragLeaveEvent left;
    QApplication::sendEvent(table->viewport(), &left);
}

template <typename T>
T *cell(QTableWidget *table, int row, int column)
{
    return table ? qobject_cast<T *>(table->cellWidget(row, column)) : nullptr;
}

// The text of a field or button in a table cell, or a marker when the cell holds none, so that
// a missing widget fails a comparison instead of the test program.
inline QString cellText(QTableWidget *table, int row, int column)
{
    QWidget *widget = table ? table->cellWidget(row, column) : nullptr;
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return field->text();
    if (auto *button = qobject_cast<QPushButton *>(widget))
        return button->text();
    if (auto *comboBox = qobject_cast<QComboBox *>(widget))
        return comboBox->currentText();
    return QStringLiteral("<no widget at %1, %2>").arg(row).arg(column);
}

// The question before a firmware upload, answered with UPLOAD, the backup box ticked as
// `backUp` says, by clicks on its widgets.
inline void answerFirmwareQuestion(QDialog *dialog, bool backUp)
{
    auto *box = dialog->findChild<QCheckBox *>("checkBox_backup");
    auto *upload = dialog->findChild<QPushButton *>("pushButton_upload");
    if (!box || !upload) {
        QTest::qFail("no firmware question", __FILE__, __LINE__);
        return;
    }
    dialog->show();
    if (box->isChecked() != backUp)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    click(upload);
}

// A page that opens a dialog with exec() blocks the test until the dialog closes; this hands
// the dialog of type T to `handler` once it is shown, from the dialog's own event loop. The
// watch ends with the returned timer.
template <typename T>
std::unique_ptr<QTimer> whenShown(const std::function<void(T *)> &handler)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<T *>(top);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                handler(dialog);
                return;
            }
        }
    });
    poll->start();
    return poll;
}

} // namespace UserGestures
