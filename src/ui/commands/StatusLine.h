#pragma once

#include "control/StatusReport.h"

#include <QObject>
#include <QString>

class QLabel;

// The line at the foot of the window that tells what the last request did, or why it did not:
// the time it ended and its report, in the colour of the report's kind. A line longer than the
// window is cut with an ellipsis and shown whole when the pointer rests on it. The label belongs
// to the window's form.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    explicit StatusLine(QLabel *label);

    void show(const StatusReport &report);
    // The last report; an empty text before the first.
    const StatusReport &shown() const { return m_report; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QLabel *m_label;
    StatusReport m_report;
    QString m_line;
};
