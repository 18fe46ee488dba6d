#pragma once

#include "ui/dialogs/DragBand.h"

#include <QDialog>

namespace Ui {
class InstallDriversWindow;
}

// The hint shown while no unit is connected: "CAN'T FIND DEVICE?".
class InstallDriversWindow : public QDialog
{
    Q_OBJECT

public:
    explicit InstallDriversWindow(QWidget *parent = nullptr);
    ~InstallDriversWindow() override;

    bool is64BitWindows();
    bool fileExists(QString path);

    // What a Linux user must do when the unit is plugged in but not found:
    // join the group that owns the serial device nodes. Empty elsewhere.
    static QString serialAccessHint();
    // The group owning the first existing node among the given paths, else "dialout".
    static QString serialDeviceGroup(const QStringList &nodes);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_pushButton_closeWindow_clicked();
    void on_pushButton_installDrivers_clicked();

private:
    // No widget of this form carries these names; as slots they would make the
    // by-name connection warn at every construction.
    void on_label_about_linkActivated(const QString &link);
    void on_label_footer_linkActivated(const QString &link);
    void on_pushButton_logo_clicked();

    Ui::InstallDriversWindow *ui;
    DragBand dragBand;
};
