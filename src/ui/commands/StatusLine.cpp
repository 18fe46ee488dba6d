/*
 * Shows the latest report in a label as one line with its time, in the colour of its kind. show()
 * keeps the whole line and fit() cuts a copy of it to the label's width. The event filter calls
 * fit() again on a new size or font, so a widened label gets back text that was cut.
 */
#include "ui/commands/StatusLine.h"

#include "control/DataFromDevice.h"

#include <QEvent>
#include <QLabel>
#include <QTime>

namespace {

// Readable on the window's colour #2F2F31: plain for what was done, the footswitch function's
// orange for what was done only in part or not at all, red for a failure.
QString colorOf(StatusReport::Kind kind)
{
    switch (kind) {
    case StatusReport::Done:
    case StatusReport::Undone:
    case StatusReport::Redone:
        return QStringLiteral("#ffffff");
    case StatusReport::Warned:
    case StatusReport::Refused:
    case StatusReport::Cancelled:
        return QStringLiteral("#fa830f");
    case StatusReport::Failed:
        break;
    }
    return QStringLiteral("#ff6b6b");
}

} // namespace

StatusLine::StatusLine(QLabel *label)
    : QObject(label)
    , m_label(label)
{
    m_label->setFont(DataFromDevice::fontFirmwareVersion);
    // As plain text, a report containing angle brackets is shown literally and not read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->clear();
    m_label->installEventFilter(this);
}

void StatusLine::show(const StatusReport &report)
{
    m_report = report;
    m_line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + "  " +
             StatusReport::oneLine(report.text);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(report.kind)));
    fit();
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fit();
    return false;
}

void StatusLine::fit()
{
    if (m_line.isEmpty())
        return;
    const int room = m_label->contentsRect().width();
    const QString shown = m_label->fontMetrics().elidedText(m_line, Qt::ElideRight, room);
    m_label->setText(shown);
    // Equal texts mean nothing was cut; the empty string then also removes the tooltip of a
    // narrower width.
    m_label->setToolTip(shown == m_line ? QString() : m_line);
}
