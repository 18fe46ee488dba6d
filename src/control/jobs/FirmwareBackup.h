#pragma once

#include "control/jobs/JobOutcome.h"
#include "control/jobs/SnapshotStore.h"
#include "control/jobs/UnitJob.h"

#include <QString>

#include <atomic>

class UnitAccess;

// The whole unit as it is before a firmware upgrade, read and kept among the snapshots before the
// first chunk is sent: new firmware may reset the settings, and an upload that fails half-way may
// leave a unit that has to be set up again. The snapshot holds every record, so a restore from
// the history returns the unit to it whole. The editor and keltra-cli take it alike.
class FirmwareBackup
{
public:
    // The job the snapshot names, as the history lists it.
    static const QString jobName;

    FirmwareBackup(UnitAccess &unit, const std::atomic<bool> &cancel,
                   UnitJob::Progress progress = {});

    // Where the snapshot goes (SnapshotStore's default folder unless set).
    void setStore(SnapshotStore store) { this->store = std::move(store); }

    // Reads every record and keeps them as a snapshot whose one line of changes names the image
    // about to be sent. Completed with `snapshotPath` once it is kept; Failed or Cancelled when
    // the unit was not read whole, FileProblem when the snapshot could not be saved: then
    // nothing is kept.
    JobOutcome run(const QString &imagePath, qint64 imageBytes);

private:
    UnitAccess &unit;
    const std::atomic<bool> &cancel;
    UnitJob::Progress progress;
    SnapshotStore store;
};
