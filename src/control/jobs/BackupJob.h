#pragma once

#include "control/jobs/UnitJob.h"

// Reads the whole unit and saves it as one backup file.
class BackupJob : public UnitJob
{
public:
    BackupJob(UnitAccess &proxy, const std::atomic<bool> &cancel, Progress progress = {});

    // Reads everything, filling `model` as it goes when one is given, and
    // saves the file only once all of it was read; a cancelled or failed
    // backup leaves whatever was at `path` before.
    JobOutcome run(const QString &path, DataFromDevice *model = nullptr);
    // Only reads the whole unit, or some of its records, into backup() (the
    // rest of it stays as it was), saving nothing.
    JobOutcome read(DataFromDevice *model = nullptr);
    JobOutcome read(const RecordSet &records, DataFromDevice *model = nullptr);
    // What the last run read.
    const UnitBackup &backup() const { return image; }

private:
    UnitBackup image;
};
