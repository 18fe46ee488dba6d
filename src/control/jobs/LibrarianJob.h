#pragma once

#include "control/jobs/JobOutcome.h"
#include "control/jobs/RecordSet.h"
#include "control/jobs/WriteJob.h"
#include "device/BankData.h"
#include "device/PresetData.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

class DataFromDevice;
class PresetSetting;

// One librarian change (a paste, a copy, a swap, a move) as a write job: the
// name it goes by, the records its job reads and writes, and what it makes of
// what the unit holds. The window's requests and keltra-cli both take their
// changes from here, so that each is the same job wherever it is asked for.
class LibrarianJob
{
public:
    // Every setting and the name, or only the settings (the preset keeps its name).
    // `copiedFrom`, when known, is the bank and preset the pasted one was copied from.
    static LibrarianJob pastePreset(int bank, int preset, const PresetData &pasted,
                                    bool settingsOnly,
                                    std::optional<std::pair<int, int>> copiedFrom = std::nullopt);
    // The same with the preset in another slot, read by the job itself.
    static LibrarianJob copyPreset(int fromBank, int fromPreset, int bank, int preset,
                                   bool settingsOnly);
    // With `otherHolds`, only while the other preset holds that (a copied
    // preset that has not moved since).
    static LibrarianJob swapPresets(int bankA, int presetA, int bankB, int presetB,
                                    const std::optional<PresetData> &otherHolds = std::nullopt);
    // The bank's name, wah pads and ten presets.
    // `copiedFrom`, when known, is the bank they were copied from.
    static LibrarianJob pasteBank(int bank, const BankData &pasted,
                                  const QVector<PresetData> &presets,
                                  std::optional<int> copiedFrom = std::nullopt);
    static LibrarianJob copyBank(int from, int to);
    // With `otherHolds`, only while the other bank holds it and `otherPresets`.
    static LibrarianJob swapBanks(int a, int b,
                                  const std::optional<BankData> &otherHolds = std::nullopt,
                                  const QVector<PresetData> &otherPresets = {});
    // The bank goes to another position; the banks between shift by one.
    static LibrarianJob moveBank(int from, int to);
    // One value of one setting on some presets of a bank. A value some of them cannot take is
    // refused with the presets named: before any exchange when `shown` (the pages' model)
    // tells, and otherwise by what the unit holds, before any write.
    static LibrarianJob setOnPresets(int bank, QVector<int> presets, const PresetSetting &setting,
                                     const DataFromDevice *shown = nullptr);

    // "SWAP BANKS 3 AND 7": the step of the history and the journal's job.
    const QString &label() const { return name; }
    // What a plain success did, for the status line: "SWAPPED BANKS 3 AND 7"; the label where
    // nothing better is known.
    const QString &doneText() const { return done.isEmpty() ? name : done; }
    // Why no unit can carry it out (a number outside the unit), found before
    // anything is read; empty when it can be run.
    const QString &refusal() const { return refused; }
    const RecordSet &records() const { return set; }
    // The bank the pages show before the job and after it: the one bank of its records, or
    // for a move the bank where it was and where it went; -1 when the job has no such bank.
    int bankBefore() const { return before; }
    int bankAfter() const { return after; }

    // Runs it as `job`. When what the unit holds makes it pointless (the copy
    // is no longer where it was copied from), nothing is written and the
    // outcome is Refused with the reason.
    JobOutcome run(WriteJob &job, DataFromDevice *model = nullptr) const;

private:
    // Makes the image what the unit shall hold, or says in `unfit` why it
    // should hold nothing new.
    using Change = std::function<void(UnitBackup &image, QString &unfit)>;

    LibrarianJob(QString label, RecordSet records, Change change);
    static LibrarianJob refusedAs(QString label, QString why);

    QString name;
    QString done;
    QString refused;
    RecordSet set;
    int before = -1;
    int after = -1;
    Change change;
};
