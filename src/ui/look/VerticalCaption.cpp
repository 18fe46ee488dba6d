#include "ui/look/VerticalCaption.h"

#include "control/DataFromDevice.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// Free picture beyond either end of a caption that outgrew its layout.
constexpr int endMargin = 2;

} // namespace

VerticalCaption::VerticalCaption(QString text, QSize size, QPoint point)
    : m_text(std::move(text))
    , m_size(size)
    , m_point(point)
{
}

void VerticalCaption::setOn(QPushButton *button) const
{
    // Where the font comes out larger (13 points on a 96 dpi screen) the caption outgrows its
    // layout. In the turned painter the text runs from -point.x() up to -point.x() - length.
    const int length = QFontMetrics(DataFromDevice::fontTabs).horizontalAdvance(m_text);
    QSize size = m_size;
    QPoint point = m_point;
    if (length + endMargin > -point.x()) {
        size.setHeight(qMax(size.height(), length + 2 * endMargin));
        point.setX(-(length + endMargin));
    }
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.setFont(DataFromDevice::fontTabs);
    painter.rotate(-90);
    painter.drawText(point, m_text);
    painter.end();
    button->setIcon(QIcon(pixmap));
    button->setIconSize(size);
}
