#include "ui/dialogs/FramelessDialog.h"

#include <QIcon>
#include <QListView>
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

void FramelessDialog::styleList(QListView *list)
{
    list->setStyleSheet(QStringLiteral(
        "QListView{background-color: #525051;\ncolor: #ffffff;\nborder: none;\noutline: 0px;}\n"
        "QListView::item{padding: 3px 6px;\nborder: none;}\n"
        "QListView::item:selected{background-color: #828282;\ncolor: #ffffff;}"));
    // On the bar itself: the dialog's own style reaches every child and would draw a bevelled
    // native bar.
    list->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width: 10px;\nbackground: #525051;\nborder: none;\nmargin: 0px;}\n"
        "QScrollBar::handle:vertical{background: #2F2F31;\nborder: none;\nmin-height: 20px;}\n"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height: 0px;\n"
        "border: none;\nbackground: none;}"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWordWrap(true);
}

void FramelessDialog::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event);
}

void FramelessDialog::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void FramelessDialog::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event);
}
