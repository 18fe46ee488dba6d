#include "control/files/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <climits>

class TestJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesWhatQtRenders();
};

// Every shape the writer knows, against Qt's rendering of the same document:
// empty and nested containers, lists of lists, numbers at the ends of 32
// bits, flags, and texts with every escape, bytes that are no UTF-8 and a NUL.
void TestJsonWriter::writesWhatQtRenders()
{
    const char bytes[] = "\"\\\b\f\n\r\t\x01\x1f\x7f \xC3\xA9 \xE9 \xF0\x9F\x8E\xB8";
    const std::string awkward(bytes, sizeof bytes - 1);
    JsonWriter w;
    w.beginObject();
    w.beginArray("a");
    w.endArray();
    w.beginObject("b");
    w.endObject();
    w.beginArray("c");
    w.number(nullptr, INT_MIN);
    w.number(nullptr, 0);
    w.number(nullptr, INT_MAX);
    w.beginArray();
    w.flag(nullptr, false);
    w.endArray();
    w.beginObject();
    w.text("k", std::string("\0", 1));
    w.endObject();
    w.endArray();
    w.flag("d", true);
    w.text("e", awkward);
    w.text("f", QString::fromUtf8("\xE2\x99\xAA"));
    w.endObject();

    const QJsonObject same{
        {"a", QJsonArray()},
        {"b", QJsonObject()},
        {"c",
         QJsonArray{INT_MIN, 0, INT_MAX, QJsonArray{false}, QJsonObject{{"k", QString(QChar(0))}}}},
        {"d", true},
        {"e", QString::fromStdString(awkward)},
        {"f", QString::fromUtf8("\xE2\x99\xAA")},
    };
    QCOMPARE(w.take(), QJsonDocument(same).toJson(QJsonDocument::Indented));
}

QTEST_APPLESS_MAIN(TestJsonWriter)
#include "TestJsonWriter.moc"
