/*
 * Keeps the chosen preset rows as a sorted list without duplicates and shows it by restyling the
 * number cells. Each accepted click edits the list, sorts it and then renews the marks on every
 * preset table.
 */
#include "ui/pages/PresetSelection.h"

#include "device/UnitLayout.h"
#include "ui/pages/PresetTables.h"

#include <QTableWidget>

#include <algorithm>

namespace {

// The number fields take their look from their table; a chosen one has a sheet of its own
// while it is chosen, which few ever are at a time.
const QString chosenStyle =
    QStringLiteral("background-color: #D2D2D2;\ncolor: #000000;border-radius: 5;\n"
                   "padding-left: 7px;");

} // namespace

PresetSelection::PresetSelection(const PresetTables &tables)
    : m_tables(tables)
{
}

void PresetSelection::click(int preset, Qt::KeyboardModifiers modifiers)
{
    if (preset < 0 || preset >= UnitLayout::presetsPerBank)
        return;
    // With no anchor yet (-1), Shift is ignored and the click is taken as a Ctrl or plain one. The
    // anchor stays put here: with anchor 5, a click on 2 adds 2 to 5, and a later one on 7 adds 5
    // to 7.
    if (modifiers & Qt::ShiftModifier && m_anchor >= 0) {
        for (int p = std::min(m_anchor, preset); p <= std::max(m_anchor, preset); ++p)
            if (!m_chosen.contains(p))
                m_chosen.append(p);
    } else if (modifiers & Qt::ControlModifier) {
        if (!m_chosen.removeOne(preset))
            m_chosen.append(preset);
        m_anchor = preset;
    } else {
        // Must be tested before the list is emptied, as it decides whether the preset is chosen
        // again.
        const bool onlyOne = m_chosen == QVector<int>{preset};
        m_chosen.clear();
        if (!onlyOne)
            m_chosen.append(preset);
        m_anchor = preset;
    }
    std::sort(m_chosen.begin(), m_chosen.end());
    mark();
}

void PresetSelection::clear()
{
    m_chosen.clear();
    m_anchor = -1;
    mark();
}

void PresetSelection::mark() const
{
    for (QTableWidget *table : m_tables.presetTables())
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            QWidget *number = m_tables.presetCell(table, preset, QStringLiteral("P"));
            if (!number)
                continue;
            const QString style = m_chosen.contains(preset) ? chosenStyle : QString();
            // Setting a style sheet makes Qt restyle the widget, so cells already right are
            // skipped.
            if (number->styleSheet() != style)
                number->setStyleSheet(style);
        }
}
