/*
 * Tests and cleans names at two levels: bytes for well-formed UTF-8, then UTF-16 units for
 * reserved characters and unpaired surrogates. The std::string check hands its text to the QString
 * check once the bytes have passed, and cleaning applies the same two unit tests, so its result
 * passes that check.
 */
#include "device/NameRule.h"

namespace {

bool isReserved(ushort unit)
{
    return unit < 0x20 || unit == 0x7F;
}

// Length of the UTF-8 sequence at `i`, or 0 when it is not well-formed
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t sequenceLength(const std::string &text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2 and
    // the later test covers lengths 3 and 4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    // Catches a sequence cut off by the end of the text before the loop reads past it.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // For E2 82 AC the point grows from 0x2 to 0x82 to 0x20AC.
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF)
        return 0;
    return length;
}

bool isLoneSurrogate(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

QString NameRule::problem(const QString &name)
{
    for (int i = 0; i < name.size(); ++i) {
        const ushort unit = name.at(i).unicode();
        if (isReserved(unit))
            return QString("holds the reserved byte 0x%1").arg(unit, 2, 16, QChar('0'));
        if (isLoneSurrogate(name, i))
            return QString("holds a lone surrogate U+%1").arg(QString::number(unit, 16).toUpper());
    }
    return QString();
}

QString NameRule::problem(const std::string &utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = sequenceLength(utf8, i);
        if (length == 0)
            return QString("is not UTF-8 at byte %1").arg(i);
        i += length;
    }
    // Converted only after the byte check, because fromStdString would turn malformed bytes into
    // U+FFFD, which the rule accepts.
    return problem(QString::fromStdString(utf8));
}

QString NameRule::cleaned(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Neighbours are looked up in the source, not in the kept text, so surrogate halves parted
        // by a control character are dropped, not joined.
        if (!isReserved(text.at(i).unicode()) && !isLoneSurrogate(text, i))
            kept.append(text.at(i));
    }
    return kept;
}
