#pragma once

#include <QString>
#include <QVector>

class QPushButton;
class QWidget;

namespace Ui {
class MainWindow;
}

// Which page of the window and which table of the presets page are in front, and the look of the
// buttons that choose them: the chosen one lighter than the others. Only what is in front is
// visible; the pages behind would otherwise still take keyboard focus through the one in front.
class PageSwitcher
{
public:
    // Gives the page buttons the tab font, hides the preview button, and gives the table tabs
    // their captions and looks, the footswitch function tab chosen.
    explicit PageSwitcher(Ui::MainWindow &ui);

    // The seven page buttons of the upper band.
    const QVector<QPushButton *> &pageButtons() const { return m_pageButtons; }
    void choosePageButton(QPushButton *chosen);
    void showPage(QWidget *page);
    void showTable(QPushButton *tabButton, QWidget *table);

private:
    Ui::MainWindow &m_ui;
    QString m_selectedStyle;
    QString m_unselectedStyle;
    QVector<QPushButton *> m_pageButtons;
    QVector<QPushButton *> m_tableTabButtons;
    QVector<QWidget *> m_tables;
};
