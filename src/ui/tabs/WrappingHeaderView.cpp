/*
 * Makes a horizontal table header taller when a caption wraps. The base class measures the section
 * first, then the height of the extra lines needed at the current column width is added.
 */
#include "ui/tabs/WrappingHeaderView.h"

#include <QFontMetrics>
#include <QStyleOptionHeader>

WrappingHeaderView::WrappingHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
    setTextElideMode(Qt::ElideNone);
    setHighlightSections(false);
}

QSize WrappingHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return size;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation()).toString();
    option.rect = QRect(0, 0, sectionSize(logicalIndex), size.height());
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    const QFontMetrics metrics(font());
    const int height =
        metrics.boundingRect(QRect(0, 0, room, 100000), int(defaultAlignment()), option.text)
            .height();
    // One line is taken as already counted, so only the excess is added: a 45-pixel caption with
    // 15-pixel lines adds 30.
    size.rheight() += qMax(0, height - metrics.height());
    return size;
}
