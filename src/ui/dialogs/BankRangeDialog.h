#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <QString>

#include <optional>
#include <utility>

namespace Ui {
class BankRangeDialog;
}

// Asks for a range of banks, from one bank to another of the unit's: the banks a setlist sheet
// prints.
class BankRangeDialog : public FramelessDialog
{
    Q_OBJECT

public:
    // `caption` says what the banks are for ("PRINT THE SETLIST OF BANKS"); the fields start
    // with `first` and `last`.
    BankRangeDialog(const QString &caption, int first, int last, QWidget *parent = nullptr);
    ~BankRangeDialog() override;

    // The first and last bank, once OK (the default button) took a range that runs forwards
    // within the unit's banks.
    std::optional<std::pair<int, int>> range() const { return m_range; }

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    Ui::BankRangeDialog *ui;
    std::optional<std::pair<int, int>> m_range;
};
