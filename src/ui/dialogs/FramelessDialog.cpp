#include "ui/dialogs/FramelessDialog.h"

#include "control/DataFromDevice.h"

#include <QHeaderView>
#include <QIcon>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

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

void FramelessDialog::styleTable(QTableWidget *table)
{
    // The font first: a style sheet keeps the font a widget had when it was first styled and
    // would bring it back whenever the header is styled again, as on every mouse move.
    table->horizontalHeader()->setFont(DataFromDevice::fontTableHeader);
    // Scoped to the sections: on the header itself the padding would shift every caption off
    // its column.
    table->horizontalHeader()->setStyleSheet(
        "QHeaderView{background-color:#525051;\nborder: none;}\n"
        "QHeaderView::section{color:white;\nbackground-color:#525051;\nborder: none;\n"
        "height: 28px;\npadding-left: 10px;\npadding-right: 8px;}");
    table->setStyleSheet("QTableWidget{\n  background-color: #525051;\n  border: none;\n}");
    // Set on the scroll bar itself: the window's own style (border, background) reaches every
    // child and would otherwise draw it as a bevelled native bar.
    table->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical{\n  width: 10px;\n  background: #525051;\n  border: none;\n  "
        "margin: 0px;\n}\n"
        "QScrollBar::handle:vertical{\n  background: #2F2F31;\n  border: none;\n  "
        "min-height: 20px;\n}\n"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{\n  height: 0px;\n  "
        "border: none;\n  background: none;\n}\n"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{\n  background: "
        "none;\n}\n");
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(30);
    table->verticalHeader()->hide();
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
