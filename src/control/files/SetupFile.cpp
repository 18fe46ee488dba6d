#include "control/files/SetupFile.h"

#include "control/files/BackupFile.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// Resources of a static library must be registered by name, outside any namespace.
static void registerSetupResources()
{
    Q_INIT_RESOURCE(control);
}

UnitBackup SetupFile::factorySetup()
{
    registerSetupResources();
    QFile file(QStringLiteral(":/setup/factory-setup.json"));
    QStringList problems;
    std::optional<UnitBackup> setup;
    if (file.open(QIODevice::ReadOnly))
        setup = BackupFile::fromJson(file.readAll(), problems);
    // Built into the program and checked by its tests: missing is a broken build.
    if (!setup)
        throw std::logic_error("the factory setup compiled into the program is unreadable");
    return *setup;
}

std::optional<UnitBackup> SetupFile::open(const QString &path, QStringList &problems)
{
    return BackupFile::load(path, problems);
}

bool SetupFile::save(const QString &path, const UnitBackup &setup, QString &error)
{
    return BackupFile::save(path, setup, error);
}

QString SetupFile::displayName(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("UNTITLED") : QFileInfo(path).fileName();
}
