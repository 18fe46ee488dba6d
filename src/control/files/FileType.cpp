/*
 * Tells a file's kind from its first bytes, then from its name. ofFile() gets the start through
 * FileReader and hands it to ofContent(), which looks for a named format and then for a known
 * opening record; ofName() decides only when that gives Unknown. ofName() compares with what
 * suffix() returns, so both share one set of endings. An unrecognised file is Unknown, while an
 * empty optional means the read failed.
 */
#include "control/files/FileType.h"

#include "control/files/BackupFile.h"
#include "control/files/FileReader.h"
#include "control/files/SetupPiece.h"

#include <QFileInfo>
#include <QRegularExpression>

const qint64 FileType::recognisedBytes = 64 * 1024;

QString FileType::suffix(Kind kind)
{
    switch (kind) {
    case Setup:
        return QStringLiteral("keltra");
    case Bank:
        return QStringLiteral("keltrabank");
    case MidiDevice:
        return QStringLiteral("keltradevice");
    case Unknown:
        break;
    }
    return QString();
}

FileType::Kind FileType::ofName(const QString &path)
{
    // Only what follows the last dot counts: "live.old.KELTRA" gives "KELTRA" and matches Setup,
    // while a name without a dot matches no kind.
    const QString ending = QFileInfo(path).suffix();
    for (Kind kind : {Setup, Bank, MidiDevice})
        if (ending.compare(suffix(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return Unknown;
}

FileType::Kind FileType::ofContent(const QByteArray &start)
{
    // The cut at recognisedBytes may split a multi-byte character; fromUtf8() puts a replacement
    // character there instead of failing.
    const QString text = QString::fromUtf8(start);
    // Inside a string every quote is escaped, so a name that reads like a format member never
    // matches; no record of a setup holds a member of that name.
    static const QRegularExpression format(QStringLiteral(R"re("format"\s*:\s*"([^"\\]*)")re"));
    const QRegularExpressionMatch named = format.match(text);
    if (named.hasMatch()) {
        const QString name = named.captured(1);
        if (name == QLatin1String(BackupFile::formatName))
            return Setup;
        if (name == QLatin1String(SetupPiece::bankFormat))
            return Bank;
        if (name == QLatin1String(SetupPiece::midiDeviceFormat))
            return MidiDevice;
        // A format name of another kind settles it: the record test below is not tried.
        return Unknown;
    }
    // Another program's JSON may start with "banks" too; a preset's first member is this
    // program's own.
    static const QRegularExpression record(
        QStringLiteral(R"re(^\s*\{\s*"(banks|bank)"\s*:\s*[\[{][\s\S]*"bufferLoop")re"));
    const QRegularExpressionMatch first = record.match(text);
    if (!first.hasMatch())
        return Unknown;
    return first.captured(1) == QLatin1String("banks") ? Setup : Bank;
}

std::optional<FileType::Kind> FileType::ofFile(const QString &path, QString &error)
{
    const std::optional<QByteArray> start = FileReader::start(path, recognisedBytes, error);
    if (!start)
        return std::nullopt;
    // Content outranks the ending: a bank file renamed to "x.keltra" still gives Bank.
    if (const Kind kind = ofContent(*start); kind != Unknown)
        return kind;
    if (const Kind kind = ofName(path); kind != Unknown)
        return kind;
    if (QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return Setup;
    return Unknown;
}
