#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The translucent cover over the whole window, with the loader, a line of text and a bar, while
// the unit is busy with a firmware upgrade or with a job (a backup or restore of everything...);
// a job and the backup before an upgrade also offer CANCEL. The widgets belong to the window's
// form; the overlay only shows and hides them, and creates the CANCEL button on its first job.
class LoadingOverlay
{
public:
    enum class Purpose
    {
        None,
        FirmwareUpload,
        // The unit read whole before its firmware is sent; CANCEL stops it, and the upgrade.
        FirmwareBackup,
        Job,
    };

    // Hides the three widgets until they are needed. `cancelJob` runs when CANCEL is pressed.
    LoadingOverlay(QLabel *cover, QLabel *text, QProgressBar *bar, std::function<void()> cancelJob);

    Purpose purpose() const { return m_purpose; }
    void showUpload();
    void showFirmwareBackup();
    // Whether a firmware upgrade covers the window, its backup or its upload.
    bool coversFirmware() const
    {
        return m_purpose == Purpose::FirmwareUpload || m_purpose == Purpose::FirmwareBackup;
    }
    void showJob(const QString &text);
    // A job without CANCEL, for a wait that cannot be cut short.
    void showBusy(const QString &text);
    // Puts `done` of `total` on the bar, but only while the overlay is up for `purpose`. The bar
    // follows at most every `barIntervalMs` (and always shows the last step): the unit reports a
    // step every millisecond or so, the bar repaints itself at once on every visible change,
    // and with the cover behind it every repaint draws the window beneath.
    void showProgress(Purpose purpose, int done, int total);
    static constexpr int barIntervalMs = 40;
    void hide();

private:
    void show(Purpose purpose, const QString &text);
    // CANCEL, and the bar counting exchanges.
    void offerCancel();
    void showPendingProgress();

    QLabel *m_cover;
    QLabel *m_text;
    QProgressBar *m_bar;
    // The bar's format as the form has it, for uploads; a job counts exchanges instead.
    QString m_uploadFormat;
    std::function<void()> m_cancelJob;
    QPushButton *m_cancelButton = nullptr;
    Purpose m_purpose = Purpose::None;
    int m_pendingDone = 0;
    int m_pendingTotal = 0;
    bool m_progressPending = false;
    QElapsedTimer m_sinceBarShown;
    QTimer m_barTimer;
};
