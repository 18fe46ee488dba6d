#pragma once

#include "control/files/FileType.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class DataFromDevice;
class MainWindow;
class SetupFileCommands;

// A file handed to the editor from outside (keltra-editor FILE, as the desktop starts it for a
// double click), told by what it holds whatever its name: a setup file is opened; a bank or MIDI
// device file is imported, after asking where, into what the pages edit, the unit or the open
// setup file. A piece given while there is neither waits until one is there; at the start the
// unit is still being looked for, so the user is told what is needed only once the search has
// had its first pass.
class GivenFiles : public QObject
{
    Q_OBJECT

public:
    // How long after the window's start a waiting piece is not yet worth a word: a search
    // probes each port for up to a second.
    static const int startGraceMs;

    // The window and the setup file commands outlive it.
    GivenFiles(MainWindow *window, SetupFileCommands &setupFiles);

    void take(const QString &path);

private slots:
    // The window's `connected`: the pages show a unit or a file now (or nothing).
    void pagesGotModel(DataFromDevice *model);
    void tellWhatIsNeeded();

private:
    struct Piece
    {
        QString path;
        FileType::Kind kind;
    };

    void offer();

    MainWindow *m_window;
    SetupFileCommands &m_setupFiles;
    QElapsedTimer m_sinceStart;
    QTimer m_grace;
    std::optional<Piece> m_waiting;
};
