#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <QStringList>

namespace Ui {
class ComparisonWindow;
}

// What differs between the unit and the open setup file (or a snapshot of its earlier state), one
// line per value, with a search box that narrows the lines and the count. Before a send it says
// how many changes will be written and offers SEND.
class ComparisonWindow : public FramelessDialog
{
    Q_OBJECT

public:
    enum class Purpose
    {
        Compare,
        Send,
        // A snapshot of the unit's earlier state against what it holds now.
        CompareSnapshot,
    };

    ComparisonWindow(const QStringList &differences, Purpose purpose, QWidget *parent = nullptr);
    ~ComparisonWindow() override;

    // True once SEND was pressed.
    bool sendChosen() const { return m_sendChosen; }
    // The lines the search leaves in view.
    QStringList shownLines() const;

private slots:
    void on_lineEdit_search_textChanged(const QString &text);
    void on_pushButton_send_clicked();
    void on_pushButton_close_clicked();

private:
    Ui::ComparisonWindow *ui;
    int m_total;
    bool m_sendChosen = false;
};
