/*
 * Writes a job's snapshot as a JSON document and reads it back. The record sets, the unit and the
 * header fields are handled here, while the state in `before` goes through BackupFile in both
 * directions. Reading has two depths: fromJson() checks everything and refuses the document on any
 * problem, while summary() takes what it can for a list and leaves `before` unread. The state key
 * is a hash over the same JSON forms, so a change to how records are written also changes the
 * keys.
 */
#include "control/jobs/SnapshotFile.h"

#include "control/files/BackupFile.h"
#include "control/files/FileReader.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Both readers decide by this text whether a document is a snapshot at all.
const char *const SnapshotFile::formatName = "keltra-snapshot";
const int SnapshotFile::formatVersion = 1;
const int SnapshotFile::maxChanges = 200;
// A backup, and the job's lines of changes beside it.
const qint64 SnapshotFile::maxFileBytes = BackupFile::maxFileBytes + 4 * 1024 * 1024;

namespace {

// A line of the change list is for people; a name of thousands of characters
// would make a journal of megabytes.
const int maxChangeLength = 300;

// Member names in the file, and by their position also the cases of hasGlobal() and addGlobal(): a
// new or moved name needs the same change in both switches. The last one, index 4, is their
// default case.
const char *const globals[] = {"settings", "switchOut", "midiIn", "expressionPedal", "deviceInfo"};

bool hasGlobal(const RecordSet &records, int index)
{
    switch (index) {
    case 0:
        return records.hasSettings();
    case 1:
        return records.hasSwitchOut();
    case 2:
        return records.hasMidiIn();
    case 3:
        return records.hasExpressionPedal();
    default:
        return records.hasDeviceInfo();
    }
}

void addGlobal(RecordSet &records, int index)
{
    switch (index) {
    case 0:
        records.addSettings();
        break;
    case 1:
        records.addSwitchOut();
        break;
    case 2:
        records.addMidiIn();
        break;
    case 3:
        records.addExpressionPedal();
        break;
    default:
        records.addDeviceInfo();
        break;
    }
}

// Walks the numbers upwards instead of keeping any order of adding, so equal sets give equal JSON;
// stateKey() depends on that.
QJsonObject recordsObject(const RecordSet &records)
{
    QJsonArray banks, presets, devices;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (records.hasBank(bank))
            banks.append(bank);
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            // Presets are kept apart from the bank's own settings: preset 2 of bank 3 is written
            // as [3, 2] whether or not bank 3 is in the list of banks.
            if (records.hasPreset(bank, preset))
                presets.append(QJsonArray{bank, preset});
        }
    }
    for (int number = 1; number <= UnitLayout::midiDevices; ++number) {
        if (records.hasMidiDevice(number))
            devices.append(number);
    }
    QJsonObject o{{"banks", banks}, {"presets", presets}, {"midiDevices", devices}};
    // All five flags are written, the false ones too.
    for (int i = 0; i < int(std::size(globals)); ++i)
        o.insert(globals[i], hasGlobal(records, i));
    return o;
}

// Numbers outside the unit are problems, not ignored: a journal that names a
// bank 120 was not written by this program.
bool readRecords(const QJsonValue &value, const QString &at, RecordSet &records,
                 QStringList &problems)
{
    const QJsonObject o = value.toObject();
    if (!value.isObject()) {
        problems << QString("%1: missing or not an object").arg(at);
        return false;
    }
    // JSON has only one kind of number, so a whole one is found by comparing it with its int: 3
    // passes, 3.5 becomes 3 and fails. Text fails on isDouble().
    const auto whole = [](const QJsonValue &v, int &out) {
        const double d = v.toDouble(-1);
        out = int(d);
        return v.isDouble() && d == out;
    };
    // The list may already hold problems from an earlier call, as fromJson() passes the same one
    // twice, so the result looks only at what this call added.
    const int before = problems.size();
    for (const QJsonValue &v : o.value("banks").toArray()) {
        int bank = 0;
        if (!whole(v, bank) || !UnitLayout::isBank(bank))
            problems << QString("%1.banks: not a bank number").arg(at);
        records.addBank(bank);
    }
    for (const QJsonValue &v : o.value("presets").toArray()) {
        const QJsonArray pair = v.toArray();
        int bank = 0, preset = 0;
        if (pair.size() != 2 || !whole(pair[0], bank) || !whole(pair[1], preset) ||
            !UnitLayout::isPreset(bank, preset))
            problems << QString("%1.presets: not a bank and preset number").arg(at);
        records.addPreset(bank, preset);
    }
    for (const QJsonValue &v : o.value("midiDevices").toArray()) {
        int number = 0;
        if (!whole(v, number) || !UnitLayout::isMidiDevice(number))
            problems << QString("%1.midiDevices: not a MIDI device number").arg(at);
        records.addMidiDevice(number);
    }
    for (int i = 0; i < int(std::size(globals)); ++i) {
        // A missing flag, or one that is not a boolean, counts as false and is no problem.
        if (o.value(globals[i]).toBool())
            addGlobal(records, i);
    }
    return problems.size() == before;
}

QJsonObject unitObject(const DeviceInfo &i)
{
    return QJsonObject{{"text1", QString::fromStdString(i.text1)},
                       {"text2", QString::fromStdString(i.text2)},
                       {"firmwareVersionMajor", i.firmwareVersionMajor},
                       {"firmwareVersionMinor", i.firmwareVersionMinor},
                       {"value1", i.value1},
                       {"value2", i.value2}};
}

// Members that are missing become empty texts and zeros, which isOf() takes for an unknown unit.
DeviceInfo unitFrom(const QJsonObject &o)
{
    return DeviceInfo(
        o.value("text1").toString().toStdString(), o.value("text2").toString().toStdString(),
        o.value("firmwareVersionMajor").toInt(), o.value("firmwareVersionMinor").toInt(),
        o.value("value1").toInt(), o.value("value2").toInt());
}

QString shortened(const QString &line)
{
    // The dots count towards the limit: a line of 400 characters becomes 297 and "...", 300 in
    // all, and one of exactly 300 stays whole.
    return line.size() <= maxChangeLength ? line : line.left(maxChangeLength - 3) + "...";
}

} // namespace

QByteArray SnapshotFile::toJson() const
{
    QJsonArray lines;
    // Of 250 changes the first 200 are written, and nothing in the file tells that there were
    // more; `changes` itself stays as it is.
    for (const QString &line : changes.mid(0, maxChanges))
        lines.append(shortened(line));
    const QJsonObject document{
        {"format", formatName},
        {"version", formatVersion},
        {"job", job},
        {"started", started.toString(Qt::ISODate)},
        {"program", program},
        {"processId", double(processId)},
        {"unit", unitObject(unit)},
        {"records", recordsObject(records)},
        {"changed", recordsObject(changed)},
        {"changes", lines},
        {"before", BackupFile::toDocument(before)},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

namespace {

// The members every snapshot has, but the state it holds.
void readHeader(const QJsonObject &root, SnapshotFile &file)
{
    file.job = root.value("job").toString();
    // ISODate on both sides, so the time comes back without fractions of a second. Text that is no
    // date gives an invalid QDateTime, not a problem.
    file.started = QDateTime::fromString(root.value("started").toString(), Qt::ISODate);
    file.program = root.value("program").toString();
    file.processId = qint64(root.value("processId").toDouble());
    file.unit = unitFrom(root.value("unit").toObject());
    for (const QJsonValue &line : root.value("changes").toArray())
        file.changes << line.toString();
}

} // namespace

std::optional<SnapshotFile> SnapshotFile::summary(const QString &path)
{
    QString error;
    const std::optional<QByteArray> text = FileReader::read(path, maxFileBytes, error);
    if (!text)
        return std::nullopt;
    // Text that is no JSON gives an empty object here, which the format check below then turns
    // away.
    const QJsonObject root = QJsonDocument::fromJson(*text).object();
    if (root.value("format").toString() != QLatin1String(formatName))
        return std::nullopt;
    SnapshotFile file;
    readHeader(root, file);
    // Problems in the record sets are dropped, and the version is not looked at: a snapshot that
    // fromJson() would refuse can still be listed.
    QStringList ignored;
    readRecords(root.value("records"), "records", file.records, ignored);
    readRecords(root.value("changed"), "changed", file.changed, ignored);
    return file;
}

std::optional<SnapshotFile> SnapshotFile::fromJson(const QByteArray &text, QStringList &problems)
{
    // Cleared first because callers read meaning from an empty list: no value and no problems says
    // "not a snapshot", as RestoreJob::load() relies on.
    problems.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value("format").toString() != QLatin1String(formatName))
        return std::nullopt;
    // Only the exact version is read. A missing one counts as 0 and is refused too, now with a
    // problem, since the format has already named the document a snapshot.
    if (root.value("version").toDouble() != formatVersion) {
        problems << QString("version: not %1").arg(formatVersion);
        return std::nullopt;
    }
    SnapshotFile file;
    readHeader(root, file);
    readRecords(root.value("records"), "records", file.records, problems);
    readRecords(root.value("changed"), "changed", file.changed, problems);
    // Collected apart so that each problem can be given the "before." prefix, which tells it from
    // those of the snapshot's own members.
    QStringList inner;
    const std::optional<UnitBackup> before =
        BackupFile::fromObject(root.value("before").toObject(), inner);
    for (const QString &problem : inner)
        problems << "before." + problem;
    if (!problems.isEmpty() || !before)
        return std::nullopt;
    file.before = *before;
    return file;
}

std::optional<SnapshotFile> SnapshotFile::load(const QString &path, QStringList &problems)
{
    // Whatever keeps the file from being read is the backup loader's to tell.
    problems.clear();
    QString error;
    const std::optional<QByteArray> text = FileReader::read(path, maxFileBytes, error);
    if (!text)
        return std::nullopt;
    return fromJson(*text, problems);
}

QString SnapshotFile::stateKey() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The records are part of the key because the same values in `before` mean something else when
    // another set of them counts.
    hash.addData(QJsonDocument(recordsObject(records)).toJson(QJsonDocument::Compact));
    hash.addData(BackupFile::toJson(before));
    // SnapshotStore finds the key in file names as exactly twelve lower-case hex digits; another
    // length here would need its patterns changed as well.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

QString SnapshotFile::description() const
{
    // The three strings go in with one call, which leaves %4 as the marker for the number.
    return QString("%1, STARTED %2 BY %3 (PROCESS %4)")
        .arg(job, started.toString("yyyy-MM-dd HH:mm:ss"), program.toUpper())
        .arg(processId);
}

bool SnapshotFile::isOf(const DeviceInfo &other) const
{
    // The firmware version is left out of both tests, so a difference in it alone does not make a
    // snapshot one of another unit.
    const bool unknown =
        unit.text1.empty() && unit.text2.empty() && unit.value1 == 0 && unit.value2 == 0;
    return unknown || (unit.text1 == other.text1 && unit.text2 == other.text2 &&
                       unit.value1 == other.value1 && unit.value2 == other.value2);
}
