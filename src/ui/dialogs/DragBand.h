#pragma once

class QMouseEvent;
class QWidget;

// Lets a frameless window be dragged by a band along its top edge.
class DragBand
{
public:
    explicit DragBand(int bandHeight);

    void press(const QMouseEvent *event);
    void release();
    // Moves the window so that the pressed point stays under the cursor, while a
    // press inside the band is held.
    void move(QWidget *window, const QMouseEvent *event) const;

    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    int m_bandHeight;
    int m_x = 0;
    int m_y;
};
