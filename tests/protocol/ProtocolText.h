#pragma once

// Readable forms of protocol text for test expectations.

#include "protocol/Converter.h"
#include "protocol/Field.h"

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <string>

// Failure messages show std::string values with control characters escaped.
namespace QTest {
template <>
inline char *toString(const std::string &text)
{
    return QTest::toPrettyCString(text.data(), int(text.size()));
}
} // namespace QTest

// Bytes written as hexadecimal, as in the protocol examples.
inline std::string hexText(const QByteArray &hex)
{
    return QByteArray::fromHex(hex).toStdString();
}

// '|' stands for GS, the separator of level-0 fields and header elements.
inline std::string gsText(const char *text)
{
    return QByteArray(text).replace('|', '\x1D').toStdString();
}

// A field tree as descriptor=value or descriptor[child,child], with control
// characters by name, so a parse result compares as one string.
inline QString fieldTree(const Field &field)
{
    std::string text = Converter::toLogString(std::string(1, field.descriptor));
    if (field.subfields.empty()) {
        text += "=" + Converter::toLogString(field.value);
    } else {
        text += "[";
        for (std::size_t i = 0; i < field.subfields.size(); ++i) {
            if (i > 0)
                text += ",";
            text += fieldTree(field.subfields[i]).toStdString();
        }
        text += "]";
    }
    return QString::fromStdString(text);
}

inline QString hexOf(const std::string &text)
{
    return QString::fromStdString(Converter::vectorToHexString(Converter::stringToVector(text)));
}
