/*
 * Edits a unit's state by way of its JSON form: the state is written out, the value at the path is
 * replaced or merged, and the result is read back. Qt hands out JSON members as copies, so the
 * recursive helper changes a copy at each level and stores it in its parent on the way back, once
 * everything below has succeeded. A failure at any depth leaves the caller's JSON as it was.
 */
#include "PanelChange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// Puts value at path below target. Every step of the path must exist: a
// misspelt member would otherwise be dropped by the reader without a word.
bool place(QJsonValue &target, QStringList path, const QJsonValue &value, const QString &whole,
           QString &error)
{
    // With no steps left, target is the value to change. Two objects merge member by member, at
    // every depth; any other pair replaces the old value whole, even by one of another type.
    if (path.isEmpty()) {
        if (target.isObject() && value.isObject()) {
            QJsonObject object = target.toObject();
            const QJsonObject changes = value.toObject();
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (!object.contains(it.key())) {
                    error = "no member " + whole + "/" + it.key();
                    return false;
                }
                QJsonValue member = object.value(it.key());
                if (!place(member, {}, it.value(), whole + "/" + it.key(), error)) {
                    return false;
                }
                object[it.key()] = member;
            }
            target = object;
        } else {
            target = value;
        }
        return true;
    }
    const QString step = path.takeFirst();
    if (target.isObject()) {
        QJsonObject object = target.toObject();
        if (!object.contains(step)) {
            error = "no member " + whole;
            return false;
        }
        QJsonValue member = object.value(step);
        if (!place(member, path, value, whole, error)) {
            return false;
        }
        object[step] = member;
        target = object;
        return true;
    }
    if (target.isArray()) {
        QJsonArray array = target.toArray();
        bool number = false;
        const int index = step.toInt(&number);
        // Only an existing element can be named: in a list of 3, steps 0 to 2 pass and 3 is
        // refused, so a path cannot make a list longer.
        if (!number || index < 0 || index >= array.size()) {
            error = "no member " + whole;
            return false;
        }
        QJsonValue element = array.at(index);
        if (!place(element, path, value, whole, error)) {
            return false;
        }
        array[index] = element;
        target = array;
        return true;
    }
    error = "no member " + whole;
    return false;
}

} // namespace

bool PanelChange::apply(const std::string &line, UnitState &state, std::string &path,
                        std::string &error)
{
    // Only the first space separates, so the value may contain spaces itself.
    const std::string::size_type space = line.find(' ');
    path = line.substr(0, space);
    if (path.empty() || space == std::string::npos) {
        error = "expected a member's path and a value";
        return false;
    }
    // A plain value is no JSON document of its own; inside a list it is.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(
        "[" + QByteArray::fromStdString(line.substr(space + 1)) + "]", &parseError);
    // The size check catches what the added brackets would let through: a missing value gives an
    // empty list, and "1, 2" gives two elements.
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        error = "not a JSON value: " + line.substr(space + 1);
        return false;
    }
    const QString member = QString::fromStdString(path);
    QJsonValue root = state.toJson();
    QString message;
    if (!place(root, member.split('/'), document.array().at(0), member, message) ||
        !UnitState::fromJson(root.toObject(), state, message)) {
        error = message.toStdString();
        return false;
    }
    return true;
}
