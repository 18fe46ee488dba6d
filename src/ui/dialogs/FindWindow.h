#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <QString>
#include <QVector>

#include <optional>

class QListWidgetItem;

namespace Ui {
class FindWindow;
}

// Finds banks and presets by name across the whole setup: every name holding the typed text,
// as "BANK 3 CRUNCH 1" or "BANK 3 PRESET 2 VERSE 3". NEXT (the default button: Return presses
// it) and PREVIOUS (Shift+Return) step through the results and have each shown behind the
// window, which stays open; the first press of either shows the highlighted one. SHOW or a
// double click closes it with the highlighted one.
class FindWindow : public FramelessDialog
{
    Q_OBJECT

public:
    struct Entry
    {
        int bank;
        int preset; // -1: the bank itself

        QString name;

        bool isSamePlace(const Entry &other) const
        {
            return bank == other.bank && preset == other.preset;
        }
    };

    // Starts with `query` typed and selected, and, when `lastShown` is among its results,
    // with that one shown already, so that NEXT goes on from there.
    explicit FindWindow(QVector<Entry> entries, const QString &query = QString(),
                        const std::optional<Entry> &lastShown = std::nullopt,
                        QWidget *parent = nullptr);
    ~FindWindow() override;

    // The row a result is shown as.
    static QString describe(const Entry &entry);
    // The one SHOW chose, else the last one NEXT or PREVIOUS showed.
    std::optional<Entry> chosen() const { return m_chosen ? m_chosen : shown(); }
    // The one NEXT or PREVIOUS showed last, if any, for the window's next opening.
    std::optional<Entry> shown() const;
    QString query() const;

signals:
    // NEXT or PREVIOUS came to `entry`: the window behind shows it.
    void entryShown(const FindWindow::Entry &entry);

private slots:
    void on_lineEdit_find_textChanged(const QString &text);
    void on_listWidget_results_itemActivated(QListWidgetItem *item);
    void on_pushButton_next_clicked() { step(1); }
    void on_pushButton_previous_clicked() { step(-1); }
    void on_pushButton_show_clicked();
    void on_pushButton_close_clicked();

private:
    void choose(int row);
    void step(int direction);
    void showCount();

    Ui::FindWindow *ui;
    QVector<Entry> m_entries;
    // Per result row, its entry.
    QVector<int> m_shown;
    // The result row last shown behind the window, -1 for none since the query changed.
    int m_shownRow = -1;
    std::optional<Entry> m_chosen;
};
