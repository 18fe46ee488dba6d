#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// Compares the simulated unit's saved state with a confirmed one leaf by leaf, so that a step of
// a walk-through can require one exact change and nothing else anywhere in the unit.
class UnitStateDiff
{
public:
    // Takes the file's current content as the confirmed state.
    explicit UnitStateDiff(QString stateFile);

    // The file's current content becomes the confirmed state.
    void confirm();
    QJsonObject confirmed() const { return confirmedState; }

    // One "path=value" entry per leaf that differs from the confirmed state, sorted by path;
    // the value is the current one in compact JSON, or "<absent>" for a leaf that disappeared.
    // Polled while a change travels, so it parses the file only when its bytes changed.
    QStringList changes();

    // Every leaf of `state` by its path, such as "banks[5].presets[2].loops[2]".
    static QMap<QString, QJsonValue> leaves(const QJsonObject &state);
    static QStringList changes(const QMap<QString, QJsonValue> &before,
                               const QMap<QString, QJsonValue> &after);

private:
    QByteArray read() const;

    QString file;
    QJsonObject confirmedState;
    QMap<QString, QJsonValue> confirmedLeaves;
    // The file as last read, parsed, and its difference from the confirmed state.
    QByteArray lastBytes;
    QJsonObject lastState;
    QMap<QString, QJsonValue> lastLeaves;
    QStringList lastChanges;
};
