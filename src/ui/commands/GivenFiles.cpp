/*
 * take() sorts a path by the type found for it: a setup file is opened at once, a bank or MIDI
 * device file goes into m_waiting and on to offer(). offer() imports it if the window is
 * connected, and otherwise starts the timer or tells the user what is needed. It runs again when
 * the pages get a model, so a waiting piece needs no second request. Only one piece waits at a
 * time; a newer one replaces it.
 */
#include "ui/commands/GivenFiles.h"

#include "control/DataFromDevice.h"
#include "ui/MainWindow.h"
#include "ui/commands/SetupFileCommands.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

const int GivenFiles::startGraceMs = 3000;

namespace {

const QString openTitle = QStringLiteral("OPEN FILE");

QString pieceName(FileType::Kind kind)
{
    return kind == FileType::Bank ? QStringLiteral("BANK FILE")
                                  : QStringLiteral("MIDI DEVICE FILE");
}

} // namespace

GivenFiles::GivenFiles(MainWindow *window, SetupFileCommands &setupFiles)
    : QObject(window)
    , m_window(window)
    , m_setupFiles(setupFiles)
{
    // The grace period counts from here, not from the moment a file is given.
    m_sinceStart.start();
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, &GivenFiles::tellWhatIsNeeded);
    // Queued: the window hands the model to every page first, and the question comes after.
    connect(window, &MainWindow::connected, this, &GivenFiles::pagesGotModel, Qt::QueuedConnection);
}

void GivenFiles::take(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString error;
    const std::optional<FileType::Kind> kind = FileType::ofFile(absolute, error);
    if (!kind) {
        m_window->showMessageBox(QMessageBox::Warning, openTitle, error);
        return;
    }
    switch (*kind) {
    case FileType::Setup:
        m_setupFiles.open(absolute);
        return;
    case FileType::Bank:
    case FileType::MidiDevice:
        m_waiting = Piece{absolute, *kind};
        offer();
        return;
    case FileType::Unknown:
        break;
    }
    m_window->showMessageBox(QMessageBox::Warning, openTitle,
                             QStringLiteral("%1 IS NOT A KELTRA SETUP, BANK OR MIDI DEVICE FILE")
                                 .arg(QDir::toNativeSeparators(absolute)));
}

void GivenFiles::pagesGotModel(DataFromDevice *model)
{
    if (model)
        offer();
}

void GivenFiles::offer()
{
    if (!m_waiting)
        return;
    if (!m_window->isConnected()) {
        // A piece given 1200 ms after the start is left 1800 ms; one given after 3500 ms is
        // answered at once.
        const qint64 left = startGraceMs - m_sinceStart.elapsed();
        if (left > 0)
            m_grace.start(int(left));
        else
            tellWhatIsNeeded();
        return;
    }
    m_grace.stop();
    // Emptied before the import starts, so that another call to offer() while it runs finds
    // nothing and cannot import the piece twice.
    const Piece piece = *std::exchange(m_waiting, std::nullopt);
    if (piece.kind == FileType::Bank)
        m_setupFiles.importBankFile(piece.path);
    else
        m_setupFiles.importMidiDeviceFile(piece.path);
}

void GivenFiles::tellWhatIsNeeded()
{
    // The piece stays in m_waiting after the message, which is what lets a later connection import
    // it.
    if (!m_waiting || m_window->isConnected())
        return;
    m_window->showMessageBox(
        QMessageBox::Information, QStringLiteral("IMPORT ") + pieceName(m_waiting->kind),
        QStringLiteral("TO IMPORT %1 %2, CONNECT THE UNIT OR OPEN A SETUP FILE (MENU, SETUP "
                       "FILE). IT IS IMPORTED AS SOON AS ONE OF THEM IS THERE.")
            .arg(pieceName(m_waiting->kind), QFileInfo(m_waiting->path).fileName().toUpper()));
}
