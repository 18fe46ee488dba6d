#include "ui/tabs/EditorComboBox.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionComboBox>

EditorComboBox::EditorComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void EditorComboBox::setBackground(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    update();
}

void EditorComboBox::paintEvent(QPaintEvent *)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // A bank load repaints most of a page's boxes, and laying out the text took most of each
    // repaint; the boxes of a page show a handful of texts in four colours, so a box is drawn
    // once for what it shows and copied from then on.
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("EditorComboBox %1x%2@%3 %4 %5 %6 %7 %8 %9")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(m_background.rgba())
                            .arg(palette().color(QPalette::Text).rgba())
                            .arg(bool(option.state & QStyle::State_Enabled))
                            .arg(option.currentIcon.cacheKey())
                            .arg(font().key(), option.currentText);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // The sheets draw no border and hide the arrow, so the frame is the background alone.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(font());
        style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, this);
        painter.end();
        QPixmapCache::insert(key, picture);
    }
    QPainter(this).drawPixmap(0, 0, picture);
}
