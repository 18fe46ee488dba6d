#pragma once

#include "control/jobs/JobJournal.h"
#include "control/jobs/WriteJob.h"

// Writes a whole backup to the unit as one transaction: the whole file is
// checked first, the unit is read and that snapshot kept in the journal
// before the first write, only what differs is written, everything written is
// read back and compared, and a failure or a cancel half-way writes the
// snapshot back. A snapshot file restores only the records it holds.
class RestoreJob : public WriteJob
{
public:
    // `job` names it in the journal and the outcome ("RESTORE", "SEND").
    RestoreJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress = {},
               const QString &job = QStringLiteral("RESTORE"));

    // Where the journal and the snapshot go (SnapshotStore::defaultFolder()
    // unless set), and the unit's device information for them.
    void setSnapshotFolder(const QString &folder);
    void setUnit(const DeviceInfo &unit) { journal.setUnit(unit); }

    // Loads and checks the whole file first; a file with any problem is
    // refused before anything is sent.
    JobOutcome run(const QString &path, DataFromDevice *model = nullptr);
    JobOutcome run(const UnitBackup &backup, DataFromDevice *model = nullptr);
    JobOutcome run(const UnitBackup &backup, const RecordSet &records,
                   DataFromDevice *model = nullptr);

    // What a file restores: a backup, every record; a snapshot, its records.
    struct Restorable
    {
        UnitBackup values;
        RecordSet records;
    };
    // Loads and checks the whole file; nothing and the problems when it is
    // neither a good backup nor a good snapshot.
    static std::optional<Restorable> load(const QString &path, QStringList &problems);

    // Write commands a restore of every field group takes (setEveryField).
    static int writeExchanges();

private:
    JobJournal journal;
};
