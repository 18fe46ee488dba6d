#pragma once

#include "control/SnapshotStore.h"
#include "control/WriteJob.h"

// Writes a whole backup to the unit as one transaction: the whole file is
// checked first, the unit is read and that snapshot kept as a file of its
// own, only what differs is written, everything written is read back and
// compared, and a failure or a cancel half-way writes the snapshot back.
class RestoreJob : public WriteJob
{
public:
    RestoreJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress = {});

    // Where the snapshot goes (SnapshotStore::defaultFolder() unless set).
    void setSnapshotFolder(const QString &folder) { snapshots = SnapshotStore(folder); }

    // Loads and checks the whole file first; a file with any problem is
    // refused before anything is sent.
    JobOutcome run(const QString &path, DataFromDevice *model = nullptr);
    JobOutcome run(const UnitBackup &backup, DataFromDevice *model = nullptr);

    // Write commands a restore of every field group takes (setEveryField).
    static int writeExchanges();

protected:
    void snapshotTaken(const RecordSet &records, JobOutcome &outcome) override;

private:
    SnapshotStore snapshots;
};
