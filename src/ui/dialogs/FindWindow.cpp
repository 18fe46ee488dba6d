/*
 * Searches a fixed set of entries while the user types and closes with the one picked. Each change
 * of the text rebuilds the result rows and m_shown together, so a row number always leads back to
 * its entry. The show button and an activated row both end in choose, which stores the entry
 * before accepting.
 */
#include "ui/dialogs/FindWindow.h"
#include "ui_FindWindow.h"

#include "control/DataFromDevice.h"

#include <utility>

FindWindow::FindWindow(QVector<Entry> entries, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::FindWindow)
    , m_entries(std::move(entries))
{
    ui->setupUi(this);
    setUpCloseButton(ui->pushButton_closeWindow);
    styleList(ui->listWidget_results);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    ui->lineEdit_find->setFocus();
    ui->pushButton_show->setDefault(true);
}

FindWindow::~FindWindow()
{
    delete ui;
}

// The name is filled in last, because a "%1" inside a name would be replaced by a later arg call.
QString FindWindow::describe(const Entry &entry)
{
    if (entry.preset < 0)
        return QStringLiteral("BANK %1 %2").arg(entry.bank).arg(entry.name);
    return QStringLiteral("BANK %1 PRESET %2 %3").arg(entry.bank).arg(entry.preset).arg(entry.name);
}

void FindWindow::on_lineEdit_find_textChanged(const QString &text)
{
    const QString wanted = text.trimmed();
    ui->listWidget_results->clear();
    m_shown.clear();
    if (wanted.isEmpty()) {
        ui->label_count->clear();
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].name.contains(wanted, Qt::CaseInsensitive))
            continue;
        ui->listWidget_results->addItem(describe(m_entries[i]));
        m_shown << i;
    }
    // Selects the first hit so that Return can take it at once. Without hits no row is current,
    // and choose turns the -1 away.
    ui->listWidget_results->setCurrentRow(0);
    ui->label_count->setText(QStringLiteral("%1 FOUND").arg(m_shown.size()));
}

void FindWindow::choose(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    // With m_shown holding 4 and 9, row 1 yields m_entries[9].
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
