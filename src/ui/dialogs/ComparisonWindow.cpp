/*
 * Lists differences and words the window to suit its purpose: a plain comparison, one against a
 * snapshot, or the check before a send. The lines are loaded once; searching hides and shows rows
 * and never removes them, so their order stays and a shorter search brings lines back. m_total
 * keeps the full number, so the main count does not change with the search. The caller learns of a
 * send from sendChosen().
 */
#include "ui/dialogs/ComparisonWindow.h"
#include "ui_ComparisonWindow.h"

#include "control/DataFromDevice.h"
#include "ui/look/EditorStyle.h"

namespace {

// 1 gives "1 CHANGE"; 0 and 5 give "0 CHANGES" and "5 CHANGES".
QString counted(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

ComparisonWindow::ComparisonWindow(const QStringList &differences, Purpose purpose, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::ComparisonWindow)
    , m_total(differences.size())
{
    ui->setupUi(this);
    EditorStyle::colourField(ui->lineEdit_search);
    setUpCloseButton(ui->pushButton_closeWindow);
    styleList(ui->listWidget_differences);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    ui->label_count->setFont(DataFromDevice::fontSettingsLabel);
    ui->listWidget_differences->addItems(differences);

    const bool sending = purpose == Purpose::Send;
    const bool snapshot = purpose == Purpose::CompareSnapshot;
    ui->label_caption->setText(sending ? QStringLiteral("SEND TO UNIT")
                                       : QStringLiteral("COMPARE WITH UNIT"));
    // Sending is tested first, so a send without differences reads "0 CHANGES WILL BE WRITTEN" and
    // not that the unit matches.
    if (sending)
        ui->label_count->setText(counted(m_total, "CHANGE", "CHANGES") +
                                 QStringLiteral(" WILL BE WRITTEN"));
    else if (m_total == 0)
        ui->label_count->setText(snapshot ? QStringLiteral("UNIT MATCHES THE SNAPSHOT")
                                          : QStringLiteral("UNIT MATCHES FILE"));
    else
        ui->label_count->setText(counted(m_total, "DIFFERENCE", "DIFFERENCES") +
                                 (snapshot ? QStringLiteral(" BETWEEN THE UNIT AND THE SNAPSHOT")
                                           : QStringLiteral(" BETWEEN THE UNIT AND THE FILE")));
    ui->pushButton_send->setVisible(sending);
    ui->pushButton_close->setText(sending ? QStringLiteral("CANCEL") : QStringLiteral("CLOSE"));
    // Return in the search box must not press SEND.
    ui->pushButton_send->setAutoDefault(false);
    // Nor may it press this one, which would shut the window in the middle of a search.
    ui->pushButton_close->setAutoDefault(false);
    ui->lineEdit_search->setFocus();
}

ComparisonWindow::~ComparisonWindow()
{
    delete ui;
}

QStringList ComparisonWindow::shownLines() const
{
    QStringList lines;
    for (int row = 0; row < ui->listWidget_differences->count(); ++row) {
        const QListWidgetItem *item = ui->listWidget_differences->item(row);
        if (!item->isHidden())
            lines << item->text();
    }
    return lines;
}

void ComparisonWindow::on_lineEdit_search_textChanged(const QString &text)
{
    // Trimmed, so that a stray space does not hide lines. An empty search matches every line, as
    // any text contains the empty string, and so brings them all back.
    const QString wanted = text.trimmed();
    int shown = 0;
    for (int row = 0; row < ui->listWidget_differences->count(); ++row) {
        QListWidgetItem *item = ui->listWidget_differences->item(row);
        const bool matches = item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!matches);
        shown += matches ? 1 : 0;
    }
    // With 3 of 12 lines matching it reads "3 OF 12 SHOWN"; without a search it is blank.
    ui->label_shown->setText(
        wanted.isEmpty() ? QString() : QStringLiteral("%1 OF %2 SHOWN").arg(shown).arg(m_total));
}

void ComparisonWindow::on_pushButton_send_clicked()
{
    // Set nowhere else, so closing the window in any other way leaves it false.
    m_sendChosen = true;
    accept();
}

void ComparisonWindow::on_pushButton_close_clicked()
{
    reject();
}
