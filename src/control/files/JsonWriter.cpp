/*
 * Appends JSON text to one growing byte buffer and makes the layout on the way. Each value first
 * passes through item(), which ends the line before, indents and writes the key, and then fills
 * the space that room() hands out. A stack with one flag per open container decides commas, line
 * breaks and depth, so every begin needs its matching end before take() hands the buffer over.
 */
#include "control/files/JsonWriter.h"

#include <algorithm>
#include <cstring>

namespace {

const int indentWidth = 4;

// What Qt's writer escapes; everything else, UTF-8 included, goes as it is.
bool needsEscape(unsigned char byte)
{
    return byte < 0x20 || byte == '"' || byte == '\\';
}

// For values 0 to 15, in lower case: 13 gives 'a' + 3, which is 'd'.
char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

char *copied(char *to, const char *from, std::size_t size)
{
    std::memcpy(to, from, size);
    return to + size;
}

} // namespace

JsonWriter::JsonWriter(int bytes)
{
    out.resize(bytes);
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
    // The longest text, "-2147483648", has 11 characters. Digits come out lowest first, so they
    // are filled in from the back: 305 is stored as 5, 0, 3.
    char digits[12];
    char *const end = digits + sizeof digits;
    char *first = end;
    // Unsigned, so that the most negative number has a magnitude too.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // The test comes last so that zero still gets its one digit.
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        *--first = '-';
    copied(room(end - first), first, std::size_t(end - first));
}

void JsonWriter::flag(const char *key, bool value)
{
    item(key);
    const char *text = value ? "true" : "false";
    copied(room(value ? 4 : 5), text, value ? 4 : 5);
}

void JsonWriter::text(const char *key, const std::string &utf8)
{
    item(key);
    // Plain text is ASCII with nothing to escape; it can be copied in one piece and needs just two
    // bytes more than its size.
    bool plain = true;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        plain = plain && !needsEscape(byte) && byte < 0x80;
    }
    if (plain) {
        char *p = room(qsizetype(utf8.size()) + 2);
        *p++ = '"';
        p = copied(p, utf8.data(), utf8.size());
        *p = '"';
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
    if (filled.empty())
        *room(1) = '\n';
    out.resize(length);
    // Goes back together with the buffer, or room() would place the next text behind bytes that
    // are gone.
    length = 0;
    QByteArray text;
    text.swap(out);
    return text;
}

// The text grows by doubling, and is cut to its length when it is taken.
char *JsonWriter::room(qsizetype bytes)
{
    // Doubling alone keeps an empty buffer at 0 and can fall short of a large request, hence the
    // larger of the two.
    if (length + bytes > out.size())
        out.resize(std::max<qsizetype>(2 * out.size(), length + bytes));
    // The pointer holds until the next call, which may move the buffer; item() is therefore
    // finished before a value asks for its own room.
    char *const at = out.data() + length;
    length += bytes;
    return at;
}

// A line of its own: the comma that ends the item before, the indentation
// and the key.
void JsonWriter::item(const char *key)
{
    // The outermost value has no line before it, no indentation and no key.
    if (filled.empty())
        return;
    const bool after = filled.back();
    filled.back() = true;
    const int indent = int(filled.size()) * indentWidth;
    const std::size_t keyLength = key ? std::strlen(key) : 0;
    // Two bytes for comma and line break, four for the quotes, colon and space around the key. A
    // second member "id" at depth one takes 2 + 4 + 6 = 12.
    char *p = room((after ? 2 : 0) + indent + (key ? qsizetype(keyLength) + 4 : 0));
    if (after) {
        *p++ = ',';
        *p++ = '\n';
    }
    std::memset(p, ' ', std::size_t(indent));
    p += indent;
    if (key) {
        *p++ = '"';
        p = copied(p, key, keyLength);
        copied(p, "\": ", 3);
    }
}

void JsonWriter::open(const char *key, char bracket)
{
    item(key);
    char *p = room(2);
    p[0] = bracket;
    p[1] = '\n';
    // Pushed after item() has run, so the bracket itself is indented and counted as an item of the
    // outer container.
    filled.push_back(false);
}

void JsonWriter::close(char bracket)
{
    // An empty container already has its line break from open(); one with items still needs the
    // break after its last item.
    const bool held = filled.back();
    filled.pop_back();
    const int indent = int(filled.size()) * indentWidth;
    char *p = room((held ? 1 : 0) + indent + 1);
    if (held)
        *p++ = '\n';
    std::memset(p, ' ', std::size_t(indent));
    p[indent] = bracket;
}

void JsonWriter::escaped(const QByteArray &utf8)
{
    // At most six bytes for each one, and the quotes.
    char *const start = room(6 * utf8.size() + 2);
    char *p = start;
    *p++ = '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (!needsEscape(byte)) {
            *p++ = c;
            continue;
        }
        *p++ = '\\';
        switch (byte) {
        case '"':
            *p++ = '"';
            break;
        case '\\':
            *p++ = '\\';
            break;
        case '\b':
            *p++ = 'b';
            break;
        case '\f':
            *p++ = 'f';
            break;
        case '\n':
            *p++ = 'n';
            break;
        case '\r':
            *p++ = 'r';
            break;
        case '\t':
            *p++ = 't';
            break;
        default:
            p = copied(p, "u00", 3);
            *p++ = hexDigit(byte >> 4);
            *p++ = hexDigit(byte & 0xF);
        }
    }
    *p++ = '"';
    // Gives back the room not used: a single "a" asked for 8 bytes and filled 3, so the length
    // drops by 5.
    length -= 6 * utf8.size() + 2 - (p - start);
}
