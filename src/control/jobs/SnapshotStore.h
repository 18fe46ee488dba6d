#pragma once

#include <QString>
#include <QStringList>

// The unit's earlier states, kept as snapshot files (SnapshotFile) in the
// user's data folder, and the journals of write jobs in its "pending" folder
// while they run. A snapshot is kept by value: a state already kept is not
// kept twice, and up to `kept` different states stay, newest first. Only
// files with the program's own names are ever deleted, so a file a user puts
// into the folder stays.
//
// The editor and keltra-cli share the folder and may use it at the same
// time: every new name is taken with an exclusive create.
class SnapshotStore
{
public:
    static const int kept = 30;

    // "keltra-editor/snapshots" in the user's data folder (named explicitly:
    // the editor and keltra-cli are different programs with one folder).
    static QString defaultFolder();

    explicit SnapshotStore(QString folder = defaultFolder());

    QString folder() const { return location; }
    QString pendingFolder() const;

    // Takes the finished journal at `journalPath`, of the state `stateKey`,
    // into the kept snapshots and gives the path it is kept under; an equal
    // state kept before gives way to it. Empty with the reason in `error`
    // when it could not be moved (it then stays where it is).
    QString keep(const QString &journalPath, const QString &stateKey, QString &error) const;
    // The kept snapshots, newest first.
    QStringList snapshots() const;
    // The journals in the pending folder, newest first; those of jobs still
    // running are among them (PendingJob tells them apart).
    QStringList journals() const;

    // The lock a journal is held by while its job runs (QLockFile).
    static QString lockOf(const QString &journalPath);
    // Whether `fileName` is one of the names this program gives its snapshots.
    static bool isOwnSnapshot(const QString &fileName);

private:
    void prune() const;

    QString location;
};
