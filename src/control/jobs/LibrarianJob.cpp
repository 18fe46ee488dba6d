/*
 * Builds changes to a unit's presets and banks as jobs that can be run later. The factory methods
 * check their numbers first and give back a refused job when one is outside the unit. Otherwise
 * they pair the set of records involved with a function that edits an image of what the unit
 * holds. `run` hands both to a WriteJob and turns a change that declined the image into a Refused
 * outcome. Paste jobs carry their data with them, while copies, swaps and moves take theirs from
 * the image, so their sources belong to the record set too.
 */
#include "control/jobs/LibrarianJob.h"

#include "control/DataFromDevice.h"
#include "control/files/UnitBackup.h"
#include "control/jobs/PresetSetting.h"
#include "control/jobs/WritePlan.h"

#include <algorithm>
#include <utility>

namespace {

RecordSet presetRecord(int bank, int preset)
{
    RecordSet records;
    records.addPreset(bank, preset);
    return records;
}

QString notABank(int bank)
{
    return QString("BANK %1 IS NOT A BANK OF THE UNIT (0 TO %2)")
        .arg(bank)
        .arg(UnitLayout::banks - 1);
}

// Blames the bank first: with a bad bank the preset number has no meaning yet. Callers use this
// after `isPreset` failed, so when the bank is good the preset must be the bad one.
QString notAPreset(int bank, int preset)
{
    if (!UnitLayout::isBank(bank))
        return notABank(bank);
    return QString("PRESET %1 IS NOT A PRESET OF A BANK (0 TO %2)")
        .arg(preset)
        .arg(UnitLayout::presetsPerBank - 1);
}

QString placeName(int bank, int preset)
{
    return QString("BANK %1 PRESET %2").arg(bank).arg(preset);
}

// Whether `image` holds `preset` in that slot, as the unit keeps presets.
bool holdsPreset(const UnitBackup &image, int bank, int number, const PresetData &preset)
{
    // The comparison asks for a write plan from the image to a copy of it with `preset` put in. An
    // empty plan means that nothing would have to be written, so the slot counts as holding the
    // preset. A plain comparison of members could also trip over differences that the plan does
    // not write.
    UnitBackup other = image;
    other.preset(bank, number) = preset;
    return WritePlan::between(image, other, presetRecord(bank, number)).empty();
}

// Same test as `holdsPreset`, over the bank's own data and its presets together. One differing
// preset is enough to make the answer false.
bool holdsBank(const UnitBackup &image, int number, const BankData &bank,
               const QVector<PresetData> &presets)
{
    UnitBackup other = image;
    other.bank(number) = bank;
    // The second bound keeps a short list from being read past its end. Such a list still never
    // matches, because the return below asks for exactly `presetsPerBank` presets.
    for (int p = 0; p < UnitLayout::presetsPerBank && p < presets.size(); ++p)
        other.preset(number, p) = presets[p];
    return presets.size() == UnitLayout::presetsPerBank &&
           WritePlan::between(image, other, RecordSet::bankWithPresets(number)).empty();
}

void putPreset(UnitBackup &image, int bank, int preset, const PresetData &pasted, bool settingsOnly)
{
    PresetData &target = image.preset(bank, preset);
    // The name is copied before the assignment, which overwrites it along with everything else.
    const std::string name = target.name;
    target = pasted;
    if (settingsOnly)
        target.name = name;
}

// `presets` must hold at least `presetsPerBank` entries, as the loop does not check. `pasteBank`
// tests the size beforehand, and `presetsOf` builds a list of that length.
void putBank(UnitBackup &image, int bank, const BankData &pasted,
             const QVector<PresetData> &presets)
{
    image.bank(bank) = pasted;
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
        image.preset(bank, p) = presets[p];
}

// Gives copies rather than references, so that `putBank` can write to the same image while it
// reads from the list.
QVector<PresetData> presetsOf(const UnitBackup &image, int bank)
{
    QVector<PresetData> presets;
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
        presets.append(image.preset(bank, p));
    return presets;
}

} // namespace

// `before` is declared ahead of `after` in the class and so is set first; `after` relies on that
// order. Both start as the one bank of the records, and `moveBank` replaces them afterwards.
LibrarianJob::LibrarianJob(QString label, RecordSet records, Change change)
    : name(std::move(label))
    , set(records)
    , before(records.onlyBank())
    , after(before)
    , change(std::move(change))
{
}

LibrarianJob LibrarianJob::refusedAs(QString label, QString why)
{
    // The change is left empty, and calling an empty std::function throws. `run` therefore looks
    // at `refused` before anything else, and `why` must not be empty.
    LibrarianJob job(std::move(label), RecordSet(), {});
    job.refused = std::move(why);
    return job;
}

JobOutcome LibrarianJob::run(WriteJob &job, DataFromDevice *model) const
{
    if (!refused.isEmpty())
        return JobOutcome::refused(refused);
    // Filled in by the change while `job.run` is working, through the reference the lambda
    // captures. It is read once that call has returned.
    QString unfit;
    const JobOutcome outcome =
        job.run([&](UnitBackup &image) { change(image, unfit); }, set, model);
    // A change that sets `unfit` leaves the image alone, so the job can end as a plain success
    // without writes. Just that case becomes Refused. A job that failed or was cancelled keeps its
    // own outcome, so that a lost link is still reported as one.
    if (!unfit.isEmpty() && outcome.writes == 0 && outcome.status == JobOutcome::Completed)
        return JobOutcome::refused(unfit);
    return outcome;
}

LibrarianJob LibrarianJob::pastePreset(int bank, int preset, const PresetData &pasted,
                                       bool settingsOnly,
                                       std::optional<std::pair<int, int>> copiedFrom)
{
    const QString label = QString(settingsOnly ? "PASTE SETTINGS TO BANK %1 PRESET %2"
                                               : "PASTE PRESET TO BANK %1 PRESET %2")
                              .arg(bank)
                              .arg(preset);
    if (!UnitLayout::isPreset(bank, preset))
        return refusedAs(label, notAPreset(bank, preset));
    // The change runs after this method has returned, so it captures by value: the pasted preset
    // as it is now, not as the caller's object may be later.
    LibrarianJob job(label, presetRecord(bank, preset), [=](UnitBackup &image, QString &) {
        putPreset(image, bank, preset, pasted, settingsOnly);
    });
    // "PRESET 1" from the same bank, "BANK 2 PRESET 1" from another.
    QString source;
    if (copiedFrom && UnitLayout::isPreset(copiedFrom->first, copiedFrom->second))
        source = copiedFrom->first == bank ? QString("PRESET %1").arg(copiedFrom->second)
                                           : placeName(copiedFrom->first, copiedFrom->second);
    // Four wordings come out of this. Settings copied from bank 2 preset 1 and pasted to bank 3
    // preset 4 give "PASTED THE SETTINGS OF BANK 2 PRESET 1 TO BANK 3 PRESET 4". With an unknown
    // or out-of-range source that becomes "PASTED SETTINGS TO BANK 3 PRESET 4".
    const QString what =
        settingsOnly ? (source.isEmpty() ? QStringLiteral("SETTINGS") : "THE SETTINGS OF " + source)
                     : (source.isEmpty() ? QStringLiteral("PRESET") : source);
    job.done = QString("PASTED %1 TO %2").arg(what, placeName(bank, preset));
    return job;
}

LibrarianJob LibrarianJob::copyPreset(int fromBank, int fromPreset, int bank, int preset,
                                      bool settingsOnly)
{
    const QString label = QString(settingsOnly ? "COPY SETTINGS OF BANK %1 PRESET %2 TO BANK %3 "
                                                 "PRESET %4"
                                               : "COPY BANK %1 PRESET %2 TO BANK %3 PRESET %4")
                              .arg(fromBank)
                              .arg(fromPreset)
                              .arg(bank)
                              .arg(preset);
    if (!UnitLayout::isPreset(fromBank, fromPreset))
        return refusedAs(label, notAPreset(fromBank, fromPreset));
    if (!UnitLayout::isPreset(bank, preset))
        return refusedAs(label, notAPreset(bank, preset));
    // The source slot joins the set although it is not changed, because the change takes the
    // preset from the image and needs that slot read. No `done` text is set here, so `doneText`
    // falls back to the label.
    RecordSet records = presetRecord(fromBank, fromPreset);
    records.add(presetRecord(bank, preset));
    return LibrarianJob(label, records, [=](UnitBackup &image, QString &) {
        putPreset(image, bank, preset, image.preset(fromBank, fromPreset), settingsOnly);
    });
}

LibrarianJob LibrarianJob::swapPresets(int bankA, int presetA, int bankB, int presetB,
                                       const std::optional<PresetData> &otherHolds)
{
    const QString label = QString("SWAP BANK %1 PRESET %2 WITH BANK %3 PRESET %4")
                              .arg(bankA)
                              .arg(presetA)
                              .arg(bankB)
                              .arg(presetB);
    if (!UnitLayout::isPreset(bankA, presetA))
        return refusedAs(label, notAPreset(bankA, presetA));
    if (!UnitLayout::isPreset(bankB, presetB))
        return refusedAs(label, notAPreset(bankB, presetB));
    RecordSet records = presetRecord(bankA, presetA);
    records.add(presetRecord(bankB, presetB));
    // `otherHolds` is compared with what the unit holds when the job runs, not when it was asked
    // for. Just the second slot is checked; whatever the first one holds is swapped as it is.
    LibrarianJob job(label, records, [=](UnitBackup &image, QString &unfit) {
        // Nothing is written when the copy is no longer where it was copied from.
        if (otherHolds && !holdsPreset(image, bankB, presetB, *otherHolds)) {
            unfit = QString("BANK %1 PRESET %2 NO LONGER HOLDS THE COPIED PRESET; NOTHING WAS "
                            "CHANGED. COPY IT AGAIN.")
                        .arg(bankB)
                        .arg(presetB);
            return;
        }
        // Whole presets change places, names included.
        std::swap(image.preset(bankA, presetA), image.preset(bankB, presetB));
    });
    job.done =
        QString("SWAPPED %1 WITH %2").arg(placeName(bankA, presetA), placeName(bankB, presetB));
    return job;
}

LibrarianJob LibrarianJob::pasteBank(int bank, const BankData &pasted,
                                     const QVector<PresetData> &presets,
                                     std::optional<int> copiedFrom)
{
    const QString label = QString("PASTE BANK %1").arg(bank);
    if (!UnitLayout::isBank(bank))
        return refusedAs(label, notABank(bank));
    // `putBank` indexes the list up to `presetsPerBank` - 1 without a check of its own, so a list
    // of another size has to stop here.
    if (presets.size() != UnitLayout::presetsPerBank)
        return refusedAs(label, QStringLiteral("A BANK HOLDS TEN PRESETS"));
    LibrarianJob job(label, RecordSet::bankWithPresets(bank),
                     [=](UnitBackup &image, QString &) { putBank(image, bank, pasted, presets); });
    // The source bank matters to the wording alone. One that is missing or outside the unit does
    // not refuse the paste.
    job.done = copiedFrom && UnitLayout::isBank(*copiedFrom)
                   ? QString("PASTED BANK %1 TO BANK %2").arg(*copiedFrom).arg(bank)
                   : QString("PASTED THE COPIED BANK TO BANK %1").arg(bank);
    return job;
}

LibrarianJob LibrarianJob::copyBank(int from, int to)
{
    const QString label = QString("COPY BANK %1 TO %2").arg(from).arg(to);
    if (!UnitLayout::isBank(from))
        return refusedAs(label, notABank(from));
    if (!UnitLayout::isBank(to))
        return refusedAs(label, notABank(to));
    // Both banks are in the set: the source so that it is read, the target so that it is written.
    RecordSet records = RecordSet::bankWithPresets(from);
    records.add(RecordSet::bankWithPresets(to));
    return LibrarianJob(label, records, [=](UnitBackup &image, QString &) {
        putBank(image, to, image.bank(from), presetsOf(image, from));
    });
}

LibrarianJob LibrarianJob::swapBanks(int a, int b, const std::optional<BankData> &otherHolds,
                                     const QVector<PresetData> &otherPresets)
{
    const QString label = QString("SWAP BANKS %1 AND %2").arg(a).arg(b);
    if (!UnitLayout::isBank(a))
        return refusedAs(label, notABank(a));
    if (!UnitLayout::isBank(b))
        return refusedAs(label, notABank(b));
    RecordSet records = RecordSet::bankWithPresets(a);
    records.add(RecordSet::bankWithPresets(b));
    LibrarianJob job(label, records, [=](UnitBackup &image, QString &unfit) {
        // `otherHolds` has to come with a full list in `otherPresets`. With the default empty list
        // `holdsBank` is false and the swap is refused.
        if (otherHolds && !holdsBank(image, b, *otherHolds, otherPresets)) {
            unfit = QString("BANK %1 NO LONGER HOLDS THE COPIED BANK; NOTHING WAS CHANGED. COPY "
                            "IT AGAIN.")
                        .arg(b);
            return;
        }
        // A bank's own data and its presets are kept apart in the image, so both have to be
        // swapped. Swapping the bank alone would leave its presets behind under the other number.
        std::swap(image.bank(a), image.bank(b));
        for (int p = 0; p < UnitLayout::presetsPerBank; ++p)
            std::swap(image.preset(a, p), image.preset(b, p));
    });
    job.done = QString("SWAPPED BANKS %1 AND %2").arg(a).arg(b);
    return job;
}

// Moving bank 2 to 5 makes 3, 4 and 5 the new 2, 3 and 4: a rotation of the
// banks between the two positions, each with its presets.
LibrarianJob LibrarianJob::moveBank(int from, int to)
{
    const QString label = QString("MOVE BANK %1 TO %2").arg(from).arg(to);
    if (!UnitLayout::isBank(from))
        return refusedAs(label, notABank(from));
    if (!UnitLayout::isBank(to))
        return refusedAs(label, notABank(to));
    if (from == to)
        return refusedAs(label, QStringLiteral("THE BANK IS THERE ALREADY"));
    const int first = std::min(from, to), last = std::max(from, to);
    // Every bank between the two positions changes its number, so all of them are in the set, not
    // just the two that were named.
    RecordSet records;
    for (int bank = first; bank <= last; ++bank)
        records.addBankWithPresets(bank);
    LibrarianJob job(label, records, [=](UnitBackup &image, QString &) {
        const auto bankAt = [&](int i) { return image.banks.begin() + i; };
        // The presets lie in one list, bank after bank, and this gives the first of a bank. The
        // rotation below also asks for the bank after `last`. When that is past the unit's final
        // bank, the result has to be the end of the list.
        const auto presetAt = [&](int bank) {
            return image.presets.begin() + UnitLayout::presetIndex(bank, 0);
        };
        const int span = last - first + 1;
        // `shift` is how many banks from `first` the new front bank stands. Moving 2 to 5 gives
        // span 4 and shift 1, so 2, 3, 4, 5 become 3, 4, 5, 2. Moving 5 to 2 gives shift 3, and
        // the order becomes 5, 2, 3, 4.
        const int shift = from < to ? 1 : span - 1;
        std::rotate(bankAt(first), bankAt(first + shift), bankAt(first + span));
        // The same rotation in steps of whole banks, so each bank keeps its presets in their
        // order. The two calls must use the same span and shift.
        std::rotate(presetAt(first), presetAt(first + shift), presetAt(first + span));
    });
    job.done = QString("MOVED BANK %1 TO %2").arg(from).arg(to);
    // The records cover several banks, so the constructor found no single one to show. The pages
    // follow the moved bank from its old place to its new one.
    job.before = from;
    job.after = to;
    return job;
}

LibrarianJob LibrarianJob::setOnPresets(int bank, QVector<int> presets,
                                        const PresetSetting &setting, const DataFromDevice *shown)
{
    // std::unique drops just neighbouring duplicates, hence the sort before it. A choice of 3, 1,
    // 3 becomes 1, 3 and is labelled "2 PRESETS".
    std::sort(presets.begin(), presets.end());
    presets.erase(std::unique(presets.begin(), presets.end()), presets.end());
    const QString which = presets.size() == 1 ? QString("PRESET %1").arg(presets.first())
                                              : QString("%1 PRESETS").arg(presets.size());
    const QString label = QString("SET %1 TO %2 IN %3 OF BANK %4")
                              .arg(setting.name(), setting.valueName(), which)
                              .arg(bank);
    if (!UnitLayout::isBank(bank))
        return refusedAs(label, notABank(bank));
    if (presets.isEmpty())
        return refusedAs(label, QStringLiteral("NO PRESET WAS CHOSEN"));
    for (int number : qAsConst(presets))
        if (!UnitLayout::isPreset(bank, number))
            return refusedAs(label, notAPreset(bank, number));
    if (!setting.isValid())
        return refusedAs(label,
                         QString("%1 HAS NO VALUE %2").arg(setting.name(), setting.valueName()));
    // Used twice, with presets from the pages and then from the unit, so both refusals read alike.
    // It holds copies of the setting and the numbers, since the job carries it along. A preset
    // that `presetAt` cannot give is passed over here.
    const auto refusalAmong = [=](const std::function<std::optional<PresetData>(int)> &presetAt) {
        QVector<QPair<int, PresetData>> held;
        for (int number : presets)
            if (const std::optional<PresetData> preset = presetAt(number))
                held.append({number, *preset});
        return setting.refusalOn(held);
    };
    // What the pages show already tells, before a word goes to the unit.
    if (shown) {
        const QString refusal =
            refusalAmong([&](int number) { return shown->presetCopy(bank, number); });
        if (!refusal.isEmpty())
            return refusedAs(label, refusal);
    }
    RecordSet records;
    for (int number : qAsConst(presets))
        records.addPreset(bank, number);
    // `shown` is not captured, so the model need not outlive this call on the job's account.
    return LibrarianJob(label, records, [=](UnitBackup &image, QString &unfit) {
        // The unit's own presets decide, should they differ from what the pages showed.
        unfit = refusalAmong([&](int number) { return image.preset(bank, number); });
        if (!unfit.isEmpty())
            return;
        // Reached when no chosen preset refuses the value, so the setting goes onto all of them or
        // onto none.
        for (int number : presets)
            setting.applyTo(image.preset(bank, number));
    });
}
