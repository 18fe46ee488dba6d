#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <QString>

namespace Ui {
class FirmwareQuestion;
}

// Asks before a firmware image is sent: its name and size, whether to save a backup of the unit
// first (on unless unticked), UPLOAD or CANCEL. Closing it any other way is CANCEL.
class FirmwareQuestion : public FramelessDialog
{
    Q_OBJECT

public:
    // `fileName` without its folder; `bytes` the file's size.
    FirmwareQuestion(const QString &fileName, qint64 bytes, QWidget *parent = nullptr);
    ~FirmwareQuestion() override;

    // Whether UPLOAD was pressed.
    bool uploads() const { return m_uploads; }
    bool backUpFirst() const;

private slots:
    void on_pushButton_upload_clicked();
    void on_pushButton_cancel_clicked();

private:
    Ui::FirmwareQuestion *ui;
    bool m_uploads = false;
};
