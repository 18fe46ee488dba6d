/*
 * Puts the question about unsaved changes and records the answer. The three buttons go through
 * choose; a dialog closed without them keeps the initial Cancel.
 */
#include "ui/dialogs/SaveQuestion.h"
#include "ui_SaveQuestion.h"

#include "control/DataFromDevice.h"

SaveQuestion::SaveQuestion(const QString &fileName, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::SaveQuestion)
{
    ui->setupUi(this);
    ui->label_question->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_question->setText(
        QStringLiteral("%1 HAS CHANGES THAT ARE NOT SAVED. SAVE THEM?").arg(fileName));
    ui->pushButton_save->setDefault(true);
}

SaveQuestion::~SaveQuestion()
{
    delete ui;
}

void SaveQuestion::choose(Choice choice)
{
    m_choice = choice;
    // Discard counts as accepted too, so the result code only separates Cancel from the rest;
    // choice() tells Save from Discard.
    done(choice == Cancel ? Rejected : Accepted);
}

void SaveQuestion::on_pushButton_save_clicked()
{
    choose(Save);
}

void SaveQuestion::on_pushButton_discard_clicked()
{
    choose(Discard);
}

void SaveQuestion::on_pushButton_cancel_clicked()
{
    choose(Cancel);
}
