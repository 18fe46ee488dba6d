#pragma once

#include "control/UnitJob.h"

// Writes a whole backup to the unit through the proxy's change operations,
// then reads everything back and compares what can be written.
class RestoreJob : public UnitJob
{
public:
    RestoreJob(KELTRA &proxy, const std::atomic<bool> &cancel, Progress progress = {});

    // Loads and checks the whole file first; a file with any problem is
    // refused before anything is sent.
    JobOutcome run(const QString &path, DataFromDevice *model = nullptr);
    // The first failure stops the job at once; the outcome says where. The
    // read-back fills `model` when one is given.
    JobOutcome run(const UnitBackup &backup, DataFromDevice *model = nullptr);

    // Exchanges the writes of `backup` take (the read-back comes on top).
    static int writeExchanges(const UnitBackup &backup);

private:
    void writeMidiDevice(int number, const MidiDevice &device);
    void writeBank(int bank, const BankData &data);
    void writePreset(int bank, int preset, const PresetData &data);
    void writeGlobals(const UnitBackup &backup);
};
