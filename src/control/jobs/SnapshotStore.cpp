/*
 * Manages snapshot files purely by name pattern, modification time and the state key inside the
 * name, without opening them. A finished journal moves from the pending folder to the main one
 * through keep(), which drops older files of the same state and then prunes. Listing, replacing
 * and pruning share newestFirst(), so a file whose name does not match is neither shown nor
 * deleted.
 */
#include "control/jobs/SnapshotStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// snapshot-2026-12-31-100405-<state key>.json, and the names snapshots of
// restores and sends had before they were kept by value.
const QRegularExpression ownSnapshot(QStringLiteral(
    R"(^(snapshot-\d{4}-\d{2}-\d{2}-\d{6}-[0-9a-f]{12}|(restore|send)-\d{4}-\d{2}-\d{2}-\d{6}(-\d+)?)\.json$)"));
const QRegularExpression
    journalName(QStringLiteral(R"(^job-\d{4}-\d{2}-\d{2}-\d{6}-\d+-\d+\.json$)"));

// Local time to the second, in the form the name patterns expect, such as 2026-12-31-100405.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

QString keyOf(const QString &fileName)
{
    static const QRegularExpression key(QStringLiteral(R"(-([0-9a-f]{12})\.json$)"));
    const QRegularExpressionMatch match = key.match(fileName);
    // A name without a key, such as restore-2026-12-31-100405.json, gives an empty string. It
    // equals no twelve-digit key, so keep() leaves that file to prune().
    return match.hasMatch() ? match.captured(1) : QString();
}

QFileInfoList newestFirst(const QString &folder, const QRegularExpression &names)
{
    QFileInfoList files;
    // Subfolders are not entered, so pending journals stay out of the snapshots. A folder that
    // does not exist gives an empty list.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        if (names.match(file.fileName()).hasMatch())
            files << file;
    }
    // The name's time first (two in one second keep their order by the file's).
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        // The modification time decides; the name, larger first, only settles equal times.
        if (a.lastModified() != b.lastModified())
            return a.lastModified() > b.lastModified();
        return a.fileName() > b.fileName();
    });
    return files;
}

} // namespace

QString SnapshotStore::defaultFolder()
{
    // The generic location has no application name in it, so each program that asks gets the same
    // folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("keltra-editor/snapshots"));
}

SnapshotStore::SnapshotStore(QString folder)
    : location(std::move(folder))
{
}

QString SnapshotStore::pendingFolder() const
{
    return QDir(location).filePath(QStringLiteral("pending"));
}

bool SnapshotStore::isOwnSnapshot(const QString &fileName)
{
    return ownSnapshot.match(fileName).hasMatch();
}

// Cuts five characters without looking at them, so the path must end in ".json": job-1.json would
// give job-1.lock.
QString SnapshotStore::lockOf(const QString &journalPath)
{
    return journalPath.left(journalPath.size() - int(qstrlen(".json"))) + ".lock";
}

QString SnapshotStore::keep(const QString &journalPath, const QString &stateKey,
                            QString &error) const
{
    QDir dir(location);
    const QString target = dir.filePath(QString("snapshot-%1-%2.json").arg(stamp(), stateKey));
    // An equal state kept earlier, or by another program this second, gives way.
    for (const QFileInfo &file : newestFirst(location, ownSnapshot)) {
        if (keyOf(file.fileName()) == stateKey)
            QFile::remove(file.filePath());
    }
    // rename() never replaces a file: what another program took meanwhile stays.
    if (!QFile::rename(journalPath, target)) {
        // The target's name ends in the same key, so a file already there stands for an equal
        // state and the journal can go. If the journal cannot be removed, this counts as a
        // failure.
        if (QFileInfo::exists(target) && QFile::remove(journalPath))
            return target;
        error = QString("cannot move %1 to %2")
                    .arg(QDir::toNativeSeparators(journalPath), QDir::toNativeSeparators(target));
        return QString();
    }
    // After the move, so that the new snapshot counts among those kept.
    prune();
    return target;
}

QStringList SnapshotStore::snapshots() const
{
    QStringList paths;
    for (const QFileInfo &file : newestFirst(location, ownSnapshot))
        paths << file.filePath();
    return paths;
}

QStringList SnapshotStore::journals() const
{
    QStringList paths;
    for (const QFileInfo &file : newestFirst(pendingFolder(), journalName))
        paths << file.filePath();
    return paths;
}

void SnapshotStore::prune() const
{
    const QFileInfoList files = newestFirst(location, ownSnapshot);
    // Indexes start at 0 with the newest: of 32 files, those at 30 and 31 are removed.
    for (int i = kept; i < files.size(); ++i)
        QFile::remove(files[i].filePath());
}
