#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reads and edits the simulated unit's saved state by paths such as
// "banks/5/presets/2/loops/0": object members by name, list elements by index.
class UnitJson
{
public:
    explicit UnitJson(QJsonObject state = {})
        : state(std::move(state))
    {
    }

    QJsonValue at(const QString &path) const;
    int integer(const QString &path) const { return at(path).toInt(); }
    bool boolean(const QString &path) const { return at(path).toBool(); }
    std::string text(const QString &path) const { return at(path).toString().toStdString(); }
    void set(const QString &path, const QJsonValue &value);

    const QJsonObject &object() const { return state; }

private:
    QJsonObject state;
};
