/*
 * Fills in the about dialog and opens its links in whatever the desktop uses for them. Both
 * addresses start as build settings and pass through resolve(), which keeps a full address and
 * turns a bare file name into a local file URL. The constructor writes them into the label texts,
 * so a click on a label hands the address back as the slot's argument, while the logo works its
 * address out anew. The window has no frame, so the mouse handlers feed a DragBand that moves it.
 * setupUi() connects the on_... slots by name: renaming a widget or a slot breaks the link without
 * a compile error.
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
// The build gives KELTRA_DOC_DIR, where `cmake --install` puts the
// documentation, and KELTRA_DOC_DIR_FROM_PROGRAM, the same seen from the
// installed program, for an installation moved elsewhere by --prefix.

namespace {

// Ends with a semicolon so that the footer can append its own font-weight to it.
const char *linkStyle = "color: #ffffff; text-decoration: underline;";

} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AboutWindow)
    , dragBand(60)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    ui->pushButton_closeWindow->setIcon(QIcon(":images/close.png"));
    ui->pushButton_logo->setIcon(QIcon(":images/logo.png"));
    ui->label_about->setFont(DataFromDevice::fontSettingsLabel);
    ui->label_footer->setFont(DataFromDevice::fontSettingsLabel);

    // Both values go into a single arg() call, which fills the markers in one pass: a percent sign
    // in an address is not taken for a marker.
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
    delete ui;
}

// With README.md and the folders A and B, a file found only in B gives B/README.md, and one found
// in both gives A's.
QUrl AboutWindow::resolve(const QString &setting, const QStringList &folders)
{
    const QUrl url(setting);
    if (!url.scheme().isEmpty() || folders.isEmpty())
        return url;
    for (const QString &folder : folders) {
        const QFileInfo file(QDir(folder), setting);
        if (file.isFile())
            return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    // Found nowhere, the name still gives a full path in the last folder, not an empty URL.
    return QUrl::fromLocalFile(QDir(folders.last()).absoluteFilePath(setting));
}

QStringList AboutWindow::documentationFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The order decides which copy wins, and the last entry is also resolve()'s fallback.
    return {program, QDir(program).filePath(QStringLiteral(KELTRA_DOC_DIR_FROM_PROGRAM)),
            QStringLiteral(KELTRA_DOC_DIR)};
}

QUrl AboutWindow::deviceInfoAddress()
{
    return resolve(QStringLiteral(KELTRA_DEVICE_INFO_URL), documentationFolders());
}

QUrl AboutWindow::websiteAddress()
{
    return resolve(QStringLiteral(KELTRA_WEBSITE_URL), documentationFolders());
}

// With a band of 60, a press at y 30 lets the window follow the mouse; one at y 80 does not.
void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void AboutWindow::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event);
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
