#pragma once

#include "ui/commands/FileKind.h"

#include <QDate>
#include <QString>

class QFileDialog;

// How the window's file dialogs are set up for each kind of file: the caption, the filters,
// the ending a name typed without one gets, the folder last used for that kind and the name
// suggested for a file to save. The folders are kept in the program's settings (QSettings),
// so that they outlive the run.
class FileChoices
{
public:
    // Sets `dialog` up to open a file of `kind`, or to save one (`forSaving`) under
    // `suggestedName` (without its ending; none when empty), in the folder last used for it.
    static void prepare(QFileDialog &dialog, FileKind kind, bool forSaving,
                        const QString &suggestedName);
    // The ending, without its dot, that a file of `kind` is saved with.
    static QString suffix(FileKind kind);
    // The folder a dialog for `kind` opens in: the one last used while it is still there,
    // else the home folder.
    static QString folder(FileKind kind);
    // The folder of `path` is the one last used for `kind` from now on.
    static void remember(FileKind kind, const QString &path);
    // A file's name made of `name` and the date ("CRUNCH 2026-12-18"), with what no system
    // takes in a file's name replaced; a date already at its end gives way to the new one.
    static QString suggestion(const QString &name, const QDate &date = QDate::currentDate());
};
