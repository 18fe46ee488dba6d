#pragma once

#include "control/files/UnitBackup.h"
#include "control/jobs/RecordSet.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The backup file: one JSON document with a format name and version, the
// firmware version it was read from and every member of every record of a
// `UnitBackup`. Enumerations are stored as their numbers, names as UTF-8.
// docs/backup-format.md describes the layout.
class BackupFile
{
public:
    static const char *const formatName;
    static const int formatVersion;
    // Reading stops collecting problems after this many.
    static const int maxProblems;
    // A file larger than this is refused before it is read: more than any
    // backup of a unit can be (about 222 MB, when every name is as long as
    // the unit's frames allow); with names of the usual length a backup is
    // about 1.7 MB.
    static const qint64 maxFileBytes;

    static QByteArray toJson(const UnitBackup &backup);
    // The same document before it is rendered, to be held inside another.
    static QJsonObject toDocument(const UnitBackup &backup);
    // Parses and checks the whole document: format and version, every member
    // present with its type, every number within its range, names free of the
    // bytes that frame a command. Gives nothing when anything is wrong, and
    // the first problems in `problems`, each starting with the member's path
    // ("banks[5].presets[2].loops[3]: 9 is outside 1 to 4").
    static std::optional<UnitBackup> fromJson(const QByteArray &text, QStringList &problems);
    // The same check of a document already parsed.
    static std::optional<UnitBackup> fromObject(const QJsonObject &root, QStringList &problems);

    // One bank with its ten presets (`presets` points at the first), and one
    // MIDI device, as the file holds them, with the same checks; `at` starts
    // the path of every problem. The setup pieces are made of these.
    static QJsonObject bankToJson(const BankData &bank, const PresetData *presets);
    static bool bankFromJson(const QJsonValue &value, const QString &at, BankData &bank,
                             PresetData *presets, QStringList &problems);
    static QJsonObject midiDeviceToJson(const MidiDevice &device);
    static bool midiDeviceFromJson(const QJsonValue &value, const QString &at, MidiDevice &device,
                                   QStringList &problems);

    // Writes a temporary file beside `path` and renames it over `path` only
    // when everything was written, so a failure never leaves half a file.
    // `refused`, when given, gets the problems fromJson would find in the
    // file (values the unit reported that a restore would refuse), found on
    // the records by the reader's own rules rather than by reading the file.
    static bool save(const QString &path, const UnitBackup &backup, QString &error,
                     QStringList *refused = nullptr);
    // Whether `path` could be saved now (its folder exists and takes files),
    // without changing anything there.
    static bool canSave(const QString &path, QString &error);
    static std::optional<UnitBackup> load(const QString &path, QStringList &problems);
    // The problem of a file over maxFileBytes, a file of `kind` ("backup").
    static QString tooLargeProblem(const QString &path, const char *kind);

    // One line per member that a restore writes and in which `found` differs
    // from `wanted` ("banks[3].name: unit has "A", file has "B""). The device
    // information, the pedal's calibration and the on-the-fly flag are never
    // written and are not compared; a preset pedal's controller 0 and 255
    // both mean none and compare equal.
    static QStringList writableDifferences(const UnitBackup &wanted, const UnitBackup &found);

    // The same members one by one: the path, the value `found` has and the
    // value `wanted` has, as the file shows them, and the values themselves. A
    // list of another length is a difference of its own ("19 entries" against
    // "20", its values the two lengths), beside those of the entries both have.
    struct Difference
    {
        QString path;
        QString found;
        QString wanted;
        QJsonValue foundValue;
        QJsonValue wantedValue;
    };
    static QList<Difference> differences(const UnitBackup &wanted, const UnitBackup &found);
    // Only the members of `records`, for the price of those records alone.
    static QList<Difference> differences(const UnitBackup &wanted, const UnitBackup &found,
                                         const RecordSet &records);
};
