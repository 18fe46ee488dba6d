/*
 * Checks a typed bank range and keeps it for range() to return. The constructor fills the fields,
 * and OK is the one path that stores a range; after a cancel range() stays empty.
 */
#include "ui/dialogs/BankRangeDialog.h"
#include "ui_BankRangeDialog.h"

#include "control/DataFromDevice.h"
#include "device/UnitLayout.h"

#include <QIntValidator>

BankRangeDialog::BankRangeDialog(const QString &caption, int first, int last, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::BankRangeDialog)
{
    ui->setupUi(this);
    ui->label_caption->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_caption->setText(caption);
    // Banks count from 0, so the highest number is one less than their count.
    ui->label_range->setText(QStringLiteral("OF 0 TO %1").arg(UnitLayout::banks - 1));
    for (QLineEdit *field : {ui->lineEdit_firstBank, ui->lineEdit_lastBank})
        field->setValidator(new QIntValidator(0, UnitLayout::banks - 1, this));
    ui->lineEdit_firstBank->setText(QString::number(first));
    ui->lineEdit_lastBank->setText(QString::number(last));
    ui->lineEdit_firstBank->selectAll();
    ui->lineEdit_firstBank->setFocus();
    ui->pushButton_ok->setDefault(true);
}

BankRangeDialog::~BankRangeDialog()
{
    delete ui;
}

// The validators let half-typed text through; only a whole range closes the dialog.
void BankRangeDialog::on_pushButton_ok_clicked()
{
    bool firstTyped = false;
    bool lastTyped = false;
    const int first = ui->lineEdit_firstBank->text().toInt(&firstTyped);
    const int last = ui->lineEdit_lastBank->text().toInt(&lastTyped);
    // toInt() gives 0 for an empty field, which would pass as bank 0, hence the two flags. 5 to 5
    // is taken as a single bank; 5 to 3 leaves the dialog open.
    if (!firstTyped || !lastTyped || !UnitLayout::isBank(first) || !UnitLayout::isBank(last) ||
        first > last)
        return;
    // Stored before accept(), so the range is there as soon as the dialog closes.
    m_range = std::make_pair(first, last);
    accept();
}

void BankRangeDialog::on_pushButton_cancel_clicked()
{
    reject();
}
