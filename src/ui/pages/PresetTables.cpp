/*
 * Translates between the widgets in the table cells and the banks, presets and MIDI devices they
 * stand for. No positions are stored: each question walks the cells again, so the answers follow
 * the tables as they are now. A lookup from a widget goes through rowOf() to presetInRow(), and
 * presetCell() goes the other way, from preset and column caption to the widget.
 */
#include "ui/pages/PresetTables.h"
#include "ui_MainWindow.h"

#include "device/UnitLayout.h"

#include <QLineEdit>
#include <QTableWidget>

PresetTables::PresetTables(Ui::MainWindow &ui)
    : m_bankTables{ui.tableWidget_footswitchFunction, ui.tableWidget_loops, ui.tableWidget_switch,
                   ui.tableWidget_midi, ui.tableWidget_wahPads}
    , m_wahPads(ui.tableWidget_wahPads)
    , m_midiDevices(ui.tableWidget_midiDevices)
{
}

QTableWidget *PresetTables::shownTable() const
{
    // isHidden() tells whether the table itself was hidden, not whether a parent is, so this works
    // while another page is in front.
    for (QTableWidget *table : m_bankTables)
        if (!table->isHidden())
            return table;
    return m_bankTables.first();
}

QVector<QLineEdit *> PresetTables::bankNumberFields(QTableWidget *table)
{
    QVector<QLineEdit *> fields;
    for (int row = 0; row < table->rowCount(); ++row)
        if (auto *field = qobject_cast<QLineEdit *>(table->cellWidget(row, 0)))
            fields << field;
    return fields;
}

int PresetTables::shownBank(QTableWidget *table)
{
    const QVector<QLineEdit *> fields = bankNumberFields(table);
    // The first field speaks for the whole table. A table without fields, or text that is no
    // number, gives bank 0.
    return fields.isEmpty() ? 0 : fields.first()->text().toInt();
}

bool PresetTables::hasPresets(QTableWidget *table) const
{
    return table != m_wahPads && m_bankTables.contains(table);
}

int PresetTables::rowOf(QTableWidget *table, const QWidget *widget)
{
    if (!table || !widget)
        return -1;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QWidget *cell = table->cellWidget(row, column);
            // A cell may hold a container, so a widget nested inside it counts as being in that
            // row too.
            if (cell && (cell == widget || cell->isAncestorOf(widget)))
                return row;
        }
    return -1;
}

int PresetTables::presetInRow(QTableWidget *table, int row) const
{
    if (!hasPresets(table) || row < 0 || !qobject_cast<QLineEdit *>(table->cellWidget(row, 0)))
        return -1;
    // The preset is the number of field rows above this one, so rows without a field do not shift
    // the count: with fields in rows 1, 2 and 3, row 3 is preset 2.
    int preset = 0;
    for (int above = 0; above < row; ++above)
        if (qobject_cast<QLineEdit *>(table->cellWidget(above, 0)))
            ++preset;
    return preset < UnitLayout::presetsPerBank ? preset : -1;
}

std::optional<PresetTables::PresetPlace> PresetTables::presetOf(const QWidget *widget) const
{
    QTableWidget *table = shownTable();
    // A widget that is null or elsewhere gives row -1, which presetInRow() turns into -1 again, so
    // one test below covers every failure.
    const int preset = presetInRow(table, rowOf(table, widget));
    if (preset < 0)
        return std::nullopt;
    return PresetPlace{table, shownBank(table), preset};
}

std::optional<int> PresetTables::midiDeviceOf(const QWidget *widget) const
{
    if (m_midiDevices->isHidden())
        return std::nullopt;
    const int row = rowOf(m_midiDevices, widget);
    // Row 0 is device 1; a widget outside the table has row -1 and is tested as device 0.
    if (!UnitLayout::isMidiDevice(row + 1))
        return std::nullopt;
    return row + 1;
}

void PresetTables::showBankEverywhere(int bank) const
{
    if (!UnitLayout::isBank(bank))
        return;
    const QString text = QString::number(bank);
    for (QTableWidget *table : m_bankTables) {
        const QVector<QLineEdit *> fields = bankNumberFields(table);
        if (fields.isEmpty() || fields.first()->text() == text)
            continue;
        // The page takes the number from the field that finished editing, as after typing.
        fields.first()->setText(text);
        // setText() does not emit this signal by itself, so without this line the number would
        // change but the page would not hear of it.
        emit fields.first()->editingFinished();
    }
}

QLineEdit *PresetTables::presetNameField(int preset) const
{
    return qobject_cast<QLineEdit *>(
        presetCell(shownTable(), preset, QStringLiteral("PRESET NAME")));
}

QWidget *PresetTables::presetCell(QTableWidget *table, int preset, const QString &header) const
{
    int column = -1;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(c);
        if (item && item->text() == header)
            column = c;
    }
    // An unknown caption leaves the column at -1 and the loop never runs. On the wah pads table
    // presetInRow() gives -1 for every row, so no preset is found there.
    for (int row = 0; column >= 0 && row < table->rowCount(); ++row)
        if (presetInRow(table, row) == preset)
            return table->cellWidget(row, column);
    return nullptr;
}

QVector<QTableWidget *> PresetTables::presetTables() const
{
    QVector<QTableWidget *> tables;
    for (QTableWidget *table : m_bankTables)
        if (hasPresets(table))
            tables << table;
    return tables;
}

QVector<QWidget *> PresetTables::cellWidgets() const
{
    QVector<QWidget *> widgets;
    for (QTableWidget *table : m_bankTables)
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                if (QWidget *cell = table->cellWidget(row, column))
                    widgets << cell;
    return widgets;
}
