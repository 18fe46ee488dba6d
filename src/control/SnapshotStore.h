#pragma once

#include <QString>

struct UnitBackup;

// The unit's state before each whole-unit write job, kept as backup files in
// the user's data folder, so that a job that went wrong can still be undone
// by hand later. The newest `kept` files stay; older ones are deleted.
class SnapshotStore
{
public:
    static const int kept = 10;

    // The editor's and keltra-cli's shared folder: "snapshots" in the
    // user's data folder for keltra-editor.
    static QString defaultFolder();

    explicit SnapshotStore(QString folder = defaultFolder());

    // Saves `backup` as "<job>-YYYY-MM-DD-HHMMSS.json" (job in lower case)
    // and deletes the oldest snapshots beyond `kept`. Gives the file's path,
    // or an empty text and the reason in `error`.
    QString save(const UnitBackup &backup, const QString &job, QString &error) const;

    QString folder() const { return location; }

private:
    void prune() const;

    QString location;
};
