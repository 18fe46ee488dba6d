#include "ui/dialogs/TrafficWindow.h"
#include "ui_TrafficWindow.h"

#include "control/DataFromDevice.h"
#include "control/files/FileWriter.h"
#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "protocol/TrafficTap.h"
#include "ui/look/EditorStyle.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScrollBar>
#include <QShortcut>
#include <QSizeGrip>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

QString counted(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("LINE")
                                                             : QStringLiteral("LINES"));
}

} // namespace

// The lines the list shows, oldest first.
class TrafficWindow::ShownLines : public QAbstractListModel
{
public:
    explicit ShownLines(QObject *parent)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return QVariant();
        const QString &line = m_lines[static_cast<size_t>(index.row())];
        // Cut here, not by the list: eliding measures the whole text, and painting rows of a
        // thousand characters each took milliseconds.
        if (role == Qt::DisplayRole)
            return line.size() <= m_shownCharacters
                       ? line
                       : line.left(m_shownCharacters - 1) + QChar(0x2026);
        if (role == Qt::ToolTipRole && line.size() > 100)
            return toolTipOf(line);
        return QVariant();
    }

    const std::deque<QString> &lines() const { return m_lines; }

    // How many characters of the fixed font a row has room for.
    void setShownCharacters(int characters)
    {
        characters = std::max(characters, 2);
        if (characters == m_shownCharacters)
            return;
        m_shownCharacters = characters;
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
    }

    // Appends `more` and drops the oldest beyond `limit`.
    void append(const QStringList &more, int limit)
    {
        if (more.isEmpty())
            return;
        const int first = rowCount();
        beginInsertRows(QModelIndex(), first, first + more.size() - 1);
        m_lines.insert(m_lines.end(), more.begin(), more.end());
        endInsertRows();
        const int excess = rowCount() - limit;
        if (excess > 0) {
            beginRemoveRows(QModelIndex(), 0, excess - 1);
            m_lines.erase(m_lines.begin(), m_lines.begin() + excess);
            endRemoveRows();
        }
    }

    void replace(const QStringList &all)
    {
        beginResetModel();
        m_lines.assign(all.begin(), all.end());
        endResetModel();
    }

private:
    // A frame is one unbroken word: cut into rows, and shown as plain text, since its control
    // characters' names look like tags.
    static QString toolTipOf(const QString &line)
    {
        QStringList rows;
        for (int at = 0; at < line.size(); at += 100)
            rows << line.mid(at, 100);
        return Qt::convertFromPlainText(rows.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal);
    }

    std::deque<QString> m_lines;
    int m_shownCharacters = 200;
};

TrafficWindow::TrafficWindow(TrafficLog &log, std::function<QString()> chooseFile, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::TrafficWindow)
    , m_log(log)
    , m_chooseFile(std::move(chooseFile))
{
    ui->setupUi(this);
    EditorStyle::colourField(ui->lineEdit_filter);
    setUpCloseButton(ui->pushButton_closeWindow);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    for (QLabel *label : {ui->label_shown, ui->label_logFile, ui->label_saved})
        label->setFont(DataFromDevice::fontSettingsLabel);
    m_shown = new ShownLines(this);
    QListView *list = ui->listView_traffic;
    list->setModel(m_shown);
    styleList(list);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Frames line up in a fixed font; a smaller one shows more of a long frame.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(DataFromDevice::fontSettingsLabel.pointSizeF() * 0.8);
    list->setFont(fixed);
    for (QObject *resized :
         {static_cast<QObject *>(list->viewport()), static_cast<QObject *>(ui->label_logFile),
          static_cast<QObject *>(ui->label_saved)})
        resized->installEventFilter(this);
    auto *copy = new QShortcut(QKeySequence::Copy, list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &TrafficWindow::copyChosenLines);
    // Frameless, the window has no edge of the window system's to resize it by.
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(12, 12);
    // Return in the filter must not press a button.
    for (QPushButton *button :
         {ui->pushButton_pause, ui->pushButton_clear, ui->pushButton_save, ui->pushButton_close})
        button->setAutoDefault(false);

    auto *logShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
    connect(logShortcut, &QShortcut::activated, this, &TrafficWindow::toggleLogRequested);

    // Lines are taken at most every `takeIntervalMs`: no one reads faster, and every take
    // repaints the list, which a firmware upload would otherwise do for every few lines.
    m_takeTimer = new QTimer(this);
    m_takeTimer->setSingleShot(true);
    m_takeTimer->setInterval(takeIntervalMs);
    connect(m_takeTimer, &QTimer::timeout, this, &TrafficWindow::takeLines);
    // The wake runs on the logging thread: it only queues the start of the timer on this
    // window's thread.
    m_tap = std::make_unique<TrafficTap>(m_log, keptLines, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_takeTimer->isActive())
                    m_takeTimer->start();
            },
            Qt::QueuedConnection);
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
    return QStringList(m_shown->lines().begin(), m_shown->lines().end());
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
    QString prefix;
    if (!Connection::enableLog)
        prefix = QStringLiteral("LOG FILE SWITCHED OFF: CTRL+SHIFT+L SWITCHES IT ON");
    else if (path.isEmpty())
        prefix = QStringLiteral("NO LOG FILE");
    else if (!problem.isEmpty())
        prefix = QStringLiteral("LOG FILE CANNOT BE WRITTEN (%1): ").arg(problem);
    else
        prefix = QStringLiteral("LOG FILE: ");
    const QString shownPath = Connection::enableLog ? QDir::toNativeSeparators(path) : QString();
    // Asked after every batch of lines, and nearly always the same.
    if (prefix == m_logFilePrefix && shownPath == m_logFilePath)
        return;
    m_logFilePrefix = prefix;
    m_logFilePath = shownPath;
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
}

// The sizes the layout gave, once it has given them: the window's own resize comes first.
bool TrafficWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        QListView *list = ui->listView_traffic;
        if (watched == list->viewport()) {
            // The rows' padding takes some of the viewport.
            const int room = list->viewport()->width() - 12;
            m_shown->setShownCharacters(
                room / QFontMetrics(list->font()).horizontalAdvance(QLatin1Char('0')));
        } else if (watched == ui->label_logFile) {
            setElided(ui->label_logFile, m_logFilePrefix, m_logFilePath);
        } else if (watched == ui->label_saved) {
            setElided(ui->label_saved, m_savedPrefix, m_savedPath);
        }
    }
    return FramelessDialog::eventFilter(watched, event);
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
    m_shown->replace(QStringList());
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
    QListView *list = ui->listView_traffic;
    QScrollBar *bar = list->verticalScrollBar();
    // Someone reading older lines keeps their place; otherwise the newest line stays in view.
    const bool following = bar->value() == bar->maximum();
    m_shown->append(lines, keptLines);
    if (following)
        list->scrollToBottom();
}

void TrafficWindow::rebuildView()
{
    QStringList shown;
    for (const QString &line : m_lines)
        if (matches(line))
            shown << line;
    m_shown->replace(shown);
    ui->listView_traffic->scrollToBottom();
    m_notShown = 0;
    m_viewOutOfDate = false;
}

void TrafficWindow::copyChosenLines() const
{
    QModelIndexList chosen = ui->listView_traffic->selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end());
    QStringList lines;
    for (const QModelIndex &index : chosen)
        lines << m_shown->lines()[static_cast<size_t>(index.row())];
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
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
