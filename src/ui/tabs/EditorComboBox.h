#pragma once

#include <QColor>
#include <QComboBox>

// A combo box of a table editor that draws its rounded background itself, in a colour of its
// own, and its text and list as its table's style sheet says. Recolouring one is a repaint:
// a colour that came from the sheet would need the box polished again, which for the seventy
// boxes of a bank on the LOOPS page kept the window from reacting longer than anything else
// on a bank load.
class EditorComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit EditorComboBox(QWidget *parent);

    // The editors' corner radius, as the sheets give it.
    static constexpr qreal cornerRadius = 5;

    QColor background() const { return m_background; }
    void setBackground(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::black;
};
