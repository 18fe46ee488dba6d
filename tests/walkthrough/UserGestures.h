#pragma once

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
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
