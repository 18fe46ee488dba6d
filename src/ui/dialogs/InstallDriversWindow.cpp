/*
 * Explains port by port why no unit was found, and keeps that text up to date while the window is
 * visible. A timer that runs between showEvent and hideEvent calls showReports(), which asks the
 * report source, has reportList() turn the answer into rich text and fits the window to it. The
 * helpers in the unnamed namespace put the texts in capitals but spare what must be typed exactly.
 * Pressing INSTALL DRIVERS sets a flag that showReports() reads, so the note stays through later
 * refreshes.
 */
#include "ui/dialogs/InstallDriversWindow.h"
#include "ui_InstallDriversWindow.h"

#include "control/DataFromDevice.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVector>

#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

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
    ui->label_portReports->setFont(DataFromDevice::fontFirmwareVersion);
    refreshTimer.setInterval(refreshMs);
    connect(&refreshTimer, &QTimer::timeout, this, &InstallDriversWindow::showReports);
    // No source is set yet, so this shows the line for an empty list and gives the window a
    // fitting first size.
    showReports();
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
        // A group name can be empty, as on systems without file groups; such a node is passed over
        // like one that does not exist.
        if (info.exists() && !info.group().isEmpty())
            return info.group();
    }
    return QStringLiteral("dialout");
}

void InstallDriversWindow::setReportSource(ReportSource source)
{
    reportSource = std::move(source);
    // A hidden window can wait: showEvent asks the new source anyway.
    if (isVisible())
        showReports();
}

void InstallDriversWindow::showEvent(QShowEvent *event)
{
    // Filled at once, as the timer's first tick comes only after refreshMs.
    showReports();
    refreshTimer.start();
    QDialog::showEvent(event);
}

void InstallDriversWindow::hideEvent(QHideEvent *event)
{
    refreshTimer.stop();
    QDialog::hideEvent(event);
}

void InstallDriversWindow::showReports()
{
    QString list = reportList(reportSource ? reportSource() : PortReports());
    if (noteShown)
        list.prepend(QStringLiteral("<p>%1</p>").arg(driverNote().toHtmlEscaped()));
    QLabel *label = ui->label_portReports;
    // Most ticks can bring the same text; leaving here spares a new layout and a resize twice a
    // second.
    if (label->text() == list)
        return;
    label->setText(list);
    // The text wraps, so its height follows from the label's fixed width. The label must be
    // resized first, because the window's height is taken from its bottom edge plus a margin of
    // 15.
    label->resize(label->width(), label->heightForWidth(label->width()));
    resize(width(), label->geometry().bottom() + 15);
}

namespace {

// Words that must be typed as they are keep their case: paths, file and program names, words
// with capitals inside (ModemManager, ttyACM0) and a command from "sudo" to the end of its
// clause. Everything else is written in capitals.
bool typedAsItIs(const QString &word)
{
    if (word.startsWith('/') || word.startsWith('$') || word.startsWith('-'))
        return true;
    // The caller has cut off punctuation at the end, so the full stop of a sentence does not count
    // here, while the dot in "70-keltra.rules" does.
    if (word.contains('.') || word.contains('_') || word.contains('*'))
        return true;
    const bool hasLower = word != word.toUpper();
    const bool hasUpper = word != word.toLower();
    // keltra-cli, but not Read-only
    if (word.contains('-') && !hasUpper)
        return true;
    // A capital after the first letter marks a name: "ModemManager" leaves "odemManager" and is
    // kept, "Windows" leaves "indows" and is not. "USB" has no small letter and reads the same
    // either way.
    return hasLower && word.mid(1) != word.mid(1).toLower();
}

// Works word by word, split at single spaces and joined again the same way, so the spacing of the
// text survives.
QString inCapitals(const QString &text)
{
    QStringList shown;
    bool inCommand = false;
    for (const QString &word : text.split(' ')) {
        if (word == QLatin1String("sudo"))
            inCommand = true;
        // first and end bound the word without its punctuation, for the test only: "(ttyACM0)," is
        // judged as "ttyACM0", but the whole word goes into the result.
        int first = 0;
        int end = word.size();
        while (first < end && QStringLiteral("(\"").contains(word[first]))
            ++first;
        while (end > first && QStringLiteral(".,;:)\"").contains(word[end - 1]))
            --end;
        const bool keep = inCommand || typedAsItIs(word.mid(first, end - first));
        shown << (keep ? word : word.toUpper());
        // word[end] is the first character cut off at the end. In "sudo udevadm trigger, then" the
        // comma after "trigger" ends the command, so "trigger," is still kept and "then" becomes
        // "THEN".
        if (inCommand && end < word.size() && QStringLiteral(",;)").contains(word[end]))
            inCommand = false;
    }
    return shown.join(' ');
}

// The port keeps its case, since it may have to be typed; only the description is put in capitals.
QString portName(const PortReport &report)
{
    if (report.description.isEmpty())
        return report.port;
    return report.port + " (" + report.description.toUpper() + ")";
}

// The device node of a port as probed ("ttyACM0" or a path given by the user).
QString nodeOf(const QString &port)
{
    return port.startsWith('/') ? port : QStringLiteral("/dev/") + port;
}

} // namespace

QString InstallDriversWindow::reportList(const PortReports &reports)
{
    struct Group
    {
        PortReport first;
        QStringList ports;
    };
    QVector<Group> groups;
    for (const PortReport &report : reports) {
        if (report.outcome == PortReport::Answered)
            continue;
        // Ports belong together only when both texts agree, as one paragraph states both for all
        // of them. Groups stand in the order of their first report, and that report speaks for the
        // group.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const Group &group) {
            return group.first.finding() == report.finding() &&
                   group.first.whatToDo() == report.whatToDo();
        });
        if (same == groups.end())
            groups.append({report, {portName(report)}});
        else
            same->ports.append(portName(report));
    }
    if (groups.isEmpty())
        return QStringLiteral("NO SERIAL PORT FOUND YET: CHECK THAT THE UNIT IS SWITCHED ON AND "
                              "ITS USB CABLE IS PLUGGED IN.");
    // A long run of ports alike (the built-in ones) would push everything else out of sight.
    constexpr int portsShown = 6;
    QString list;
    for (const Group &group : qAsConst(groups)) {
        QStringList ports = group.ports.mid(0, portsShown);
        // Eight ports alike become six names and "2 MORE".
        if (group.ports.size() > portsShown)
            ports << QStringLiteral("%1 MORE").arg(group.ports.size() - portsShown);
        QString advice = inCapitals(group.first.whatToDo());
#ifdef Q_OS_LINUX
        // Added after inCapitals() so that the group's name keeps its case. Only the first port's
        // node is looked up, for the whole group.
        if (group.first.outcome == PortReport::PermissionDenied)
            advice += QStringLiteral(" THE PORT BELONGS TO THE GROUP \"%1\".")
                          .arg(serialDeviceGroup({nodeOf(group.first.port)}));
#endif
        // The texts are escaped because the label reads rich text, where a "<" in a description
        // would start a tag. One arg() call takes all three, so a "%1" inside a text is not
        // mistaken for a placeholder.
        list += QStringLiteral("<p><b>%1: %2</b><br>%3</p>")
                    .arg(ports.join(QStringLiteral(", ")).toHtmlEscaped(),
                         inCapitals(group.first.finding()).toHtmlEscaped(), advice.toHtmlEscaped());
    }
    return list;
}

QString InstallDriversWindow::driverNote()
{
#if defined(Q_OS_WIN)
    return inCapitals(QStringLiteral(
        "The editor brings no driver: Windows 10 and later drive the unit's USB serial port "
        "themselves. On an older Windows, install the driver that came with the unit."));
#elif defined(Q_OS_MACOS)
    // "macOS" keeps its spelling through inCapitals(), having capitals after its first letter.
    return inCapitals(QStringLiteral(
        "No driver is needed on macOS: the system drives the unit's USB serial port itself."));
#else
    // inCapitals() keeps "70-keltra.rules" for its dot and "keltra-editor" for its hyphen without
    // capitals; "udev" matches no such rule and becomes "UDEV".
    return inCapitals(QStringLiteral(
        "No driver is needed on this system: the kernel drives the unit's USB serial port "
        "itself. What may be missing is the udev rule 70-keltra.rules, which gives the port to "
        "whoever is at the computer: the keltra-editor package installs it."));
#endif
}

// This window derives from QDialog directly, so it passes the mouse events to its own drag band,
// here 60 high.
void InstallDriversWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event);
}

void InstallDriversWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void InstallDriversWindow::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event);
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

// There is no driver to install on any system the editor runs on; the button says so, and what
// may be missing instead, above the ports' findings.
void InstallDriversWindow::on_pushButton_installDrivers_clicked()
{
    // Nothing resets this, so the note heads the list for as long as the window object lives. The
    // list is rebuilt at once instead of at the next tick.
    noteShown = true;
    showReports();
}
