/*
 * Builds indented JSON text piece by piece in one string, in the layout of Qt's own writer.
 * `filled` has one entry for each open object or array, telling whether it already has an item;
 * commas, line breaks and indentation all follow from it. Each begin call needs its matching end
 * call, and take() hands over the text collected so far.
 */
#include "control/JsonWriter.h"

namespace {

const std::size_t indentWidth = 4;

// What Qt's writer escapes; everything else, UTF-8 included, goes as it is.
bool needsEscape(unsigned char byte)
{
    return byte < 0x20 || byte == '"' || byte == '\\';
}

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

} // namespace

JsonWriter::JsonWriter(int bytes)
{
    out.reserve(std::size_t(bytes));
}

void JsonWriter::beginObject(const char *key)
{
    open(key, '{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray(const char *key)
{
    open(key, '[');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::number(const char *key, int value)
{
    item(key);
    // Room for the longest int, "-2147483648", which has 11 characters. Digits are made from the
    // last to the first, so the buffer is filled from its end.
    char digits[12];
    char *end = digits + sizeof digits;
    char *first = end;
    // Unsigned, so that the most negative number has a magnitude too.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // The test comes last so that 0 still gives one digit.
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        *--first = '-';
    out.append(first, std::size_t(end - first));
}

void JsonWriter::flag(const char *key, bool value)
{
    item(key);
    out += value ? "true" : "false";
}

void JsonWriter::text(const char *key, const std::string &utf8)
{
    item(key);
    // Plain ASCII without escapes is the quick path and is copied as it is.
    bool plain = true;
    for (const char c : utf8)
        plain = plain && !needsEscape(static_cast<unsigned char>(c)) &&
                static_cast<unsigned char>(c) < 0x80;
    if (plain) {
        out += '"';
        out += utf8;
        out += '"';
        return;
    }
    // The round trip through QString makes bytes that are no UTF-8 what the
    // document would hold.
    escaped(QString::fromStdString(utf8).toUtf8());
}

void JsonWriter::text(const char *key, const QString &value)
{
    item(key);
    escaped(value.toUtf8());
}

QByteArray JsonWriter::take()
{
    // Once the outermost object or array is closed the document ends with a line break. While one
    // is still open the text is only a part, and the writer carries on after it.
    if (filled.empty())
        out += '\n';
    const QByteArray text(out.data(), int(out.size()));
    out.clear();
    return text;
}

void JsonWriter::item(const char *key)
{
    // The outermost value has no key, comma or indentation.
    if (filled.empty())
        return;
    // The comma is written when the next item arrives, so the last item never gets one. A key is
    // null for the items of an array.
    if (filled.back())
        out += ",\n";
    filled.back() = true;
    out.append(filled.size() * indentWidth, ' ');
    if (key) {
        out += '"';
        out += key;
        out += "\": ";
    }
}

void JsonWriter::open(const char *key, char bracket)
{
    item(key);
    out += bracket;
    out += '\n';
    filled.push_back(false);
}

void JsonWriter::close(char bracket)
{
    // An empty object has its line break from open() already and comes out as "{", a new line and
    // "}".
    if (filled.back())
        out += '\n';
    filled.pop_back();
    out.append(filled.size() * indentWidth, ' ');
    out += bracket;
}

void JsonWriter::escaped(const QByteArray &utf8)
{
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (!needsEscape(byte)) {
            out += c;
            continue;
        }
        out += '\\';
        switch (byte) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hexDigit(byte >> 4);
            out += hexDigit(byte & 0xF);
        }
    }
    out += '"';
}
