#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QPushButton;

// A caption written bottom to top, for the tall and narrow tab buttons of the presets page; it is
// shown as the button's icon, drawn at the screen's pixel density on a transparent picture.
class VerticalCaption
{
public:
    // `size` is the icon's and `point` where the text begins in the turned pixmap, both laid out
    // for captions rendered at about 13 pixels.
    VerticalCaption(QString text, QSize size, QPoint point);

    // A caption longer than its layout grows the picture rather than losing its end; the picture
    // then holds the text with a small margin at either end.
    void setOn(QPushButton *button) const;

private:
    QString m_text;
    QSize m_size;
    QPoint m_point;
};
