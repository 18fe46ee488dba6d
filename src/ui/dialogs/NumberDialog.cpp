/*
 * Asks for a number and hands it out only if it lies within the range. The constructor sets up the
 * field, and the OK slot checks the text again before it stores the number and accepts. Cancelling
 * leaves the number empty.
 */
#include "ui/dialogs/NumberDialog.h"
#include "ui_NumberDialog.h"

#include "control/DataFromDevice.h"

#include <QIntValidator>

NumberDialog::NumberDialog(const QString &caption, int first, int last, int initial,
                           QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::NumberDialog)
    , m_first(first)
    , m_last(last)
{
    ui->setupUi(this);
    ui->label_caption->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_caption->setText(caption);
    ui->label_range->setText(QStringLiteral("%1 TO %2").arg(first).arg(last));
    // The line edit does not own its validator, so the dialog is made its parent and deletes it.
    ui->lineEdit_number->setValidator(new QIntValidator(first, last, this));
    ui->lineEdit_number->setText(QString::number(initial));
    ui->lineEdit_number->selectAll();
    ui->lineEdit_number->setFocus();
    ui->pushButton_ok->setDefault(true);
}

NumberDialog::~NumberDialog()
{
    delete ui;
}

// The validator lets half-typed text through ("" or a number with digits to come); only a
// number within the range closes the dialog.
void NumberDialog::on_pushButton_ok_clicked()
{
    // A failed toInt returns 0, which may lie within the range, so the flag has to be checked as
    // well.
    bool isNumber = false;
    const int typed = ui->lineEdit_number->text().toInt(&isNumber);
    if (!isNumber || typed < m_first || typed > m_last)
        return;
    m_number = typed;
    accept();
}

void NumberDialog::on_pushButton_cancel_clicked()
{
    reject();
}
