#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Ui {
class HistoryWindow;
}

// The unit's earlier states the program keeps (one for each job that wrote to it), newest
// first, each with its time and job and, for the one chosen, what that job changed. It offers to
// compare the chosen state with the unit or to restore it; it closes with that choice.
class HistoryWindow : public FramelessDialog
{
    Q_OBJECT

public:
    struct Entry
    {
        QString path;
        QDateTime started;
        QString job;
        QStringList changes;
    };
    enum class Choice
    {
        Close,
        Compare,
        Restore,
    };

    // `unitConnected`: whether COMPARE WITH UNIT and RESTORE can do anything now.
    HistoryWindow(const QList<Entry> &entries, bool unitConnected, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    Choice choice() const { return m_choice; }
    // The snapshot chosen, empty when none is.
    QString chosenPath() const;

private slots:
    void on_listWidget_snapshots_currentRowChanged(int row);
    void on_pushButton_compare_clicked();
    void on_pushButton_restore_clicked();
    void on_pushButton_close_clicked();

private:
    void choose(Choice choice);

    Ui::HistoryWindow *ui;
    QList<Entry> m_entries;
    bool m_unitConnected;
    Choice m_choice = Choice::Close;
};
