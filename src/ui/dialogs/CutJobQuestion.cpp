/*
 * Puts the question and records the answer. Both buttons end in accept(), so the caller must read
 * choice() to tell them apart; the dialog's result is not enough. Any other way out leaves the
 * choice at Later.
 */
#include "ui/dialogs/CutJobQuestion.h"
#include "ui_CutJobQuestion.h"

#include "control/DataFromDevice.h"

CutJobQuestion::CutJobQuestion(const QString &job, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::CutJobQuestion)
{
    ui->setupUi(this);
    ui->label_question->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_question->setText(
        QStringLiteral("A JOB ON THIS UNIT WAS CUT SHORT AND NOT UNDONE: %1. THE UNIT MAY HOLD "
                       "PART OF IT. RETURN THE UNIT TO ITS STATE BEFORE THAT JOB, OR KEEP IT AS "
                       "IT IS?")
            .arg(job));
    // Return therefore answers with the roll back.
    ui->pushButton_rollBack->setDefault(true);
}

CutJobQuestion::~CutJobQuestion()
{
    delete ui;
}

void CutJobQuestion::on_pushButton_rollBack_clicked()
{
    m_choice = RollBack;
    accept();
}

void CutJobQuestion::on_pushButton_keep_clicked()
{
    m_choice = Keep;
    accept();
}
