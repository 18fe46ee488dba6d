#include "ui/dialogs/FramelessDialog.h"

#include "control/DataFromDevice.h"

#include <QHeaderView>
#include <QIcon>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

// The house scroll bar: a light handle with rounded ends on no groove of its own, over whatever
// the list or table has as its ground.
const QString FramelessDialog::scrollBarStyle = QStringLiteral(
    "QScrollBar:vertical{width: 10px; background: transparent; border: none; margin: 0px;}"
    "QScrollBar::handle:vertical{background: #A8A8A8; border: none; border-radius: 4px;"
    " min-height: 24px; margin: 0px 1px;}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height: 0px; border: none;"
    " background: none;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: none;}");

FramelessDialog::FramelessDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
}

void FramelessDialog::setUpCloseButton(QPushButton *button)
{
    button->setIcon(QIcon(QStringLiteral(":images/close.png")));
    // Keeps Return from pressing the close button, which would otherwise be auto-default like
    // other push buttons in a dialog.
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
    list->verticalScrollBar()->setStyleSheet(scrollBarStyle);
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
    // On the dialog's colour: beside rows narrower than the table a lighter ground stood out as
    // a grey block.
    table->setStyleSheet("QTableWidget{\n  background-color: #2F2F31;\n  border: none;\n}");
    // Set on the scroll bar itself: the window's own style (border, background) reaches every
    // child and would otherwise draw it as a bevelled native bar.
    table->verticalScrollBar()->setStyleSheet(scrollBarStyle);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(30);
    table->verticalHeader()->hide();
}

void FramelessDialog::showWholeRows(QTableWidget *table)
{
    // The form's height less the header's, rounded down to whole rows: a row cut by the bottom
    // edge, or at the end of the list by the top one, reads as the last or the first.
    const int header =
        table->horizontalHeader()->isHidden() ? 0 : table->horizontalHeader()->sizeHint().height();
    const int chrome = header + 2 * table->frameWidth();
    const int row = table->verticalHeader()->defaultSectionSize();
    const int rows = (table->height() - chrome) / row;
    if (rows > 0)
        table->resize(table->width(), chrome + rows * row);
}

void FramelessDialog::showWholeRows(QListView *list)
{
    const int formHeight = list->height();
    auto fit = [list, formHeight] {
        const int row = list->sizeHintForRow(0);
        if (row <= 0)
            return;
        const int chrome = 2 * list->frameWidth();
        const int rows = (formHeight - chrome) / row;
        if (rows > 0)
            list->resize(list->width(), chrome + rows * row);
    };
    connect(list->model(), &QAbstractItemModel::rowsInserted, list, fit);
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
