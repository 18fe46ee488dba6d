#include "ui/dialogs/TrafficWindow.h"
#include "ui_TrafficWindow.h"

#include "control/DataFromDevice.h"
#include "control/FileWriter.h"
#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "protocol/TrafficTap.h"

#include <QDir>
#include <QFontDatabase>
#include <QScrollBar>
#include <QShortcut>
#include <QSizeGrip>

#include <utility>

namespace {

QString counted(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("LINE")
                                                             : QStringLiteral("LINES"));
}

} // namespace

TrafficWindow::TrafficWindow(TrafficLog &log, std::function<QString()> chooseFile, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::TrafficWindow)
    , m_log(log)
    , m_chooseFile(std::move(chooseFile))
{
    ui->setupUi(this);
    setUpCloseButton(ui->pushButton_closeWindow);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    for (QLabel *label : {ui->label_shown, ui->label_logFile, ui->label_saved})
        label->setFont(DataFromDevice::fontSettingsLabel);
    QPlainTextEdit *view = ui->plainTextEdit_traffic;
    // Frames line up in a fixed font; a smaller one shows more of a long frame.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(DataFromDevice::fontSettingsLabel.pointSizeF() * 0.8);
    view->setFont(fixed);
    // Frameless, the window has no edge of the window system's to resize it by.
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(12, 12);
    // The document drops its oldest lines by itself, as the window does.
    view->setMaximumBlockCount(keptLines);
    styleScrollBars(view);
    // Return in the filter must not press a button.
    for (QPushButton *button :
         {ui->pushButton_pause, ui->pushButton_clear, ui->pushButton_save, ui->pushButton_close})
        button->setAutoDefault(false);

    auto *logShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
    connect(logShortcut, &QShortcut::activated, this, &TrafficWindow::toggleLogRequested);

    // The wake runs on the logging thread: it only queues the take on this window's thread.
    m_tap = std::make_unique<TrafficTap>(m_log, keptLines, [this] {
        QMetaObject::invokeMethod(this, &TrafficWindow::takeLines, Qt::QueuedConnection);
    });
    showLogFileState();
    showCounts();
}

TrafficWindow::~TrafficWindow()
{
    m_tap.reset();
    delete ui;
}

QStringList TrafficWindow::shownLines() const
{
    const QString text = ui->plainTextEdit_traffic->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TrafficWindow::saveTo(const QString &path, QString &error) const
{
    QByteArray content;
    for (const QString &line : shownLines())
        content += line.toUtf8() + "\r\n";
    return FileWriter::write(path, content, error);
}

void TrafficWindow::showLogFileState()
{
    const QString path = m_log.filePath();
    const QString problem = m_log.fileProblem();
    if (!Connection::enableLog)
        m_logFilePrefix = QStringLiteral("LOG FILE SWITCHED OFF: CTRL+SHIFT+L SWITCHES IT ON");
    else if (path.isEmpty())
        m_logFilePrefix = QStringLiteral("NO LOG FILE");
    else if (!problem.isEmpty())
        m_logFilePrefix = QStringLiteral("LOG FILE CANNOT BE WRITTEN (%1): ").arg(problem);
    else
        m_logFilePrefix = QStringLiteral("LOG FILE: ");
    m_logFilePath = Connection::enableLog ? QDir::toNativeSeparators(path) : QString();
    setElided(ui->label_logFile, m_logFilePrefix, m_logFilePath);
}

void TrafficWindow::showEvent(QShowEvent *event)
{
    FramelessDialog::showEvent(event);
    if (m_viewOutOfDate)
        rebuildView();
    showLogFileState();
}

void TrafficWindow::resizeEvent(QResizeEvent *event)
{
    FramelessDialog::resizeEvent(event);
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    setElided(ui->label_logFile, m_logFilePrefix, m_logFilePath);
    setElided(ui->label_saved, m_savedPrefix, m_savedPath);
}

void TrafficWindow::on_lineEdit_filter_textChanged(const QString &text)
{
    m_filter = text.trimmed();
    m_matching = 0;
    for (const QString &line : m_lines)
        m_matching += matches(line) ? 1 : 0;
    if (isHeld())
        m_viewOutOfDate = true;
    else
        rebuildView();
    showCounts();
}

void TrafficWindow::on_pushButton_pause_toggled(bool paused)
{
    ui->pushButton_pause->setText(paused ? QStringLiteral("RESUME") : QStringLiteral("PAUSE"));
    if (!paused && m_viewOutOfDate)
        rebuildView();
    showCounts();
}

void TrafficWindow::on_pushButton_clear_clicked()
{
    m_lines.clear();
    m_matching = 0;
    m_notShown = 0;
    m_viewOutOfDate = false;
    ui->plainTextEdit_traffic->clear();
    showCounts();
}

void TrafficWindow::on_pushButton_save_clicked()
{
    const QString path = m_chooseFile ? m_chooseFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    const int lines = shownLines().size();
    if (saveTo(path, error))
        m_savedPrefix = QStringLiteral("%1 SAVED IN ").arg(counted(lines));
    else
        m_savedPrefix = QStringLiteral("NOT SAVED (%1): ").arg(error);
    m_savedPath = QDir::toNativeSeparators(path);
    setElided(ui->label_saved, m_savedPrefix, m_savedPath);
}

void TrafficWindow::on_pushButton_close_clicked()
{
    reject();
}

void TrafficWindow::takeLines()
{
    const QVector<TrafficLine> batch = m_tap->take();
    if (batch.isEmpty())
        return;
    QStringList shown;
    for (const TrafficLine &line : batch) {
        keep(line.text);
        if (matches(line.text))
            shown << line.text;
    }
    if (isHeld()) {
        m_notShown += batch.size();
        m_viewOutOfDate = true;
    } else
        showInView(shown);
    showCounts();
    // The log file's state changes with the lines: a full disk, a disk with room again.
    showLogFileState();
}

bool TrafficWindow::matches(const QString &line) const
{
    return m_filter.isEmpty() || line.contains(m_filter, Qt::CaseInsensitive);
}

// The view is left as it is while paused, and not kept up to date while nobody sees it.
bool TrafficWindow::isHeld() const
{
    return ui->pushButton_pause->isChecked() || !isVisible();
}

void TrafficWindow::keep(const QString &line)
{
    m_lines.push_back(line);
    m_matching += matches(line) ? 1 : 0;
    if (static_cast<int>(m_lines.size()) > keptLines) {
        m_matching -= matches(m_lines.front()) ? 1 : 0;
        m_lines.pop_front();
    }
}

void TrafficWindow::showInView(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QPlainTextEdit *view = ui->plainTextEdit_traffic;
    QScrollBar *bar = view->verticalScrollBar();
    // Someone reading older lines keeps their place; otherwise the newest line stays in view.
    const bool following = bar->value() == bar->maximum();
    view->appendPlainText(lines.join(QLatin1Char('\n')));
    if (following)
        bar->setValue(bar->maximum());
}

void TrafficWindow::rebuildView()
{
    QStringList shown;
    for (const QString &line : m_lines)
        if (matches(line))
            shown << line;
    QPlainTextEdit *view = ui->plainTextEdit_traffic;
    view->setPlainText(shown.join(QLatin1Char('\n')));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    m_notShown = 0;
    m_viewOutOfDate = false;
}

void TrafficWindow::showCounts()
{
    const int kept = static_cast<int>(m_lines.size());
    QString text;
    if (kept > 0)
        text = m_filter.isEmpty() ? counted(kept)
                                  : QStringLiteral("%1 OF %2").arg(m_matching).arg(counted(kept));
    // RESUME on the button says the view is held; the count says how much it holds back.
    if (ui->pushButton_pause->isChecked())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) +
                QStringLiteral("%1 NEW").arg(qMin(m_notShown, keptLines));
    ui->label_shown->setText(text);
}

// The prefix whole and as much of the path as fits, cut in its middle.
void TrafficWindow::setElided(QLabel *label, const QString &prefix, const QString &path)
{
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    // Set in one line, the two parts can take a pixel or two more than measured apart.
    QString text = prefix + path;
    for (int pathRoom = room - metrics.horizontalAdvance(prefix);
         metrics.horizontalAdvance(text) > room && pathRoom > 0; pathRoom -= 4)
        text = prefix + metrics.elidedText(path, Qt::ElideMiddle, pathRoom);
    label->setText(text);
    label->setToolTip(path);
}
