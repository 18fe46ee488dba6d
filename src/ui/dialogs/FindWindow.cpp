/*
 * Searches entries by name as the user types and steps through the hits or picks one. m_entries
 * holds everything and stays as it was given; m_shown holds the indexes of the hits, one for each
 * list row and in the same order. The highlighted row and m_shownRow are separate: the first
 * follows clicks and keys in the list, the second is the hit last announced through entryShown.
 * step() brings them together and leaves the window open, while choose() stores the entry and
 * closes it.
 */
#include "ui/dialogs/FindWindow.h"
#include "ui_FindWindow.h"

#include "control/DataFromDevice.h"
#include "ui/look/EditorStyle.h"

#include <QKeySequence>
#include <QShortcut>

#include <utility>

FindWindow::FindWindow(QVector<Entry> entries, const QString &query,
                       const std::optional<Entry> &lastShown, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::FindWindow)
    , m_entries(std::move(entries))
{
    ui->setupUi(this);
    EditorStyle::colourField(ui->lineEdit_find);
    setUpCloseButton(ui->pushButton_closeWindow);
    styleList(ui->listWidget_results);
    showWholeRows(ui->listWidget_results);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    ui->pushButton_next->setDefault(true);
    // Return alone presses the default NEXT button, so with Shift it goes back. Key_Return is the
    // main key and Key_Enter the one on the keypad.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter),
          QKeySequence(QKeySequence::FindPrevious)})
        connect(new QShortcut(keys, this), &QShortcut::activated, ui->pushButton_previous,
                &QPushButton::click);
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, ui->pushButton_next,
            &QPushButton::click);

    // A query that changes the text runs on_lineEdit_find_textChanged(), which fills m_shown; the
    // search for lastShown below depends on that.
    ui->lineEdit_find->setText(query);
    ui->lineEdit_find->selectAll();
    ui->lineEdit_find->setFocus();
    if (!lastShown)
        return;
    for (int row = 0; row < m_shown.size(); ++row)
        if (m_entries[m_shown[row]].isSamePlace(*lastShown)) {
            ui->listWidget_results->setCurrentRow(row);
            // Marks the row as already shown, so that the next step moves on from it instead of
            // showing it again.
            m_shownRow = row;
            showCount();
            break;
        }
}

FindWindow::~FindWindow()
{
    delete ui;
}

QString FindWindow::describe(const Entry &entry)
{
    // A negative preset marks an entry for the bank itself.
    if (entry.preset < 0)
        return QStringLiteral("BANK %1 %2").arg(entry.bank).arg(entry.name);
    return QStringLiteral("BANK %1 PRESET %2 %3").arg(entry.bank).arg(entry.preset).arg(entry.name);
}

std::optional<FindWindow::Entry> FindWindow::shown() const
{
    if (m_shownRow < 0 || m_shownRow >= m_shown.size())
        return std::nullopt;
    return m_entries[m_shown[m_shownRow]];
}

QString FindWindow::query() const
{
    return ui->lineEdit_find->text();
}

void FindWindow::on_lineEdit_find_textChanged(const QString &text)
{
    const QString wanted = text.trimmed();
    ui->listWidget_results->clear();
    m_shown.clear();
    // Row numbers of the old hits mean nothing in the new list.
    m_shownRow = -1;
    if (wanted.isEmpty()) {
        ui->label_count->clear();
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].name.contains(wanted, Qt::CaseInsensitive))
            continue;
        // The row and its index are added together; row n of the list must stay m_shown[n].
        ui->listWidget_results->addItem(describe(m_entries[i]));
        m_shown << i;
    }
    // Highlights the first hit without counting it as shown, so the first step shows it and not
    // the second. With no hits this selects nothing.
    ui->listWidget_results->setCurrentRow(0);
    showCount();
}

void FindWindow::showCount()
{
    // Three hits read "3 FOUND" until one is shown, then for example "2 OF 3 FOUND".
    if (m_shownRow < 0)
        ui->label_count->setText(QStringLiteral("%1 FOUND").arg(m_shown.size()));
    else
        ui->label_count->setText(
            QStringLiteral("%1 OF %2 FOUND").arg(m_shownRow + 1).arg(m_shown.size()));
}

// Wraps around at either end, as a musician going through a setlist expects.
void FindWindow::step(int direction)
{
    const int count = m_shown.size();
    if (count == 0)
        return;
    const int current = ui->listWidget_results->currentRow();
    int row = current < 0 ? 0 : current;
    // Moves only if the highlighted row was the one last shown; a row the user has just selected
    // is shown first. Adding count keeps the remainder from going negative: of 3 hits, back from
    // row 0 gives (0 - 1 + 3) % 3 = 2, and on from row 2 gives 0.
    if (current >= 0 && current == m_shownRow)
        row = (current + direction + count) % count;
    ui->listWidget_results->setCurrentRow(row);
    // Set before the signal, so that a receiver calling shown() gets this same entry.
    m_shownRow = row;
    showCount();
    emit entryShown(m_entries[m_shown[row]]);
}

void FindWindow::choose(int row)
{
    // The list reports row -1 when nothing is selected; the window then stays open.
    if (row < 0 || row >= m_shown.size())
        return;
    m_chosen = m_entries[m_shown[row]];
    accept();
}

void FindWindow::on_listWidget_results_itemActivated(QListWidgetItem *item)
{
    choose(ui->listWidget_results->row(item));
}

void FindWindow::on_pushButton_show_clicked()
{
    choose(ui->listWidget_results->currentRow());
}

void FindWindow::on_pushButton_close_clicked()
{
    reject();
}
