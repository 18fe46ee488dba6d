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
// as "BANK 3 CRUNCH 1" or "BANK 3 PRESET 2 VERSE 3". SHOW (the default button: Return presses
// it) or a double click closes it with the chosen one.
class FindWindow : public FramelessDialog
{
    Q_OBJECT

public:
    struct Entry
    {
        int bank;
        int preset; // -1: the bank itself
        QString name;
    };

    explicit FindWindow(QVector<Entry> entries, QWidget *parent = nullptr);
    ~FindWindow() override;

    // The row a result is shown as.
    static QString describe(const Entry &entry);
    std::optional<Entry> chosen() const { return m_chosen; }

private slots:
    void on_lineEdit_find_textChanged(const QString &text);
    void on_listWidget_results_itemActivated(QListWidgetItem *item);
    void on_pushButton_show_clicked();
    void on_pushButton_close_clicked();

private:
    void choose(int row);

    Ui::FindWindow *ui;
    QVector<Entry> m_entries;
    // Per result row, its entry.
    QVector<int> m_shown;
    std::optional<Entry> m_chosen;
};
