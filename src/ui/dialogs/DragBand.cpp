#include "ui/dialogs/DragBand.h"

#include <QMouseEvent>
#include <QWidget>
#include <QtMath>

// Qt 6 renamed the event's positions and deprecated the old names; no name serves both.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
static QPointF windowPosition(const QMouseEvent *event)
{
    return event->position();
}
static QPoint globalCursor(const QMouseEvent *event)
{
    return event->globalPosition().toPoint();
}
#else
static QPointF windowPosition(const QMouseEvent *event)
{
    return event->localPos();
}
static QPoint globalCursor(const QMouseEvent *event)
{
    return event->globalPos();
}
#endif

// A stored y just past the band means "no drag may start" until the next press.
DragBand::DragBand(int bandHeight)
    : m_bandHeight(bandHeight)
    , m_y(bandHeight + 1)
{
}

void DragBand::press(const QMouseEvent *event)
{
    const QPointF pressed = windowPosition(event);
    m_x = qRound(pressed.x());
    m_y = qRound(pressed.y());
}

void DragBand::release()
{
    m_y = m_bandHeight + 1;
}

void DragBand::move(QWidget *window, const QMouseEvent *event) const
{
    if (m_y < m_bandHeight)
        window->move(globalCursor(event) - QPoint(m_x, m_y));
}
