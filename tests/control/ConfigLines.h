#pragma once

#include "control/DataFromDevice.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// A configuration as flat "path = value" lines, written the same way for the
// simulated unit's saved state and for the editor's model
// ("banks[5].presets[2].loops[3]" = "3", "midiDevices[9].sendFirstCC" = "true"),
// so that a test can say exactly which values a request changed on each side.
using ConfigLines = QMap<QString, QString>;

namespace configLines {

// A key missing on one side of a difference.
extern const QString absent;

ConfigLines fromUnit(const QJsonObject &state);
// The records present in the model; empty slots give no lines.
ConfigLines fromModel(const DataFromDevice &model);
// Every key whose value differs, with its value in `after` (or `absent`).
ConfigLines changes(const ConfigLines &before, const ConfigLines &after);
// The same for two states of the unit, without writing out the unchanged part.
ConfigLines unitChanges(const QJsonObject &before, const QJsonObject &after);
// The lines whose key starts with `prefix`.
ConfigLines under(const ConfigLines &lines, const QString &prefix);
// Sets one value of a unit state by its key; false when the path is not there.
bool setInUnit(QJsonObject &state, const QString &key, const QJsonValue &value);
// "key = value" per line, for comparisons that show the first difference.
QStringList text(const ConfigLines &lines);

} // namespace configLines
