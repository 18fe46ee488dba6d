/*
 * Compares two setups through BackupFile and rewords each difference for a musician. between()
 * gets the differing members as paths with both values, and describe() splits such a path into the
 * record it belongs to and the member inside it. Keys without wording of their own are broken into
 * words by their capitals and digits.
 */
#include "control/SetupDifferences.h"

#include "control/BackupFile.h"

#include <QRegularExpression>

namespace {

// "wahPad1Action" as words: "wah pad 1 action"; "sendFirstCC": "send first CC".
QString words(const QString &key)
{
    // The first alternative takes a run of capitals but stops before one that begins a word, so
    // "CCFunction" splits into "CC" and "Function". The second takes an ordinary word with or
    // without its capital, the third a number.
    static const QRegularExpression parts("[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+");
    QStringList found;
    QRegularExpressionMatchIterator it = parts.globalMatch(key);
    while (it.hasNext()) {
        QString word = it.next().captured();
        const QString lower = word.toLower();
        if (lower == "midi" || lower == "cc" || lower == "pc")
            found << word.toUpper();
        else
            found << lower;
    }
    return found.join(' ');
}

// A list element among a record's members, numbered as the pages number it.
QString element(const QString &key, int index)
{
    if (key == "controllers")
        return QString("controller %1").arg(index + 1);
    if (key == "controlChanges")
        return QString("control change %1").arg(index + 1);
    if (key == "loops")
        return QString("loop %1").arg(index + 1);
    if (key == "switches")
        return QString("switch %1").arg(index + 1);
    if (key == "programChangeNumbers")
        return QString("program change for MIDI device %1").arg(index + 1);
    if (key == "outputs")
        return QString("output %1").arg(index + 1);
    // A list not named above keeps its key as it is, plural included, and is numbered from 1.
    return QString("%1 %2").arg(words(key)).arg(index + 1);
}

} // namespace

QString SetupDifferences::describe(const QString &path)
{
    // One path segment is a key with an optional index in brackets; without brackets the second
    // capture is empty, which is how an indexed segment is told from a plain one.
    static const QRegularExpression segment("^([A-Za-z0-9]+)(?:\\[([0-9]+)\\])?$");
    QStringList record;
    QStringList member;
    const QStringList segments = path.split('.');
    for (int i = 0; i < segments.size(); ++i) {
        const QRegularExpressionMatch match = segment.match(segments[i]);
        const QString key = match.captured(1);
        const bool indexed = match.capturedLength(2) > 0;
        const int index = match.captured(2).toInt();
        // Position matters as well as the key: only the first two segments can name a record.
        // "banks[3].presets[2].controlChanges[0].value" becomes "bank 3 preset 2: control change 1
        // value". Banks and presets keep their index, while "midiDevices[0]" becomes "MIDI device
        // 1".
        if (i == 0 && key == "banks" && indexed)
            record << QString("bank %1").arg(index);
        else if (i == 1 && key == "presets" && indexed)
            record << QString("preset %1").arg(index);
        else if (i == 0 && key == "midiDevices" && indexed)
            record << QString("MIDI device %1").arg(index + 1);
        else if (i == 0 && key == "settings")
            record << "other settings";
        else if (i == 0 && key == "switchOut")
            record << "switch outputs";
        else if (i == 0)
            record << words(key);
        else
            member << (indexed ? element(key, index) : words(key));
    }
    const QString recordText = record.join(' ');
    return member.isEmpty() ? recordText : recordText + ": " + member.join(' ');
}

QStringList SetupDifferences::between(const UnitBackup &unit, const UnitBackup &file)
{
    QStringList lines;
    // The file is passed first, as the wanted side, and the unit second, as the found side;
    // swapping them would turn every line around.
    for (const BackupFile::Difference &d : BackupFile::differences(file, unit)) {
        // A list of another length is told as its length on both sides.
        const QString to = d.found.endsWith(" entries") ? d.wanted + " entries" : d.wanted;
        // All three texts are filled in one pass, so a percent sign in a name is not read as a
        // placeholder.
        lines << QString("%1 %2 \u2192 %3").arg(describe(d.path), d.found, to);
    }
    return lines;
}
