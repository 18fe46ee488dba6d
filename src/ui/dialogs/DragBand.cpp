#include "ui/dialogs/DragBand.h"

#include <QWidget>
#include <QtMath>

// A stored y just past the band means "no drag may start" until the next press.
DragBand::DragBand(int bandHeight)
    : m_bandHeight(bandHeight)
    , m_y(bandHeight + 1)
{
}

void DragBand::press(const QPointF &windowPosition)
{
    m_x = qRound(windowPosition.x());
    m_y = qRound(windowPosition.y());
}

void DragBand::release()
{
    m_y = m_bandHeight + 1;
}

void DragBand::move(QWidget *window, const QPoint &globalCursor) const
{
    if (m_y < m_bandHeight)
        window->move(globalCursor - QPoint(m_x, m_y));
}
