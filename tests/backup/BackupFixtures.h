#pragma once

#include "SimulatorState.h"
#include "control/files/UnitBackup.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantList>

// A backup in which neighbouring members hold different values, so a member
// written under the wrong key or read into the wrong slot shows.
UnitBackup variedBackup();

// Every writable member changed to another value the unit accepts. A preset
// pedal without an assignment stays so: the unit cannot be given that back.
UnitBackup changedEverywhere(UnitBackup backup);

// A state file of the simulated unit that holds `backup`: its writable
// members replace those of `state` (the file uses the records' member names),
// everything else of `state` stays.
QJsonObject simulatorState(const QJsonObject &state, const UnitBackup &backup);

// `root` with the member at `path` (keys and list indexes, outermost first)
// replaced by `value`, or removed when `value` is undefined.
QJsonValue withMember(const QJsonValue &root, QVariantList path, const QJsonValue &value);

// Writes `text` to `path`, replacing what was there; gives `path`.
QString writeFile(const QString &path, const QByteArray &text);
