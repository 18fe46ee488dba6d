/*
 * Shows a list of earlier states and, beside it, the changes recorded for the selected one. Row n
 * of the list is entry n of m_entries, and both the changes and chosenPath() rest on that match.
 * Each change of row refills the second list and decides whether COMPARE and RESTORE can be
 * pressed. The three buttons end in choose(), which stores the choice and closes the dialog; the
 * caller then reads choice() and chosenPath().
 */
#include "ui/dialogs/HistoryWindow.h"
#include "ui_HistoryWindow.h"

#include "control/DataFromDevice.h"

HistoryWindow::HistoryWindow(const QList<Entry> &entries, bool unitConnected, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::HistoryWindow)
    , m_entries(entries)
    , m_unitConnected(unitConnected)
{
    ui->setupUi(this);
    setUpCloseButton(ui->pushButton_closeWindow);
    styleList(ui->listWidget_snapshots);
    styleList(ui->listWidget_changes);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    ui->label_count->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_changes->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_caption->setText(QStringLiteral("HISTORY"));
    if (entries.isEmpty())
        ui->label_count->setText(QStringLiteral("NO EARLIER STATE OF THE UNIT IS KEPT YET: EACH "
                                                "JOB THAT WRITES TO THE UNIT KEEPS ONE"));
    else
        ui->label_count->setText(
            QStringLiteral("%1 EARLIER %2 OF THE UNIT, NEWEST FIRST")
                .arg(entries.size())
                .arg(entries.size() == 1 ? QStringLiteral("STATE") : QStringLiteral("STATES")));
    for (const Entry &entry : entries)
        ui->listWidget_snapshots->addItem(
            QStringLiteral("%1   BEFORE %2")
                .arg(entry.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.job));
    const QString why =
        unitConnected ? QString() : QStringLiteral("NO UNIT IS CONNECTED: CONNECT ONE FIRST");
    for (QPushButton *button : {ui->pushButton_compare, ui->pushButton_restore}) {
        // Push buttons in a QDialog are auto-default, so Return could otherwise press COMPARE or
        // RESTORE while the user moves through the list.
        button->setAutoDefault(false);
        button->setToolTip(why);
    }
    ui->pushButton_compare->setToolTip(
        unitConnected ? QStringLiteral("LIST WHAT DIFFERS BETWEEN THE UNIT AND THE CHOSEN STATE")
                      : why);
    ui->pushButton_restore->setToolTip(
        unitConnected ? QStringLiteral("MAKE THE UNIT HOLD THE CHOSEN STATE AGAIN (IT CAN BE "
                                       "UNDONE)")
                      : why);
    ui->listWidget_snapshots->setCurrentRow(entries.isEmpty() ? -1 : 0);
    // Called directly because an empty list stays at row -1 and sends no signal, which would leave
    // the buttons as the form has them. A second run for row 0 does no harm: the slot clears the
    // list before filling it.
    on_listWidget_snapshots_currentRowChanged(ui->listWidget_snapshots->currentRow());
}

HistoryWindow::~HistoryWindow()
{
    delete ui;
}

QString HistoryWindow::chosenPath() const
{
    const int row = ui->listWidget_snapshots->currentRow();
    // With nothing selected the row is -1, which must not reach the index.
    return row >= 0 && row < m_entries.size() ? m_entries[row].path : QString();
}

void HistoryWindow::on_listWidget_snapshots_currentRowChanged(int row)
{
    ui->listWidget_changes->clear();
    const bool chosen = row >= 0 && row < m_entries.size();
    if (chosen) {
        const QStringList &changes = m_entries[row].changes;
        ui->listWidget_changes->addItems(changes);
        // A placeholder tells a state without recorded changes from one that is not selected.
        if (changes.isEmpty())
            ui->listWidget_changes->addItem(QStringLiteral("(NOT RECORDED)"));
    }
    ui->pushButton_compare->setEnabled(chosen && m_unitConnected);
    ui->pushButton_restore->setEnabled(chosen && m_unitConnected);
}

void HistoryWindow::choose(Choice choice)
{
    m_choice = choice;
    // Closing through reject(), as the upper right button does, skips this method; m_choice then
    // keeps its initial Close, which matches the Rejected result given here.
    done(choice == Choice::Close ? Rejected : Accepted);
}

void HistoryWindow::on_pushButton_compare_clicked()
{
    choose(Choice::Compare);
}

void HistoryWindow::on_pushButton_restore_clicked()
{
    choose(Choice::Restore);
}

void HistoryWindow::on_pushButton_close_clicked()
{
    choose(Choice::Close);
}
