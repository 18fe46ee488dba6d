#pragma once

#include <QVector>

#include <optional>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace Ui {
class MainWindow;
}

// The five bank tables of the presets page and the MIDI DEVICES table, as the librarian and the
// setup-file commands see them: which bank a table shows, which preset or device row holds a
// widget, and showing one bank on every table. Everything is read from the tables' own widgets,
// so it is what the user sees: on every bank table the rows with a bank-number field in their
// first cell are presets 0 to 9 in order, except on the wah pads table, whose such rows are its
// two pads.
class PresetTables
{
public:
    explicit PresetTables(Ui::MainWindow &ui);

    struct PresetPlace
    {
        QTableWidget *table;
        int bank;
        int preset;
    };

    const QVector<QTableWidget *> &bankTables() const { return m_bankTables; }
    // The bank table the presets page shows (one always is, even while another page is in front).
    QTableWidget *shownTable() const;
    // The bank `table` shows, as its bank-number fields say.
    static int shownBank(QTableWidget *table);
    int shownBank() const { return shownBank(shownTable()); }

    // The preset whose row on the shown table holds `widget` (a cell widget or one inside it);
    // nothing for another table, a row that is no preset, or no widget.
    std::optional<PresetPlace> presetOf(const QWidget *widget) const;
    // The table row of `widget` in `table`, or -1.
    static int rowOf(QTableWidget *table, const QWidget *widget);
    // The preset shown in table row `row` of `table`, or -1.
    int presetInRow(QTableWidget *table, int row) const;
    // The MIDI device (1 to 10) whose row on the MIDI DEVICES table holds `widget`, while that
    // page is in front.
    std::optional<int> midiDeviceOf(const QWidget *widget) const;

    // Every bank table shows `bank` and asks for it, as if the user had typed the number into
    // its bank-number field; a table already showing it is left alone.
    void showBankEverywhere(int bank) const;
    // The preset-name field of `preset` on the shown table, or nullptr.
    QLineEdit *presetNameField(int preset) const;
    // The widget in the row of `preset` on `table` under the column headed `header` ("P"), or
    // nullptr.
    QWidget *presetCell(QTableWidget *table, int preset, const QString &header) const;
    // The tables with preset rows: all bank tables but the wah pads.
    QVector<QTableWidget *> presetTables() const;
    // Whether `table` shows the presets of a bank, one a row.
    bool hasPresets(QTableWidget *table) const;

    // Every widget in the cells of the bank tables.
    QVector<QWidget *> cellWidgets() const;

private:
    static QVector<QLineEdit *> bankNumberFields(QTableWidget *table);

    QVector<QTableWidget *> m_bankTables;
    QTableWidget *m_wahPads;
    QTableWidget *m_midiDevices;
};
