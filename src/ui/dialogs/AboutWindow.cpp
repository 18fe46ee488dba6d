/*
 * Fills the about dialog with its two texts and opens the links in them. The build settings become
 * URLs in resolveAddress, and the constructor writes those URLs into the rich text of the labels.
 * A click hands the URL back to a slot, which passes it on to the desktop. Mouse events go to the
 * drag band, since a frameless window has no title bar to drag it by.
 */
#include "ui/dialogs/AboutWindow.h"
#include "ui_AboutWindow.h"

#include "control/DataFromDevice.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

#ifndef KELTRA_DEVICE_INFO_URL
#define KELTRA_DEVICE_INFO_URL "README.md"
#endif
#ifndef KELTRA_WEBSITE_URL
#define KELTRA_WEBSITE_URL "README.md"
#endif
#ifndef KELTRA_SOURCE_DIR
#define KELTRA_SOURCE_DIR ""
#endif

namespace {

// A build setting is either a full address or the name of a file shipped with the
// program; the file is looked up where an installed, an unpacked and a
// build-tree copy of the editor keep it.
QUrl resolveAddress(const QString &setting)
{
    const QUrl url(setting);
    // Any scheme makes the setting a full address, returned as it is; "README.md" has none and is
    // looked up as a file.
    if (!url.scheme().isEmpty())
        return url;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList places = {appDir, appDir + "/../share/doc/keltra-editor",
                                QString::fromUtf8(KELTRA_SOURCE_DIR)};
    for (const QString &place : places) {
        const QFileInfo file(QDir(place), setting);
        // An empty place is skipped because QDir takes an empty path as the current directory, and
        // the result would then depend on where the program was started.
        if (!place.isEmpty() && file.isFile())
            return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    // When no place holds the file the caller still gets a file URL, beside the program, though
    // nothing may be there to open.
    return QUrl::fromLocalFile(QDir(appDir).absoluteFilePath(setting));
}

const char *linkStyle = "color: #ffffff; text-decoration: underline;";

} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AboutWindow)
    , dragBand(60)
{
    // setupUi also connects the on_... slots by object name, so renaming a widget in the form or a
    // slot here breaks the connection.
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    ui->pushButton_closeWindow->setIcon(QIcon(":images/close.png"));
    ui->pushButton_logo->setIcon(QIcon(":images/logo.png"));
    ui->label_about->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_footer->setFont(DataFromDevice::fontSettingsLabel);

    ui->label_about->setText(
        QStringLiteral("THIS EDITOR IS DESIGNED TO OPERATE THE KELTRA FLOOR UNIT. "
                       "<a href=\"%1\" style=\"%2\">CLICK HERE</a> TO READ MORE ABOUT THE DEVICE.")
            .arg(deviceInfoAddress().toString(), linkStyle));
    ui->label_footer->setText(
        QStringLiteral("&copy; %1 <a href=\"%2\" style=\"%3 font-weight: 600;\">"
                       "THE KELTRA EDITOR CONTRIBUTORS</a>")
            .arg(QString::number(QDate::currentDate().year()), websiteAddress().toString(),
                 linkStyle));
}

AboutWindow::~AboutWindow()
{
    // Frees just the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

QUrl AboutWindow::deviceInfoAddress()
{
    return resolveAddress(QStringLiteral(KELTRA_DEVICE_INFO_URL));
}

QUrl AboutWindow::websiteAddress()
{
    return resolveAddress(QStringLiteral(KELTRA_WEBSITE_URL));
}

void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event->localPos());
}

void AboutWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void AboutWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Pressed at (20, 10) with the cursor now at (320, 210), the window moves to (300, 200). A
    // press at y 60 or lower down the window moves nothing.
    dragBand.move(this, event->globalPos());
}

void AboutWindow::on_pushButton_closeWindow_clicked()
{
    close();
}

void AboutWindow::on_label_about_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void AboutWindow::on_label_footer_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void AboutWindow::on_pushButton_logo_clicked()
{
    QDesktopServices::openUrl(websiteAddress());
}
