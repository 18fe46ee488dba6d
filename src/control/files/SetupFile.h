#pragma once

#include "control/files/UnitBackup.h"

#include <QString>
#include <QStringList>

#include <optional>

// A setup file: a backup file opened to be edited without the unit, compared
// with a unit and sent to it. The format is the backup file's.
class SetupFile
{
public:
    // What a unit holds after a factory reset: the simulated unit's factory
    // state, saved as a setup file and compiled into the program.
    static UnitBackup factorySetup();

    // The file's setup, or nothing with its first problems (as a restore
    // refuses a file).
    static std::optional<UnitBackup> open(const QString &path, QStringList &problems);
    // Atomically, as backups are saved.
    static bool save(const QString &path, const UnitBackup &setup, QString &error);

    // The name a window shows for a file: its file name, or "UNTITLED".
    static QString displayName(const QString &path);
};
