#pragma once

#include "control/files/UnitBackup.h"
#include "control/jobs/RecordSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the unit held before one write job, as a file: the job's journal while
// it runs, a snapshot once it has ended. It names the job, when and by which
// program it started and on which unit, which records it read (`records`,
// whose values `before` holds; the rest of `before` is filler and means
// nothing), which of them it set out to change and how, one line per value.
// A restore of the file writes `records` back and nothing else, so a
// snapshot of one bank can never overwrite the other 99.
struct SnapshotFile
{
    static const char *const formatName;
    static const int formatVersion;

    QString job;       // "MOVE BANK 0 TO 99"
    QDateTime started; // local time
    QString program;   // "keltra-editor", "keltra-cli"
    qint64 processId = 0;
    DeviceInfo unit;     // the unit's device information, when known
    RecordSet records;   // what `before` holds
    RecordSet changed;   // what the job writes
    QStringList changes; // "bank 3 preset 2: name "VERSE" → "CHORUS"", at most `maxChanges`
    UnitBackup before;

    static const int maxChanges;
    // A snapshot larger than this is refused before it is read.
    static const qint64 maxFileBytes;

    QByteArray toJson() const;
    // Checks the whole document as a backup file's loader does; nothing and
    // the first problems when anything is wrong, nothing and no problems when
    // the document is no snapshot (a backup, say, or no JSON at all).
    static std::optional<SnapshotFile> fromJson(const QByteArray &text, QStringList &problems);
    static std::optional<SnapshotFile> load(const QString &path, QStringList &problems);

    // What a list of snapshots shows of one: its job, time, program and
    // changes, read without checking the state it holds. Nothing when the
    // file is no snapshot.
    static std::optional<SnapshotFile> summary(const QString &path);

    // What the unit held in `records`, for telling two snapshots apart: equal
    // states give equal keys, whatever job or time they come from.
    QString stateKey() const;
    // "MOVE BANK 0 TO 99, STARTED 2026-12-31 10:04:05 BY KELTRA-CLI (PROCESS 4711)"
    QString description() const;
    // Whether the snapshot was taken of `other` (the same device information),
    // or of an unknown unit.
    bool isOf(const DeviceInfo &other) const;
};
