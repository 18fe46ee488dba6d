#pragma once

#include "ui/dialogs/FramelessDialog.h"

namespace Ui {
class SaveQuestion;
}

// Asks what becomes of a setup file's unsaved changes before the file is closed or replaced,
// or the editor quits: SAVE, DISCARD or CANCEL. Closing it any other way is CANCEL.
class SaveQuestion : public FramelessDialog
{
    Q_OBJECT

public:
    enum Choice
    {
        Save,
        Discard,
        Cancel,
    };

    // `fileName` as the window shows it ("SET.JSON", "UNTITLED").
    explicit SaveQuestion(const QString &fileName, QWidget *parent = nullptr);
    ~SaveQuestion() override;

    Choice choice() const { return m_choice; }

private slots:
    void on_pushButton_save_clicked();
    void on_pushButton_discard_clicked();
    void on_pushButton_cancel_clicked();

private:
    void choose(Choice choice);

    Ui::SaveQuestion *ui;
    Choice m_choice = Cancel;
};
