#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <optional>

namespace Ui {
class NumberDialog;
}

// Asks for one number within a range: the bank a bank moves or is imported to, a MIDI device.
class NumberDialog : public FramelessDialog
{
    Q_OBJECT

public:
    // `caption` says what the number is for ("MOVE BANK 3 TO BANK", "IMPORT BANK FILE
    // CRUNCH.KELTRABANK INTO WHICH BANK?"); the field starts with `initial` selected.
    NumberDialog(const QString &caption, int first, int last, int initial,
                 QWidget *parent = nullptr);
    ~NumberDialog() override;

    // The number, once OK (the default button: Return presses it) took one within the range.
    std::optional<int> number() const { return m_number; }

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    void fitCaption(const QString &caption);

    Ui::NumberDialog *ui;
    int m_first;
    int m_last;
    std::optional<int> m_number;
};
