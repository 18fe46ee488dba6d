/*
 * Follows a slash-separated path through a JSON tree to read or replace one value. Reading steps
 * down in a loop; writing recurses, because Qt hands out containers by value and each changed one
 * must be put back into its parent.
 */
#include "UnitJson.h"

#include <QStringList>

#include <stdexcept>

namespace {

QJsonValue child(const QJsonValue &parent, const QString &key)
{
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    // A numeric key is taken as a list index, even under an object. A missing step gives an
    // undefined value, and so do the steps after it.
    return isIndex ? parent.toArray().at(index) : parent.toObject().value(key);
}

QJsonValue replaced(const QJsonValue &parent, const QStringList &keys, int depth,
                    const QJsonValue &value)
{
    if (depth == keys.size())
        return value;
    const QString &key = keys.at(depth);
    const QJsonValue inner = replaced(child(parent, key), keys, depth + 1, value);
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    if (isIndex) {
        QJsonArray array = parent.toArray();
        if (index < 0 || index >= array.size())
            throw std::out_of_range("no element " + key.toStdString());
        array.replace(index, inner);
        return array;
    }
    QJsonObject object = parent.toObject();
    if (!object.contains(key))
        throw std::out_of_range("no member " + key.toStdString());
    object.insert(key, inner);
    return object;
}

} // namespace

QJsonValue UnitJson::at(const QString &path) const
{
    QJsonValue value = state;
    for (const QString &key : path.split('/'))
        value = child(value, key);
    return value;
}

// Only existing members and elements can be set, so a mistyped path fails
// loudly instead of adding a member the unit never had.
void UnitJson::set(const QString &path, const QJsonValue &value)
{
    // A throw leaves state untouched, since the assignment comes last.
    state = replaced(state, path.split('/'), 0, value).toObject();
}
