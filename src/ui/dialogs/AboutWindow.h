#pragma once

#include "ui/dialogs/DragBand.h"

#include <QDialog>

namespace Ui {
class AboutWindow;
}

// The about dialog: what the editor is for, where to read more, and its credit.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

    // The address behind "CLICK HERE" and the one the logo opens, as built in.
    static QUrl deviceInfoAddress();
    static QUrl websiteAddress();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_pushButton_closeWindow_clicked();
    void on_label_about_linkActivated(const QString &link);
    void on_label_footer_linkActivated(const QString &link);
    void on_pushButton_logo_clicked();

private:
    Ui::AboutWindow *ui;
    DragBand dragBand;
};
