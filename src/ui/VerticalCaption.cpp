#include "ui/VerticalCaption.h"

#include "control/DataFromDevice.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

VerticalCaption::VerticalCaption(QString text, QSize size, QPoint point)
    : m_text(std::move(text))
    , m_size(size)
    , m_point(point)
{
}

void VerticalCaption::setOn(QPushButton *button) const
{
    // Where the font comes out larger (13 points on a 96 dpi screen) the pixmap grows by the
    // missing length, so no caption is cut off.
    const QFontMetrics metrics(DataFromDevice::fontTabs);
    const int room = -m_point.x();
    const int missing = qMax(0, metrics.horizontalAdvance(m_text) + 2 - room);
    const QSize size(m_size.width(), m_size.height() + missing);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.setFont(DataFromDevice::fontTabs);
    painter.rotate(-90);
    painter.drawText(m_point - QPoint(missing, 0), m_text);
    painter.end();
    button->setIcon(QIcon(pixmap));
    button->setIconSize(size);
}
