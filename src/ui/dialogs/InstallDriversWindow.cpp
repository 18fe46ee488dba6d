#include "ui/dialogs/InstallDriversWindow.h"
#include "ui_InstallDriversWindow.h"

#include "control/DataFromDevice.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

InstallDriversWindow::InstallDriversWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::InstallDriversWindow)
    , dragBand(60)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    ui->pushButton_closeWindow->setIcon(QIcon(":images/close.png"));
    ui->label_cantFindDevice->setFont(DataFromDevice::fontSettingsLabel);

    const QString hint = serialAccessHint();
    ui->label_linuxHint->setVisible(!hint.isEmpty());
    if (!hint.isEmpty()) {
        ui->label_linuxHint->setText(hint);
        QLabel *label = ui->label_linuxHint;
        label->setFont(DataFromDevice::fontFirmwareVersion);
        label->resize(label->width(), label->heightForWidth(label->width()));
        resize(width(), label->geometry().bottom() + 15);
    }
}

InstallDriversWindow::~InstallDriversWindow()
{
    delete ui;
}

bool InstallDriversWindow::is64BitWindows()
{
    return false;
}

bool InstallDriversWindow::fileExists(QString path)
{
    return QFileInfo(path).isFile();
}

QString InstallDriversWindow::serialDeviceGroup(const QStringList &nodes)
{
    for (const QString &node : nodes) {
        const QFileInfo info(node);
        if (info.exists() && !info.group().isEmpty())
            return info.group();
    }
    return QStringLiteral("dialout");
}

QString InstallDriversWindow::serialAccessHint()
{
#ifdef Q_OS_LINUX
    QStringList nodes;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString &name : dev.entryList({"ttyACM*", "ttyUSB*"}, QDir::System))
        nodes << dev.absoluteFilePath(name);
    return QStringLiteral("PLUGGED IN BUT NOT FOUND? YOUR USER MUST BELONG TO THE GROUP "
                          "\"%1\" THAT OWNS THE SERIAL PORTS:\nsudo usermod -aG %1 $USER\n"
                          "THEN LOG OUT AND LOG IN AGAIN.")
        .arg(serialDeviceGroup(nodes));
#else
    return QString();
#endif
}

void InstallDriversWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event->localPos());
}

void InstallDriversWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void InstallDriversWindow::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event->globalPos());
}

void InstallDriversWindow::on_pushButton_closeWindow_clicked()
{
    close();
}

void InstallDriversWindow::on_label_about_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void InstallDriversWindow::on_label_footer_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

// This form has no logo; the slot is kept for parity with the about window.
void InstallDriversWindow::on_pushButton_logo_clicked() {}

// No driver installer exists for any platform; the button only reassures.
void InstallDriversWindow::on_pushButton_installDrivers_clicked() {}
