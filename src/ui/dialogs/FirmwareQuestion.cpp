/*
 * Fills a small form with the file's name and size and keeps the answer. m_uploads turns true in
 * the UPLOAD slot alone, so any other end of the dialog reads as a refusal.
 */
#include "ui/dialogs/FirmwareQuestion.h"
#include "ui_FirmwareQuestion.h"

#include "control/DataFromDevice.h"

#include <QLocale>

FirmwareQuestion::FirmwareQuestion(const QString &fileName, qint64 bytes, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::FirmwareQuestion)
{
    ui->setupUi(this);
    ui->label_question->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_image->setFont(DataFromDevice::fontSettingsLabel);
    // A name too long for the line keeps its start and its end, where versions are.
    const QString shown = fileName.toUpper();
    // The font must be set by now, since the shortening is measured with it; 14 pixels of the line
    // stay free.
    const int room = ui->label_image->contentsRect().width() - 14;
    ui->label_image->setText(
        ui->label_image->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    ui->label_image->setToolTip(shown);
    ui->label_size->setText(QStringLiteral("%1 BYTES").arg(QLocale().toString(bytes)));
    ui->checkBox_backup->setChecked(true);
    ui->pushButton_upload->setDefault(true);
}

FirmwareQuestion::~FirmwareQuestion()
{
    delete ui;
}

bool FirmwareQuestion::backUpFirst() const
{
    return ui->checkBox_backup->isChecked();
}

void FirmwareQuestion::on_pushButton_upload_clicked()
{
    // Set before accept(), so that whoever reacts to the dialog's end already finds the answer.
    m_uploads = true;
    accept();
}

void FirmwareQuestion::on_pushButton_cancel_clicked()
{
    reject();
}
