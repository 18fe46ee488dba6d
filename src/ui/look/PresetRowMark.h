#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

class PresetTables;
class QTableWidget;
class QWidget;

// The mark on the preset row that the preset actions (COPY PRESET, PASTE PRESET, SWAP WITH
// COPIED, the batch edit) act on: the row whose cell holds the keyboard focus on the shown bank
// table, outlined over its cells. It follows the focus, and shows on no table while no preset
// row holds it (the wah pads table has no preset rows), and moves with the row's cells. Each table
// gets its outline, a child of its viewport named widget_presetMark that lets every mouse event
// through.
class PresetRowMark : public QObject
{
    Q_OBJECT

public:
    // `window` and `tables` outlive the mark, which has no parent.
    PresetRowMark(QWidget *window, const PresetTables &tables);

    // The table and row marked, {nullptr, -1} when none is.
    QTableWidget *markedTable() const;
    int markedRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    QWidget *outlineOf(QTableWidget *table) const;

    QWidget *m_window;
    const PresetTables &m_tables;
    QVector<QWidget *> m_outlines;
    QPointer<QTableWidget> m_table;
    int m_row = -1;
};
