#pragma once

#include <QVector>
#include <Qt>

class PresetTables;

// The presets chosen by hand for a batch edit or a comparison, the same on every preset table:
// a click on a row's number (the P column) chooses that preset alone, or none when it was the
// only one chosen; Ctrl+click adds or takes away one; Shift+click adds those from the last one
// clicked. What is chosen is rows, as the marks show them: a table turned to another bank has
// the same rows chosen, and a request names the bank its table shows. A chosen row's number is
// shown light.
class PresetSelection
{
public:
    // The tables outlive the selection.
    explicit PresetSelection(const PresetTables &tables);

    void click(int preset, Qt::KeyboardModifiers modifiers);
    void clear();
    // The chosen presets, lowest first.
    const QVector<int> &chosen() const { return m_chosen; }

private:
    void mark() const;

    const PresetTables &m_tables;
    QVector<int> m_chosen;
    int m_anchor = -1;
};
