#pragma once

#include "ui/dialogs/FramelessDialog.h"

namespace Ui {
class CutJobQuestion;
}

// Asks what becomes of a unit on which a job was cut short (the link lost, a program killed):
// RETURN IT THERE, to its state before the job, or KEEP AS IT IS. Closing it any other way
// decides nothing: the question comes again at the next connection.
class CutJobQuestion : public FramelessDialog
{
    Q_OBJECT

public:
    enum Choice
    {
        RollBack,
        Keep,
        Later,
    };

    // `job` as the journal describes it ("MOVE BANK 0 TO 99, STARTED ...").
    explicit CutJobQuestion(const QString &job, QWidget *parent = nullptr);
    ~CutJobQuestion() override;

    Choice choice() const { return m_choice; }

private slots:
    void on_pushButton_rollBack_clicked();
    void on_pushButton_keep_clicked();

private:
    Ui::CutJobQuestion *ui;
    Choice m_choice = Later;
};
