#pragma once

#include "control/search/PortReport.h"
#include "ui/dialogs/DragBand.h"

#include <QDialog>
#include <QTimer>

#include <functional>

namespace Ui {
class InstallDriversWindow;
}

// The hint shown while no unit is connected: "CAN'T FIND DEVICE?", and below it why not, port by
// port: what the search's last probe of each port found and what to do about it, in capitals
// like every text of the window (commands, paths and program names as they must be typed).
class InstallDriversWindow : public QDialog
{
    Q_OBJECT

public:
    explicit InstallDriversWindow(QWidget *parent = nullptr);
    ~InstallDriversWindow() override;

    bool is64BitWindows();
    bool fileExists(QString path);

    // The group owning the first existing node among the given paths, else "dialout".
    static QString serialDeviceGroup(const QStringList &nodes);

    // Where the ports' reports come from (DeviceController::portReports); asked when the window
    // opens and every `refreshMs` while it is open, as the search goes on meanwhile.
    using ReportSource = std::function<PortReports()>;
    void setReportSource(ReportSource source);
    static constexpr int refreshMs = 500;
    // The list the window shows for `reports` (rich text): ports with the same finding and
    // advice together, named ports first; a unit that answered is not listed.
    static QString reportList(const PortReports &reports);
    // What INSTALL DRIVERS tells: the editor brings no driver, and what this system needs instead.
    static QString driverNote();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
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

    void showReports();

    Ui::InstallDriversWindow *ui;
    DragBand dragBand;
    ReportSource reportSource;
    QTimer refreshTimer;
    // Whether INSTALL DRIVERS was pressed: its note then heads the list.
    bool noteShown = false;
};
