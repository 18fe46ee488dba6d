#include "ui/dialogs/FramelessDialog.h"

#include <QIcon>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

FramelessDialog::FramelessDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
}

void FramelessDialog::setUpCloseButton(QPushButton *button)
{
    button->setIcon(QIcon(QStringLiteral(":images/close.png")));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
}

void FramelessDialog::styleList(QListWidget *list)
{
    list->setStyleSheet(QStringLiteral(
        "QListWidget{background-color: #525051;\ncolor: #ffffff;\nborder: none;\noutline: 0px;}\n"
        "QListWidget::item{padding: 3px 6px;\nborder: none;}\n"
        "QListWidget::item:selected{background-color: #828282;\ncolor: #ffffff;}"));
    styleScrollBars(list);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWordWrap(true);
}

void FramelessDialog::styleScrollBars(QAbstractScrollArea *area)
{
    // On the bars themselves: the dialog's own style reaches every child and would draw
    // bevelled native bars.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width: 10px;\nbackground: #525051;\nborder: none;\nmargin: 0px;}\n"
        "QScrollBar::handle:vertical{background: #2F2F31;\nborder: none;\nmin-height: 20px;}\n"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height: 0px;\n"
        "border: none;\nbackground: none;}"));
    area->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal{height: 10px;\nbackground: #525051;\nborder: none;\nmargin: 0px;}\n"
        "QScrollBar::handle:horizontal{background: #2F2F31;\nborder: none;\nmin-width: 20px;}\n"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal{width: 0px;\n"
        "border: none;\nbackground: none;}"));
}

void FramelessDialog::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event->localPos());
}

void FramelessDialog::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void FramelessDialog::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event->globalPos());
}
