/*
 * Reports which values in a JSON state file differ from a confirmed baseline. Each reading is
 * flattened into a map from path to leaf value, and two such maps are compared. The latest bytes,
 * their leaves and the resulting changes are cached, so an unchanged file is read again but not
 * parsed again. confirm() makes the current content the baseline, and changes() compares with it
 * until the next confirm().
 */
#include "UnitStateDiff.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Walks the value depth first, building the path on the way down: {"banks":[{"name":"A"}]} gives
// the single leaf banks[0].name with the value "A".
void collect(const QJsonValue &value, const QString &path, QMap<QString, QJsonValue> &into)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collect(it.value(), path.isEmpty() ? it.key() : path + '.' + it.key(), into);
        // An empty container is a leaf of its own, so that filling or emptying it shows.
        if (object.isEmpty())
            into.insert(path, value);
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            collect(array.at(i), path + '[' + QString::number(i) + ']', into);
        if (array.isEmpty())
            into.insert(path, value);
        return;
    }
    into.insert(path, value);
}

QString render(const QJsonValue &value)
{
    if (value.isUndefined())
        return QStringLiteral("<absent>");
    // Wrapped in an array because QJsonDocument renders containers only.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the wrapping brackets: [5] becomes 5, and ["A"] becomes "A" with its quotes kept.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QJsonObject parse(const QByteArray &bytes)
{
    // Bytes that are empty or not valid JSON give an empty object, which collect() turns into one
    // leaf with an empty path.
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

UnitStateDiff::UnitStateDiff(QString stateFile)
    : file(std::move(stateFile))
{
    confirm();
}

QByteArray UnitStateDiff::read() const
{
    QFile state(file);
    return state.open(QIODevice::ReadOnly) ? state.readAll() : QByteArray();
}

void UnitStateDiff::confirm()
{
    // The file is read afresh, so a write since the last changes() becomes part of the baseline
    // too.
    const QByteArray bytes = read();
    // Usually the state that changes() has just parsed.
    if (bytes != lastBytes || lastState.isEmpty()) {
        lastBytes = bytes;
        lastState = parse(bytes);
        lastLeaves = leaves(lastState);
    }
    confirmedState = lastState;
    confirmedLeaves = lastLeaves;
    // The baseline now equals the last reading; without this, changes() would return the old list
    // while the bytes stay the same.
    lastChanges.clear();
}

QStringList UnitStateDiff::changes()
{
    const QByteArray bytes = read();
    if (bytes != lastBytes) {
        lastBytes = bytes;
        lastState = parse(bytes);
        lastLeaves = leaves(lastState);
        // Compares with the confirmed leaves, not the previous reading, so a value set back to its
        // confirmed one drops out of the list.
        lastChanges = changes(confirmedLeaves, lastLeaves);
    }
    return lastChanges;
}

QMap<QString, QJsonValue> UnitStateDiff::leaves(const QJsonObject &state)
{
    QMap<QString, QJsonValue> result;
    collect(state, QString(), result);
    return result;
}

QStringList UnitStateDiff::changes(const QMap<QString, QJsonValue> &before,
                                   const QMap<QString, QJsonValue> &after)
{
    QStringList result;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const auto old = before.find(it.key());
        if (old == before.end() || old.value() != it.value())
            result << it.key() + '=' + render(it.value());
    }
    // Paths that are gone show as absent: filling an empty list x with 1 gives x=<absent> and
    // x[0]=1.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            result << it.key() + '=' + render(QJsonValue(QJsonValue::Undefined));
    }
    // Both maps are sorted by path; the entries of removed leaves join in order.
    result.sort();
    return result;
}
