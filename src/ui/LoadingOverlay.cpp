/*
 * Covers the window while the unit is busy and keeps the bar's repaints rare. Each public show
 * call goes through show(), which resets what the previous purpose left behind; those with CANCEL
 * add it afterwards. Progress is stored as pending and drawn at once or by a timer, so steps in
 * between are overwritten by later ones. hide() ends the purpose, after which reported steps are
 * ignored.
 */
#include "ui/LoadingOverlay.h"

#include "control/DataFromDevice.h"

#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>

LoadingOverlay::LoadingOverlay(QLabel *cover, QLabel *text, QProgressBar *bar,
                               std::function<void()> cancelJob)
    : m_cover(cover)
    , m_text(text)
    , m_bar(bar)
    , m_uploadFormat(bar->format())
    , m_cancelJob(std::move(cancelJob))
{
    m_cover->hide();
    m_text->hide();
    m_bar->hide();
    m_text->setFont(DataFromDevice::fontSettingsLabel);
    m_barTimer.setSingleShot(true);
    QObject::connect(&m_barTimer, &QTimer::timeout, [this] { showPendingProgress(); });
}

void LoadingOverlay::showUpload()
{
    show(Purpose::FirmwareUpload, QStringLiteral("SENDING NEW FIRMWARE TO DEVICE. PLEASE WAIT"));
}

void LoadingOverlay::showFirmwareBackup()
{
    show(Purpose::FirmwareBackup, QStringLiteral("SAVING A BACKUP OF THE UNIT FIRST. PLEASE WAIT"));
    // Has to follow show(), which hides the button and puts the upload format back.
    offerCancel();
}

void LoadingOverlay::showJob(const QString &text)
{
    show(Purpose::Job, text);
    offerCancel();
}

void LoadingOverlay::offerCancel()
{
    if (!m_cancelButton) {
        m_cancelButton = new QPushButton(QStringLiteral("CANCEL"), m_cover->parentWidget());
        m_cancelButton->setObjectName(QStringLiteral("pushButton_cancelJob"));
        m_cancelButton->setToolTip(QStringLiteral("STOP THE JOB"));
        m_cancelButton->setGeometry(620, 490, 101, 31);
        m_cancelButton->setStyleSheet(
            QStringLiteral("background-color: #525051;\ncolor: #ffffff;border-radius: 5;"));
        // The button is created once and reused, so this connection is made only once.
        QObject::connect(m_cancelButton, &QPushButton::clicked, m_cancelButton, m_cancelJob);
    }
    // Qt fills in the value for %v and the maximum for %m, as in "12 OF 300 EXCHANGES".
    m_bar->setFormat(QStringLiteral("%v OF %m EXCHANGES"));
    m_cancelButton->show();
    // show() has just raised the cover, which would otherwise lie over its sibling and take the
    // clicks.
    m_cancelButton->raise();
}

void LoadingOverlay::showBusy(const QString &text)
{
    show(Purpose::Job, text);
}

void LoadingOverlay::show(Purpose purpose, const QString &text)
{
    m_purpose = purpose;
    if (m_cancelButton)
        m_cancelButton->hide();
    m_bar->setFormat(m_uploadFormat);
    // An upgrade goes on from its backup to its upload under the loader that turns already.
    if (!m_cover->movie()) {
        auto *movie = new QMovie(QStringLiteral(":images/loader3.gif"), QByteArray(), m_cover);
        movie->setBackgroundColor(Qt::transparent);
        movie->setScaledSize(QSize(100, 100));
        m_cover->setMovie(movie);
        movie->start();
    }
    m_cover->show();
    m_cover->raise();
    m_text->setText(text);
    m_text->show();
    m_text->raise();
    // Busy until the first step is reported; a step of what came before is not.
    m_progressPending = false;
    m_barTimer.stop();
    // An invalid clock makes the first reported step appear without waiting.
    m_sinceBarShown.invalidate();
    // An equal minimum and maximum of 0 makes Qt draw a busy bar without a percentage.
    m_bar->setRange(0, 0);
    m_bar->show();
    m_bar->raise();
}

void LoadingOverlay::showProgress(Purpose purpose, int done, int total)
{
    if (purpose != m_purpose || purpose == Purpose::None || total <= 0)
        return;
    m_pendingDone = done;
    m_pendingTotal = total;
    m_progressPending = true;
    // If the bar was drawn 15 ms ago, the timer waits the remaining 25 ms; a running timer is left
    // alone and draws the newest step.
    const bool due = !m_sinceBarShown.isValid() || m_sinceBarShown.elapsed() >= barIntervalMs;
    if (due || done >= total)
        showPendingProgress();
    else if (!m_barTimer.isActive())
        m_barTimer.start(barIntervalMs - int(m_sinceBarShown.elapsed()));
}

void LoadingOverlay::showPendingProgress()
{
    m_barTimer.stop();
    if (!m_progressPending)
        return;
    m_progressPending = false;
    m_bar->setRange(0, m_pendingTotal);
    m_bar->setValue(m_pendingDone);
    m_sinceBarShown.start();
}

void LoadingOverlay::hide()
{
    // Draws a step still waiting for the timer, and stops the timer.
    showPendingProgress();
    m_sinceBarShown.invalidate();
    m_purpose = Purpose::None;
    if (m_cancelButton)
        m_cancelButton->hide();
    m_text->hide();
    m_cover->hide();
    m_bar->hide();
    // Fetched before clear(), which makes the label forget the movie without deleting it.
    QMovie *movie = m_cover->movie();
    m_cover->clear();
    delete movie;
    m_bar->setFormat(m_uploadFormat);
}
