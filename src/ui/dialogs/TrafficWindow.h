#pragma once

#include "ui/dialogs/FramelessDialog.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QLabel;
class QSizeGrip;
class QTimer;
class TrafficLog;
class TrafficTap;

namespace Ui {
class TrafficWindow;
}

// The serial exchanges as they happen, for whoever wants to see what goes over the wire: the
// traffic log's lines, live, whether the log file is switched on or not. A filter narrows them,
// PAUSE holds the view still while the lines go on being kept, CLEAR empties it, Ctrl+C copies
// the chosen lines and SAVE... writes the lines shown to a file; a line too long for the window
// shows whole as its tool tip. Below them it says where the log file is, or why it is not.
//
// It keeps the newest `keptLines` lines and takes them from its tap in batches on its own
// thread, at most every `takeIntervalMs`: the logging thread never waits for it, and a burst of
// frames (a firmware upload) neither grows it without bound nor floods its event loop. The list
// lays out and paints only the rows in view, so what a batch costs does not grow with the lines
// kept or their length.
class TrafficWindow : public FramelessDialog
{
    Q_OBJECT

public:
    static constexpr int keptLines = 5000;
    static constexpr int takeIntervalMs = 40;

    // Watches `log` from now on until destroyed. `chooseFile` asks where to save; an empty
    // answer saves nothing.
    TrafficWindow(TrafficLog &log, std::function<QString()> chooseFile, QWidget *parent = nullptr);
    ~TrafficWindow() override;

    // The lines in view, oldest first.
    QStringList shownLines() const;
    // Writes the lines in view to `path`, each ending in "\r\n" as in the log file.
    bool saveTo(const QString &path, QString &error) const;
    // Shows whether the log file is switched on, where it is and whether it takes the lines.
    void showLogFileState();

signals:
    // Ctrl+Shift+L here, as in the main window.
    void toggleLogRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_lineEdit_filter_textChanged(const QString &text);
    void on_pushButton_pause_toggled(bool paused);
    void on_pushButton_clear_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_close_clicked();

private:
    class ShownLines;

    void takeLines();
    void copyChosenLines() const;
    bool matches(const QString &line) const;
    bool isHeld() const;
    void keep(const QString &line);
    void showInView(const QStringList &lines);
    void rebuildView();
    void showCounts();
    static void setElided(QLabel *label, const QString &prefix, const QString &path);

    Ui::TrafficWindow *ui;
    TrafficLog &m_log;
    std::function<QString()> m_chooseFile;
    QString m_filter;
    // The newest lines, oldest first, and how many of them the filter lets through.
    std::deque<QString> m_lines;
    int m_matching = 0;
    // Lines kept since the list was last brought up to date, while it was paused or hidden; a
    // filter changed meanwhile leaves it out of date as well.
    int m_notShown = 0;
    bool m_viewOutOfDate = false;
    QString m_logFilePrefix;
    QString m_logFilePath;
    QString m_savedPrefix;
    QString m_savedPath;
    // Children of the window.
    ShownLines *m_shown = nullptr;
    QSizeGrip *m_grip = nullptr;
    QTimer *m_takeTimer = nullptr;
    // Last: it stops feeding the window before anything else of it goes.
    std::unique_ptr<TrafficTap> m_tap;
};
