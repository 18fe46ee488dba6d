#pragma once

#include "UnitBackup.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>

// A backup in which neighbouring members hold different values, so a member
// written under the wrong key or read into the wrong slot shows.
UnitBackup variedBackup();

// `root` with the member at `path` (keys and list indexes, outermost first)
// replaced by `value`, or removed when `value` is undefined.
QJsonValue withMember(const QJsonValue &root, QVariantList path, const QJsonValue &value);
