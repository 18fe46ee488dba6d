#pragma once

#include "ui/dialogs/DragBand.h"

#include <QDialog>
#include <QStringList>
#include <QUrl>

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

    // The address behind "CLICK HERE" and the one the logo opens, as built
    // in: a full address, or a file of the documentation (README.md).
    static QUrl deviceInfoAddress();
    static QUrl websiteAddress();
    // A setting as it is when it is a full address; else the file of that
    // name in the first of `folders` that holds it, or in the last.
    static QUrl resolve(const QString &setting, const QStringList &folders);
    // Where the documentation is looked for: beside the program (as the
    // build tree has it), then the installed documentation folder.
    static QStringList documentationFolders();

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
