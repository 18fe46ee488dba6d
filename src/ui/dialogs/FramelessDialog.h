#pragma once

#include "ui/dialogs/DragBand.h"

#include <QDialog>

class QListView;
class QPushButton;
class QTableWidget;

// What the small dialogs of the setup files and the librarian share: no frame of the window
// system (the program's style draws a thin one), dragging by a band along the top, and the
// house look of their lists. Each has its own form.
class FramelessDialog : public QDialog
{
    Q_OBJECT

public:
    // The look of a list in these dialogs: light text on the page colour, no frame, the chosen
    // row lighter, a thin flat scroll bar.
    static void styleList(QListView *list);
    // The look of a table in these dialogs and the MIDI windows: on the dialog's colour, a
    // header of captions on the left and no row numbers, fixed rows 30 high, a thin flat
    // scroll bar.
    static void styleTable(QTableWidget *table);
    // Rounds the table's height down to whole rows of its default height under its header;
    // for a table with its columns.
    static void showWholeRows(QTableWidget *table);
    // The same for a list whose rows are all as high as its first, each time rows come in.
    static void showWholeRows(QListView *list);
    static const QString scrollBarStyle;

protected:
    explicit FramelessDialog(QWidget *parent = nullptr);

    // Gives the close button of the upper right corner its icon; it closes like CANCEL.
    void setUpCloseButton(QPushButton *button);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    DragBand dragBand{40};
};
