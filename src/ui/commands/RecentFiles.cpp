/*
 * Keeps a short list of file paths in the settings, reading it anew on each call and writing it
 * back whole on each addition.
 */
#include "ui/commands/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

const int RecentFiles::kept = 8;
const char *const RecentFiles::settingsKey = "recentSetupFiles";

namespace {

// Links and "." or ".." in a path lead to the same file as its plain path.
QString sameFileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, so its absolute path stands in.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

QStringList RecentFiles::list()
{
    return QSettings().value(QLatin1String(settingsKey)).toStringList().mid(0, kept);
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString added = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString key = sameFileKey(added);
    // With 8 files stored, a new one keeps the first 7 and the oldest drops out.
    QStringList files{added};
    for (const QString &file : list())
        if (sameFileKey(file) != key && files.size() < kept)
            files << file;
    QSettings().setValue(QLatin1String(settingsKey), files);
}
