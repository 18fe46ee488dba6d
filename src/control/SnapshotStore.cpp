/*
 * Saves a unit image under a name made from the job and the local time, and only after a
 * successful save thins the folder out to the newest `kept` files, so a failed save deletes
 * nothing.
 */
#include "control/SnapshotStore.h"

#include "control/BackupFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SnapshotStore::defaultFolder()
{
    // Named explicitly: the editor and keltra-cli are different programs
    // with one folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("keltra-editor/snapshots"));
}

SnapshotStore::SnapshotStore(QString folder)
    : location(std::move(folder))
{
}

QString SnapshotStore::save(const UnitBackup &backup, const QString &job, QString &error) const
{
    QDir dir(location);
    // mkpath(".") creates the folder with its missing parents and also succeeds when it exists
    // already.
    if (!dir.mkpath(QStringLiteral("."))) {
        error = QString("cannot create the folder %1").arg(QDir::toNativeSeparators(location));
        return QString();
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd-HHmmss");
    QString path = dir.filePath(QString("%1-%2.json").arg(job.toLower(), stamp));
    // Two jobs within one second keep both snapshots.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QString("%1-%2-%3.json").arg(job.toLower(), stamp).arg(n));
    if (!BackupFile::save(path, backup, error))
        return QString();
    prune();
    return path;
}

void SnapshotStore::prune() const
{
    const QFileInfoList files =
        QDir(location).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
    // The list is newest first, so of 13 files those at 10 to 12 go. Any .json file in the folder
    // counts, whoever put it there.
    for (int i = kept; i < files.size(); ++i)
        QFile::remove(files[i].filePath());
}
