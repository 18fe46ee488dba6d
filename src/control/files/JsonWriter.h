#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Writes a JSON document straight from values, laid out as
// QJsonDocument::Indented lays it out (four spaces a level, one member or
// element a line), without building the document first: for a whole unit
// that building and rendering took several times as long as reading the unit.
// Members must be written in the order a QJsonObject keeps its keys
// (ascending, as compared by QString), so that the text is exactly the one
// Qt renders for the same document.
class JsonWriter
{
public:
    // Room for `bytes` of text before the first time it has to grow.
    explicit JsonWriter(int bytes = 0);

    // `key` names the member inside an object and is null inside a list.
    void beginObject(const char *key = nullptr);
    void endObject();
    void beginArray(const char *key = nullptr);
    void endArray();
    void number(const char *key, int value);
    void flag(const char *key, bool value);
    // Bytes taken as UTF-8, each one that is not becoming U+FFFD, as
    // QString::fromStdString reads them.
    void text(const char *key, const std::string &utf8);
    void text(const char *key, const QString &value);

    // The document written so far, with the line break Qt ends it with once
    // the outermost value is closed.
    QByteArray take();

private:
    // `bytes` more at the end of the text, to be filled in.
    char *room(qsizetype bytes);
    void item(const char *key);
    void open(const char *key, char bracket);
    void close(char bracket);
    void escaped(const QByteArray &utf8);

    // Written up to `length`; the rest is room already made.
    QByteArray out;
    qsizetype length = 0;
    // Per open container, whether it holds an item yet.
    std::vector<bool> filled;
};
