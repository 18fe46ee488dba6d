#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to end the program that come from outside the window (SIGTERM from a
// `kill` or the end of the session, SIGHUP from a closed terminal) into a signal on the window's
// thread, so that they end the program as its close button does: a running job is cancelled and
// written back first. SIGINT stays what it always was. Only on systems with POSIX signals;
// elsewhere it never emits.
class TerminationRequests : public QObject
{
    Q_OBJECT

public:
    explicit TerminationRequests(QObject *parent = nullptr);
    ~TerminationRequests() override;

signals:
    void requested();

private:
    void take();

    QSocketNotifier *m_notifier = nullptr;
};
