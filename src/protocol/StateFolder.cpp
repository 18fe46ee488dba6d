/*
 * Works out a path from the environment on freedesktop systems and from Qt elsewhere, without
 * creating anything.
 */
#include "protocol/StateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString StateFolder::path()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Freedesktop's base directory rules: a relative path is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    // The application name is read at each call, so setting it later changes the folder.
    return QDir::cleanPath(QDir(base).filePath(QCoreApplication::applicationName()));
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
}
